// One durable record of every payment the shop sends, whatever the way to
// pay, and of the booking fee's PayPal payment (the fee's card charge and
// the booking post are kept by the booking's own fee store): written to
// disk before the request leaves,
// with the way, the merchant, the amount and currency and what is being
// paid for (a cart or a fee), then the service's references as they arrive
// and the state the service's answers put it in. A record that is open
// (sent, not known or held) may have taken money: before anything of the
// same subject is charged or booked again, it is settled (asked of the
// service where it can be, shown to the buyer where it cannot), so that an
// app ended at any moment still makes one charge. Records live in a SQLite
// file of their own in Documents (its journal keeps a write whole across a
// crash, and no damaged setting can take them along), and leave once
// settled: refused, or paid and acted on (a paid record still kept was paid
// but not yet shown as such). Earlier versions kept them in user defaults
// under "payment_records": the first use moves them over. A store that
// cannot be read is moved aside (and logged) and a new one started; the
// launch tells the buyer. Main thread only.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class PaymentState {
  Sent,      // the request left (or is about to): no answer yet
  Paid,      // the service said it took the money
  Refused,   // the service said it did not, or nothing was sent
  Held,      // the service took it for review: neither paid nor refused
  NotKnown,  // the answer was lost or is pending
};

// The ways to pay a record names, as stored: a record written by one screen
// is matched by another, and by a later launch.
inline constexpr const char* kLibraryWay = "library";
inline constexpr const char* kExpressCheckoutWay = "express_checkout";
inline constexpr const char* kGoogleCheckoutWay = "google_checkout";

struct PaymentRecord {
  // way: one of the ways above.
  std::string id, way, merchant, amount, currency, subject;
  // The service's references: "pay_key", "token", "payer_id", "invoice",
  // "transaction_id", "cart_number".
  std::map<std::string, std::string> refs;
  // What it pays for, good by good: item id and units (a cart's rows). Empty
  // for a fee, and for records written before goods were kept (their
  // subject names them).
  std::vector<std::pair<std::string, long long>> goods;
  PaymentState state = PaymentState::Sent;
  // The references were stored but no longer read (a damaged text in a sound
  // page): what they held is not known, so neither is whether it was sent.
  bool refsUnreadable = false;
  std::string ref(const std::string& name) const {
    auto it = refs.find(name);
    return it == refs.end() ? std::string() : it->second;
  }
};

class PaymentRecords {
 public:
  PaymentRecords() = delete;
  static constexpr const char* kDefaultsKey = "payment_records";
  static constexpr const char* kFileName = "payments.sqlite";

  // A new record in state Sent, on disk when this returns; its id is empty
  // when it could not be written, and nothing may then be sent.
  static PaymentRecord open(const std::string& way, const std::string& merchant, const std::string& amount,
                            const std::string& currency, const std::string& subject,
                            const std::vector<std::pair<std::string, long long>>& goods = {});
  // Writes record over the one with its id (nothing when it has gone).
  static void save(const PaymentRecord& record);
  // Sets a reference / the state of the record with id, on disk at once.
  static void setRef(const std::string& id, const std::string& name, const std::string& value);
  static void setState(const std::string& id, PaymentState state);
  // Settled: the record goes.
  static void close(const std::string& id);
  static std::optional<PaymentRecord> find(const std::string& id);
  // The oldest record of subject (any way) still kept, so not settled; nullopt when none.
  static std::optional<PaymentRecord> openFor(const std::string& subject);
  // Every record whose subject starts with prefix.
  static std::vector<PaymentRecord> openWithPrefix(const std::string& prefix);
  static std::vector<PaymentRecord> all();
  // A long list read a part at a time: up to limit records opened after the
  // position from (0: before the first), in the order they were opened;
  // from moves past them. Records opened meanwhile come in a later part.
  static std::vector<PaymentRecord> page(long long& from, std::size_t limit);

  static const char* stateName(PaymentState state);
  // When the record was opened, as UTC text ("2026-12-17T10:00:00Z"), a day
  // early so that no clock between here and a service misses it; empty when
  // its id does not say (records are named after the time they are opened).
  static std::string openedAtOrBefore(const PaymentRecord& record);

  // True once after records earlier runs kept were found unreadable (the
  // store, or the preferences they were to be moved from): money they stood
  // for may have been taken. A launch asks it before it reads any record:
  // the store is looked over whole then.
  static bool takeLostRecordsNotice();

  // While one lives, every write of this thread goes through one connection
  // in one transaction, on disk (and synced) once when the outermost ends:
  // a settlement of many records syncs once, not once a record. A record
  // opened meanwhile is on disk only then, so no request may wait on it.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
  };
};

}  // namespace platform
