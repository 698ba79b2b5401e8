"""How the package presents the compiled module's functions and classes.

pybind11 makes every function of zu._zu a builtin bound to a capsule, which
neither pickles nor shows a signature, and a call whose arguments it cannot
convert raises a TypeError that lists the supported forms and the repr of
every argument (whole arrays included). export() gives each such function,
once at import, a thin Python function in its place: named zu.<name>, so
that pickle, cloudpickle and process pools send it by reference; with the
parameter names and defaults of pybind11's signature line for inspect; and
with that error made one short line that names the argument that does not
fit. The classes' methods get the same treatment, and the classes and the
package's pure-Python functions are claimed for `zu`, so that they too are
found again by name in another process.
"""
import ast
import inspect
import numbers
import re
import types

PUBLIC_MODULE = "zu"

# --- the kinds of pybind11's annotations -------------------------------------
#
# Each kind says whether a value would pass pybind11's conversion (leniently:
# a kind that is unsure lets the value pass, so that no argument is blamed
# for another's fault) and describes what it wants.


def _type_name(value):
    t = type(value)
    return t.__qualname__ if t.__module__ == "builtins" else f"{t.__module__}.{t.__qualname__}"


class _Anything:
    description = "anything"

    def misfit(self, value):
        return None


class _Scalar:
    def __init__(self, description, fits):
        self.description = description
        self.fits = fits

    def misfit(self, value):
        return None if self.fits(value) else _type_name(value)


def _is_int(value):
    # pybind11 takes what has __index__ (or __int__) but never a float
    return not isinstance(value, float) and (hasattr(type(value), "__index__") or hasattr(type(value), "__int__"))


def _is_float(value):
    return hasattr(type(value), "__float__") or hasattr(type(value), "__index__")


def _is_bool(value):
    # in its converting pass pybind11 reads None and anything with __bool__
    return value is None or hasattr(type(value), "__bool__")


def _is_text(value):
    return isinstance(value, (str, bytes, bytearray))


def _is_path(value):
    return isinstance(value, (str, bytes)) or hasattr(type(value), "__fspath__")


def _is_iterable(value):
    try:
        iter(value)
    except TypeError:
        return False
    return True


_SCALARS = {
    "int": _Scalar("int", _is_int),
    "float": _Scalar("float", _is_float),
    "bool": _Scalar("bool", _is_bool),
    "str": _Scalar("str", _is_text),
    "bytes": _Scalar("bytes", _is_text),
    "Iterable": _Scalar("an iterable", _is_iterable),
    "os.PathLike": _Scalar("a path", _is_path),
}


def _plural(kind):
    d = kind.description
    return d + "s" if d.isidentifier() else f"items of {d}"


class _Sequence:
    """Tuple[A, B] (fixed length) or List[A] / Sequence[A] (any length)."""

    def __init__(self, items, fixed):
        self.items = items
        self.fixed = fixed
        if not fixed:
            self.description = f"a sequence of {_plural(items[0])}"
        elif all(type(k) is type(items[0]) and k.description == items[0].description for k in items):
            self.description = f"a sequence of {len(items)} {_plural(items[0])}"
        else:
            self.description = "a sequence (" + ", ".join(k.description for k in items) + ")"

    def misfit(self, value):
        if isinstance(value, (str, bytes, bytearray)) or not hasattr(type(value), "__len__") \
                or not hasattr(type(value), "__getitem__"):
            return _type_name(value)
        if self.fixed and len(value) != len(self.items):
            return f"a {_type_name(value)} of {len(value)}"
        for i in range(len(value)):
            item = value[i]
            if (self.items[i] if self.fixed else self.items[0]).misfit(item) is not None:
                return f"a {_type_name(value)} with {_type_name(item)} at {i}"
        return None


class _Either:
    def __init__(self, kinds):
        self.kinds = kinds
        self.description = " or ".join(k.description for k in kinds)

    def misfit(self, value):
        return None if any(k.misfit(value) is None for k in self.kinds) else _type_name(value)


class _Instance:
    def __init__(self, cls):
        self.cls = cls
        self.description = f"{PUBLIC_MODULE}.{cls.__qualname__}"

    def misfit(self, value):
        return None if isinstance(value, self.cls) else _type_name(value)


_NONE = _Scalar("None", lambda value: value is None)


def _kind(node, module):
    """The kind of an annotation, given as a parsed expression."""
    if node is None:
        return _Anything()
    text = ast.unparse(node)
    if text in _SCALARS:
        return _SCALARS[text]
    if text == "None":
        return _NONE
    if isinstance(node, ast.Attribute) and text.startswith(module.__name__ + "."):
        cls = getattr(module, node.attr, None)
        return _Instance(cls) if isinstance(cls, type) else _Anything()
    if isinstance(node, ast.Subscript):
        outer = ast.unparse(node.value)
        inner = node.slice.elts if isinstance(node.slice, ast.Tuple) else [node.slice]
        if outer in ("Tuple", "tuple") and not any(isinstance(n, ast.Constant) and n.value is Ellipsis for n in inner):
            return _Sequence([_kind(n, module) for n in inner], fixed=True)
        if outer in ("List", "list", "Sequence") and len(inner) == 1:
            return _Sequence([_kind(inner[0], module)], fixed=False)
        if outer == "Optional" and len(inner) == 1:
            return _Either([_kind(inner[0], module), _NONE])
        if outer == "Union":
            kinds = [_kind(n, module) for n in inner]
            return _Anything() if any(isinstance(k, _Anything) for k in kinds) else _Either(kinds)
    return _Anything()  # object, arrays, callables: pybind11 converts or refuses them itself


