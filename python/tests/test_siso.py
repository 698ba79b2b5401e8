"""zu.siso_decode held to a numpy enumeration of every input sequence of a
short frame, and the LLR helpers to their closed forms."""
import itertools

import numpy as np
import pytest

import zu


def noisy_frame(code, steps, sigma, rng, tail=0):
    bits = rng.integers(0, 2, steps * code.k)
    if tail:
        bits[-tail:] = 0  # a feedforward code's zero tail ends in state 0
    x = 1.0 - 2.0 * code.encode(bits)
    return zu.llr_bpsk_awgn(x + sigma * rng.standard_normal(x.size), sigma)


def by_enumeration(code, channel, apriori, max_log, tail):
    """Every input sequence (those with a zero tail, for a terminated frame),
    its path metric the sum of (1 - 2b) L / 2 over its bits; each bit's LLR
    is the log-sum-exp (or the largest) of the metrics with the bit 0 less
    that with the bit 1."""
    k, n = code.k, code.n
    steps = channel.size // n
    words, metrics = [], []
    for seq in itertools.product((0, 1), repeat=steps * k):
        u = np.array(seq, dtype=np.uint8)
        if tail and u[-tail:].any():
            continue
        c = code.encode(u)
        metric = np.sum((1 - 2.0 * c) * channel) / 2
        if apriori is not None:
            metric += np.sum((1 - 2.0 * u) * apriori) / 2
        words.append(np.concatenate([u, c]))
        metrics.append(metric)
    words, metrics = np.array(words), np.array(metrics)
    fold = (lambda v: v.max(initial=-np.inf)) if max_log else np.logaddexp.reduce
    llr = np.array([fold(metrics[words[:, i] == 0]) - fold(metrics[words[:, i] == 1]) for i in range(words.shape[1])])
    return llr[: steps * k], llr[steps * k :]


@pytest.mark.parametrize("algorithm", ["log-map", "max-log"])
@pytest.mark.parametrize("generators, tail", [([[5, 7]], 0), ([[5, 7]], 2), ([[3, 1, 2], [1, 2, 3]], 0)])
def test_siso_decode_equals_the_enumeration_of_every_input_sequence(algorithm, generators, tail):
    rng = np.random.default_rng(11)
    code = zu.ConvolutionalCode(generators, 0)
    steps = 10 // code.k
    channel = noisy_frame(code, steps, 1.0, rng, tail)
    apriori = rng.normal(0.0, 2.0, steps * code.k)
    posterior, extrinsic, coded, coded_extrinsic = zu.siso_decode(
        code, channel, apriori, algorithm=algorithm, terminated=tail > 0, coded=True
    )
    want, want_coded = by_enumeration(code, channel, apriori, algorithm == "max-log", tail)
    finite = np.isfinite(want)  # the tail's inputs are known for sure
    np.testing.assert_allclose(posterior[finite], want[finite], rtol=1e-10, atol=1e-10)
    assert np.array_equal(posterior[~finite], want[~finite])
    np.testing.assert_allclose(coded, want_coded, rtol=1e-10, atol=1e-10)
    np.testing.assert_array_equal(extrinsic, posterior - apriori)
    np.testing.assert_array_equal(coded_extrinsic, coded - channel)


def test_siso_decode_without_a_priori_knowledge_returns_two_arrays():
    rng = np.random.default_rng(2)
    code = zu.ConvolutionalCode([[0o13, 0o15]], 0o13)
    channel = noisy_frame(code, 40, 0.7, rng)
    out = zu.siso_decode(code, channel)
    assert len(out) == 2 and all(a.dtype == np.float64 and a.shape == (40,) for a in out)
    np.testing.assert_array_equal(out[0], out[1])
    # The same as zero a-priori LLRs, and the hard decisions of a clean
    # frame are the bits sent.
    np.testing.assert_array_equal(out[0], zu.siso_decode(code, channel, np.zeros(40))[0])
    bits = rng.integers(0, 2, 40)
    clean = zu.llr_bpsk_awgn(1.0 - 2.0 * code.encode(bits), 0.5)
    np.testing.assert_array_equal(zu.hard_decisions(zu.siso_decode(code, clean)[0]), bits)


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"channel_llr": np.zeros(3)}, "3 channel LLRs are not whole steps of 2 coded bits"),
        ({"channel_llr": np.zeros(4), "apriori": np.zeros(3)}, "3 a-priori LLRs for 2 steps of 1 information bits"),
        ({"channel_llr": np.zeros(4), "algorithm": "map"}, 'algorithm must be "log-map" or "max-log"'),
        ({"channel_llr": np.zeros((2, 2))}, "expected a 1-D array"),
    ],
)
def test_siso_decode_refuses_what_is_not_a_frame(kwargs, message):
    code = zu.ConvolutionalCode([[5, 7]], 0)
    with pytest.raises(ValueError, match=message):
        zu.siso_decode(code, **kwargs)


def test_llr_helpers_follow_their_closed_forms():
    y = np.array([-2.5, -0.1, 0.0, 0.3, 1.9])
    sigma = 0.7
    density = lambda v, x: np.exp(-((v - x) ** 2) / (2 * sigma**2))  # noqa: E731
    np.testing.assert_allclose(zu.llr_bpsk_awgn(y, sigma), np.log(density(y, 1) / density(y, -1)), rtol=1e-12)
    with pytest.raises(ValueError, match="zu_llr_bpsk_awgn"):
        zu.llr_bpsk_awgn(y, 0.0)
    decisions = zu.hard_decisions([-3.0, -0.0, 0.0, 2.0, -np.inf, np.inf, np.nan])
    assert decisions.dtype == np.uint8
    np.testing.assert_array_equal(decisions, [1, 0, 0, 0, 1, 0, 0])
    app = np.array([[0.1, 0.4], [0.2, 0.3], [0.3, 0.2], [0.4, 0.1]])
    p0 = app[[0, 1]].sum(0), app[[0, 2]].sum(0)
    want = np.stack([np.log(p0[0] / (1 - p0[0])), np.log(p0[1] / (1 - p0[1]))], axis=1).ravel()
    np.testing.assert_allclose(zu.llr_from_label_probabilities(app, 2), want, rtol=1e-12)
