# The package's callables as Python sees them: names, signatures and
# docstrings that inspect and editors read, and short TypeErrors that name the
# argument of the wrong kind instead of printing every argument's value.
import inspect
import types
import warnings

import numpy as np
import pytest

import zu
from zu import _exports


def public_callables():
    """Every public function of zu, and every public method of its classes
    (constructors included), as (name, callable)."""
    found = []
    for name in zu.__all__:
        value = getattr(zu, name)
        if isinstance(value, types.FunctionType):
            found.append((name, value))
        elif isinstance(value, type) and not issubclass(value, BaseException):
            for attribute, method in vars(value).items():
                if isinstance(method, types.FunctionType) and (attribute == "__init__" or not attribute.startswith("_")):
                    found.append((f"{name}.{attribute}", method))
    return found


CALLABLES = public_callables()


def test_the_compiled_functions_and_the_classes_methods_are_all_presented():
    names = {name for name, _ in CALLABLES}
    assert {"dwt2", "entropy", "write_bits", "subbands", "Wavelet2D.__init__", "Wavelet2D.forward",
            "Generator.randn", "TurboCode.decode", "ConvolutionalCode.encode"} <= names
    assert not [n for n in zu.__all__ if isinstance(getattr(zu, n), types.BuiltinFunctionType)]
    for cls in (zu.Wavelet, zu.Wavelet2D, zu.ConvolutionalCode, zu.Generator, zu.TurboCode, zu.LibraryWarning):
        assert cls.__module__ == "zu"


@pytest.mark.parametrize("name, f", CALLABLES, ids=[n for n, _ in CALLABLES])
def test_each_callable_is_found_again_by_its_name_and_keeps_its_docstring(name, f):
    assert f.__module__ == "zu"
    assert f.__qualname__ == name and f.__name__ == name.split(".")[-1]
    owner = zu
    for part in name.split("."):
        owner = getattr(owner, part)
    assert owner is f
    assert f.__doc__ and f.__doc__.strip()
    inspect.signature(f)  # never raises


@pytest.mark.parametrize("f, shown", [
    (zu.dwt_max_level, "(shape)"),
    (zu.entropy_binary, "(p)"),
    (zu.crc24, "(bits, kind='a')"),
    (zu.demodulate_llr, "(received, modulation, n0, h=None, exact=True)"),
    (zu.siso_decode, "(code, channel_llr, apriori=None, algorithm='log-map', terminated=False, coded=False)"),
    (zu.format, "(fmt, *args)"),
    (zu.subbands, "(c, levels)"),
    (zu.TurboCode, "(K, interleaver=None, seed=0, puncture=1, constituent=None)"),
    (zu.TurboCode.decode, "(self, llr, iterations=6, algorithm='max-log', arithmetic='float', scaling=None, stop='none')"),
    (zu.Generator(5).randn, "(n)"),
])
def test_signatures_give_the_parameter_names_and_defaults(f, shown):
    assert str(inspect.signature(f)) == shown


def test_the_names_in_the_signatures_are_the_keywords_the_calls_take():
    g = zu.Generator(3)
    y = g.randn(16) + 1j * g.randn(16)
    by_position = zu.demodulate_llr(y, "qpsk", 0.5, None, False)
    sig = inspect.signature(zu.demodulate_llr)
    keywords = dict(zip(sig.parameters, (y, "qpsk", 0.5, None, False)))
    assert np.array_equal(zu.demodulate_llr(**keywords), by_position)
    x = np.arange(16.0)
    assert np.array_equal(zu.dwt(x=x, wavelet="9/7", levels=2), zu.dwt(x, "9/7", 2))
    w = zu.Wavelet2D(wavelet="5/3", levels=1, shape=(4, 6))
    a = np.arange(24.0).reshape(4, 6)
    assert np.array_equal(w.forward(a=a), zu.dwt2(a, "5/3", 1))


code = zu.ConvolutionalCode([[5, 7]])
turbo = zu.TurboCode(40)
picture = np.zeros((64, 64))

