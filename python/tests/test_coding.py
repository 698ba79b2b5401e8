# Convolutional codes and trellis decoders against references written here:
# a plain Viterbi recursion and the posteriors of every path, enumerated;
# distance spectra against published ones and the union bound against
# scipy's Gaussian tail.
import itertools

import numpy as np
import pytest
import scipy.stats

import zu


def reference_logviterbi(metrics, trellis, weights, initial, final):
    L, S = trellis.shape
    T = metrics.shape[1]
    delta = initial.astype(float).copy()
    back = np.zeros((T, S, 2), dtype=int)
    for t in range(T):
        new = np.full(S, -np.inf)
        for s in range(S):  # candidates in the order of state, then label
            for l in range(L):
                j = trellis[l, s]
                if j < 0:
                    continue
                m = delta[s] + (weights[l, s] + metrics[l, t])
                if m > new[j]:
                    new[j] = m
                    back[t, j] = (s, l)
        delta = new
    state = int(np.argmax(delta + final))
    labels = []
    for t in reversed(range(T)):
        s, l = back[t, state]
        labels.append(l)
        state = s
    return labels[::-1]


def bpsk_metrics(code, coded, sigma, rng):
    """Log-likelihoods of every label for a BPSK channel with noise sigma."""
    n = code.n
    y = (1 - 2.0 * coded.reshape(-1, n)) + sigma * rng.standard_normal((len(coded) // n, n))
    labels = np.arange(2**n)
    # label bit j is output column j, sent most significant first
    signal = np.array([[1 - 2.0 * ((l >> (n - 1 - i)) & 1) for i in range(n)] for l in labels])
    return -((y[None, :, :] - signal[:, None, :]) ** 2).sum(axis=2) / (2 * sigma**2)


@pytest.mark.parametrize("generators,feedback", [([[5, 7]], 0), ([[91, 121]], 0), ([[1, 5]], 7), ([[2, 3, 1], [1, 2, 3]], 0)])
def test_noiseless_and_noisy_decoding(generators, feedback):
    rng = np.random.default_rng(1)
    code = zu.ConvolutionalCode(generators, feedback)
    T = 400
    bits = rng.integers(0, 2, T * code.k).astype(np.uint8)
    coded = code.encode(bits)
    assert coded.dtype == np.uint8 and len(coded) == T * code.n
    # noise well below the distance between labels: every bit comes back
    m = bpsk_metrics(code, coded, 0.2, rng)
    assert np.array_equal(code.decode(m), bits)
    # the symbol forms agree with the bit forms
    symbols = bits.reshape(T, code.k) @ (1 << np.arange(code.k - 1, -1, -1))
    labels = code.encode_symbols(symbols)
    label_bits = (labels[:, None] >> np.arange(code.n - 1, -1, -1)) & 1
    assert np.array_equal(label_bits.ravel(), coded)
    assert np.array_equal(code.decode_symbols(m), symbols)


def test_decoder_matches_a_plain_viterbi_recursion_on_random_metrics():
    rng = np.random.default_rng(2)
    code = zu.ConvolutionalCode([[13, 15]])
    m = rng.standard_normal((4, 300))
    ours = zu.logviterbi(m, code.next_state, code.branch_weights, code.start_metrics, code.end_metrics)
    ref = reference_logviterbi(m, code.next_state, code.branch_weights, code.start_metrics, code.end_metrics)
    assert np.array_equal(ours, ref)
    # the code's decoder is that path mapped to inputs
    state, decoded = 0, []
    for l in ours:
        decoded.append(code.input[l, state])
        state = code.next_state[l, state]
    assert np.array_equal(code.decode_symbols(m), decoded)


def test_bcjr_posteriors_equal_the_enumeration_of_every_path():
    rng = np.random.default_rng(3)
    code = zu.ConvolutionalCode([[5, 7]])
    T = 6
    p = rng.uniform(0.1, 1, (4, T))
    trellis, S = code.next_state, code.nb_states
    weights = np.ones((4, S))
    initial = np.eye(S)[0]
    final = np.ones(S)
    post = np.zeros((4, T))
    for path in itertools.product(range(code.nb_inputs), repeat=T):
        s, w, labels = 0, 1.0, []
        for u in path:
            l = code.output[u, s]
            w *= p[l, len(labels)]
            labels.append(l)
            s = trellis[l, s]
        for t, l in enumerate(labels):
            post[l, t] += w
    post /= post.sum(axis=0)
    assert np.allclose(zu.bcjr(p, trellis, weights, initial, final), post, atol=1e-12)
    # Viterbi in the probability domain picks the best enumerated path
    best = max(itertools.product(range(2), repeat=T), key=lambda path: path_weight(code, p, path))
    s, labels = 0, []
    for u in best:
        labels.append(code.output[u, s])
        s = trellis[labels[-1], s]
    assert np.array_equal(zu.viterbi(p, trellis, weights, initial, final), labels)


def path_weight(code, p, path):
    s, w = 0, 1.0
    for t, u in enumerate(path):
        l = code.output[u, s]
        w *= p[l, t]
        s = code.next_state[l, s]
    return w


def test_tables_are_read_only_and_consistent():
    code = zu.ConvolutionalCode([[91, 121]])
    assert (code.k, code.n, code.memory, code.nb_states, code.nb_outputs) == (1, 2, 6, 64, 4)
    assert code.next_state.shape == (4, 64) and code.output.shape == (2, 64)
    for table in (code.next_state, code.output, code.input, code.start_metrics, code.generators):
        with pytest.raises(ValueError):
            table.flat[0] = 1
    for u in range(2):
        for s in range(64):
            l = code.output[u, s]
            assert code.input[l, s] == u
    assert np.array_equal(code.generators, [[91, 121]])


def test_refusals_raise_the_librarys_message_and_warnings_become_python_warnings():
    with pytest.raises(ValueError, match="zu_convolutional_code_t_instanciate: .*all zero"):
        zu.ConvolutionalCode([[0, 0]])
    code = zu.ConvolutionalCode([[5, 7]])
    with pytest.raises(ValueError, match="the metric matrix has 3 rows for 4 labels"):
        code.decode(np.zeros((3, 10)))
    with pytest.warns(zu.LibraryWarning, match="symbol 5 at step 2 is not in 0 .. 1"):
        labels = code.encode_symbols([0, 1, 5, 1])
    assert labels[2] == zu.NULL_INDEX and labels[3] == zu.NULL_INDEX
    with pytest.warns(zu.LibraryWarning, match="every path through the trellis has likelihood 0"):
        code.decode(np.full((4, 5), -np.inf))
    t = code.next_state.copy()
    t[0, 0] = 99
    with pytest.raises(ValueError, match=r"trellis\[0\]\[0\] = 99 is not a state"):
        zu.logviterbi(np.zeros((4, 3)), t, code.branch_weights, code.start_metrics, code.end_metrics)
    with pytest.raises(ValueError, match="weights must have the trellis' shape"):
        zu.viterbi(np.ones((4, 3)), code.next_state, np.ones((4, 3)), np.ones(4), np.ones(4))
    with pytest.raises(ValueError, match="one weight per state"):
        zu.bcjr(np.ones((4, 3)), code.next_state, np.ones((4, 4)), np.ones(3), np.ones(4))


def test_distance_properties_hold_to_published_spectra_and_closed_forms():
    k7 = zu.ConvolutionalCode([[0o133, 0o171]])
    assert not k7.is_catastrophic and k7.free_distance == 10
    s = k7.distance_spectrum(7)
    assert s.shape == (3, 7) and s.dtype == np.float64
    assert np.array_equal(s[0], np.arange(10, 17))
    assert np.array_equal(s[1], [11, 0, 38, 0, 193, 0, 1331])
    assert np.array_equal(s[2], [36, 0, 211, 0, 1404, 0, 11633])
    # (5, 7): T(D, N) = D^5 N / (1 - 2 D N); the recursive systematic code
    # with feedback 7 makes the same code words, so the same a_d.
    d = np.arange(5, 35)
    for generators, feedback in (([[5, 7]], 0), ([[5, 7]], 7)):
        s = zu.ConvolutionalCode(generators, feedback).distance_spectrum(len(d))
        assert np.array_equal(s[0], d) and np.array_equal(s[1], 2.0 ** (d - 5))
        if feedback == 0:
            assert np.array_equal(s[2], (d - 4) * 2.0 ** (d - 5))
    rate_two_thirds = zu.ConvolutionalCode([[3, 1, 3], [2, 3, 0]])
    assert rate_two_thirds.free_distance == rate_two_thirds.distance_spectrum(1)[0, 0] == 3
    # (6, 5) has the common factor 1 + D: the all-ones input gives an output
    # of weight 3 however long it is.
    catastrophic = zu.ConvolutionalCode([[6, 5]])
    assert catastrophic.is_catastrophic
    assert catastrophic.encode(np.ones(50, np.uint8)).sum() == catastrophic.encode(np.ones(100, np.uint8)).sum() == 3


def test_union_bound_sums_the_pairwise_error_probabilities():
    code = zu.ConvolutionalCode([[0o133, 0o171]])
    s = code.distance_spectrum(12)
    ebn0_db = np.array([[3.0, 4.0], [5.0, 6.0]])
    bound = code.union_bound(s, ebn0_db)
    assert bound.shape == (2, 2)
    ebn0 = 10 ** (ebn0_db / 10)
    expected = sum(c * scipy.stats.norm.sf(np.sqrt(2 * d * 0.5 * ebn0)) for d, c in zip(s[0], s[2]))
    np.testing.assert_allclose(bound, expected, rtol=1e-12)
    assert isinstance(code.union_bound(s, 5.0), float) and code.union_bound(s, 5.0) == bound[1, 0]
    # k = 2: the bit weights are shared by the two bits of a step
    r23 = zu.ConvolutionalCode([[3, 1, 3], [2, 3, 0]])
    t = r23.distance_spectrum(6)
    expected = sum(c * scipy.stats.norm.sf(np.sqrt(2 * d * (2 / 3) * 10 ** 0.4)) for d, c in zip(t[0], t[2])) / 2
    assert r23.union_bound(t, 4.0) == pytest.approx(expected, rel=1e-12)


def test_distance_refusals_raise_the_librarys_reason():
    catastrophic = zu.ConvolutionalCode([[6, 5]])
    with pytest.raises(ValueError, match="free_distance: the code is catastrophic"):
        catastrophic.free_distance
    with pytest.raises(ValueError, match="distance_spectrum: the code is catastrophic"):
        catastrophic.distance_spectrum(4)
    code = zu.ConvolutionalCode([[5, 7]])
    with pytest.raises(ValueError, match="0 terms asked"):
        code.distance_spectrum(0)
    with pytest.raises(ValueError, match="pass the budget of 2\\^30 branch visits"):
        code.distance_spectrum(1 << 28)
    with pytest.raises(ValueError, match="zero inputs"):
        zu.ConvolutionalCode([[7, 0, 5], [0, 7, 3]], 7).distance_spectrum(3)
    with pytest.raises(ValueError, match="matrix of 3 rows"):
        code.union_bound(np.ones((2, 4)), 3.0)

# ---- puncturing, tail-biting, hard decisions and the common bit order ----


def register_outputs(g, x, tailbiting):
    """outputs[t, j] of a feedforward code from its definition: row i's input
    d steps back times bit m_i - d of g[i][j] (circularly when tail-biting);
    x[t, i] drives row i (the common convention)."""
    g = np.atleast_2d(g)
    k, n = g.shape
    T = x.shape[0]
    out = np.zeros((T, n), dtype=np.uint8)
    for i in range(k):
        m = int(np.bitwise_or.reduce(g[i])).bit_length() - 1
        for j in range(n):
            for d in range(m + 1):
                if (g[i, j] >> (m - d)) & 1:
                    shifted = np.roll(x[:, i], d).astype(np.uint8)
                    if not tailbiting:
                        shifted[:d] = 0
                    out[:, j] ^= shifted
    return out


def test_punctured_frames_in_the_order_of_ieee_80211a():
    code = zu.ConvolutionalCode([[0o133, 0o171]])
    p = zu.puncture_pattern_133_171(3, 4)
    assert np.array_equal(p, [[1, 1, 0], [1, 0, 1]]) and zu.puncture_rate(p) == pytest.approx(0.75)
    rng = np.random.default_rng(4)
    data = rng.integers(0, 2, 30).astype(np.uint8)
    out = register_outputs([[0o133, 0o171]], data[:, None], False)  # A = out[:, 0], B = out[:, 1]
    want = [out[t, j] for period in range(10) for t, j in
            ((3 * period, 0), (3 * period, 1), (3 * period + 1, 0), (3 * period + 2, 1))]
    sent = zu.puncture(p, code.encode(data))
    assert np.array_equal(zu.punctured_to_common(p, sent), want)
    # back in their places, with the erasures of the dropped ones
    frame, erased = zu.depuncture(p, sent.astype(float), 30)
    assert frame.dtype == np.float64 and np.array_equal(erased, np.tile([0, 0, 1, 0, 0, 1], 10))
    assert np.array_equal(frame[erased == 0], sent)
    # a noiseless punctured frame decodes through the erased metrics
    received = 1 - 2.0 * sent
    full, erased = zu.depuncture(p, received, 30)
    assert np.array_equal(code.decode(zu.bpsk_label_metrics(full, 2, 0.5, erased)), data)
    with pytest.raises(ValueError, match="pattern\\[0\\]\\[1\\] = 2 is neither 0 nor 1"):
        zu.puncture([[1, 2], [1, 1]], code.encode(data))
    with pytest.raises(ValueError, match="5 kept values for 30 steps"):
        zu.depuncture(p, np.zeros(5), 30)


def test_tailbiting_against_the_circular_convolution_and_every_codeword():
    g = [[0o133, 0o171, 0o165]]
    code = zu.ConvolutionalCode(g)
    rng = np.random.default_rng(5)
    T = 10
    data = rng.integers(0, 2, T).astype(np.uint8)
    coded = zu.tailbiting_encode(code, data)
    # the library sends column n-1 first
    assert np.array_equal(coded, register_outputs(g, data[:, None], True)[:, ::-1].ravel())
    sigma = 0.9
    y = 1 - 2.0 * coded + sigma * rng.standard_normal(coded.size)
    metrics = zu.bpsk_label_metrics(y, 3, sigma)
    best = -np.inf
    for x in itertools.product([0, 1], repeat=T):
        w = register_outputs(g, np.array(x)[:, None], True)[:, ::-1]
        labels = w @ (1 << np.arange(2, -1, -1))
        best = max(best, metrics[labels, np.arange(T)].sum())
    bits, metric = zu.tailbiting_decode(code, metrics)
    assert metric == pytest.approx(best, abs=1e-9)
    wrap_bits, wrap_metric = zu.tailbiting_decode(code, metrics, "wrap", 2)
    assert wrap_metric <= metric + 1e-12
    with pytest.raises(ValueError, match="feedforward codes only"):
        zu.tailbiting_encode(zu.ConvolutionalCode([[0o13, 0o15]], 0o13), data)
    with pytest.raises(ValueError, match="search must be 'exact' or 'wrap'"):
        zu.tailbiting_decode(code, metrics, "fast")


def test_hard_bits_decode_to_the_nearest_codeword_and_the_common_order():
    code = zu.ConvolutionalCode([[5, 7]])
    rng = np.random.default_rng(6)
    T = 10
    received = rng.integers(0, 2, 2 * T).astype(np.uint8)
    decoded = code.decode(zu.hard_label_metrics(received, 2))
    nearest = min(int(np.sum(code.encode(np.array(x, dtype=np.uint8)) != received))
                  for x in itertools.product([0, 1], repeat=T))
    assert np.sum(code.encode(decoded) != received) == nearest
    llr = zu.llr_hard_bits([0, 1, 1], 0.1, erased=[0, 0, 1])
    assert np.allclose(llr, [np.log(9), -np.log(9), 0])
    # a rate-2/3 code in the common order: the first bit of a step drives row 0
    g = [[0o23, 0o35, 0], [0, 0o5, 0o13]]
    code = zu.ConvolutionalCode(g)
    info = rng.integers(0, 2, 40).astype(np.uint8)
    coded = zu.to_common(code, code.encode(zu.from_common(code, info, "information")))
    assert np.array_equal(coded, register_outputs(g, info.reshape(-1, 2), False).ravel())
