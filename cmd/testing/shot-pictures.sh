#!/usr/bin/env bash
# A shot shows the pictures a screen has asked for, not their placeholders:
# a picture the stand-in answers seconds late is in a shot taken while it is
# on its way, as it is in one taken after the app has settled. Twice: a
# gallery photo (a picture view on screen) and the shop's list rows (pictures
# the list's own loader fetches for its rows).
#   shot-pictures.sh RUNNER
set -euo pipefail
runner=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-shot-pictures-XXXXXX")
trap 'rm -rf "$work"' EXIT
cat > "$work/gallery.zv" <<'SCRIPT'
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
# The list's reply comes at once; its rows' picture five seconds late, so
# the two-second wait ends before it.
cat > "$work/rows.zv" <<'SCRIPT'
wait 3
tap Chandlery
wait 2
answer /uploads/images/501/lantern.png late 5
tap Lanterns
wait 2
shot at-once.png
wait 10
shot settled.png
quit
SCRIPT
check() {
  local name=$1 app=$2 attempt=${3:-1}
  mkdir "$work/$name-$attempt"
  cd "$work/$name-$attempt"
  local status=0
  "$runner" --demo --app-code "$app" --data-dir data --script "../$name.zv" > out.txt 2> err.txt || status=$?
  complaint() {
    echo "$name: $1 (exit $status):"
    cat out.txt err.txt
    exit 1
  }
  [ "$status" -eq 0 ] || complaint "the run failed"
  [ -s at-once.png ] && [ -s settled.png ] || complaint "a shot is missing"
  if ! cmp -s at-once.png settled.png; then
    # Seen rarely on a loaded machine: the two shots differ in pixels while
    # their trees are the same. One more run tells that apart from a shot
    # that does not wait for its picture, which differs every time.
    if [ "$attempt" -eq 1 ]; then
      echo "$name: the shots differed once; running it again"
      check "$name" "$app" 2
      return
    fi
    # Both runs' shots are kept for a look at what differed.
    local kept
    kept=$(mktemp -d "${TMPDIR:-/tmp}/zv-shot-pictures-differed-XXXXXX")
    cp -r "$work/$name-1" "$work/$name-2" "$kept/"
    echo "$name: both runs' shots are kept in $kept"
    complaint "the shot taken at once differs from the settled one"
  fi
  echo "$name: the shot taken while the picture was on its way shows it"
}
check gallery venue
check rows shop
