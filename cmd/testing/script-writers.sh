#!/usr/bin/env bash
# What a script writer meets: an answer set for a path no request came to
# fails the run at its end, naming the path; a tree's texts hold no raw
# control or broken bytes; a tap on a text that something lies over says
# what covers it, and one named by its first words is never tapped under
# another view; and "tab NAME" opens a tab from the bar or from More, so
# one script serves the phone and the tablet.
#   script-writers.sh RUNNER
set -euo pipefail
runner=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-writers-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
complaint() {
  echo "$1:"
  cat out.txt err.txt
  exit 1
}
run() {
  status=0
  "$runner" --demo --data-dir "data-$1-$2" --device "$2" --script "$1.zv" > out.txt 2> err.txt || status=$?
}

# An answer no request meets, one a request meets, and a tap under the
# business's question, whose alert lies over the whole window.
printf '%s\n' 'wait 3' 'tap Offers' 'alert No' 'answer /iphone/no_such_page.php dropped' \
  'answer /iphone/mailing_list.php garbled' 'tab Mailing List' 'wait 2' 'answer /iphone/mailing_list.php normal' \
  'quit' > answers.zv
run answers phone
[ "$status" -eq 1 ] || complaint "the run should fail (exit $status)"
[ "$(grep -c '^! ' out.txt)" -eq 2 ] || complaint "only the covered tap and the unmet answer should fail"
grep -q '^! "Offers" is covered by ' out.txt || complaint "the covered tap does not say what covers it"
grep -q '^! answer /iphone/no_such_page.php matched no request' out.txt ||
  complaint "the unmet answer is not named at the end"
! grep -q '^! answer /iphone/mailing_list.php' out.txt || complaint "an answer a request met is called unmet"

# Texts with a tab, a control character and a byte that is no UTF-8.
printf 'wait 3\nalert No\ntab Mailing List\nwait 2\ntap #11\ntype Ann\tB\001C\377D\nquit\n' > tree.zv
run tree phone
[ "$status" -eq 0 ] || complaint "the typing run failed (exit $status)"
grep -q '"Ann\\tB\\x01C\\xffD"' out.txt || complaint "the typed text is not shown escaped"
# The script's own lines are echoed as written ("> type ..."); the trees are not.
grep -v '^> ' out.txt > trees.txt || true
! LC_ALL=C grep -q $'[\001\377]' trees.txt || complaint "raw control or broken bytes in the tree"
[ "$(LC_ALL=C grep -c $'\t' trees.txt)" -eq 0 ] || complaint "a raw tab in the tree"

# The same tabs by name on both devices: in the bar on one, under More on
# the other, and More again from a screen opened there.
printf '%s\n' 'wait 3' 'alert No' 'tab Jobs' 'wait 2' 'tab Press' 'wait 2' 'tab News' 'wait 2' 'tab Offers' 'wait 2' \
  'tab Nowhere' 'quit' > tabs.zv
for device in phone tablet; do
  run tabs "$device"
  [ "$status" -eq 1 ] || complaint "the $device run should fail on the tab that is not there (exit $status)"
  [ "$(grep -c '^! ' out.txt)" -eq 1 ] || complaint "on the $device only the missing tab should fail"
  grep -q '^! neither the tab bar nor the More list has a tab "Nowhere"' out.txt ||
    complaint "the missing tab is not named on the $device"
  # Whole before it is searched (grep -q ends early; see pipefail).
  bars=$(grep -A4 NavigationBar out.txt || true)
  for title in Jobs Press; do
    grep -q "Label .*\"$title\"" <<<"$bars" ||
      complaint "$title did not open on the $device"
  done
done
# A text named by its first words, while the payment sheet's page is still
# on its way: the screen's "Pay with PayPal" under the sheet is out of reach,
# so "tap Pay" waits for the page's own Pay, and the cart is charged once.
printf '%s\n' 'wait 3' 'tap Chandlery' 'wait 2' 'tap Rope and Twine' 'wait 2' 'tap Manila Rope, 10 m' 'wait 2' \
  'tap Add to Cart' 'alert OK' 'tap #5101' 'wait 1' 'answer /paypal-web/cgi-bin/webscr late 3' 'tap Pay with PayPal' \
  'tap Pay' 'wait 3' 'count charges 1' 'quit' > sheet.zv
status=0
"$runner" --demo --app-code shop --data-dir data-sheet --script sheet.zv > out.txt 2> err.txt || status=$?
[ "$status" -eq 0 ] || complaint "the tap under the loading sheet did not wait for the page's Pay (exit $status)"
echo "unmet answers, escaped trees, covered taps and tabs by name are as a script writer expects"
