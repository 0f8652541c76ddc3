/*
 * Keeps one entry per booking slot in user defaults, holding what is known of its fee, its open
 * charge and its unanswered post. Reads go through all(), which rebuilds the fees from the stored
 * list; save and remove change that list and write it back whole. For a card charge, cardCharge
 * turns the entry into a question, askCardGateway sends it, and applyCardState records the answer
 * in the entry. The remaining functions word messages about a slot for the user.
 */
#include "features/booking/BookingFees.h"

#include <chrono>
#include <random>

#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/BusinessTime.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {

using platform::Value;

namespace {

// The service name is stored for messages only. Comparing slots ignores it, so a renamed service
// still finds its entry.
Value slotValue(const BookingSlot& s) {
  return Value{{"tab_id", s.tabId}, {"loc_id", s.locationId}, {"i", s.serviceId}, {"sn", s.serviceName},
               {"d", s.day},        {"tf", s.from},           {"tt", s.to}};
}

// Must read every key that valueOf writes. Each save reads all entries and writes them back, so a
// field missing on either side would be lost from other slots' entries as well.
BookingFee feeOf(const Value& v) {
  BookingFee fee;
  fee.slot.tabId = platform::intValue(v, "tab_id");
  fee.slot.locationId = platform::stringValue(v, "loc_id");
  fee.slot.serviceId = platform::stringValue(v, "i");
  fee.slot.serviceName = platform::stringValue(v, "sn");
  fee.slot.day = platform::stringValue(v, "d");
  fee.slot.from = platform::stringValue(v, "tf");
  fee.slot.to = platform::stringValue(v, "tt");
  fee.amount = platform::stringValue(v, "amount");
  fee.currency = platform::stringValue(v, "currency");
  fee.tranID = platform::stringValue(v, "ti");
  fee.method = platform::stringValue(v, "cm");
  fee.invoiceNumber = platform::stringValue(v, "invoice");
  // Zero stands for not known, so a missing or non-numeric value leaves the default.
  if (const auto* sent = platform::find(v, "charge_sent_at"); sent && sent->is_number())
    fee.chargeSentAt = sent->get<double>();
  fee.notKnownPayKey = platform::stringValue(v, "pay_key_not_known");
  fee.heldTransID = platform::stringValue(v, "held_ti");
  fee.notKnownTransID = platform::stringValue(v, "ti_not_known");
  fee.chargeUnanswered = platform::boolValue(v, "charge_unanswered");
  fee.postUnanswered = platform::boolValue(v, "post_unanswered");
  return fee;
}

Value valueOf(const BookingFee& fee) {
  Value v = slotValue(fee.slot);
  v["amount"] = fee.amount;
  v["currency"] = fee.currency;
  v["ti"] = fee.tranID;
  v["cm"] = fee.method;
  v["invoice"] = fee.invoiceNumber;
  if (fee.chargeSentAt > 0) v["charge_sent_at"] = fee.chargeSentAt;
  v["pay_key_not_known"] = fee.notKnownPayKey;
  // Written only when set, so entries stay as they were for the rest.
  if (!fee.heldTransID.empty()) v["held_ti"] = fee.heldTransID;
  if (!fee.notKnownTransID.empty()) v["ti_not_known"] = fee.notKnownTransID;
  v["charge_unanswered"] = fee.chargeUnanswered;
  v["post_unanswered"] = fee.postUnanswered;
  return v;
}

// Replaces the whole stored list. With no fees left the key itself is removed, not kept with an
// empty array.
void store(const std::vector<BookingFee>& fees) {
  Value list = Value::array();
  for (const auto& fee : fees) list.push_back(valueOf(fee));
  auto& defaults = platform::UserDefaults::standard();
  if (fees.empty())
    defaults.removeObjectForKey(BookingFees::kDefaultsKey);
  else
    defaults.setObject(BookingFees::kDefaultsKey, list);
  // Money the user paid is on disk before anything else happens.
  defaults.synchronize();
}

}  // namespace

