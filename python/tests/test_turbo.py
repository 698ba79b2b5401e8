# zu.TurboCode against references written here: the LTE interleaver from
# its formula, a shift-register encoder, noiseless and noisy frames, and
# the C library's CRC of a single bit (the generator itself).
import numpy as np
import pytest

import zu


def shift_register(bits):
    r = [0, 0, 0]
    z = []
    for u in bits:
        w = u ^ r[1] ^ r[2]
        z.append(w ^ r[0] ^ r[2])
        r = [w, r[0], r[1]]
    return z


def test_lte_interleaver_and_encoder_against_their_definitions():
    code = zu.TurboCode(40)
    i = np.arange(40)
    assert np.array_equal(code.interleaver, (3 * i + 10 * i * i) % 40)
    assert (code.K, code.n) == (40, 132)
    bits = np.random.default_rng(3).integers(0, 2, 40).astype(np.uint8)
    frame = code.encode(bits)
    assert np.array_equal(frame[:40], bits)
    assert frame[44:84].tolist() == shift_register(bits.tolist())
    assert frame[88:128].tolist() == shift_register(bits[code.interleaver].tolist())


def test_noisy_frames_decode_in_every_arithmetic():
    rng = np.random.default_rng(7)
    code = zu.TurboCode(1024)
    info = rng.integers(0, 2, (4, 1024)).astype(np.uint8)
    sent = np.array([code.encode(b) for b in info])
    sigma = 0.8  # about 2.9 dB at rate 1/3: far above the waterfall
    y = 1.0 - 2.0 * sent + sigma * rng.standard_normal(sent.shape)
    llr = 2 * y / sigma**2
    for arithmetic in ("float", "int16", "double"):
        bits, post, halves = code.decode(llr, arithmetic=arithmetic, stop="agree")
        assert np.array_equal(bits, info), arithmetic
        assert np.array_equal(bits, (post < 0).astype(np.uint8))
        assert (halves < 12).all()
    one_bits, _, one_halves = code.decode(llr[0], iterations=2)
    assert np.array_equal(one_bits, info[0]) and one_halves == 4


def test_punctured_rate_one_half_and_crc():
    code = zu.TurboCode(512, interleaver="random", seed=5, puncture=2)
    assert code.n == 2 * 512 + 12
    assert zu.crc24(np.array([1], np.uint8), "a") == 0x864CFB
    bits = np.random.default_rng(1).integers(0, 2, 512).astype(np.uint8)
    llr = 4.0 * (1 - 2.0 * code.encode(bits))
    assert np.array_equal(code.decode(llr)[0], bits)


def test_refusals_carry_the_library_reason():
    with pytest.raises(ValueError, match="not an LTE block size"):
        zu.TurboCode(41)
    with pytest.raises(ValueError, match="repeated"):
        zu.TurboCode(3, interleaver=[0, 1, 1])
    code = zu.TurboCode(40)
    with pytest.raises(ValueError, match="log-MAP needs floating point"):
        code.decode(np.zeros(code.n), algorithm="log-map", arithmetic="int16")
    with pytest.raises(ValueError, match="is NaN"):
        code.decode(np.full(code.n, np.nan))


def test_sixteen_state_constituent_against_a_shift_register():
    # Feedback 23 (1 + D^3 + D^4), forward 33 (1 + D + D^3 + D^4), octal:
    # r[i] is the feedback bit of i + 1 steps ago; 4 tail steps feed the
    # register its own feedback. The 16 tail bits go d0, d1, d2 in turn
    # from column K on; stream d0 has one more tail column than the others.
    def register(bits):
        r = [0, 0, 0, 0]
        z = []
        for u in bits:
            w = u ^ r[2] ^ r[3]
            z.append(w ^ r[0] ^ r[2] ^ r[3])
            r = [w] + r[:3]
        tail = []
        for _ in range(4):
            x = r[2] ^ r[3]
            w = 0
            tail += [x, w ^ r[0] ^ r[2] ^ r[3]]
            r = [w] + r[:3]
        return z, tail

    K = 40
    code = zu.TurboCode(K, interleaver="random", seed=2, constituent=(0o23, 0o33))
    assert code.constituent == (0o23, 0o33) and code.n == 3 * K + 16
    bits = np.random.default_rng(5).integers(0, 2, K).astype(np.uint8)
    z1, t1 = register(bits.tolist())
    z2, t2 = register(bits[code.interleaver].tolist())
    streams = [list(bits), z1, z2]
    for j, b in enumerate(t1 + t2):
        streams[j % 3].append(b)
    assert code.encode(bits).tolist() == streams[0] + streams[1] + streams[2]

    rng = np.random.default_rng(8)
    info = rng.integers(0, 2, (2, K)).astype(np.uint8)
    sent = np.array([code.encode(b) for b in info])
    sigma = 0.7
    llr = 2 * (1.0 - 2.0 * sent + sigma * rng.standard_normal(sent.shape)) / sigma**2
    decoded, _, _ = code.decode(llr, algorithm="log-map", stop="agree")
    assert np.array_equal(decoded, info)
    with pytest.raises(ValueError, match="no higher degree than the feedback"):
        zu.TurboCode(40, constituent=(0o13, 0o25))
    with pytest.raises(ValueError, match="constituent must be a pair"):
        zu.TurboCode(40, constituent="16-state")
