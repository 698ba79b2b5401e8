#!/usr/bin/env bash
# Installs libzu into a temporary prefix and builds examples/first_steps.c
# outside the source tree against the installed copy, once through the CMake
# package (find_package(zu CONFIG), zu::zu) and once through zu.pc with plain
# cc; both programs must print what the README shows. Then the same with a
# shared build of the library, whose soname and exported symbols are checked.
#   install_consume.sh <source dir> <build dir>
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
libdir=$(cache_value CMAKE_INSTALL_LIBDIR)
[ -n "$libdir" ] || libdir=lib

# A sanitizer build's libzu.a references the AddressSanitizer and UBSan
# runtimes, so its consumers link with the same flags; that keeps this test
# meaningful in both build trees instead of skipping it in one of them.
san_flags=""
if [ "$(cache_value ZU_SANITIZE)" = "ON" ]; then
  san_flags="-fsanitize=address,undefined"
fi

# The output of first_steps as the README's "C example" shows it: the
# indented block after "It prints".
sed -n '/^## C example/,/^## /p' "$src/README.md" |
  sed -n '/^It prints/,/^[^ ]/p' | sed -n 's/^    //p' > "$tmp/expected.txt"
[ -s "$tmp/expected.txt" ] || fail "no expected output found in README.md"

# A consumer project of its own: only C, only the installed package.
mkdir -p "$tmp/consumer"
cp "$src/examples/first_steps.c" "$tmp/consumer/"
cat > "$tmp/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(first_steps_consumer LANGUAGES C)
find_package(zu ${ZU_WANTED_VERSION} CONFIG REQUIRED)
add_executable(app first_steps.c)
target_link_libraries(app PRIVATE zu::zu)
CMAKE

# consume <prefix> <label> [extra cc flags]: builds and runs the example both
# ways against <prefix>, comparing each output with the README.
consume() {
  local prefix=$1 label=$2 extra=${3:-}
  local out=$tmp/$label
  cmake -S "$tmp/consumer" -B "$out/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
        -DZU_WANTED_VERSION=0.1 -DCMAKE_EXE_LINKER_FLAGS="$san_flags" > "$out.cmake.log" 2>&1 ||
    { cat "$out.cmake.log"; fail "$label: configuring the CMake consumer"; }
  cmake --build "$out/cmake" > "$out.build.log" 2>&1 ||
    { cat "$out.build.log"; fail "$label: building the CMake consumer"; }
  "$out/cmake/app" > "$out.cmake.txt" || fail "$label: the CMake-built example failed"
  diff -u "$tmp/expected.txt" "$out.cmake.txt" || fail "$label: CMake-built example output differs from README"

  local pcflags
  pcflags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs zu) ||
    fail "$label: pkg-config does not find zu"
  # shellcheck disable=SC2086
  cc "$tmp/consumer/first_steps.c" -o "$out.pc-app" $pcflags $san_flags $extra ||
    fail "$label: cc with pkg-config flags ($pcflags)"
  "$out.pc-app" > "$out.pc.txt" || fail "$label: the pkg-config-built example failed"
  diff -u "$tmp/expected.txt" "$out.pc.txt" || fail "$label: pkg-config-built example output differs from README"
}

# --- the static library, installed from this build tree ---
static=$tmp/static
cmake --install "$build" --prefix "$static" > "$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install"; }
for f in include/zu/zu.h include/zu/vec.h "$libdir/libzu.a" "$libdir/pkgconfig/zu.pc" \
         "$libdir/cmake/zu/zuConfig.cmake" "$libdir/cmake/zu/zuConfigVersion.cmake" \
         "$libdir/cmake/zu/zuTargets.cmake"; do
  [ -f "$static/$f" ] || fail "not installed: $f"
done
# The guides, the cookbook's recipes and the examples, under the doc folder.
docdir=$(cache_value CMAKE_INSTALL_DOCDIR)
[ -n "$docdir" ] || docdir=share/doc/libzu
for f in README.md cookbook.md coding.md cookbook/convolutional_k7.c examples/first_steps.c data/test.wav data/test.pgm; do
  [ -f "$static/$docdir/$f" ] || fail "not installed: $docdir/$f"
done
for p in wavedemo hushmark hushmark-report bersim; do
  if [ -x "$build/apps/$p/$p" ]; then
    [ -x "$static/bin/$p" ] || fail "program not installed: $p"
  fi
done
# hushmark-report finds its plotting script beside itself.
if [ -x "$build/apps/hushmark-report/hushmark-report" ]; then
  [ -x "$static/bin/hushmark-report-plot.py" ] || fail "hushmark-report-plot.py not installed beside hushmark-report"
fi
if find "$static" -name '*hushmark_*' | grep -q .; then
  fail "hushmark's helper libraries were installed"