// Anything in the list that is not an object is skipped, and so disappears at the next save or
// remove. A missing or malformed list reads as no fees.
std::vector<BookingFee> BookingFees::all() {
  std::vector<BookingFee> fees;
  Value list = platform::UserDefaults::standard().objectForKey(kDefaultsKey);
  if (list.is_array())
    for (const auto& v : list)
      if (v.is_object()) fees.push_back(feeOf(v));
  return fees;
}

std::optional<BookingFee> BookingFees::find(const BookingSlot& slot) {
  for (auto& fee : all())
    if (fee.slot == slot) return fee;
  return std::nullopt;
}

// A new entry is not stored until it is passed to save.
BookingFee BookingFees::entryFor(const BookingSlot& slot) {
  if (auto fee = find(slot)) return *fee;
  BookingFee fee;
  fee.slot = slot;
  return fee;
}

// The given fee replaces the stored entry as a whole, with no merging of fields. A caller has to
// start from the current entry, or it erases what was recorded since its copy was made.
void BookingFees::save(const BookingFee& fee) {
  auto fees = all();
  bool replaced = false;
  for (auto& kept : fees)
    if (kept.slot == fee.slot) {
      kept = fee;
      replaced = true;
    }
  if (!replaced) fees.push_back(fee);
  store(fees);
}

void BookingFees::remove(const BookingSlot& slot) {
  auto fees = all();
  std::erase_if(fees, [&](const BookingFee& f) { return f.slot == slot; });
  store(fees);
}

std::string BookingFees::newInvoiceNumber() {
  // Up to 20 characters: the time in milliseconds and a random tail, unique
  // enough that two fees never share one.
  static std::mt19937_64 random(std::random_device{}());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  // The remainder keeps the time to at most 13 digits and the tail has at most 5, so with the
  // prefix it is 2 + 13 + 5 = 20 characters at most. The tail is not padded: a time of
  // 1700000000123 and a tail of 7 give BF17000000001237.
  return "BF" + std::to_string(ms % 10000000000000LL) + std::to_string(random() % 100000);
}

// The caller brings the credentials, while the environments and the endpoint come from the shared
// payment settings. The card's environment and endpoint are both taken from there so that they
// match.
platform::SettlementAccess BookingFees::access(const std::string& appId, const std::string& cardLogin,
                                               const std::string& cardKey) {
  const auto& settings = BookingPaymentSettings::shared();
  platform::SettlementAccess access;
  access.appId = appId;
  access.libraryEnvironment = settings.payPalEnvironment;
  access.cardLogin = cardLogin;
  access.cardKey = cardKey;
  access.cardEnvironment =
      settings.authorizeNetProduction ? platform::AuthNetEnvironment::Production : platform::AuthNetEnvironment::Test;
  access.cardEndpoint = settings.authorizeNetEndpoint();
  return access;
}

platform::PaymentRecord BookingFees::cardCharge(const BookingFee& fee) {
  platform::PaymentRecord charge;
  charge.way = platform::kCardWay;
  charge.amount = fee.amount;
  charge.currency = fee.currency;
  charge.subject = PaymentIntegrateViewController::subjectOf(fee.slot);
  if (!fee.invoiceNumber.empty()) charge.refs["invoice"] = fee.invoiceNumber;
  // A held charge's id goes before one named by a duplicate refusal. With neither, only the
  // invoice identifies the charge.
  const std::string named = !fee.heldTransID.empty() ? fee.heldTransID : fee.notKnownTransID;
  if (!named.empty()) charge.refs["transaction_id"] = named;
  // Cut to whole seconds, which can only move the time earlier: 1700000000.75 becomes 1700000000,
  // so a search from there still covers the charge.
  if (auto sent = sentAt(fee)) charge.refs["sent_at"] = std::to_string(static_cast<long long>(*sent));
  return charge;
}

void BookingFees::askCardGateway(const std::string& login, const std::string& key, const BookingFee& fee,
                                 platform::PaymentSettlement::Done done) {
  // The fee itself is not changed here. The answer reaches only done, and has to go through
  // applyCardState to be kept.
  platform::PaymentSettlement::settle(cardCharge(fee), access("", login, key), std::move(done));
}

