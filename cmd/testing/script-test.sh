#!/usr/bin/env bash
# One runner script as CTest runs it: played as scripts/play does (RUNNER and
# OUT from the environment), its transcript kept beside the screenshots in
# OUT/<script name>.txt, then every tree the runner printed checked for a
# navigation-bar title over a bar button. Fails when either fails.
#   script-test.sh SCRIPT.zv
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$1
out=${OUT:?OUT names the folder for the screenshots}
mkdir -p "$out"
transcript="$out/$(basename "$script" .zv).txt"
bash "$here/../../scripts/play" "$script" | tee "$transcript"
status=${PIPESTATUS[0]}
bash "$here/titles-clear.sh" "$transcript" >&2 || status=1
exit "$status"
