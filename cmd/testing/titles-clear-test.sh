#!/usr/bin/env bash
# The title check itself: it names both overlaps of one fixture (a back
# button and a button in a toolbar) and passes bars whose titles keep clear
# (a title ending where a button starts, an empty label, a label outside
# any bar).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
status=0
found=$(bash "$here/titles-clear.sh" "$here/titles/overlapping.txt") && status=0 || status=$?
[ "$status" -eq 1 ] || { echo "overlapping titles passed (exit $status)"; exit 1; }
grep -q '"Information items" overlaps the bar button BarButtonView (5,27,106,30) "Information"' <<<"$found" ||
  { echo "no back-button overlap named:"; echo "$found"; exit 1; }
grep -q '"QR Scanner" overlaps the bar button BarButtonView (208,27,51,30) "Help"' <<<"$found" ||
  { echo "no toolbar-button overlap named:"; echo "$found"; exit 1; }
bash "$here/titles-clear.sh" "$here/titles/clear.txt" || { echo "titles clear of their buttons failed"; exit 1; }
echo "the title check names overlaps and passes clear bars"
