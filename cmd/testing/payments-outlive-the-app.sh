#!/usr/bin/env bash
# An app ended at any step of a payment makes one charge: for each way to
# pay (the payment library, Express Checkout, the cart checkout's pages,
# the card gateway) and for the booking, the runner is ended with kill at a
# step (before the request; after the service charged but before its
# answer; while "not known" or "held" shows), run again on the same data
# folder, and made to pay or book again. The stand-in services keep their
# records beside the data folder, so the second run meets the services the
# first one left: across both runs each way has exactly one charge (the
# booking, one booking too), by the runs' own counts and by the services'
# records.
#   payments-outlive-the-app.sh RUNNER [CASE...]
set -uo pipefail
runner=$(realpath "$1")
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-outlive-XXXXXX")
[ -n "${KEEP_OUTLIVE:-}" ] || trap 'rm -rf "$work"' EXIT

to_review='wait 3
tap Chandlery
wait 2
tap Rope and Twine
wait 2
tap Manila Rope, 10 m
wait 2
tap Add to Cart
alert OK
tap #5101
wait 1'
# The cart outlives the app: the next run goes straight to it.
back_to_review='wait 3
tap Chandlery
wait 2
tap Rope and Twine
wait 2
tap #5101
wait 1'
paid='wait 2
tap Transcation Completed'

library_pay='tap Pay with PayPal
wait 2
tap Pay'
express_pay='tap PayPal Express
wait 3
tap Pay Now'
google_pay='tap Fast checkout through Google
wait 3
tap Place your order now'

# case name, app code, first run (ends in kill), second run, and what the
# second run's launch tells the buyer of the payment left open (if anything)
cases=()
declare -A apps firsts seconds told goods between
add() {
  cases+=("$1")
  apps[$1]=$2
  firsts[$1]=$3
  seconds[$1]=$4
  told[$1]=${5:-}
  goods[$1]=1
  between[$1]=
}

# A payment left on record is settled as the app starts, and the buyer is
# told (the launch's alert, checked below): paid, its goods leave the cart
# there and then; a cart checkout order, which cannot be asked about, is
# not known, and the cart is not paid again.
settled="wait 2
alert OK
count charges 0"
order_not_known="wait 2
alert OK
$back_to_review
alert OK
tap Fast checkout through Google
alert OK
tap PayPal Express
alert OK
count charges 0"

add library-before shop "$to_review
kill" "$back_to_review
$library_pay
$paid
count charges 1"
add library-charged shop "$to_review
payments hold
$library_pay
wait 2
count charges 1
kill" "$settled" "Your payment of 2.75 USD in Chandlery went through."
add library-not-known shop "$to_review
payments drop
$library_pay
wait 2
count charges 1
kill" "$settled" "Your payment of 2.75 USD in Chandlery went through."

add express-before shop "$to_review
kill" "$back_to_review
$express_pay
$paid
count charges 1"
add express-charged shop "$to_review
payments hold
$express_pay
wait 2
count charges 1
kill" "$settled" "Your payment of 2.75 USD in Chandlery went through."
add express-not-known shop "$to_review
payments drop
$express_pay
wait 2
alert OK
count charges 1
kill" "$settled" "Your payment of 2.75 USD in Chandlery went through."

add google-before shop "$to_review
kill" "$back_to_review
$google_pay
wait 2
alert OK
count charges 1"
add google-charged shop "$to_review
payments hold
$google_pay
wait 2
count charges 1
kill" "$order_not_known" "Your order of 2.75 USD in Chandlery may have been placed; its answer was lost."
# The buyer has the checkout service's e-mail: the order ends as placed.
add google-not-known shop "$to_review
answer /m/placeorder dropped
$google_pay
alert OK
count charges 1
kill" "$order_not_known
tap Pay with PayPal
alert Order placed
$paid
count charges 0" "Your order of 2.75 USD in Chandlery may have been placed; its answer was lost."

