#!/usr/bin/env bash
# A person cannot reach the back button under an alert, so neither can a
# script: back while the demo's mailing-list question is up fails, saying
# to answer it first, and once answered the run goes on.
#   back-under-alert.sh RUNNER
set -euo pipefail
runner=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-back-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'wait 3\nback\nalert No\ntap Offers\nwait 1\nquit\n' > "$work/back.zv"
cd "$work"
status=0
"$runner" --demo --data-dir data --script back.zv > out.txt 2> err.txt || status=$?
complaint() {
  echo "$1 (exit $status):"
  cat out.txt err.txt
  exit 1
}
[ "$status" -eq 1 ] || complaint "the run should fail on its back only"
[ "$(grep -c '^! ' out.txt)" -eq 1 ] || complaint "more than the back failed"
grep -q '^! back is covered by the alert ".*": answer it first (alert BUTTON)$' out.txt ||
  complaint "the refused back does not say why"
echo "back under the alert was refused, and the run went on once it was answered"
