# Modulations and demappers against numpy written here: the Gray
# constellations built from their axes, LLRs by log-sum-exp over every point,
# and the fading channel rebuilt from the generator's own normals.
import numpy as np
import pytest

import zu

# Unscaled amplitude of each axis label (index = label), the mean energy.
AXES = {
    "bpsk": ([1, -1], 1.0),
    "qpsk": ([1, -1], 2.0),
    "16qam": ([3, 1, -3, -1], 10.0),
    "64qam": ([7, 5, 1, 3, -7, -5, -1, -3], 42.0),
}
BITS = {"bpsk": 1, "qpsk": 2, "16qam": 4, "64qam": 6}


def label_bits(q):
    """bits[l, j]: bit j of label l, b0 the most significant."""
    labels = np.arange(2**q)
    return (labels[:, None] >> (q - 1 - np.arange(q))[None, :]) & 1


def reference_points(name):
    amplitude, energy = AXES[name]
    q = BITS[name]
    b = label_bits(q)
    if name == "bpsk":
        return np.array(amplitude, dtype=complex)[b[:, 0]] / np.sqrt(energy)
    weights = 2 ** np.arange(q // 2)[::-1]
    i_label = b[:, 0::2] @ weights
    q_label = b[:, 1::2] @ weights
    return (np.array(amplitude)[i_label] + 1j * np.array(amplitude)[q_label]) / np.sqrt(energy)


def reference_llrs(name, y, h, n0, exact):
    points = reference_points(name)
    b = label_bits(BITS[name])
    d = -np.abs(y[:, None] - h[:, None] * points[None, :]) ** 2 / n0  # symbols x points
    llr = []
    for j in range(BITS[name]):
        zero, one = d[:, b[:, j] == 0], d[:, b[:, j] == 1]
        if exact:
            llr.append(np.logaddexp.reduce(zero, axis=1) - np.logaddexp.reduce(one, axis=1))
        else:
            llr.append(zero.max(axis=1) - one.max(axis=1))
    return np.stack(llr, axis=1).reshape(-1), np.abs(d).max()


@pytest.mark.parametrize("name", list(AXES))
def test_constellations_and_modulator(name):
    q = BITS[name]
    points = zu.constellation(name)
    assert points.dtype == np.complex128
    assert np.allclose(points, reference_points(name), rtol=0, atol=1e-15)
    assert np.isclose(np.mean(np.abs(points) ** 2), 1.0, rtol=0, atol=1e-15)
    rng = np.random.default_rng(q)
    bits = rng.integers(0, 2, 600 * q)
    labels = bits.reshape(-1, q) @ (2 ** np.arange(q)[::-1])
    assert np.array_equal(zu.modulate(bits, name), points[labels])
    assert np.array_equal(zu.modulate(bits.astype(bool), name.upper()), points[labels])


@pytest.mark.parametrize("name", list(AXES))
@pytest.mark.parametrize("faded", [False, True])
def test_llrs_are_the_log_sums_over_the_constellation(name, faded):
    rng = np.random.default_rng(BITS[name] + 10 * faded)
    points = reference_points(name)
    n = 500
    h = (rng.standard_normal(n) + 1j * rng.standard_normal(n)) / np.sqrt(2) if faded else np.ones(n)
    for n0 in (0.02, 0.5, 3.0):
        y = h * points[rng.integers(0, len(points), n)]
        y += np.sqrt(n0 / 2) * (rng.standard_normal(n) + 1j * rng.standard_normal(n))
        for exact in (True, False):
            got = zu.demodulate_llr(y, name, n0, h=h if faded else None, exact=exact)
            want, scale = reference_llrs(name, y, h, n0, exact)
            assert got.dtype == np.float64 and got.shape == want.shape
            np.testing.assert_allclose(got, want, rtol=0, atol=1e-12 * (1 + scale))
    # far from every point and nearly noiseless: still finite, still the sums
    y = np.array([6 + 6j, -4 + 9j, 0.01 - 7.5j])
    got = zu.demodulate_llr(y, name, 0.01, h=np.ones(3))
    want, scale = reference_llrs(name, y, np.ones(3), 0.01, True)
    assert np.all(np.isfinite(got))
    np.testing.assert_allclose(got, want, rtol=0, atol=1e-12 * (1 + scale))


def test_fading_and_noise_are_the_generators_normals_in_order():
    g, twin = zu.Generator(42), zu.Generator(42)
    h = zu.rayleigh_fading(g, 10, block_length=4)
    ab = twin.randn(6).view(np.complex128) / np.sqrt(2)  # three blocks, real part first
    np.testing.assert_allclose(h, np.repeat(ab, 4)[:10], rtol=1e-15)
    x = zu.modulate(np.arange(40) % 3 == 0, "16qam")
    y = zu.channel_output(g, x, 0.4, h=h)
    noise = twin.randn(20).view(np.complex128)
    np.testing.assert_allclose(y, h * x + np.sqrt(0.2) * noise, rtol=0, atol=1e-15)
    assert np.array_equal(zu.channel_output(g, x, 0.0), x)
    fast = zu.rayleigh_fading(zu.Generator(1), 8)
    assert len(set(fast)) == 8


def test_noise_variance_of_an_ebn0():
    # BPSK: N0 = 2 sigma^2 with the sigma of an Eb/N0 and rate; q bits per symbol share one Es.
    assert zu.modulation_n0("bpsk", 3.0, 0.5) == pytest.approx(1 / (0.5 * 10**0.3))
    assert zu.modulation_n0("64qam", 3.0, 0.5) == pytest.approx(1 / (6 * 0.5 * 10**0.3))


def test_refusals():
    with pytest.raises(ValueError, match="unknown modulation '8psk'"):
        zu.modulate([0, 1, 1], "8psk")
    with pytest.raises(ValueError, match="6 bits do not make whole symbols of 4 bits"):
        zu.modulate(np.zeros(6, dtype=np.uint8), "16qam")
    with pytest.raises(ValueError, match="3 gains for 4 symbols"):
        zu.demodulate_llr(np.zeros(4), "qpsk", 1.0, h=np.ones(3))
    with pytest.raises(ValueError, match="the noise variance 0 is not positive and finite"):
        zu.demodulate_llr(np.zeros(4), "qpsk", 0.0)
    with pytest.raises(ValueError, match="the noise variance -1 is not zero or positive"):
        zu.channel_output(zu.Generator(1), np.zeros(4), -1.0)
    with pytest.raises(ValueError, match="block_length must be at least 1"):
        zu.rayleigh_fading(zu.Generator(1), 4, 0)
    with pytest.raises(ValueError, match="rate must be in"):
        zu.modulation_n0("qpsk", 0.0, 0.0)
    with pytest.raises(TypeError):
        zu.demodulate_llr(np.array(["a", "b"]), "qpsk", 1.0)
    with pytest.raises(ValueError, match="1-D"):
        zu.demodulate_llr(np.zeros((2, 2)), "qpsk", 1.0)