# A payment's answer lost, then the buyer changes the cart and pays: the
# goods that payment took are never paid again, whatever the cart became,
# in the same run or after a relaunch; each good is charged once (goods:
# the charges both runs make together).
# From the review to the category's products, and back to the shop's.
to_list='back
wait 1
back
wait 1'
relaunched_list='wait 3
alert OK
tap Chandlery
wait 2
tap Rope and Twine
wait 2'
add_twine='tap Tarred Twine
wait 2
tap Add to Cart
alert OK'
add_rope='tap Manila Rope, 10 m
wait 2
tap Add to Cart
alert OK'
library_lost="payments drop
$library_pay
wait 2
tap Close
alert OK
payments normal"
express_lost="payments drop
$express_pay
wait 2
alert OK
payments normal
back
wait 1"
google_lost="answer /m/placeorder dropped
$google_pay
alert OK
answer /m/placeorder normal
back
wait 1"
# Each way's steps: its payment whose answer is lost (the buyer left on the
# review), its pay, and what ends a payment that went through.
declare -A lose pay done found_paid relaunch_found again blind sighted told_paid told_lost
lose[library]=$library_lost
lose[express]=$express_lost
lose[google]=$google_lost
pay[library]=$library_pay
pay[express]=$express_pay
pay[google]=$google_pay
done[library]=$paid
done[express]=$paid
done[google]='wait 2
alert OK'
# The review asks about the lost payment as it opens, finds it paid (a
# cart checkout order, by the buyer's word from its e-mail), takes its
# goods out of the cart and says what is left to pay. After a relaunch the
# launch did that already, except for the order, which it cannot ask about.
found_paid[library]='alert OK'
found_paid[express]='alert OK'
found_paid[google]='alert Order placed
alert OK'
relaunch_found[library]=''
relaunch_found[express]=''
relaunch_found[google]=${found_paid[google]}
told_paid[library]='Your payment of 2.75 USD in Chandlery went through.'
told_paid[express]=${told_paid[library]}
told_paid[google]='Your order of 2.75 USD in Chandlery may have been placed'
# Paying again on the review asks about the payment first, and finds it paid.
again[library]='tap Pay with PayPal
alert Check'
again[express]='tap PayPal Express'
again[google]='tap Fast checkout through Google
alert Order placed'
# After a relaunch whose services lose the lookups' answers too, and once they answer.
blind[library]='answer /paypal-payments/PaymentDetails dropped
wait 2
alert OK'
blind[express]='answer /paypal-api/2.0/ dropped
wait 2
alert OK'
blind[google]='wait 2
alert OK'
sighted[library]='answer /paypal-payments/PaymentDetails normal'
sighted[express]='answer /paypal-api/2.0/ normal'
sighted[google]=''
told_lost[library]='Whether your payment of'
told_lost[express]=${told_lost[library]}
told_lost[google]='may have been placed'
two_goods="$to_review
$to_list
$add_twine
tap #5101
wait 1"
# way, change (added, more, removed): cases in the same run and after a relaunch.
lost_then() {
  local way=$1 change=$2 name="$1-lost-then-$2"
  if [ "$change" = removed ]; then
    # Two goods paid, one removed before paying again: asked first, the
    # other was paid too, and nothing is left to pay.
    add "$name" shop "$two_goods
${lose[$way]}
count charges 1
tap Remove
wait 1
${again[$way]}
$paid
count charges 0
kill" "wait 2
count charges 0"
    # After a relaunch that cannot learn of it (the lookups' answers lost
    # too): the review keeps both goods guarded while one is removed.
    add "$name-relaunched" shop "$two_goods
${lose[$way]}
count charges 1
kill" "${blind[$way]}
$back_to_review
alert OK
tap Remove
wait 1
${sighted[$way]}
${again[$way]}
$paid
count charges 0" "${told_lost[$way]}"
    return
  fi
  local step=$add_twine
  [ "$change" = more ] && step=$add_rope
  add "$name" shop "$to_review
${lose[$way]}
count charges 1
$to_list
$step
tap #5101
wait 2
${found_paid[$way]}
${pay[$way]}
${done[$way]}
count charges 1
kill" "wait 2
count charges 0"
  goods[$name]=2
  add "$name-relaunched" shop "$to_review
${lose[$way]}
count charges 1
kill" "$relaunched_list
$step
tap #5101
wait 2
${relaunch_found[$way]}
${pay[$way]}
${done[$way]}
count charges 1" "${told_paid[$way]}"
  goods[$name-relaunched]=2
}
for way in library express google; do
  for change in added more removed; do
    lost_then "$way" "$change"
  done
