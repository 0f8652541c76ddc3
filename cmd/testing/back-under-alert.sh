#!/usr/bin/env bash
# A person cannot reach the back button or the tabs under an alert, so
# neither can a script: back and tab while the demo's mailing-list question
# is up fail, naming the alert and saying to answer it first, and once
# answered the run goes on.
#   back-under-alert.sh RUNNER
set -euo pipefail
runner=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-back-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'wait 3\nback\ntab Offers\nalert No\ntab Offers\nwait 1\nquit\n' > "$work/back.zv"
cd "$work"
status=0
"$runner" --demo --data-dir data --script back.zv > out.txt 2> err.txt || status=$?
complaint() {
  echo "$1 (exit $status):"
  cat out.txt err.txt
  exit 1
}
[ "$status" -eq 1 ] || complaint "the run should fail on its back and its first tab only"
[ "$(grep -c '^! ' out.txt)" -eq 2 ] || complaint "more than the back and the first tab failed"
grep -q '^! back is covered by the alert ".*": answer it first (alert BUTTON)$' out.txt ||
  complaint "the refused back does not say why"
grep -q '^! the tabs are covered by the alert "Mailing List": answer it first (alert BUTTON)$' out.txt ||
  complaint "the refused tab does not name the alert"
echo "back and tab under the alert were refused, and the run went on once it was answered"