fi
# The installed headers stand on their own: nothing from src/.
if grep -rn '#include *"\.\./\|src/' "$static/include/zu" ; then
  fail "an installed header reaches into the source tree"
fi
consume "$static" static

# The Python package, when this tree builds it: installed under the prefix's
# Python path, and PYTHONPATH set to that folder is all it takes.
if ls "$build"/python/zu/_zu*.so > /dev/null 2>&1; then
  pydir=$static/$(cache_value ZU_PYTHON_INSTALL_DIR)
  ls "$pydir"/zu/_zu*.so > /dev/null 2>&1 || fail "the Python module is not installed in $pydir/zu"
  [ -f "$pydir/zu/__init__.py" ] || fail "zu/__init__.py is not installed"
  (cd "$tmp" && PYTHONPATH=$pydir /usr/bin/python3 -c "
import numpy as np, zu
assert zu.__file__.startswith('$pydir/zu/'), zu.__file__
c = zu.dwt2(np.ones((8, 8)), '9/7', 2)
assert np.allclose(zu.idwt2(c, '9/7', 2), 1)
print('installed zu works')") || fail "the installed Python package does not import and run"
fi

# The package refuses a version it is not compatible with.
if cmake -S "$tmp/consumer" -B "$tmp/wrong-version" -DCMAKE_PREFIX_PATH="$static" \
         -DZU_WANTED_VERSION=1.0 > "$tmp/wrong-version.log" 2>&1; then
  fail "find_package(zu 1.0) accepted version 0.1"
fi

# --- the shared library ---
# Its build does not depend on this tree's flags, so it runs once, in the
# plain tree; the sanitizer tree checks the static consumers above.
if [ -n "$san_flags" ]; then
  echo "install_consume: static library checked; shared build checked in the non-sanitizer tree"
  exit 0
fi
shared_build=$tmp/shared-build
shared=$tmp/shared
cmake -S "$src" -B "$shared_build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
      -DZU_TESTS=OFF -DZU_APPS=OFF -DZU_EXAMPLES=OFF -DZU_PYTHON=OFF > "$tmp/shared.log" 2>&1 &&
  cmake --build "$shared_build" -j "$(nproc 2>/dev/null || echo 2)" >> "$tmp/shared.log" 2>&1 &&
  cmake --install "$shared_build" --prefix "$shared" >> "$tmp/shared.log" 2>&1 ||
  { tail -40 "$tmp/shared.log"; fail "shared build and install"; }

so=$shared/$libdir/libzu.so
[ -e "$so" ] || fail "libzu.so not installed"
[ ! -e "$shared/$libdir/libzu.a" ] || fail "the shared build installed libzu.a"
soname=$(objdump -p "$so" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libzu.so.0" ] || fail "soname is '$soname', not libzu.so.0"
[ -e "$shared/$libdir/libzu.so.0" ] || fail "libzu.so.0 not installed"

# Exported: exactly the C-linkage functions and data the library defines,
# which are the API of include/zu/; nothing C++ (mangled _Z names).
nm -D --defined-only "$so" | awk '$2 != "A" {print $3}' | sed 's/@.*//' | sort -u > "$tmp/exported.txt"
find "$shared_build/CMakeFiles/zu.dir" -name '*.o' -exec nm -g --defined-only {} + |
  awk 'NF == 3 && $3 !~ /^_Z/ && $3 !~ /^DW\.ref\./ {print $3}' | sort -u > "$tmp/c_api.txt"
if grep '^_Z' "$tmp/exported.txt"; then fail "libzu.so exports C++ symbols"; fi
diff -u "$tmp/c_api.txt" "$tmp/exported.txt" || fail "libzu.so exports differ from the C API"
[ "$(wc -l < "$tmp/exported.txt")" -gt 500 ] || fail "too few exported symbols"
# Every function the public headers declare, as far as a name followed by
# "(" at the start of a declaration shows it, is exported.
grep -hoE '^[A-Za-z_][A-Za-z0-9_ *]*[ *]([A-Za-z_][A-Za-z0-9_]*)\(' "$src"/include/zu/*.h |
  grep -v '^static\|^#\|^typedef\|^return' | sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/\1/' |
  sort -u > "$tmp/declared.txt"
missing=$(comm -23 "$tmp/declared.txt" "$tmp/exported.txt")
[ -z "$missing" ] || fail "declared in include/zu/ but not exported: $missing"

consume "$shared" shared "-Wl,-rpath,$shared/$libdir"
readelf -d "$tmp/shared.pc-app" | grep -q 'NEEDED.*libzu\.so\.0' ||
  fail "the pkg-config-built example does not load libzu.so.0"
readelf -d "$tmp/shared/cmake/app" | grep -q 'NEEDED.*libzu\.so\.0' ||
  fail "the CMake-built example does not load libzu.so.0"
echo "install_consume: static and shared installs consumed through CMake and pkg-config"