done
# A cart checkout order cannot be asked about: whatever the cart became, the
# goods of the order not known are not paid again from the app, by any way.
add google-lost-then-added-another-way shop "$to_review
$google_lost
count charges 1
$to_list
$add_twine
tap #5101
wait 2
alert OK
tap Pay with PayPal
alert OK
count charges 0
kill" "wait 2
alert OK
$back_to_review
alert OK
tap PayPal Express
alert OK
count charges 0"

log_in='tap Log In
wait 1
tap Email Address
type ada@rosemary.example
tap Password
type salon
tap #31
wait 2'
to_fee="wait 3
tap Appointments
wait 3
$log_in
tap More
wait 1
tap Spa
wait 3
tap Schedule Reservation
wait 1
tap 2. Select a Service
wait 2
tap Book It
wait 1
tap 3. Select a Time
wait 2
tap 9:00 AM
wait 1
tap CONFIRM
wait 2
tap #4101
wait 1"
# The session outlives the app: the next run books without logging in.
back_to_fee='wait 3
tap More
wait 1
tap Spa
wait 3
tap Schedule Reservation
wait 1
tap 2. Select a Service
wait 2
tap Book It
wait 1
tap 3. Select a Time
wait 2
tap 9:00 AM
wait 1
tap CONFIRM
wait 2'
card() { printf 'tap Card Number\ntype %s\ntap MM\ntype 05\ntap YY\ntype 30\ntap Card Code\ntype 123\ntap CheckOut' "$1"; }
booked='wait 3
tap Schedule Reservation'

add card-before salon "$to_fee
kill" "$back_to_fee
tap #4101
wait 1
$(card 4007000000027)
$booked
count charges 1
count bookings 1"
add card-charged salon "$to_fee
payments hold
$(card 4007000000027)
wait 2
count charges 1
kill" "wait 2
alert OK
$back_to_fee
$booked
count charges 0
count bookings 1" "was paid: choose that time again to book it"
# The charge's answer is lost: the launch finds it by its invoice among the
# gateway's unsettled transactions, and the same time books with it.
add card-not-known salon "$to_fee
answer /authorize-net/xml/v1/request.api dropped
$(card 4007000000027)
alert ok
count charges 1
kill" "wait 2
alert OK
$back_to_fee
$booked
count charges 0
count bookings 1" "was paid: choose that time again to book it"
# The same, the buyer coming back past the gateway's duplicate window.
add card-past-window salon "$to_fee
answer /authorize-net/xml/v1/request.api dropped
$(card 4007000000027)
alert ok
count charges 1
payments later 9
kill" "wait 2
alert OK
$back_to_fee
$booked
count charges 0
count bookings 1" "was paid: choose that time again to book it"
# The same, the buyer coming back the next day: the gateway's daily batch
# has settled the charge, which has left the unsettled transactions; the
# launch finds it in its settled batch, paid, never "not taken".
add card-settled salon "$to_fee
answer /authorize-net/xml/v1/request.api dropped
$(card 4007000000027)
alert ok
count charges 1
payments later 25
kill" "wait 2
alert OK
$back_to_fee
$booked
count charges 0
count bookings 1" "was paid: choose that time again to book it"
# Within the run, the buyer tries another card after the lost answer.
add card-another-card salon "$to_fee
answer /authorize-net/xml/v1/request.api dropped
$(card 4007000000027)
alert ok
count charges 1
answer /authorize-net/xml/v1/request.api normal
tap 160,127
clear
type 4111111111111111
tap CheckOut
$booked
count charges 0
count bookings 1
kill" "wait 2
count charges 0
count bookings 0"
add card-held salon "$to_fee
$(card 4012888818888)
alert ok
count charges 1
kill" "wait 2
alert OK
$back_to_fee
tap #4101
wait 1
$(card 4012888818888)
alert ok
count charges 0
count bookings 0" "The card charge for your Hot stone massage on"
# The fee is paid and the app ends before the booking is posted (the card
# form's closing pause): the next run books the same time with that fee.
add booking-before salon "$to_fee
$(card 4007000000027)
wait 1
count charges 1
count bookings 0
kill" "wait 2
$back_to_fee
$booked
count charges 0
count bookings 1"
# The salon books, then its answer is lost: the booking is not known; the
# next run finds it among the appointments as it starts, and says so.
add booking-not-known salon "$to_fee
answer /iphone/reserv_order.php dropped
$(card 4007000000027)
wait 3
alert OK
count charges 1
count bookings 1
kill" "wait 2
alert OK
tap Appointments
wait 2
tap Hot stone massage
count charges 0
count bookings 0" "is booked: see your appointments."

