#!/usr/bin/env bash
# A shot shows the pictures a screen has asked for, not their placeholders:
# a gallery photo that the stand-in answers seconds late is in a shot taken
# as soon as its page opens, as it is in one taken after the app has settled.
#   shot-pictures.sh RUNNER
set -euo pipefail
runner=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-shot-pictures-XXXXXX")
trap 'rm -rf "$work"' EXIT
cat > "$work/pictures.zv" <<'SCRIPT'
wait 3
tap More
wait 1
tap Gallery
wait 3
answer /gallery_images/4102.jpg late 3
tap Photo 2
shot at-once.png
wait 10
shot settled.png
quit
SCRIPT
cd "$work"
status=0
"$runner" --demo --app-code venue --data-dir data --script pictures.zv > out.txt 2> err.txt || status=$?
complaint() {
  echo "$1 (exit $status):"
  cat out.txt err.txt
  exit 1
}
[ "$status" -eq 0 ] || complaint "the run failed"
[ -s at-once.png ] && [ -s settled.png ] || complaint "a shot is missing"
cmp -s at-once.png settled.png || complaint "the shot taken at once differs from the settled one"
echo "the shot taken while the picture was on its way shows it"
