# The package's objects as Python sees them: each pickles (protocols 2 to 5)
# and copies by state, and the copy gives the original's results bit for
# bit; a tampered state is refused with ValueError; each repr says how the
# object was made, and evaluates to an equal object where it can. A
# zu.Generator carries its whole state: its copy draws what the original
# draws next, and that state is the published MT19937 one, held here to
# numpy's MT19937 (a peer) on the same words.
import copy
import pickle
import warnings

import numpy as np
import pytest

import zu

RNG = np.random.default_rng(20270103)
SIGNAL = RNG.standard_normal(1000)
PICTURE = RNG.standard_normal((48, 64))
BITS = RNG.integers(0, 2, 400).astype(np.uint8)


def wavelet_results(w):
    x = PICTURE if isinstance(w, zu.Wavelet2D) else SIGNAL
    c = w.forward(x)
    return [c, w.inverse(c)]


def code_results(code):
    coded = code.encode(BITS[: 100 * code.k])
    y = 1.0 - 2.0 * coded + 0.6 * np.random.default_rng(5).standard_normal(coded.size)
    metrics = zu.bpsk_label_metrics(y, code.n, 0.6)
    return [coded, code.decode(metrics), code.decode_symbols(metrics), code.next_state, code.output,
            code.input, np.array([code.free_distance, code.is_catastrophic])]


def turbo_results(code):
    info = BITS[: code.K]
    frame = code.encode(info)
    y = 1.0 - 2.0 * frame + 0.9 * np.random.default_rng(6).standard_normal(frame.size)
    bits, post, halves = code.decode(2 * y / 0.81, iterations=4)
    return [frame, bits, post, np.array([halves]), code.interleaver]


def generator_results(g):
    return [g.randn(3000), g.rand(700), g.random_raw(1500), zu.rayleigh_fading(g, 50),
            zu.channel_output(g, np.ones(20, complex), 0.1)]


def drawn_generator():
    g = zu.Generator(42)
    g.randn(1001)  # a normal takes a varying number of words: somewhere inside the state vector
    return g


PERMUTATION = np.random.default_rng(8).permutation(48)

OBJECTS = {
    "Wavelet 9/7": (lambda: zu.Wavelet("9/7", 5, 1000), wavelet_results),
    "Wavelet 5/3 of no level": (lambda: zu.Wavelet("5/3", 0, 1000), wavelet_results),
    "Wavelet2D": (lambda: zu.Wavelet2D("5/3", 3, (48, 64)), wavelet_results),
    "ConvolutionalCode": (lambda: zu.ConvolutionalCode([[0o133, 0o171]]), code_results),
    "ConvolutionalCode k=2": (lambda: zu.ConvolutionalCode([[0o23, 0o35, 0], [0, 0o5, 0o13]]), code_results),
    "ConvolutionalCode recursive": (lambda: zu.ConvolutionalCode([[0o23, 0o35]], feedback=0o23), code_results),
    "TurboCode lte": (lambda: zu.TurboCode(40), turbo_results),
    "TurboCode random punctured": (lambda: zu.TurboCode(48, "random", seed=3, puncture=2), turbo_results),
    "TurboCode permutation": (lambda: zu.TurboCode(48, PERMUTATION), turbo_results),
    "TurboCode 16 states": (lambda: zu.TurboCode(40, constituent=(0o23, 0o33)), turbo_results),
    # Set explicitly, the LTE constituent takes the general path: other roundings.
    "TurboCode LTE constituent set": (lambda: zu.TurboCode(40, constituent=(0o13, 0o15)), turbo_results),
    "Generator fresh": (lambda: zu.Generator(7), generator_results),
    "Generator drawn": (drawn_generator, generator_results),
}

COPIES = {f"pickle {p}": (lambda o, p=p: pickle.loads(pickle.dumps(o, protocol=p))) for p in range(2, 6)}
COPIES["copy"] = copy.copy
COPIES["deepcopy"] = copy.deepcopy


def assert_same_results(got, expected):
    assert len(got) == len(expected)
    for g, e in zip(got, expected):
        g, e = np.asarray(g), np.asarray(e)
        assert g.dtype == e.dtype and g.shape == e.shape
        assert g.tobytes() == e.tobytes()  # bit for bit, NaN and signed zeros included


