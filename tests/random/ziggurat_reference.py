#!/usr/bin/python3
"""An independent transcription of the normal variates, for golden values.

Nothing here comes from the library: the MT19937 words are made by the
published recursion and tempering written out below, the ziggurat tables are
built from r and v by the construction rule, and the draw follows the same
steps (the whole 32-bit word as the magnitude, its low byte as the block,
bit 11 as the sign, then the tail and wedge tests). The golden values of
tests/random/normal_test.cpp were printed by this script:

    tests/random/ziggurat_reference.py SEED COUNT     # COUNT variates, 17 digits
    tests/random/ziggurat_reference.py --first-tail SEED

The Python tests also hold the package's zu.randn to it, draw for draw.
"""
import math
import sys

R = 3.654152885361009
V = 0.004928673233974655


class MT19937:
    def __init__(self, seed):
        self.mt = [seed & 0xFFFFFFFF]
        for i in range(1, 624):
            prev = self.mt[-1]
            self.mt.append((1812433253 * (prev ^ (prev >> 30)) + i) & 0xFFFFFFFF)
        self.index = 624

    def _twist(self):
        mt = self.mt
        for i in range(624):
            y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7FFFFFFF)
            mt[i] = mt[(i + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
        self.index = 0

    def word(self):
        if self.index >= 624:
            self._twist()
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y

    def real3(self):
        """(0, 1): (word + 0.5) / 2^32."""
        return (self.word() + 0.5) / 4294967296.0


def tables(r=R, v=V):
    f = lambda x: math.exp(-x * x / 2)
    m = 4294967296.0
    q = v / f(r)
    x = [0.0] * 256
    x[255] = r
    for i in range(254, 0, -1):
        x[i] = math.sqrt(-2 * math.log(v / x[i + 1] + f(x[i + 1])))
    kn = [math.floor(r / q * m), 0] + [math.floor(x[i - 1] / x[i] * m) for i in range(2, 256)]
    wn = [q / m] + [x[i] / m for i in range(1, 256)]
    fn = [1.0] + [f(x[i]) for i in range(1, 256)]
    return kn, wn, fn


class Normal:
    def __init__(self, seed, r=R, v=V):
        self.g = MT19937(seed)
        self.r, self.inv_r = r, 1.0 / r
        self.kn, self.wn, self.fn = tables(r, v)
        self.from_tail = False

    def draw(self):
        g, kn, wn, fn = self.g, self.kn, self.wn, self.fn
        self.from_tail = False
        while True:
            u = g.word()
            i = u & 255
            x = u * wn[i]
            s = 1.0 if u & 0x800 else -1.0
            if u < kn[i]:
                return s * x
            if i == 0:
                while True:
                    x = -math.log(g.real3()) * self.inv_r
                    y = -math.log(g.real3())
                    if x * x <= 2 * y:
                        break
                self.from_tail = True
                return s * (x + self.r)
            if math.exp(-(x * x) / 2) - fn[i] > (fn[i - 1] - fn[i]) * g.real3():
                return s * x


def main(argv):
    if len(argv) == 3 and argv[1] == "--first-tail":
        n = Normal(int(argv[2]))
        k = 0
        while True:
            k += 1
            x = n.draw()
            if n.from_tail:
                print(k, repr(x))
                return 0
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    n = Normal(int(argv[1]))
    for _ in range(int(argv[2])):
        print("%.17g" % n.draw())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
