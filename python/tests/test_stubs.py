# The type stubs (zu/__init__.pyi) describe the package as it runs: every
# public name of zu and of its classes is in the stubs and nothing else is,
# each with its kind (class, function, property, constant), every function
# and method with the runtime's parameter names, order, kinds and optional
# ones, and every annotation names a real type. Editors and type checkers
# read only the stubs, so a function added or an argument renamed without
# them is a fault this test reports.
import ast
import inspect
import os
import pathlib
import re
import subprocess
import sys
import textwrap

import pytest
import zu

P = inspect.Parameter
STUBS = pathlib.Path(zu.__file__).with_name("__init__.pyi")


@pytest.fixture(scope="module")
def stubs():
    return ast.parse(STUBS.read_text(), str(STUBS))


def split_top_level(text):
    """The comma-separated parts of text, commas inside brackets or quotes kept."""
    parts, depth, quote, current = [], 0, None, ""
    for ch in text:
        if quote:
            quote = None if ch == quote else quote
        elif ch in "'\"":
            quote = ch
        elif ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(current)
            current = ""
            continue
        current += ch
    return [p.strip() for p in parts + [current] if p.strip()]


def docstring_parameters(obj):
    """(name, kind, has default) from the signature line pybind11 puts first
    in a builtin's docstring: "name(a: int, b: str = 'x', *args) -> T"."""
    line = (obj.__doc__ or "").lstrip().splitlines()[0]
    inner = line[line.index("(") + 1 : line.rindex(") ->") if ") ->" in line else line.rindex(")")]
    parameters, kind = [], P.POSITIONAL_OR_KEYWORD
    for part in split_top_level(inner):
        if part == "/":
            parameters = [(n, P.POSITIONAL_ONLY, d) for n, _, d in parameters]
        elif part == "*":
            kind = P.KEYWORD_ONLY
        else:
            name = part.split(":")[0].split("=")[0].strip()
            if name.startswith("**"):
                parameters.append((name[2:], P.VAR_KEYWORD, False))
            elif name.startswith("*"):
                parameters.append((name[1:], P.VAR_POSITIONAL, False))
                kind = P.KEYWORD_ONLY
            else:
                parameters.append((name, kind, "=" in part))
    return parameters


def runtime_parameters(obj):
    try:
        signature = inspect.signature(obj)
    except (TypeError, ValueError):  # a builtin without a text signature
        parameters = docstring_parameters(obj)
    else:
        parameters = [(p.name, p.kind, p.default is not P.empty) for p in signature.parameters.values()]
    if parameters and parameters[0][0] == "self":
        parameters = parameters[1:]
    return parameters


def stub_parameters(node):
    a = node.args
    positional = [(x.arg, P.POSITIONAL_ONLY) for x in a.posonlyargs] + \
                 [(x.arg, P.POSITIONAL_OR_KEYWORD) for x in a.args]
    first_default = len(positional) - len(a.defaults)
    parameters = [(name, kind, i >= first_default) for i, (name, kind) in enumerate(positional)]
    if a.vararg:
        parameters.append((a.vararg.arg, P.VAR_POSITIONAL, False))
    parameters += [(x.arg, P.KEYWORD_ONLY, d is not None) for x, d in zip(a.kwonlyargs, a.kw_defaults)]
    if a.kwarg:
        parameters.append((a.kwarg.arg, P.VAR_KEYWORD, False))
    if parameters and parameters[0][0] in ("self", "cls"):
        parameters = parameters[1:]
    return parameters


def is_property(node):
    """@property, or the @name.setter of one."""
    return any((isinstance(d, ast.Name) and d.id == "property") or
               (isinstance(d, ast.Attribute) and d.attr in ("setter", "deleter"))
               for d in node.decorator_list)


def members(body):
    """name -> list of (kind, node): 'class', 'function', 'property' or 'value'
    (functions with @overload give one entry per variant)."""
    found = {}
    for node in body:
        if isinstance(node, ast.ClassDef):
            found.setdefault(node.name, []).append(("class", node))
        elif isinstance(node, ast.FunctionDef):
            found.setdefault(node.name, []).append(("property" if is_property(node) else "function", node))
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            found.setdefault(node.target.id, []).append(("value", node))
    return found


def runtime_kind(obj):
    if inspect.isclass(obj):
        return "class"
    return "function" if callable(obj) else "value"


def public(names):
    return {n for n in names if not n.startswith("_")}


class AnyDefault:
    def __repr__(self):
        return "..."


def shown(parameters):
    """The parameters as a signature: (a, b=..., *args, c)."""
    return str(inspect.Signature([P(n, k, default=AnyDefault() if d else P.empty) for n, k, d in parameters]))


def check_function(label, obj, variants):
    """Each variant (one def, or the @overload ones) has the runtime's
    parameter names and kinds; a parameter is optional in some variant
    exactly when it is at run time (an overload may require one that is
    optional in another, e.g. to pick a return type)."""
    expected = runtime_parameters(obj)
    assert variants, f"{label} is not in the stubs"
    for kind, node in variants:
        assert kind == "function", f"{label} is a function at run time, a {kind} in the stubs"
    stubbed = [stub_parameters(node) for _, node in variants]
    if len(stubbed) == 1:
        assert stubbed[0] == expected, (
            f"{label}: the stubs' parameters {shown(stubbed[0])} are not the runtime's {shown(expected)}")
        return
    for parameters in stubbed:
        assert [(n, k) for n, k, _ in parameters] == [(n, k) for n, k, _ in expected], (
            f"{label}: an overload's parameters {shown(parameters)} are not the runtime's {shown(expected)}")
    optional = [any(variant[i][2] for variant in stubbed) for i in range(len(expected))]
    assert optional == [d for _, _, d in expected], (
        f"{label}: the overloads make other parameters optional than the runtime's {shown(expected)}")


