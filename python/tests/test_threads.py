# Calls with real work run without the interpreter lock; threads that share
# objects (codes that keep a decoder, generators that keep a stream) and
# threads that each call alone get exactly the results of the same calls
# made one after the other. Inputs are above the 2^14 elements below which
# the interpreter lock is kept, so every call here runs without it.
import threading
import warnings

import numpy as np
import pytest

import zu

THREADS = 6
ROUNDS = 3
N = 1 << 16


def run_at_once(tasks):
    """Runs every task of tasks[i] in thread i, all threads started
    together, each task ROUNDS times; returns each thread's results."""
    start = threading.Barrier(len(tasks))
    results = [None] * len(tasks)
    errors = []

    def worker(i):
        try:
            start.wait()
            results[i] = [task() for _ in range(ROUNDS) for task in tasks[i]]
        except BaseException as e:  # reported by the main thread
            errors.append(e)

    workers = [threading.Thread(target=worker, args=(i,)) for i in range(len(tasks))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    if errors:
        raise errors[0]
    return results


def same(a, b):
    if isinstance(a, tuple):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    a, b = np.asarray(a), np.asarray(b)
    return a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()


rng = np.random.default_rng(33)
P = rng.random(N)
SYMBOLS = rng.integers(0, 50, N)
CODE = zu.ConvolutionalCode([[0o133, 0o171]])
BITS = rng.integers(0, 2, N // 2).astype(np.uint8)
CODED = CODE.encode(BITS)
Y = 1.0 - 2.0 * CODED + 0.7 * rng.standard_normal(CODED.size)
METRICS = zu.bpsk_label_metrics(Y, 2, 0.7)
LLR = zu.llr_bpsk_awgn(Y, 0.7)
TURBO = zu.TurboCode(1024)
TURBO_INFO = rng.integers(0, 2, (24, 1024)).astype(np.uint8)
TURBO_Y = 1.0 - 2.0 * np.array([TURBO.encode(b) for b in TURBO_INFO])
TURBO_LLR = 2 * (TURBO_Y + 0.9 * rng.standard_normal(TURBO_Y.shape)) / 0.81
QAM = zu.modulate(rng.integers(0, 2, 4 * N).astype(np.uint8), "16qam")
RECEIVED = QAM + 0.2 * (rng.standard_normal(N) + 1j * rng.standard_normal(N))
TEXT = "[" + " ".join(f"{x:.17g}" for x in P[:20000]) + "]"
PICTURE = rng.standard_normal((256, 256))

# Calls on shared inputs and shared objects; each one's serial result is its truth.
CALLS = {
    "entropy": lambda: zu.entropy(P),
    "histogram": lambda: zu.histogram(SYMBOLS, 50),
    "histogram_cond": lambda: zu.histogram_cond(SYMBOLS, 50),
    "kl_distance": lambda: zu.kl_distance(P, P[::-1].copy()),
    "gg_pdf": lambda: zu.gg_pdf(np.linspace(-5, 5, N), 1.3, 0.8),
    "encode": lambda: CODE.encode(BITS),
    "viterbi decode": lambda: CODE.decode(METRICS),
    "tail-biting decode": lambda: zu.tailbiting_decode(CODE, METRICS[:, :4000], "wrap", 2),
    "siso": lambda: zu.siso_decode(CODE, LLR),
    "bcjr": lambda: zu.bcjr(METRICS[:, :8000], CODE.next_state, np.ones((4, 64)), np.eye(64)[0], np.ones(64)),
    # A shared turbo code switches its cached decoder between the threads' options.
    "turbo float": lambda: TURBO.decode(TURBO_LLR, iterations=3),
    "turbo int16": lambda: TURBO.decode(TURBO_LLR, iterations=2, arithmetic="int16"),
    "turbo log-map": lambda: TURBO.decode(TURBO_LLR[:4], iterations=2, algorithm="log-map", stop="agree"),
    "demodulate": lambda: zu.demodulate_llr(RECEIVED, "16qam", 0.08),
    "demodulate max-log": lambda: zu.demodulate_llr(RECEIVED, "16qam", 0.08, exact=False),
    "modulate": lambda: zu.modulate(CODED, "qpsk"),
    "parse": lambda: zu.parse_vec(TEXT),
    "dwt2": lambda: zu.dwt2(PICTURE, "9/7", 4),
}


def test_calls_from_threads_at_once_equal_the_serial_calls():
    names = list(CALLS)
    serial = {name: CALLS[name]() for name in names}
    # Thread i runs every call, starting at a different one, so that each
    # call overlaps with other calls and with itself.
    tasks = [[CALLS[names[(i + j) % len(names)]] for j in range(len(names))] for i in range(THREADS)]
    results = run_at_once(tasks)
    for i, got in enumerate(results):
        for k, r in enumerate(got):
            name = names[(i + k) % len(names)]
            assert same(r, serial[name]), (name, i)


@pytest.mark.parametrize(
    "draw",
    [
        lambda g: g.randn(N),  # a varying number of words per variate
        lambda g: g.rand(N),
        lambda g: g.random_raw(N),
        lambda g: zu.channel_output(g, np.zeros(N // 2, complex), 1.0),
        lambda g: zu.rayleigh_fading(g, N // 2),
    ],
    ids=["randn", "rand", "random_raw", "channel_output", "rayleigh_fading"],
)
def test_a_shared_generator_serves_whole_calls_from_its_one_stream(draw):
    # Each call draws a contiguous block of the stream, so the calls of all
    # threads are the serial calls in some order, each exactly once.
    serial = zu.Generator(2027)
    blocks = [draw(serial).tobytes() for _ in range(THREADS * ROUNDS)]
    assert len(set(blocks)) == len(blocks)
    shared = zu.Generator(2027)
    got = run_at_once([[lambda: draw(shared).tobytes()]] * THREADS)
    seen = sorted(blocks.index(b) for thread in got for b in thread)
    assert seen == list(range(THREADS * ROUNDS))
    assert shared.words_drawn == serial.words_drawn
    assert same(shared.random_raw(100), serial.random_raw(100))


def test_warnings_of_calls_without_the_interpreter_lock_reach_their_own_thread():
    # Out-of-range symbols warn inside the library while other threads run:
    # each thread gets the warning of its own call, with its own count
    # (raised, so that no thread reads another's record of warnings).
    def warning_of(symbols):
        try:
            zu.histogram(symbols, 50)
        except zu.LibraryWarning as w:
            return str(w)
        return None

    inputs = [np.r_[np.full(i + 1, 99), SYMBOLS[i + 1:]] for i in range(THREADS)]
    with warnings.catch_warnings():
        warnings.simplefilter("error", zu.LibraryWarning)
        expected = [warning_of(s) for s in inputs]
        got = run_at_once([[lambda s=s: warning_of(s)] for s in inputs])
    assert len(set(expected)) == THREADS and None not in expected
    for i in range(THREADS):
        assert got[i] == [expected[i]] * ROUNDS