@pytest.mark.parametrize("how", COPIES)
@pytest.mark.parametrize("name", OBJECTS)
def test_copies_give_the_originals_results_bit_for_bit(name, how):
    make, results = OBJECTS[name]
    original = make()
    duplicate = COPIES[how](original)
    assert type(duplicate) is type(original) and duplicate is not original
    assert repr(duplicate) == repr(original)
    # For a generator the copy is taken first and the original then draws
    # further: the copy must continue the very same stream.
    expected = results(original)
    assert_same_results(results(duplicate), expected)


def test_a_copied_generator_is_independent_of_its_original():
    g = drawn_generator()
    twin = copy.deepcopy(g)
    expected = g.rand(15)
    g.rand(5)  # the original moves on; the copy stays where it was
    assert_same_results([twin.rand(15)], [expected])
    assert twin.words_drawn == g.words_drawn - 5


def test_generator_state_is_the_published_mt19937_state():
    # Seeding from one number is the published one, as numpy's RandomState does it.
    key, position = zu.Generator(42).state
    _, ref_key, ref_position, *_ = np.random.RandomState(42).get_state()
    assert key.dtype == np.uint32 and np.array_equal(key, ref_key) and position == ref_position == 624
    # Anywhere in the stream, numpy's generator given the state draws on the same words.
    g = drawn_generator()
    key, position = g.state
    peer = np.random.MT19937()
    peer.state = {"bit_generator": "MT19937", "state": {"key": key, "pos": position}}
    assert np.array_equal(peer.random_raw(3000), g.random_raw(3000))
    # And back: this generator given numpy's state continues numpy's stream.
    other = zu.Generator(0)
    other.state = (peer.state["state"]["key"], peer.state["state"]["pos"])
    assert np.array_equal(other.random_raw(3000), peer.random_raw(3000))


def state_of(obj):
    reduce = obj.__reduce_ex__(2)
    return reduce[2]


def refused(cls, state):
    blank = cls.__new__(cls)
    with pytest.raises(ValueError, match=f"zu.{cls.__name__}: not the state of a zu.{cls.__name__}"):
        blank.__setstate__(state)


GENERATOR_STATE = state_of(drawn_generator())
KEY = GENERATOR_STATE[0]


@pytest.mark.parametrize(
    "cls, state",
    [
        (zu.Generator, (KEY[:-1],) + GENERATOR_STATE[1:]),  # truncated key
        (zu.Generator, (np.append(KEY, 1),) + GENERATOR_STATE[1:]),
        (zu.Generator, (KEY, 625) + GENERATOR_STATE[2:]),
        (zu.Generator, (KEY, -1) + GENERATOR_STATE[2:]),
        (zu.Generator, (np.zeros(624, np.uint32),) + GENERATOR_STATE[1:]),  # gives only zeros
        (zu.Generator, (KEY.astype(np.float64),) + GENERATOR_STATE[1:]),
        (zu.Generator, (KEY.astype(np.int64) + 2**32,) + GENERATOR_STATE[1:]),
        (zu.Generator, (KEY, 3.0) + GENERATOR_STATE[2:]),
        (zu.Generator, GENERATOR_STATE[:2] + (2**33, 0)),
        (zu.Generator, GENERATOR_STATE[:3] + (-1,)),
        (zu.Generator, GENERATOR_STATE[:3]),
        (zu.Generator, "state"),
        (zu.Wavelet, ("9/8", 5, 1000)),
        (zu.Wavelet, ("9/7", 5, -1)),
        (zu.Wavelet, ("9/7", "5", 1000)),
        (zu.Wavelet, ("9/7", 5)),
        (zu.Wavelet2D, ("9/7", 5, (48, -1))),
        (zu.Wavelet2D, ("9/7", 5, 48)),
        (zu.Wavelet2D, None),
        (zu.ConvolutionalCode, (np.array([[0o133, 0o171]]), "0")),
        (zu.ConvolutionalCode, (np.array([["x", "y"]]), 0)),
        (zu.ConvolutionalCode, (np.array([[0, 0]]), 0)),
        (zu.ConvolutionalCode, (np.array([[0o133, 0o171]]),)),
        (zu.TurboCode, (41, "lte", 0, 1, (0o13, 0o15))),
        (zu.TurboCode, (40, "lte", 0, 3, (0o13, 0o15))),
        (zu.TurboCode, (40, "fancy", 0, 1, (0o13, 0o15))),
        (zu.TurboCode, (4, np.array([0, 1, 1, 3]), 0, 1, (0o13, 0o15))),  # not a permutation
        (zu.TurboCode, (40, "lte", 0, 1, "13, 15")),
        (zu.TurboCode, (40, "lte", 0, 1)),
    ],
)
def test_tampered_states_are_refused(cls, state):
    refused(cls, state)


