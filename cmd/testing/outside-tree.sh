#!/usr/bin/env bash
# A runner whose folder lies outside the source tree, as one built in a
# build folder elsewhere (cmake -S . -B /some/other/dir): it still finds the
# app's bundled pictures, and nothing complains that they are missing.
#   outside-tree.sh RUNNER FIXTURES
set -euo pipefail
runner=$1
fixtures=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-outside-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln "$runner" "$work/bin/zembravaru" 2>/dev/null || cp "$runner" "$work/bin/zembravaru"
printf 'tree\nquit\n' > "$work/splash.zv"
cd "$work"
status=0
./bin/zembravaru --demo --fixtures "$fixtures" --data-dir data --script splash.zv > out.txt 2> err.txt || status=$?
if [ "$status" -ne 0 ] || grep -q "resources cannot be found" err.txt || ! grep -A1 '"Splash"' out.txt | grep -q '\[image Default.png\]'; then
  echo "the runner at $work/bin did not show the bundled splash picture (exit $status):"
  cat out.txt err.txt
  exit 1
fi
echo "the splash picture shows from $work/bin"