WRONG_CALLS = [
    # (call, expected message)
    (lambda: zu.dwt2(picture, "9/7", "3"), "zu.dwt2: levels must be int, not str"),
    (lambda: zu.dwt2(picture, "9/7", 2.0), "zu.dwt2: levels must be int, not float"),
    (lambda: zu.dwt(picture[0], 97, 1), "zu.dwt: wavelet must be str, not int"),
    (lambda: zu.entropy_binary("0.1"), "zu.entropy_binary: p must be float, not str"),
    (lambda: zu.demodulate_llr(picture[0], "qpsk", [0.5]), "zu.demodulate_llr: n0 must be float, not list"),
    (lambda: zu.read_bits("x", count=None), "zu.read_bits: count must be int, not NoneType"),
    (lambda: zu.write_records("x", 5), "zu.write_records: arrays must be an iterable, not int"),
    (lambda: zu.rayleigh_fading(7, 4), "zu.rayleigh_fading: generator must be zu.Generator, not int"),
    (lambda: zu.format(3, picture), "zu.format: fmt must be str, not int"),
    (lambda: zu.dwt2(picture, "9/7"), "zu.dwt2: missing a required argument: 'levels'"),
    (lambda: zu.dwt2(picture, "9/7", level=2), "zu.dwt2: got an unexpected keyword argument 'level'"),
    (lambda: zu.entropy_binary(0.1, 2), "zu.entropy_binary: too many positional arguments"),
    (lambda: zu.seed(2**80), "zu.seed: the arguments do not fit seed(s: int); is a number out of range?"),
    # constructors and methods
    (lambda: zu.Wavelet2D("9/7", 2, 64), "zu.Wavelet2D: shape must be a sequence of 2 ints, not int"),
    (lambda: zu.Wavelet2D("9/7", 2, (64,)), "zu.Wavelet2D: shape must be a sequence of 2 ints, not a tuple of 1"),
    (lambda: zu.Wavelet2D("9/7", 2, [64, "64"]),
     "zu.Wavelet2D: shape must be a sequence of 2 ints, not a list with str at 1"),
    (lambda: zu.Wavelet("9/7", None, 64), "zu.Wavelet: levels must be int, not NoneType"),
    (lambda: zu.Generator("42"), "zu.Generator: seed must be int, not str"),
    (lambda: zu.Generator(1).randn(2.5), "zu.Generator.randn: n must be int, not float"),
    (lambda: zu.ConvolutionalCode([[5, 7]], feedback="0"), "zu.ConvolutionalCode: feedback must be int, not str"),
    (lambda: code.distance_spectrum("4"), "zu.ConvolutionalCode.distance_spectrum: terms must be int, not str"),
    (lambda: turbo.decode(np.zeros(turbo.n), iterations=6.0), "zu.TurboCode.decode: iterations must be int, not float"),
    (lambda: turbo.decode(np.zeros(turbo.n), algorithm=1), "zu.TurboCode.decode: algorithm must be str, not int"),
    (lambda: zu.Wavelet.forward(picture, picture), "zu.Wavelet.forward: self must be zu.Wavelet, not numpy.ndarray"),
]


@pytest.mark.parametrize("call, message", WRONG_CALLS, ids=[m for _, m in WRONG_CALLS])
def test_a_wrong_argument_gives_one_short_line_naming_it(call, message):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == message
    # pybind11's long message, with the arrays' values, is not shown as context
    assert caught.value.__suppress_context__ and caught.value.__cause__ is None


def test_typeerrors_of_the_librarys_own_pass_unchanged():
    with pytest.raises(TypeError, match="^zu.entropy: p: cannot convert an array of complex128 to float64"):
        zu.entropy(np.array([0.5j, 0.5]))


def test_the_librarys_warnings_point_at_the_callers_line():
    # not at the Python function that stands for the builtin: the warnings
    # module shows that line and filters by the caller's module
    code = zu.ConvolutionalCode([[5, 7]])
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        line = inspect.currentframe().f_lineno + 1
        zu.dwt2(np.zeros((1, 1)), "9/7", 1)
        code.encode_symbols([3])
    assert [(w.category, w.filename, w.lineno) for w in caught] == [
        (zu.LibraryWarning, __file__, line), (zu.LibraryWarning, __file__, line + 1)]


class FakeBuiltin:
    """Stands for a pybind11 builtin with the given docstring: refuses every
    call the way pybind11 does."""

    def __init__(self, name, doc):
        self.__name__ = name
        self.__doc__ = doc

    def __call__(self, *args, **kwargs):
        raise TypeError(f"{self.__name__}(): incompatible function arguments. The following argument types are "
                        "supported:\n    ...\n\nInvoked with: <every value>")


def test_overloads_and_lines_that_do_not_parse_fall_back_to_a_short_message():
    overloaded = _exports.wrap(FakeBuiltin("f", "f(*args, **kwargs)\nOverloaded function.\n\n"
                                                "1. f(x: int) -> None\n\n2. f(x: str) -> None\n\n"
                                                "3. f(x: str, y: float) -> None\n"), zu._zu)
    assert str(inspect.signature(overloaded)) == "(*args, **kwargs)"
    with pytest.raises(TypeError, match=r"^zu.f: y must be float, not str$"):
        overloaded("a", "b")  # only the third form takes two arguments
    with pytest.raises(TypeError, match=r"^zu.f: the arguments do not fit f\(x: int\) or f\(x: str\) or "
                                        r"f\(x: str, y: float\)$"):
        overloaded(1.5)  # two forms it might have meant
    # a default pybind11 could not write as Python is shown as it wrote it
    odd_default = _exports.wrap(FakeBuiltin("g", "g(x: int, y: zu._zu.Generator = <zu._zu.Generator object at 0x1>)"
                                                 " -> None"), zu._zu)
    assert str(inspect.signature(odd_default)) == "(x, y=<zu._zu.Generator object at 0x1>)"
    with pytest.raises(TypeError, match=r"^zu.g: y must be zu.Generator, not int$"):
        odd_default(1, 2)
    unreadable = _exports.wrap(FakeBuiltin("h", "h(x: Weird[<int>]) -> None"), zu._zu)
    assert str(inspect.signature(unreadable)) == "(*args, **kwargs)"
    with pytest.raises(TypeError, match=r"^zu.h: the arguments do not fit; help\(zu.h\) shows its parameters$"):
        unreadable(1)
    # unnamed parameters (arg0, ...) take no keywords
    unnamed = _exports.wrap(FakeBuiltin("k", "k(self: zu._zu.Wavelet, arg0: Tuple[int, float]) -> None"), zu._zu)
    assert str(inspect.signature(unnamed)) == "(self, arg0, /)"
    with pytest.raises(TypeError, match=r"^zu.k: arg0 must be a sequence \(int, float\), not a list with str at 1$"):
        unnamed(zu.Wavelet("5/3", 1, 4), [1, "x"])