@pytest.mark.parametrize(
    "cls, state",
    [
        (zu.ConvolutionalCode, (np.array([[2**24, 1]]), 0)),  # tables past the library's budget
        (zu.Wavelet2D, ("9/7", 2, (50000, 50000))),  # a buffer larger than one vector
    ],
)
def test_states_too_large_for_memory_stay_memory_errors(cls, state):
    # Refused before anything is allocated, as their constructors refuse them
    # (the wavelet's reason arrives as a warning, the code's as the message).
    with warnings.catch_warnings(), pytest.raises(MemoryError):
        warnings.simplefilter("ignore", zu.LibraryWarning)
        cls.__new__(cls).__setstate__(state)


def test_the_states_the_tampered_ones_come_from_are_taken():
    # The refusals above are of the tampering, not of the form.
    for cls, state in [
        (zu.Generator, GENERATOR_STATE),
        (zu.Wavelet, ("9/7", 5, 1000)),
        (zu.Wavelet2D, ("9/7", 5, (48, 3))),
        (zu.ConvolutionalCode, (np.array([[0o133, 0o171]]), 0)),
        (zu.TurboCode, (40, "lte", 0, 1, (0o13, 0o15))),
        (zu.TurboCode, (4, np.array([0, 1, 2, 3]), 0, 1, (0o13, 0o15))),
    ]:
        blank = cls.__new__(cls)
        blank.__setstate__(state)
        assert repr(blank).startswith(("zu.", "<zu."))


@pytest.mark.parametrize(
    "made, shown",
    [
        ("zu.Wavelet('9/7', 5, 1024)", "zu.Wavelet('9/7', levels=5, length=1024)"),
        ("zu.Wavelet2D('9/7', 5, (512, 256))", "zu.Wavelet2D('9/7', levels=5, shape=(512, 256))"),
        ("zu.ConvolutionalCode([0o133, 0o171])", "zu.ConvolutionalCode([[0o133, 0o171]], feedback=0)"),
        ("zu.ConvolutionalCode([[0o23, 0o35, 0], [0, 0o5, 0o13]])",
         "zu.ConvolutionalCode([[0o23, 0o35, 0], [0, 0o5, 0o13]], feedback=0)"),
        ("zu.ConvolutionalCode([[0o23, 0o35]], 19)", "zu.ConvolutionalCode([[0o23, 0o35]], feedback=0o23)"),
        ("zu.TurboCode(6144, 'lte', seed=9)", "zu.TurboCode(6144)"),
        ("zu.TurboCode(100, interleaver='random', seed=3, puncture=2)",
         "zu.TurboCode(100, interleaver='random', seed=3, puncture=2)"),
        ("zu.TurboCode(40, constituent=(0o23, 0o33))", "zu.TurboCode(40, constituent=(0o23, 0o33))"),
        ("zu.TurboCode(40, constituent=(11, 13))", "zu.TurboCode(40, constituent=(0o13, 0o15))"),
        ("zu.Generator(42)", "zu.Generator(seed=42)"),
        ("zu.Generator(-1)", "zu.Generator(seed=4294967295)"),
    ],
)
def test_repr_says_how_the_object_was_made_and_evaluates_to_it(made, shown):
    obj = eval(made)
    assert repr(obj) == shown
    again = eval(shown)
    assert repr(again) == shown
    if isinstance(obj, zu.Generator):
        assert np.array_equal(again.random_raw(700), obj.random_raw(700))
    elif isinstance(obj, zu.ConvolutionalCode):
        assert np.array_equal(again.next_state, obj.next_state) and np.array_equal(again.output, obj.output)
    elif isinstance(obj, zu.TurboCode):
        assert np.array_equal(again.interleaver, obj.interleaver) and again.n == obj.n
    else:
        assert (again.wavelet, again.levels) == (obj.wavelet, obj.levels)