def test_the_stubs_name_every_public_name_and_nothing_else(stubs):
    in_stubs = public(members(stubs.body))
    missing, extra = set(zu.__all__) - in_stubs, in_stubs - set(zu.__all__)
    assert not missing, f"public names of zu missing from {STUBS.name}: {sorted(missing)}"
    assert not extra, f"names in {STUBS.name} that zu.__all__ does not have: {sorted(extra)}"


def test_functions_have_the_runtimes_parameters(stubs):
    found = members(stubs.body)
    functions = [n for n in zu.__all__ if runtime_kind(getattr(zu, n)) == "function"]
    assert functions
    for name in functions:
        check_function(f"zu.{name}", getattr(zu, name), found.get(name, []))


def test_classes_have_the_runtimes_members_and_parameters(stubs):
    found = members(stubs.body)
    for name in zu.__all__:
        cls = getattr(zu, name)
        kinds = [k for k, _ in found.get(name, [])]
        if runtime_kind(cls) != "class":
            assert set(kinds) <= {runtime_kind(cls)}, f"zu.{name}: {runtime_kind(cls)} at run time, {kinds} in the stubs"
            continue
        assert kinds == ["class"], f"zu.{name} is a class at run time, {kinds} in the stubs"
        stub_members = members(found[name][0][1].body)
        runtime_members = public(vars(cls))
        assert public(stub_members) == runtime_members, (
            f"zu.{name}: members only in the stubs {sorted(public(stub_members) - runtime_members)}, "
            f"only at run time {sorted(runtime_members - public(stub_members))}")
        for member in sorted(runtime_members):
            value = inspect.getattr_static(cls, member)
            label = f"zu.{name}.{member}"
            if isinstance(value, property) or type(value).__name__ == "pybind11_static_property":
                kinds = {k for k, _ in stub_members[member]}
                assert kinds <= {"property", "value"}, f"{label} is a property at run time, {kinds} in the stubs"
            else:
                check_function(label, getattr(cls, member), stub_members[member])
        if "__init__" in vars(cls):
            check_function(f"zu.{name}.__init__", cls.__init__, stub_members.get("__init__", []))


def test_every_annotation_names_a_real_type():
    # Run as Python, the stubs evaluate each annotation: a misspelt type or a
    # numpy name that does not exist fails here.
    namespace = {}
    exec(compile(STUBS.read_text(), str(STUBS), "exec"), namespace)
    assert "NDArray" in STUBS.read_text() and "ArrayLike" in STUBS.read_text()


def test_the_stubs_are_marked_for_type_checkers():
    assert STUBS.with_name("py.typed").is_file()


# Code a user writes, checked by mypy against the stubs: the types it infers
# are those asserted, and exactly the lines marked "# wrong" are errors.
USER_CODE = """
import numpy as np
from numpy.typing import NDArray
from typing import Any, assert_type
import zu

x = np.zeros((8, 8))
assert_type(zu.dwt2(x, "9/7", 2), NDArray[np.float64])
assert_type(zu.idwt(np.zeros((4, 16)), "5/3", 3, axis=0, workers=2), NDArray[np.float64])
assert_type(zu.wavedec(np.zeros(16), "9/7")[0], NDArray[np.float64])
assert_type(zu.waverec2(zu.wavedec2(x, "9/7", 2), "9/7"), NDArray[np.float64])
assert_type(zu.Wavelet2D("5/3", 2, (8, 8)).forward(x, out=x), NDArray[np.float64])
assert_type(zu.read_wav("a.wav"), tuple[NDArray[np.float64], int, int])
assert_type(zu.read_pgm("a.pgm"), NDArray[np.float64])
assert_type(zu.Generator(1).state[0], NDArray[np.uint32])
code = zu.ConvolutionalCode([[0o133, 0o171]])
assert_type(code.union_bound(code.distance_spectrum(4), 3.0), float)
assert_type(code.union_bound(code.distance_spectrum(4), np.arange(5.0)), NDArray[np.float64])
assert_type(code.next_state, NDArray[np.int32])
assert_type(zu.TurboCode(40).decode(np.zeros(132))[0], NDArray[np.uint8])
assert_type(zu.Generator(1).random_raw(3), NDArray[np.uint32])
assert_type(zu.modulate([0, 1], "bpsk"), NDArray[np.complex128])
zu.dwt2(x, "9/7", levels="2")  # wrong
zu.dwt2(x, "haar", 2)  # wrong
zu.dwt2(x, "9/7", 2, workers="all")  # wrong
zu.modulate([0, 1], "8psk")  # wrong
zu.Generator()  # wrong
code.encode([1, 0], 2)  # wrong
zu.read_wav("a.wav", layout="rows")  # wrong
"""


def test_a_type_checker_reads_the_stubs(tmp_path):
    pytest.importorskip("mypy")
    user = tmp_path / "user.py"
    user.write_text(textwrap.dedent(USER_CODE))
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--no-error-summary", "--cache-dir", str(tmp_path / "cache"), str(user)],
        env={**os.environ, "MYPYPATH": str(STUBS.parent.parent)}, capture_output=True, text=True)
    errors = [line for line in result.stdout.splitlines() if ": error:" in line]
    assert not [e for e in errors if not e.startswith(str(user))], f"mypy finds errors in the stubs:\n{result.stdout}"
    wrong = {i + 1 for i, line in enumerate(user.read_text().splitlines()) if line.endswith("# wrong")}
    found = {int(re.match(r".*?:(\d+): error", e).group(1)) for e in errors}
    assert found == wrong, f"mypy's errors are not the lines marked wrong {sorted(wrong)}:\n{result.stdout}{result.stderr}"
