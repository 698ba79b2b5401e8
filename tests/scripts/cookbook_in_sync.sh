#!/usr/bin/env bash
# docs/cookbook.md shows every recipe of docs/cookbook/ exactly as the file
# the tests build and run: each file's whole text in a ```c block, and no
# code block that is not one of the files.
#   cookbook_in_sync.sh <source dir> <build dir>
set -euo pipefail
src=$(cd "$1" && pwd)
/usr/bin/python3 - "$src" <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
page = (root / "docs/cookbook.md").read_text()
blocks = re.findall(r"^```c\n(.*?)^```$", page, re.S | re.M)
files = sorted((root / "docs/cookbook").glob("*.c"))
texts = {f.name: f.read_text() for f in files}
problems = []
for name, text in texts.items():
    if text not in blocks:
        problems.append(f"docs/cookbook.md does not show docs/cookbook/{name} as it is")
for block in blocks:
    if block not in texts.values():
        problems.append("docs/cookbook.md shows a C block that is no file of docs/cookbook/:\n" + block[:200])
if not files:
    problems.append("no recipe in docs/cookbook/")
for p in problems:
    print("FAIL:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "cookbook_in_sync: docs/cookbook.md shows the recipes as they are"
