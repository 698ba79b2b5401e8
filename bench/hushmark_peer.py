#!/usr/bin/python3
"""Peer figures for bench_hushmark: hushmark's redraw written with numpy and
PyWavelets as a user of those tools would write it, on a 1920x1080 colour
picture of the same kind with a 5-level bior4.4 transform (the 9/7 filter
pair; mode "reflect" is the whole-sample symmetric extension libzu uses), the
finest level's diagonal detail cD marked.

Per screen (not timed): the planes of the picture, the transforms of the
luminance and of a noise field. Per redraw (timed): a fresh cD marked with
(f(x) * a + b) * n + x, waverec2 on the coefficients with it, the colour
conversion clamped to 0..255 and stacked into a fresh HxWx3 blue-green-red
array. The curve values f(x) are either prepared once per screen, as
hushmark prepares them (the same work per key press), or evaluated in every
redraw, as the formula is most simply written; the redraw is also timed in
its three parts. The slope alternates between two values, as in the
benchmark. Times are process CPU time (best of several runs), like the CPU
column of the benchmark program."""
import itertools
import sys

import numpy as np
import pywt

from peer_timing import best_ms

WIDTH, HEIGHT, LEVELS = 1920, 1080, 5
WAVELET, MODE = "bior4.4", "reflect"
SLOPES, FLOOR = (0.5, 1.0), 0.25
CURVES = {1: np.abs, 3: lambda x: np.sqrt(np.abs(x))}



def smooth_field(rng):
    """A smooth random channel made as bench_hushmark makes its own (other
    random values, the same kind of picture): octaves of value noise
    (bilinearly interpolated random grids with halving amplitudes) plus a
    little grain, around mid-grey."""
    f = np.full((HEIGHT, WIDTH), 128.0)
    amplitude = 96.0
    for cell in (384, 128, 32, 8):
        grid = amplitude * rng.uniform(-1, 1, (HEIGHT // cell + 2, WIDTH // cell + 2))
        gi, ti = np.divmod(np.arange(HEIGHT), cell)
        gj, tj = np.divmod(np.arange(WIDTH), cell)
        ti, tj = (ti / cell)[:, None], tj / cell
        top = grid[gi][:, gj] + tj * (grid[gi][:, gj + 1] - grid[gi][:, gj])
        bottom = grid[gi + 1][:, gj] + tj * (grid[gi + 1][:, gj + 1] - grid[gi + 1][:, gj])
        f += top + ti * (bottom - top)
        amplitude /= 2
    return f + rng.uniform(-4, 4, f.shape)


def main():
    rng = np.random.default_rng(7)
    b, g, r = (np.clip(smooth_field(rng), 0, 255).astype(np.uint8).astype(np.float64) for _ in range(3))
    y = 0.257 * r + 0.504 * g + 0.098 * b + 16
    cr = 0.439 * r - 0.368 * g - 0.071 * b + 128
    cb = -0.148 * r - 0.291 * g + 0.439 * b + 128
    coeffs = pywt.wavedec2(y, WAVELET, mode=MODE, level=LEVELS)
    noise = pywt.wavedec2(rng.standard_normal((HEIGHT, WIDTH)), WAVELET, mode=MODE, level=LEVELS)
    x, n = coeffs[-1][2], noise[-1][2]

    def mark(gain, a):
        return (gain * a + FLOOR) * n + x

    def inverse(cd):
        cH, cV, _ = coeffs[-1]
        return pywt.waverec2(coeffs[:-1] + [(cH, cV, cd)], WAVELET, mode=MODE)[:HEIGHT, :WIDTH]

    def to_bgr(luma):
        e = 1.164 * (luma - 16)
        red = e + 1.596 * (cr - 128)
        green = e - 0.813 * (cr - 128) - 0.391 * (cb - 128)
        blue = e + 2.018 * (cb - 128)
        return np.stack([np.clip(c, 0, 255).astype(np.uint8) for c in (blue, green, red)], axis=-1)

    def redraw(gain, a):
        return to_bgr(inverse(mark(gain, a)))

    def report(what, step):
        """Times step(a) with the slope alternating between its two values."""
        slopes = itertools.cycle(SLOPES)
        print(f"peer {what:<48} {best_ms(lambda: step(next(slopes))):8.2f} ms")

    # The curve values prepared once per screen, as hushmark does.
    prepared = {curve: f(x) for curve, f in CURVES.items()}
    marked = mark(prepared[3], SLOPES[0])
    luma = inverse(marked)

    print(f"PyWavelets {pywt.__version__} (numpy {np.__version__}), 1920x1080, 5 levels, cD of level 1")
    for curve in (3, 1):
        report(f"redraw, curve {curve}, f(x) per screen:", lambda a, c=curve: redraw(prepared[c], a))
    for curve in (3, 1):
        report(f"redraw, curve {curve}, f(x) per redraw:", lambda a, f=CURVES[curve]: redraw(f(x), a))
    report("part: marking, f(x) per screen:", lambda a: mark(prepared[3], a))
    report("part: waverec2:", lambda a: inverse(marked))
    report("part: colour conversion:", lambda a: to_bgr(luma))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