# The 9:00 charge's answer is lost, and after a relaunch the buyer picks
# 10:00 instead: the fee found paid at launch pays that time, once.
add card-another-time salon "$to_fee
answer /authorize-net/xml/v1/request.api dropped
$(card 4007000000027)
alert ok
count charges 1
kill" "wait 2
alert OK
${back_to_fee/9:00 AM/10:00 AM}
tap #4101
alert OK
$booked
count charges 0
count bookings 1" "was paid: choose that time again to book it"

# The card charge's answer is lost, and the launch cannot ask the gateway
# either (its answer dropped too): the fee is not known. The buyer comes
# back to the same time and pays with another card: the charge is found by
# its invoice among the unsettled transactions, and no second one is made.
add card-another-card-relaunched salon "$to_fee
answer /authorize-net/xml/v1/request.api dropped
$(card 4007000000027)
alert ok
count charges 1
kill" "answer /authorize-net/xml/v1/request.api dropped
wait 2
alert OK
answer /authorize-net/xml/v1/request.api normal
$back_to_fee
tap #4101
wait 1
$(card 4111111111111111)
$booked
count charges 0
count bookings 1" "Whether the fee for your Hot stone massage on"

# The appointments tab's fee through the payment library: paid, its answer
# lost, the app ended. The launch asks the service by the pay key and
# finds it paid; the buyer picks 10:00 instead, which that payment books,
# or comes back the next day to 9:00, which books with it. Once each.
to_library_fee="wait 3
tap Appointments
wait 3
$log_in
tap Schedule Reservation
wait 1
tap 1. Select a Location
wait 2
tap 14 Copper Lane
wait 1
tap 2. Select a Service
wait 2
tap #1
wait 1
tap 3. Select a Time
wait 2
tap 9:00 AM
wait 1
tap CONFIRM
wait 2"
back_to_library_fee=${to_library_fee/$log_in
/}
library_fee_lost="$to_library_fee
payments drop
$library_pay
wait 2
count charges 1
kill"
add library-fee-another-time salon "$library_fee_lost" "wait 2
alert OK
${back_to_library_fee/9:00 AM/10:00 AM}
tap Pay with PayPal
alert OK
$booked
count charges 0
count bookings 1" "was paid: choose that time again to book it"
add library-fee-past-window salon "$library_fee_lost" "payments later 9
wait 2
alert OK
$back_to_library_fee
$booked
count charges 0
count bookings 1" "was paid: choose that time again to book it"

# A time booked is no longer offered: the next run's times of that day
# lack it (checked below). The times are waited for longer than a person
# would: on a busy machine their reply may take more than two seconds.
add booked-time-gone salon "$to_fee
$(card 4007000000027)
$booked
count charges 1
count bookings 1
kill" "wait 2
tap More
wait 1
tap Spa
wait 3
tap Schedule Reservation
wait 1
tap 2. Select a Service
wait 2
tap Book It
wait 1
tap 3. Select a Time
wait 10
tree
count charges 0
count bookings 0"

# The barber's fee through the Google Checkout pages: the order is placed
# and charged, its answer dropped. It cannot be asked about, so the next
# run's pay button says it is not known instead of charging; the buyer, who
# has the service's e-mail, ends it as placed and the time is booked. The
# launch names the order.
to_barber_fee=${to_fee/tap Spa/tap Barber}
back_to_barber_fee=${back_to_fee/tap Spa/tap Barber}
add google-fee-not-known salon "$to_barber_fee
wait 2
answer /checkout/placeorder dropped
tap Place your order now
wait 2
alert OK
count charges 1
kill" "wait 2
alert OK
$back_to_barber_fee
tap #4101
wait 1
alert Order placed
$booked
count charges 0
count bookings 1" "may have been placed; its answer was lost. If the checkout"

