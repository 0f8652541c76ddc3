#!/usr/bin/env bash
# The runner's waits wait for the app, not for the clock: a wait of ten
# minutes on the settled demo ends once the app has nothing left to do (the
# test's time-out is far shorter), having moved the app's clock on by its
# length; a tap on what never shows fails, saying the app settled without
# it; sleep takes a real second.
#   waits.sh RUNNER
set -euo pipefail
runner=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-waits-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'wait 3\nalert No\nwait 600\ntap Nothing Of The Sort\nsleep 1\nquit\n' > "$work/waits.zv"
cd "$work"
status=0
start=$(date +%s%N)
"$runner" --demo --data-dir data --script waits.zv > out.txt 2> err.txt || status=$?
took_ms=$((($(date +%s%N) - start) / 1000000))
complaint() {
  echo "$1 (exit $status):"
  cat out.txt err.txt
  exit 1
}
[ "$status" -eq 1 ] || complaint "the run should fail on its one tap only"
[ "$(grep -c '^! ' out.txt)" -eq 1 ] || complaint "more than the tap failed"
grep -q '^! .*Nothing Of The Sort.*(the app settled without it)$' out.txt ||
  complaint "the failed tap does not say the app settled without what it named"
[ "$took_ms" -ge 1000 ] || complaint "sleep 1 took less than a second of real time (the run: $took_ms ms)"
echo "wait 600 and a tap on nothing ended with the app settled; the whole run took $took_ms ms"