# --- pybind11's signature lines ----------------------------------------------


class _Default:
    """A default that is not a Python literal, shown as pybind11 wrote it."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return self.text


# pybind11 writes a default without a repr of its own as <... object at 0x...>
_ODD_DEFAULT = re.compile(r"= (<[^<>]*>)")


def _default(node, odd):
    if isinstance(node, ast.Name) and node.id in odd:
        return _Default(odd[node.id])
    try:
        return ast.literal_eval(node)
    except ValueError:
        return _Default(ast.unparse(node))


class _Form:
    """One form of a function: the signature pybind11 wrote for it (as text,
    for messages), as an inspect.Signature (names and defaults), and the kind
    of each annotated parameter."""

    def __init__(self, text, signature, kinds):
        self.text = text
        self.signature = signature
        self.kinds = kinds


def _form(line, module):
    """The form of a pybind11 signature line such as
    "dwt2(a: object, wavelet: str, levels: int) -> numpy.ndarray[numpy.float64]",
    or None when the line does not read as one."""
    odd = {}

    def stand_in(match):
        odd[f"_default{len(odd)}"] = match.group(1)
        return f"= _default{len(odd) - 1}"

    try:
        tree = ast.parse(f"def {_ODD_DEFAULT.sub(stand_in, line.strip())}: pass")
    except SyntaxError:
        return None
    if len(tree.body) != 1 or not isinstance(tree.body[0], ast.FunctionDef):
        return None
    a = tree.body[0].args
    P = inspect.Parameter
    positional = a.posonlyargs + a.args
    # pybind11 calls the parameters it was given no name for arg0, arg1, ...;
    # those take no keyword, nor does anything before them
    unnamed = [i for i, p in enumerate(positional) if p.arg[:3] == "arg" and p.arg[3:].isdigit()]
    last_unnamed = unnamed[-1] if unnamed else -1
    defaults = [P.empty] * (len(positional) - len(a.defaults)) + [_default(d, odd) for d in a.defaults]
    parameters, kinds = [], {}
    for i, (p, default) in enumerate(zip(positional, defaults)):
        only = i < len(a.posonlyargs) or i <= last_unnamed
        parameters.append(P(p.arg, P.POSITIONAL_ONLY if only else P.POSITIONAL_OR_KEYWORD, default=default))
        kinds[p.arg] = _kind(p.annotation, module)
    if a.vararg:
        parameters.append(P(a.vararg.arg, P.VAR_POSITIONAL))
    for p, default in zip(a.kwonlyargs, a.kw_defaults):
        parameters.append(P(p.arg, P.KEYWORD_ONLY, default=P.empty if default is None else _default(default, odd)))
        kinds[p.arg] = _kind(p.annotation, module)
    if a.kwarg:
        parameters.append(P(a.kwarg.arg, P.VAR_KEYWORD))
    try:
        signature = inspect.Signature(parameters)
    except ValueError:
        return None
    return _Form(line.strip(), signature, kinds)


def _forms(builtin, module):
    """Every form pybind11 lists in a builtin's docstring: one, or the
    numbered ones of an overloaded function. None if any does not read."""
    lines = (builtin.__doc__ or "").splitlines()
    name = builtin.__name__
    if not lines or not lines[0].startswith(name + "("):
        return None
    if len(lines) > 1 and lines[1] == "Overloaded function.":
        texts = [line.split(". ", 1)[1] for line in lines[2:] if line[:1].isdigit() and ". " + name + "(" in line]
    else:
        texts = [lines[0]]
    forms = [_form(text, module) for text in texts]
    return forms if forms and all(forms) else None


# --- the short errors --------------------------------------------------------


def _misfit(form, args, kwargs):
    """(binds, reason): whether the arguments bind to the form's parameters,
    and what is wrong with them for that form (None if nothing this side
    can see)."""
    parameters = form.signature.parameters
    P = inspect.Parameter
    if not any(p.kind is P.VAR_KEYWORD for p in parameters.values()):
        # a misspelt keyword first: bind() would only see the parameter it misses
        for name in kwargs:
            if name not in parameters or parameters[name].kind is P.POSITIONAL_ONLY:
                return False, f"got an unexpected keyword argument {name!r}"
    try:
        bound = form.signature.bind(*args, **kwargs)
    except TypeError as refusal:
        return False, str(refusal)
    for name, value in bound.arguments.items():
        kind = form.kinds.get(name)
        if kind is not None:
            actual = kind.misfit(value)
            if actual is not None:
                return True, f"{name} must be {kind.description}, not {actual}"
    return True, None


def _is_refusal(error, builtin):
    """Whether pybind11 refused the arguments of this very builtin (not of
    one it called, nor a TypeError of the library's own)."""
    message = str(error)
    head = builtin.__name__ + "(): incompatible "
    return message.startswith(head + "function arguments") or message.startswith(head + "constructor arguments")


def _short_error(title, forms, args, kwargs):
    """The one-line TypeError for arguments pybind11 refused."""
    if forms is None:
        return TypeError(f"{title}: the arguments do not fit; help({title}) shows its parameters")
    verdicts = [_misfit(form, args, kwargs) for form in forms]
    if len(forms) == 1 and verdicts[0][1] is not None:
        return TypeError(f"{title}: {verdicts[0][1]}")
    # of overloads, the one form the arguments bind to says what is wrong
    binding = [reason for binds, reason in verdicts if binds and reason is not None]
    if len(binding) == 1:
        return TypeError(f"{title}: {binding[0]}")
    shown = " or ".join(form.text.split(" -> ")[0] for form in forms)
    integers = [v for v in (*args, *kwargs.values()) if isinstance(v, numbers.Integral) and not isinstance(v, bool)]
    hint = "; is a number out of range?" if integers else ""
    return TypeError(f"{title}: the arguments do not fit {shown}{hint}")


# --- the wrappers ------------------------------------------------------------


_ANY_ARGUMENTS = inspect.Signature([inspect.Parameter("args", inspect.Parameter.VAR_POSITIONAL),
                                    inspect.Parameter("kwargs", inspect.Parameter.VAR_KEYWORD)])


def _wrapper(builtin, title, forms):
    def call(*args, **kwargs):
        try:
            # an empty dict of keywords alone costs pybind11 0.1 microseconds
            return builtin(*args, **kwargs) if kwargs else builtin(*args)
        except TypeError as error:
            if not _is_refusal(error, builtin):
                raise
            raise _short_error(title, forms, args, kwargs) from None

    return call


def wrap(builtin, module, qualname=None, title=None):
    """A Python function in place of a pybind11 builtin: same results and
    docstring, a signature for inspect, pickled by reference as
    zu.<qualname>, and short TypeErrors headed by `title`."""
    qualname = qualname or builtin.__name__
    forms = _forms(builtin, module)
    f = _wrapper(builtin, title or f"{PUBLIC_MODULE}.{qualname}", forms)
    f.__name__ = builtin.__name__
    f.__qualname__ = qualname
    f.__module__ = PUBLIC_MODULE
    f.__doc__ = builtin.__doc__
    f.__wrapped__ = builtin
    # inspect would otherwise follow __wrapped__ to the builtin, and fail
    f.__signature__ = forms[0].signature if forms is not None and len(forms) == 1 else _ANY_ARGUMENTS
    return f


def claim_class(cls, module):
    """Moves a class of the compiled module into `zu` (pickle finds it as
    zu.<name>) and wraps its constructor and public methods the same way."""
    cls.__module__ = PUBLIC_MODULE
    for name, attribute in list(vars(cls).items()):
        if name.startswith("_") and name != "__init__":
            continue
        qualname = f"{cls.__qualname__}.{name}"
        title = f"{PUBLIC_MODULE}.{cls.__qualname__}" if name == "__init__" else f"{PUBLIC_MODULE}.{qualname}"
        # pybind11 puts methods in PyInstanceMethod, a type `types` does not name
        if type(attribute).__name__ == "instancemethod" and isinstance(attribute.__func__, types.BuiltinFunctionType):
            setattr(cls, name, wrap(attribute.__func__, module, qualname, title))
        elif isinstance(attribute, staticmethod) and isinstance(attribute.__func__, types.BuiltinFunctionType):
            setattr(cls, name, staticmethod(wrap(attribute.__func__, module, qualname, title)))


def export(namespace, module):
    """Presents every public name of `namespace` (the package's globals)
    that comes from the compiled `module` or from the package's own files:
    builtins wrapped, classes claimed, Python functions named zu.<name>."""
    # every wrapper runs the same code; the library's warnings skip its frame
    module._warn_past(_wrapper(None, "", None).__code__)
    for name in namespace.get("__all__", [n for n in namespace if not n.startswith("_")]):
        value = namespace.get(name)
        if isinstance(value, types.BuiltinFunctionType) and value.__module__ == module.__name__ \
                and not isinstance(value.__self__, types.ModuleType):
            namespace[name] = wrap(value, module)
        elif isinstance(value, type) and value.__module__ == module.__name__:
            if issubclass(value, BaseException):
                value.__module__ = PUBLIC_MODULE
            else:
                claim_class(value, module)
        elif isinstance(value, types.FunctionType) and value.__module__.startswith(PUBLIC_MODULE + ".") \
                and value.__qualname__ == name:
            value.__module__ = PUBLIC_MODULE