# The launch tells of the order with the buyer's choice: the buyer, who
# has the service's e-mail, taps Order placed there, and the same time,
# chosen again, is booked with it without the fee screen.
add google-fee-placed-at-launch salon "$to_barber_fee
wait 2
answer /checkout/placeorder dropped
tap Place your order now
wait 2
alert OK
count charges 1
kill" "wait 2
alert Order placed
${back_to_barber_fee}
$booked
count charges 0
count bookings 1" "may have been placed; its answer was lost. If the checkout"

# The same through the checkout pages, whose order cannot be asked about:
# the launch names it, 10:00 is not charged while it is open, and the buyer
# ends it at 9:00 with the service's e-mail.
add google-fee-another-time salon "$to_barber_fee
wait 2
answer /checkout/placeorder dropped
tap Place your order now
wait 2
alert OK
count charges 1
kill" "wait 2
alert OK
${back_to_barber_fee/9:00 AM/10:00 AM}
tap #4101
alert OK
count charges 0
back
wait 1
tap 3. Select a Time
wait 2
tap 9:00 AM
wait 1
tap CONFIRM
wait 2
tap #4101
wait 1
alert Order placed
$booked
count charges 0
count bookings 1" "may have been placed; its answer was lost. If the checkout"

# The restaurant's table for 4 at 19:30 is booked and its answer lost. The
# next run names it as it starts; the guest picks 19:00 that evening
# instead, is told of 19:30 again with Not booked beside keeping it, keeps
# it, and nothing is posted: the restaurant holds one table.
to_table='wait 3
tap Tables
wait 1
tap Rosemary Bistro
wait 1
tap Party Size
tap 4
wait 1
tap Next
wait 1
tap Time
tap TIME
wait 1
tap Next
wait 1
tap #21
type Ada
tap #22
type Lovelace
tap #23
type ada@example.com
tap #24
type 0123 456789
tap Next
wait 1'
add table-not-known salon "${to_table/TIME/19:30}
answer /iphone/livebookings_book.php dropped
tap Book
alert Keep it
count bookings 1
kill" "wait 2
alert OK
${to_table/TIME/19:00}
tap Book
alert Keep it
count bookings 0" "at 19:30 was booked is not known"
goods[table-not-known]=0

# The payment store emptied while the app was away (a crashed copy, a full
# disk) with a payment on it: the launch says earlier payments could not be
# read, rather than starting a store that knows of none; nothing more is
# charged.
add store-emptied shop "$to_review
payments drop
$library_pay
wait 2
count charges 1
kill" "wait 2
alert OK
count charges 0" "Earlier payments could not be read."
between[store-emptied]=': > data/Documents/payments.sqlite'

# Express Checkout's answer is lost and the service reports the payment as
# 0.01 USD; by the next launch its token has expired: the payment is found
# by its invoice for that amount, and the buyer is told what the service
# reports and what to do. The cart is not paid again.
add express-another-amount shop "$to_review
payments amount 0.01 USD
payments drop
$express_pay
wait 2
alert OK
count charges 1
payments expire
kill" "wait 2
alert OK
$back_to_review
alert OK
tap PayPal Express
alert OK
count charges 0" "PayPal reports a payment of 0.01 USD for your order of 2.75 USD"

# The colour refresh's fee through the payment library, reported as 0.01
# USD: never taken as the fee paid. The next launch says so; the same time
# chosen again is neither booked nor charged.
add fee-another-amount salon "$to_library_fee
payments amount 0.01 USD
$library_pay
wait 2
tap Close
alert Check
wait 2
alert OK
count charges 1
kill" "wait 2
alert OK
$back_to_library_fee
tap Pay with PayPal
wait 2
alert OK
count charges 0
count bookings 0" "PayPal reports a payment of 0.01 USD, not the fee"

