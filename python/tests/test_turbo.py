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
