#!/usr/bin/env bash
# One runner script as CTest runs it: played as scripts/play does (RUNNER and
# OUT from the environment), its transcript kept beside the screenshots in
# OUT/<script name>.txt, then every tree the runner printed checked for a
# navigation-bar title over a bar button. A script with golden shots
# (scripts/shots/<script name>/) has its screenshots compared with them by
# SHOT_COMPARE as golden pictures are; ZV_UPDATE_GOLDEN=1 keeps this run's
# shots as the golden ones instead. Fails when any of these fails.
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
name=$(basename "$script" .zv)
golden="$(dirname "$script")/shots/$name"
if [ -d "$golden" ]; then
  if [ "${ZV_UPDATE_GOLDEN:-0}" != 0 ] && [ "$status" -eq 0 ]; then
    rm -f "$golden"/*.png
    cp "$out/$name"/*.png "$golden/"
  else
    "${SHOT_COMPARE:?SHOT_COMPARE names the shot comparer}" "$golden" "$out/$name" >&2 || status=1
  fi
fi
exit "$status"
