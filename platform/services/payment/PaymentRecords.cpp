#include "platform/services/payment/PaymentRecords.h"

#include <chrono>
#include <random>

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace platform {

namespace {

constexpr std::pair<PaymentState, const char*> kStateNames[] = {{PaymentState::Sent, "sent"},
                                                                {PaymentState::Paid, "paid"},
                                                                {PaymentState::Refused, "refused"},
                                                                {PaymentState::Held, "held"},
                                                                {PaymentState::NotKnown, "not_known"}};

PaymentState stateOf(const std::string& name) {
  for (const auto& [state, text] : kStateNames)
    if (name == text) return state;
  // A state this build does not know may have taken money.
  return PaymentState::NotKnown;
}

PaymentRecord recordOf(const Value& v) {
  PaymentRecord r;
  r.id = stringValue(v, "id");
  r.way = stringValue(v, "way");
  r.merchant = stringValue(v, "merchant");
  r.amount = stringValue(v, "amount");
  r.currency = stringValue(v, "currency");
  r.subject = stringValue(v, "subject");
  r.state = stateOf(stringValue(v, "state"));
  if (const Value* refs = find(v, "refs"); refs && refs->is_object())
    for (const auto& [name, value] : refs->items())
      if (value.is_string()) r.refs[name] = value.get<std::string>();
  return r;
}

Value valueOf(const PaymentRecord& r) {
  Value refs = Value::object();
  for (const auto& [name, value] : r.refs) refs[name] = value;
  return Value{{"id", r.id},         {"way", r.way},         {"merchant", r.merchant},
               {"amount", r.amount}, {"currency", r.currency}, {"subject", r.subject},
               {"state", PaymentRecords::stateName(r.state)}, {"refs", refs}};
}

void store(const std::vector<PaymentRecord>& records) {
  auto& defaults = UserDefaults::standard();
  if (records.empty()) {
    defaults.removeObjectForKey(PaymentRecords::kDefaultsKey);
  } else {
    Value list = Value::array();
    for (const auto& r : records) list.push_back(valueOf(r));
    defaults.setObject(PaymentRecords::kDefaultsKey, list);
  }
  // A payment that may take money is on disk before its request leaves.
  defaults.synchronize();
}

template <class Change>
void change(const std::string& id, Change&& apply) {
  auto records = PaymentRecords::all();
  for (auto& r : records)
    if (r.id == id) {
      apply(r);
      store(records);
      return;
    }
}

}  // namespace

const char* PaymentRecords::stateName(PaymentState state) {
  for (const auto& [s, text] : kStateNames)
    if (s == state) return text;
  return "not_known";
}

std::vector<PaymentRecord> PaymentRecords::all() {
  std::vector<PaymentRecord> records;
  Value list = UserDefaults::standard().objectForKey(kDefaultsKey);
  if (list.is_array())
    for (const auto& v : list)
      if (v.is_object()) records.push_back(recordOf(v));
  return records;
}

PaymentRecord PaymentRecords::open(const std::string& way, const std::string& merchant, const std::string& amount,
                                   const std::string& currency, const std::string& subject) {
  static std::mt19937_64 random(std::random_device{}());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  PaymentRecord r;
  r.id = "P" + std::to_string(ms) + "-" + std::to_string(random() % 1000000);
  r.way = way;
  r.merchant = merchant;
  r.amount = amount;
  r.currency = currency;
  r.subject = subject;
  auto records = all();
  records.push_back(r);
  store(records);
  return r;
}

void PaymentRecords::save(const PaymentRecord& record) {
  change(record.id, [&](PaymentRecord& r) { r = record; });
}

void PaymentRecords::setRef(const std::string& id, const std::string& name, const std::string& value) {
  change(id, [&](PaymentRecord& r) { r.refs[name] = value; });
}

void PaymentRecords::setState(const std::string& id, PaymentState state) {
  change(id, [&](PaymentRecord& r) { r.state = state; });
}

void PaymentRecords::close(const std::string& id) {
  auto records = all();
  auto before = records.size();
  std::erase_if(records, [&](const PaymentRecord& r) { return r.id == id; });
  if (records.size() != before) store(records);
}

std::optional<PaymentRecord> PaymentRecords::find(const std::string& id) {
  for (auto& r : all())
    if (r.id == id) return r;
  return std::nullopt;
}

std::optional<PaymentRecord> PaymentRecords::openFor(const std::string& subject) {
  for (auto& r : all())
    if (r.subject == subject) return r;
  return std::nullopt;
}

std::vector<PaymentRecord> PaymentRecords::openWithPrefix(const std::string& prefix) {
  std::vector<PaymentRecord> found;
  for (auto& r : all())
    if (r.subject.rfind(prefix, 0) == 0) found.push_back(r);
  return found;
}

}  // namespace platform