# The spa's fee paid by card for 9:00, and another buyer books 9:00 first:
# the salon refuses, the buyer is told the time was taken and the fee kept.
# After a relaunch 10:00 is booked with that fee; the card is charged once.
add card-time-taken salon "$to_fee
bookings taken
$(card 4007000000027)
wait 3
alert OK
count charges 1
count bookings 1
kill" "wait 2
${back_to_fee/9:00 AM/10:00 AM}
tap #4101
alert OK
$booked
count charges 0
count bookings 1"

[ $# -gt 0 ] && wanted=("$@") || wanted=("${cases[@]}")
# Each case on its own data folder and stand-in server: a few at a time.
check() {
  local name=$1 app=${apps[$1]} dir="$work/$1"
  mkdir -p "$dir"
  printf '%s\n' "${firsts[$name]}" > "$dir/first.zv"
  printf '%s\nquit\n' "${seconds[$name]}" > "$dir/second.zv"
  # In the background, so that the shell does not announce the kill.
  (cd "$dir" && exec "$runner" --demo --app-code "$app" --data-dir data --script first.zv > first.txt 2>&1) &
  { wait $!; } 2>/dev/null
  local first_status=$?
  [ -z "${between[$name]}" ] || (cd "$dir" && eval "${between[$name]}")
  (cd "$dir" && "$runner" --demo --app-code "$app" --data-dir data --script second.zv > second.txt 2>&1)
  local second_status=$?
  local charges bookings problem=""
  charges=$(grep -o '"\(express-checkout\|paypal-library\|google-checkout\) [^"]*"\|"transId"' \
                 "$dir"/data-stand-in/*.json 2>/dev/null | wc -l)
  bookings=$(grep -o '"service_name"' "$dir/data-stand-in/bookings.json" 2>/dev/null | wc -l)
  [ "$first_status" -eq 137 ] || problem="the first run was not ended by kill (exit $first_status)"
  grep -q '^! ' "$dir/first.txt" && problem="$problem; the first run failed a command"
  [ "$second_status" -eq 0 ] || problem="$problem; the second run failed (exit $second_status)"
  [ "$charges" -eq "${goods[$name]}" ] || problem="$problem; the services took $charges charges for ${goods[$name]} goods"
  if [ -n "${told[$name]}" ]; then
    grep -qF "${told[$name]}" "$dir/second.txt" || problem="$problem; the launch did not say \"${told[$name]}\""
  fi
  case $name in
    booked-time-gone)
      # Read whole before it is searched: grep -q ends at its first match,
      # and under pipefail a sed still writing into the pipe would fail the
      # pipeline, a time shown reading as one missing.
      offered=$(sed -n '/^> tree/,$p' "$dir/second.txt")
      grep -q '"9:00 AM"' <<<"$offered" && problem="$problem; 9:00 AM still offered"
      grep -q '"10:00 AM"' <<<"$offered" || problem="$problem; 10:00 AM not offered"
      [ "$bookings" -eq 1 ] || problem="$problem; the salon took $bookings bookings" ;;
    table-*)
      tables=$(grep -o '"locationId"' "$dir/data-stand-in/bookings.json" 2>/dev/null | wc -l)
      [ "$tables" -eq 1 ] || problem="$problem; the restaurant took $tables tables" ;;
    card-held|fee-another-amount) [ "$bookings" -eq 0 ] || problem="$problem; $bookings bookings for a fee not paid" ;;
    card-*|booking-*|google-fee-*|library-fee-*) [ "$bookings" -eq 1 ] || problem="$problem; the salon took $bookings bookings" ;;
  esac
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    echo "--- first run"; grep -v '^ \|^Class\|^$' "$dir/first.txt" | tail -n 40
    echo "--- second run"; grep -v '^ \|^Class\|^$' "$dir/second.txt" | tail -n 40
  else
    echo "ok   $name: one charge a good across both runs"
  fi > "$dir/result"
}

for name in "${wanted[@]}"; do
  [ -n "${apps[$name]:-}" ] || { echo "no case $name"; exit 2; }
done
running=0
for name in "${wanted[@]}"; do
  check "$name" &
  running=$((running + 1))
  if [ "$running" -ge 4 ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
status=0
for name in "${wanted[@]}"; do
  cat "$work/$name/result"
  grep -q '^ok ' "$work/$name/result" || status=1
done
exit "$status"