def test_repr_of_what_no_expression_makes_is_not_meant_to_be_evaluated():
    g = zu.Generator(42)
    g.rand(1000)  # one word each
    assert repr(g) == "<zu.Generator seeded with 42, 1000 words drawn>"
    assert repr(pickle.loads(pickle.dumps(g))) == repr(g)
    g.seed(5)
    assert repr(g) == "zu.Generator(seed=5)"
    g.state = zu.Generator(1).state
    g.random_raw(3)
    assert repr(g) == "<zu.Generator from a given state, 3 words drawn>"
    assert repr(zu.TurboCode(48, PERMUTATION, puncture=2)) == "<zu.TurboCode(48, interleaver=<a permutation>, puncture=2)>"


def test_a_refused_state_leaves_the_generator_as_it_was():
    g = drawn_generator()
    twin = copy.deepcopy(g)
    key, position = g.state
    for bad in [(key[:100], position), (key, 700), (np.zeros(624, np.uint32), 0), (key,), 5]:
        with pytest.raises(ValueError, match="zu.Generator.state"):
            g.state = bad
    assert repr(g) == repr(twin)
    assert np.array_equal(g.randn(2000), twin.randn(2000))


# Arrays of the wrong kind name the function and the argument.
@pytest.mark.parametrize(
    "call, where",
    [
        (lambda: zu.entropy(["a", "b"]), "zu.entropy: p"),
        (lambda: zu.histogram([0.5], 2), "zu.histogram: symbols"),
        (lambda: zu.gg_pdf([1j], 1.0, 2.0), "zu.gg_pdf: x"),
        (lambda: zu.kl_distance([0.5], ["q"]), "zu.kl_distance: q"),
        (lambda: zu.markov_stationary([["a"]]), "zu.markov_stationary: P"),
        (lambda: zu.modulate([0.5, 1.0], "bpsk"), "zu.modulate: bits"),
        (lambda: zu.demodulate_llr(["y"], "bpsk", 1.0), "zu.demodulate_llr: received"),
        (lambda: zu.siso_decode(zu.ConvolutionalCode([[5, 7]]), ["x"]), "zu.siso_decode: channel_llr"),
        (lambda: zu.llr_bpsk_awgn(["x"], 1.0), "zu.llr_bpsk_awgn: received"),
        (lambda: zu.ConvolutionalCode([[5, 7]]).encode([0.5]), "zu.ConvolutionalCode.encode: bits"),
        (lambda: zu.ConvolutionalCode([[5, 7]]).decode([["m"]]), "zu.ConvolutionalCode.decode: metrics"),
        (lambda: zu.ConvolutionalCode([[0.5, 7]]), "zu.ConvolutionalCode: generators"),
        (lambda: zu.TurboCode(40).encode(np.full(40, 0.5)), "zu.TurboCode.encode: bits"),
        (lambda: zu.TurboCode(40).decode(["x"] * 132), "zu.TurboCode.decode: llr"),
        (lambda: zu.puncture([[1, 1]], [1j]), "zu.puncture: frame"),
        (lambda: zu.puncture([[0.5, 1]], [1, 0]), "zu.puncture: pattern"),
        (lambda: zu.bpsk_label_metrics(["r"], 2, 1.0), "zu.bpsk_label_metrics: received"),
        (lambda: zu.hard_label_metrics([0, 1], 2, erased=[0.5, 0]), "zu.hard_label_metrics: erased"),
        (lambda: zu.logviterbi(np.zeros((2, 3)), [[0.5]], [[0.0]], [0.0], [0.0]), "zu.logviterbi: trellis"),
        (lambda: zu.crc24([0.5]), "zu.crc24: bits"),
    ],
)
def test_messages_name_the_argument(call, where):
    with pytest.raises(TypeError, match="^" + where.replace(".", r"\.") + ": "):
        call()
