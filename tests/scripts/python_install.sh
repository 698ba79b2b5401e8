#!/usr/bin/env bash
# The Python package zu installed both ways the docs give, used by Debian's
# interpreter from outside the source tree:
# - cmake --install into a temporary prefix prints the PYTHONPATH line,
#   which is all the interpreter needs to import the installed package; its
#   version and metadata (importlib.metadata, pip list) are project()'s, its
#   RECORD lists every installed file with its hash, and a reinstall leaves
#   the metadata of one version only;
# - for the default prefix /usr/local (installed under a DESTDIR) the folder
#   is one the interpreter searches, and no PYTHONPATH line is printed;
# - pip install --no-build-isolation --no-deps --no-index ./python in a
#   virtual environment with the system's packages builds the same package
#   through CMake, pip list shows it, and its numbers are the build tree's.
#   python_install.sh <source dir> <build dir>
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
if ! ls "$build"/python/zu/_zu*.so > /dev/null 2>&1; then
  echo "python_install: the Python package is not built in this tree (ZU_PYTHON=OFF, or a sanitizer build)"
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset PYTHONPATH PYTHONHOME
fail() { echo "FAIL: $*" >&2; exit 1; }

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# The interpreter the package was built for: /usr/bin/python3 unless the
# configuration named another.
python=$(cache_value Python3_EXECUTABLE)
[ -n "$python" ] || python=/usr/bin/python3
site_dir=$(cache_value ZU_PYTHON_INSTALL_DIR)
version=$(sed -n 's/^project(libzu VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no project(libzu VERSION ...) in CMakeLists.txt"

# The package's files as the build tree assembles them: the installed
# package and the wheel must hold the same.
(cd "$build/python/zu" && find . -path ./__pycache__ -prune -o -type f -print | sort) > "$tmp/package_files.txt"

# check_package <label> <folder containing zu> <python> [PYTHONPATH]: zu
# imports from that folder, outside the source tree, with project()'s
# version in zu.__version__ and importlib.metadata, whose files and hashes
# are those on disk, and pip list shows it.
check_package() {
  local label=$1 folder=$2 interpreter=$3 path=${4:-}
  (cd "$folder/zu" && find . -path ./__pycache__ -prune -o -type f -print | sort) > "$tmp/$label.files.txt"
  diff -u "$tmp/package_files.txt" "$tmp/$label.files.txt" || fail "$label: the installed package's files differ from the build tree's"
  (cd "$tmp" && PYTHONPATH=$path "$interpreter" - "$folder" "$version" <<'PY') || fail "$label: the installed package does not import or describe itself"
import base64, hashlib, importlib.metadata, os, sys
import numpy as np
import zu
folder, version = sys.argv[1:]
assert os.path.dirname(zu.__file__) == os.path.join(folder, "zu"), zu.__file__
assert zu.__version__ == version, (zu.__version__, version)
assert importlib.metadata.version("zu") == version, importlib.metadata.version("zu")
distribution = importlib.metadata.distribution("zu")
assert distribution.metadata["Name"] == "zu"
assert "numpy" in distribution.requires, distribution.requires
listed = {str(f) for f in distribution.files}
for f in distribution.files:
    if f.hash is not None:
        data = f.read_binary()
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        assert (f.hash.mode, f.hash.value) == ("sha256", digest), f"RECORD's hash of {f} is not the file's"
on_disk = {os.path.relpath(os.path.join(d, n), folder)
           for d, subfolders, names in os.walk(os.path.join(folder, "zu")) if "__pycache__" not in d
           for n in names}
assert on_disk <= listed, f"installed but not in RECORD: {sorted(on_disk - listed)}"
picture = np.arange(64.0).reshape(8, 8)
assert np.allclose(zu.idwt2(zu.dwt2(picture, "9/7", 2), "9/7", 2), picture, atol=1e-12)
PY
  (cd "$tmp" && PYTHONPATH=$path "$interpreter" -m pip list --disable-pip-version-check 2> /dev/null) > "$tmp/$label.pip-list.txt" ||
    fail "$label: pip list failed"
  grep -Eq "^zu +$version\$" "$tmp/$label.pip-list.txt" || { cat "$tmp/$label.pip-list.txt"; fail "$label: pip list does not show zu $version"; }
}

# --- cmake --install into a prefix the interpreter does not search ---
prefix=$tmp/prefix
install_into() {
  cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install"; }
}
install_into
printed=$(sed -n 's/^-- *PYTHONPATH=//p' "$tmp/install.log")
[ "$printed" = "$prefix/$site_dir" ] || { cat "$tmp/install.log"; fail "the install printed PYTHONPATH='$printed', not $prefix/$site_dir"; }
check_package prefix "$printed" "$python" "$printed"
# A reinstall over an earlier version leaves one version's metadata.
mkdir "$printed/zu-0.0.dist-info"
printf 'Metadata-Version: 2.1\nName: zu\nVersion: 0.0\n' > "$printed/zu-0.0.dist-info/METADATA"
install_into
[ ! -e "$printed/zu-0.0.dist-info" ] || fail "a reinstall left the metadata of version 0.0"
check_package reinstalled "$printed" "$python" "$printed"

# --- the default prefix, installed under a DESTDIR ---
# The folder is among those the interpreter itself names for /usr/local.
"$python" -E -c 'import site, sys; sys.exit(sys.argv[1] not in site.getsitepackages())' "/usr/local/$site_dir" ||
  fail "/usr/local/$site_dir is not among $python's site folders: $("$python" -E -c 'import site; print(site.getsitepackages())')"
DESTDIR=$tmp/stage cmake --install "$build" --prefix /usr/local > "$tmp/stage.log" 2>&1 ||
  { cat "$tmp/stage.log"; fail "cmake --install with DESTDIR"; }
grep -q "PYTHONPATH=" "$tmp/stage.log" && { cat "$tmp/stage.log"; fail "the default prefix printed a PYTHONPATH line"; }
grep -q "zu is in /usr/local/$site_dir, where" "$tmp/stage.log" || { cat "$tmp/stage.log"; fail "the default prefix's install does not say where zu went"; }
[ -f "$tmp/stage/usr/local/$site_dir/zu/__init__.py" ] || fail "nothing installed in /usr/local/$site_dir under DESTDIR"

# --- pip in a virtual environment that sees the system's numpy ---
# From a copy of the sources without build trees, so the build the wheel
# comes from is its own.
mkdir "$tmp/src"
tar -C "$src" --exclude-vcs --exclude='./build*' --exclude=./out --exclude=./python/build \
    --exclude='./python/*.egg-info' --exclude='__pycache__' -cf - . | tar -C "$tmp/src" -xf -
"$python" -m venv --system-site-packages "$tmp/venv" > "$tmp/venv.log" 2>&1 || { cat "$tmp/venv.log"; fail "python -m venv"; }
(cd "$tmp/src" &&
  CC=$(cache_value CMAKE_C_COMPILER) CXX=$(cache_value CMAKE_CXX_COMPILER) \
  CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)} \
  "$tmp/venv/bin/pip" install --no-build-isolation --no-deps --no-index --disable-pip-version-check ./python) \
  > "$tmp/pip.log" 2>&1 || { tail -40 "$tmp/pip.log"; fail "pip install ./python"; }
venv_site=$("$tmp/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_path("platlib"))')
check_package venv "$venv_site" "$tmp/venv/bin/python"

# The same numbers from the wheel and from the build tree.
fingerprint='
import hashlib, numpy as np, zu
g = zu.Generator(7)
x = np.asarray(g.randn(4096)).reshape(64, 64)
parts = [zu.dwt2(x, "9/7", 3), zu.dwt(x.ravel(), "5/3", 4), zu.ConvolutionalCode([[0o133, 0o171]]).encode((x.ravel() > 0).astype(np.uint8))]
print(hashlib.sha256(b"".join(np.ascontiguousarray(p).tobytes() for p in parts)).hexdigest())'
from_wheel=$(cd "$tmp" && "$tmp/venv/bin/python" -c "$fingerprint") || fail "the pip-installed package does not run"
from_build=$(cd "$tmp" && PYTHONPATH=$build/python "$python" -c "$fingerprint") || fail "the build tree's package does not run"
[ "$from_wheel" = "$from_build" ] || fail "the pip-installed package's numbers differ from the build tree's"
echo "python_install: zu $version installed by cmake --install and by pip, imported, described and identical"
