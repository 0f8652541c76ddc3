#!/usr/bin/env bash
# A runner whose folder lies outside the source tree, as one built in a
# build folder elsewhere (cmake -S . -B /some/other/dir), run from a working
# folder outside both trees: it still finds the app's bundled pictures and
# the stand-in server's fixtures (no --fixtures given), so a lookup relative
# to the current folder or to where the runner lies fails here.
#   outside-tree.sh RUNNER
set -euo pipefail
runner=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-outside-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/run"
ln "$runner" "$work/bin/zembravaru" 2>/dev/null || cp "$runner" "$work/bin/zembravaru"
# The tablet's splash, then the demo's tab bar, whose More icon is a bundled
# picture and whose tabs come from the fixtures; its screenshot is the
# user's, readable as the umask allows, though the app keeps its data private.
printf 'tree\nwait 3\nalert No\nwait 1\ntree\nshot tabs.png\nquit\n' > "$work/outside.zv"
cd "$work/run"
umask 022
status=0
../bin/zembravaru --demo --device tablet --data-dir data --script ../outside.zv > out.txt 2> err.txt || status=$?
complaint() {
  echo "the runner at $work/bin, run from $work/run: $1 (exit $status):"
  cat out.txt err.txt
  exit 1
}
[ "$status" -eq 0 ] || complaint "a command failed"
! grep -q "resources cannot be found" err.txt || complaint "it found no resources"
grep -A1 '"Splash"' out.txt | grep -q '\[image Default-Portrait.png\]' || complaint "no bundled splash picture"
grep -q '\[image moreicon.png\]' out.txt || complaint "no bundled More icon on the tab bar"
grep -q 'Label ([0-9.,]*) "Offers"' out.txt || complaint "no tab from the demo's fixtures"
[ "$(stat -c %a tabs.png)" = 644 ] || complaint "the screenshot is not readable as the umask allows: $(stat -c %a tabs.png)"
[ "$(stat -c %a data)" = 700 ] || complaint "the app's data folder is not private: $(stat -c %a data)"
echo "the splash, the tab bar's icons and the demo's tabs show from $work/bin"