void BookingFees::applyCardState(BookingFee& fee, const platform::Settlement& settled) {
  switch (settled.outcome) {
    case platform::Settled::Paid:
      // A transaction id is what makes paid() true. The open-charge marks are cleared along with
      // it, so the fee no longer counts as both paid and in doubt.
      fee.tranID = settled.transactionID;
      fee.method = PaymentIntegrateViewController::kAuthorizeNetMethod;
      fee.heldTransID.clear();
      fee.notKnownTransID.clear();
      fee.chargeUnanswered = false;
      save(fee);
      return;
    case platform::Settled::Refused:
      fee.heldTransID.clear();
      fee.notKnownTransID.clear();
      fee.invoiceNumber.clear();
      fee.chargeSentAt = 0;
      fee.chargeUnanswered = false;
      // The refusal settles the card charge only. The entry stays while it still records a
      // payment, an unanswered booking post or a PayPal payment in doubt; for instance, a refused
      // charge with postUnanswered set is saved, so the booking can still be looked up.
      if (fee.paid() || fee.postUnanswered || !fee.notKnownPayKey.empty())
        save(fee);
      else
        remove(fee.slot);
      return;
    case platform::Settled::Held:
      // The charge now has a definite state, so its id moves to the held field and the duplicate's
      // id is dropped.
      fee.heldTransID = settled.transactionID;
      fee.notKnownTransID.clear();
      fee.chargeUnanswered = false;
      save(fee);
      return;
    case platform::Settled::PaidOtherAmount:
    case platform::Settled::NotKnown:
      // Neither outcome settles the fee, so the invoice and ids stay for asking again.
      return;
  }
}

// Changes only the fee in memory, unlike applyCardState: the caller has to save it.
void BookingFees::paidByLibrary(BookingFee& fee, const platform::PaymentRecord& record) {
  // The amount and currency the service was asked to take, and took.
  fee.amount = record.amount;
  fee.currency = record.currency;
  fee.tranID = record.ref("pay_key");
  fee.method = PaymentIntegrateViewController::kPayPalMethod;
  fee.notKnownPayKey.clear();
}

std::optional<double> BookingFees::sentAt(const BookingFee& fee) {
  if (fee.chargeSentAt > 0) return fee.chargeSentAt;
  return std::nullopt;
}

std::string BookingFees::otherAmountMessage(const BookingSlot& slot, const platform::Settlement& settled) {
  // named fills the first two placeholders, so the one still found below is the amount's.
  // Translations must therefore keep the order service, time, amount. An amount of 15.00 in USD
  // reads 15.00 USD; without an amount only the currency is shown.
  std::string message = named(kOtherAmountMessage, slot);
  if (auto at = message.find("%@"); at != std::string::npos)
    message.replace(at, 2, settled.amount.empty() ? settled.currency : settled.amount + " " + settled.currency);
  return message;
}

std::string BookingFees::named(const char* message, const BookingSlot& slot) {
  // The day as the region writes it; the stored "yyyy-MM-dd" is the server's form.
  std::string when = slot.day;
  platform::DateFormatter stored;
  stored.setLocale("en_US_POSIX");
  // Reading and showing both use offset zero, so the day can't shift: 2013-12-30 is read as
  // midnight UTC, and a zone behind UTC would show the 29th. A day that can't be parsed is shown
  // as stored.
  stored.setTimeZoneOffset(0);
  stored.setDateFormat("yyyy-MM-dd");
  if (auto day = stored.dateFromString(slot.day)) {
    const std::string region = platform::DateFormatter::regionLocale();
    platform::DateFormatter shown;
    shown.setLocale(region);
    shown.setTimeZoneOffset(0);
    shown.setDateFormat(platform::DateFormatter::mediumDatePattern(region));
    when = shown.stringFromDate(*day);
  }
  // The start is minutes since midnight as text, so 540 is nine in the morning. Without a start
  // only the day is named.
  if (!slot.from.empty()) when += ", " + BusinessTime::shortTime(platform::intFromText(slot.from));
  std::string text = localizedString(message);
  // Each value takes the first placeholder still left, service before time. A message with fewer
  // placeholders simply goes without the rest.
  for (const std::string& value : {slot.serviceName.empty() ? localizedString("appointment") : slot.serviceName, when})
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace zv
