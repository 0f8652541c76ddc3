#!/usr/bin/env bash
# One cart, the same total whichever way it is paid: the shop's payments
# script pays the same goods by the payment library, Express Checkout and
# the cart checkout's pages, and the stand-in's records of those charges
# must name one amount (goods and tax), as the review showed it.
#   same-total-each-way.sh RUNNER SCRIPT
set -uo pipefail
runner=$(realpath "$1")
script=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-same-total-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$runner" --demo --app-code shop --data-dir data --script "$script" > run.txt 2>&1
status=$?
# The charge lines the runner prints under each count: "  <service> <reference> <amount>...".
amounts=$(grep -E '^  (paypal-library|express-checkout|google-checkout) ' run.txt | awk '{print $1, $3}')
ways=$(printf '%s\n' "$amounts" | awk 'NF {print $1}' | sort -u | wc -l)
totals=$(printf '%s\n' "$amounts" | awk 'NF {print $2}' | sort -u)
if [ "$status" -ne 0 ] || [ "$ways" -ne 3 ] || [ "$(printf '%s\n' "$totals" | grep -c .)" -ne 1 ]; then
  echo "FAIL: exit $status; each way's charges:"
  printf '%s\n' "$amounts"
  grep '^! ' run.txt
  exit 1
fi
echo "ok: each of the three ways charged $totals"
