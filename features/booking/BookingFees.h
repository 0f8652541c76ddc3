// What the app knows about one booking slot between a fee and a booking,
// kept in user defaults so that neither leaving the wizard nor quitting
// loses it: a fee paid and not yet used (with its amount, method and
// transaction id), the invoice number of a card charge whose answer was
// lost (so a retry is one the gateway can recognise as the same charge),
// and a booking post whose answer was lost (so a retry looks the booking
// up before posting again), and the pay key of a PayPal payment whose
// answer is not known (so the next payment for the slot looks it up first
// instead of paying again). An entry goes when a booking uses it. Main
// thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/services/payment/AuthorizeNet.h"
#include "platform/services/payment/PaymentSettlement.h"

namespace zv {

struct BookingSlot {
  long long tabId = 0;
  std::string locationId, serviceId, serviceName;
  std::string day, from, to;  // "yyyy-MM-dd" in the business zone; minutes as the server wrote them
  bool operator==(const BookingSlot& o) const {
    return tabId == o.tabId && locationId == o.locationId && serviceId == o.serviceId && day == o.day &&
           from == o.from && to == o.to;
  }
};

struct BookingFee {
  BookingSlot slot;
  std::string amount, currency;  // the fee as charged ("15.00")
  std::string tranID, method;    // empty until paid
  std::string invoiceNumber;     // the card charge's, kept until the fee is paid or refused
  // When the invoice's first charge left (UTC seconds since 1970; 0 not
  // known): its batch is looked for among those settled since.
  double chargeSentAt = 0;
  std::string notKnownPayKey;    // a PayPal payment's, kept until the service says paid or not
  // A card charge the gateway holds for review (neither paid nor refused),
  // and one it named as the original of a duplicate without saying it was
  // approved: either may have taken the money, so the fee is not charged again.
  std::string heldTransID, notKnownTransID;
  bool chargeUnanswered = false;
  bool postUnanswered = false;
  bool paid() const { return !tranID.empty(); }
};

class BookingFees {
 public:
  BookingFees() = delete;
  static constexpr const char* kDefaultsKey = "reservation_slot_payments";

  static std::optional<BookingFee> find(const BookingSlot& slot);
  // The slot's entry, or a new one with nothing known yet.
  static BookingFee entryFor(const BookingSlot& slot);
  // Replaces the slot's entry, or adds it.
  static void save(const BookingFee& fee);
  static void remove(const BookingSlot& slot);
  static std::vector<BookingFee> all();
  // A new invoice number for a card charge.
  static std::string newInvoiceNumber();
  // What the tab's gateways give to ask about a fee's payments with: the
  // library's application id, the card gateway's login and key.
  static platform::SettlementAccess access(const std::string& appId, const std::string& cardLogin,
                                           const std::string& cardKey);
  // The fee's open card charge as the settlement asks about it: by its id
  // when the gateway named one (held, or named by a duplicate refusal), else
  // by the invoice it was sent with.
  static platform::PaymentRecord cardCharge(const BookingFee& fee);
  // Asks the card gateway (login and key of the tab's card gateway) about
  // the fee's open charge; done hears on a later turn.
  static void askCardGateway(const std::string& login, const std::string& key, const BookingFee& fee,
                             platform::PaymentSettlement::Done done);
  // What the gateway said, kept: paid pays the fee with the charge's id,
  // refused ends the charge (the entry goes when nothing else of it is
  // open), held keeps the charge as held; anything else changes nothing.
  static void applyCardState(BookingFee& fee, const platform::Settlement& settled);
  // A library payment the service says it took, for record's amount and
  // currency: the fee is paid with it (its pay key as the id), and no
  // payment of the fee is left not known.
  static void paidByLibrary(BookingFee& fee, const platform::PaymentRecord& record);
  // When the fee's open charge was sent, if known: its batch is looked for
  // among those settled since.
  static std::optional<double> sentAt(const BookingFee& fee);
  // message with the slot's service and time ("Colour refresh", "2013-12-30, 9:00 AM") for its two "%@".
  static std::string named(const char* message, const BookingSlot& slot);
  // The payment service took money for another amount than the fee's: said
  // with the slot and what the service reports it took, wherever it is found.
  static constexpr const char* kOtherAmountTitle = "Fee of another amount";
  static constexpr const char* kOtherAmountMessage =
      "For the fee of your %@ on %@, PayPal reports a payment of %@, not the fee. It is not taken as the fee paid, and "
      "nothing more is charged for this appointment from the app: do not pay again, contact the business to sort it "
      "out.";
  static std::string otherAmountMessage(const BookingSlot& slot, const platform::Settlement& settled);
};

}  // namespace zv
