#!/usr/bin/env bash
# The library-only build the README documents (-DZU_APPS=OFF
# -DZU_EXAMPLES=OFF) configures without the programs and SDL, lists the
# library's tests and none of the programs', builds the library and the C
# API test, and that test passes. The shared-library build without tests
# configures too.
#   library_only_build.sh <source dir> <build dir>
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# The configurations do not depend on this tree's flags: checked once, in
# the plain tree.
if [ "$(cache_value ZU_SANITIZE)" = "ON" ]; then
  echo "library_only_build: checked in the non-sanitizer tree"
  exit 0
fi
compilers=(-DCMAKE_C_COMPILER="$(cache_value CMAKE_C_COMPILER)"
           -DCMAKE_CXX_COMPILER="$(cache_value CMAKE_CXX_COMPILER)")

lib=$tmp/library-only
cmake -S "$src" -B "$lib" -DCMAKE_BUILD_TYPE=Release -DZU_APPS=OFF -DZU_EXAMPLES=OFF \
      -DZU_PYTHON=OFF "${compilers[@]}" > "$tmp/configure.log" 2>&1 ||
  { cat "$tmp/configure.log"; fail "configuring with -DZU_APPS=OFF -DZU_EXAMPLES=OFF"; }
grep -qi 'sdl' "$lib/CMakeCache.txt" && fail "the library-only build looked for SDL"

ctest --test-dir "$lib" -N > "$tmp/tests.txt"
for t in core vec io c_api; do
  grep -q "Test *#[0-9]*: $t\$" "$tmp/tests.txt" || { cat "$tmp/tests.txt"; fail "test $t missing"; }
done
if grep -E 'Test *#[0-9]*: (wavedemo|hushmark)' "$tmp/tests.txt"; then
  fail "a test of a program that is not built is listed"
fi

cmake --build "$lib" --target test_c_api -j "$(nproc 2>/dev/null || echo 2)" > "$tmp/build.log" 2>&1 ||
  { tail -40 "$tmp/build.log"; fail "building the library and test_c_api"; }
ctest --test-dir "$lib" -R '^c_api$' --output-on-failure > "$tmp/ctest.log" 2>&1 ||
  { cat "$tmp/ctest.log"; fail "the C API test of the library-only build"; }

cmake -S "$src" -B "$tmp/shared" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DZU_TESTS=OFF \
      "${compilers[@]}" > "$tmp/shared.log" 2>&1 ||
  { cat "$tmp/shared.log"; fail "configuring with -DBUILD_SHARED_LIBS=ON -DZU_TESTS=OFF"; }
echo "library_only_build: the library-only and shared configurations configure; the library and its C API test build and pass"
