#include "features/booking/BookingLaunchSettlement.h"

#include <utility>

#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "platform/services/payment/AuthorizeNet.h"
#include "platform/services/payment/PayPal.h"
#include "platform/ui/AlertView.h"

namespace zv {

namespace {

std::shared_ptr<BookingLaunchSettlement>& underWay() {
  static std::shared_ptr<BookingLaunchSettlement> settlement;
  return settlement;
}


// The card gateway's login and key among the tab's gateways; empty when none.
std::pair<std::string, std::string> cardGateway(const std::optional<platform::Value>& gateways) {
  if (gateways && gateways->is_array())
    for (const auto& gateway : *gateways)
      if (gateway.is_object() && platform::intValue(gateway, "gateway_type") == 3)
        return {platform::stringValue(gateway, "gateway_appid"), platform::stringValue(gateway, "gateway_key")};
  return {};
}

}  // namespace

void BookingLaunchSettlement::start() {
  if (underWay()) return;
  std::vector<BookingFee> open;
  for (auto& fee : BookingFees::all())
    if (fee.postUnanswered || !fee.heldTransID.empty() || !fee.notKnownTransID.empty() || fee.chargeUnanswered)
      open.push_back(std::move(fee));
  auto records = platform::PaymentRecords::openWithPrefix("fee:");
  if (open.empty() && records.empty()) return;
  auto settlement = std::make_shared<BookingLaunchSettlement>();
  settlement->pending_ = std::move(open);
  settlement->records_ = std::move(records);
  underWay() = settlement;
  settlement->next();
}

bool BookingLaunchSettlement::running() { return underWay() != nullptr; }

void BookingLaunchSettlement::next() {
  while (!pending_.empty()) {
    current_ = std::move(pending_.front());
    pending_.erase(pending_.begin());
    // Only what is still open as this step comes: a wizard opened at once may have settled it.
    auto fee = BookingFees::find(current_->slot);
    if (!fee) continue;
    current_ = std::move(*fee);
    if (current_->postUnanswered) {
      lookUpBooking();
      return;
    }
    if (current_->paid()) continue;
    // Lost before the gateway named it, the charge is found by its invoice.
    if (!current_->heldTransID.empty() || !current_->notKnownTransID.empty() ||
        (current_->chargeUnanswered && !current_->invoiceNumber.empty())) {
      askGateway();
      return;
    }
    if (current_->chargeUnanswered) tell(kFeeNotKnownTitle, kFeeNotKnownMessage);
  }
  nextRecord();
}

void BookingLaunchSettlement::nextRecord() {
  while (!records_.empty()) {
    auto record = std::move(records_.front());
    records_.erase(records_.begin());
    auto found = platform::PaymentRecords::find(record.id);
    auto slot = found ? PaymentIntegrateViewController::slotOfRecord(*found) : std::nullopt;
    if (!slot) continue;
    current_ = BookingFees::entryFor(*slot);
    // A new entry has no name for the service; the record keeps it.
    if (current_->slot.serviceName.empty()) current_->slot.serviceName = slot->serviceName;
    if (found->way == platform::kGoogleCheckoutWay) {
      if (PaymentIntegrateViewController::dayPassed(current_->slot)) {
        // Nothing can be booked with it any more, and no way to pay for that time is left open.
        platform::PaymentRecords::close(found->id);
        tell(kOrderEndedTitle, kOrderEndedMessage);
        continue;
      }
      // Told once: the fee screen of any time of the tab asks again.
      if (!found->ref("told").empty()) continue;
      platform::PaymentRecords::setRef(found->id, "told", "1");
      orders_.push_back(found->id);
      tell(kOrderNotKnownTitle, kOrderNotKnownMessage);
      continue;
    }
    if (found->way != platform::kLibraryWay) continue;
    // No pay key yet: nothing reached the approval, so nothing was paid.
    if (platform::PaymentSettlement::withoutAsking(*found)) {
      platform::PaymentRecords::close(found->id);
      continue;
    }
    record_ = std::move(*found);
    if (withGateways(slot->tabId, &BookingLaunchSettlement::nextRecordAsked)) return;
  }
  current_.reset();
  finish();
}

void BookingLaunchSettlement::nextRecordAsked() { askLibrary(*record_, current_->slot); }

void BookingLaunchSettlement::askLibrary(const platform::PaymentRecord& record, BookingSlot slot) {
  std::string appId;
  if (const auto& gateways = gateways_[slot.tabId]; gateways && gateways->is_array())
    for (const auto& gateway : *gateways)
      if (gateway.is_object() && platform::intValue(gateway, "gateway_type") == 1)
        appId = platform::stringValue(gateway, "gateway_appid");
  auto self = shared_from_this();
  platform::PaymentSettlement::settle(record, BookingFees::access(appId, "", ""), [self, record, slot](
                                                                                      const platform::Settlement& settled) {
    // Settled meanwhile by the fee screen: its word stands.
    if (!platform::PaymentRecords::find(record.id)) return self->nextRecord();
    BookingFee fee = BookingFees::entryFor(slot);
    switch (settled.outcome) {
      case platform::Settled::Paid:
        BookingFees::paidByLibrary(fee, record);
        BookingFees::save(fee);
        platform::PaymentRecords::close(record.id);
        self->tell(kFeePaidTitle, kFeePaidMessage);
        break;
      case platform::Settled::Refused:
        fee.notKnownPayKey.clear();
        platform::PaymentRecords::close(record.id);
        if (fee.paid() || fee.postUnanswered || fee.chargeUnanswered || !fee.heldTransID.empty())
          BookingFees::save(fee);
        else
          BookingFees::remove(fee.slot);
        self->tell(kFeeNotTakenTitle, kFeeNotTakenMessage);
        break;
      case platform::Settled::PaidOtherAmount: {
        // Money went, for another amount: no fee paid, and not paid again from here.
        platform::PaymentSettlement::keep(record.id, settled);
        self->told_.push_back({localizedString(kFeeOtherAmountTitle), BookingFees::otherAmountMessage(slot, settled)});
        break;
      }
      case platform::Settled::Held:
      case platform::Settled::NotKnown:
        platform::PaymentSettlement::keep(record.id, settled);
        self->tell(kFeeNotKnownTitle, kPaymentNotKnownMessage);
        break;
    }
    self->nextRecord();
  });
}

bool BookingLaunchSettlement::withGateways(long long tab, void (BookingLaunchSettlement::*then)()) {
  if (gateways_.count(tab)) {
    (this->*then)();
    return true;
  }
  if (!ReservationSession::isLoggedIn()) {
    gateways_[tab] = std::nullopt;
    (this->*then)();
    return true;
  }
  // The merchant's login and key live in memory only: asked for as the fee screen asks.
  auto self = shared_from_this();
  ReservationRequest::sendInBackground(
      self,
      ReservationRequest::request(ReservationRequest::url("reserv_payment_gateway", tab, {}, ReservationSession::token()),
                                  std::nullopt),
      [self, tab, then](std::optional<platform::Value> reply) {
        self->gateways_[tab] = std::move(reply);
        ((*self).*then)();
      });
  return true;
}

void BookingLaunchSettlement::lookUpBooking() {
  if (!ReservationSession::isLoggedIn()) {
    tell(kBookingNotKnownTitle, kBookingNotKnownMessage);
    next();
    return;
  }
  auto self = shared_from_this();
  ReservationRequest::sendInBackground(self, ReservationBookViewController::appointmentsRequest(current_->slot.tabId),
                                       [self](std::optional<platform::Value> reply) {
                                         auto found = ReservationBookViewController::bookedIn(reply, self->current_->slot);
                                         auto fee = BookingFees::find(self->current_->slot);
                                         if (!fee || !fee->postUnanswered) {
                                           // Settled meanwhile by a Confirm: its word stands.
                                         } else if (!found) {
                                           self->tell(kBookingNotKnownTitle, kBookingNotKnownMessage);
                                         } else if (*found) {
                                           BookingFees::remove(fee->slot);
                                           self->tell(kBookedTitle, kBookedMessage);
                                         } else {
                                           // Not booked: a paid fee stays the slot's, for the next booking.
                                           fee->postUnanswered = false;
                                           if (fee->paid())
                                             BookingFees::save(*fee);
                                           else
                                             BookingFees::remove(fee->slot);
                                           self->tell(kNotBookedTitle, kNotBookedMessage);
                                         }
                                         self->next();
                                       });
}

void BookingLaunchSettlement::askGateway() { withGateways(current_->slot.tabId, &BookingLaunchSettlement::askCard); }

void BookingLaunchSettlement::askCard() {
  const bool held = !current_->heldTransID.empty();
  const std::string named = held ? current_->heldTransID : current_->notKnownTransID;
  auto [login, key] = cardGateway(gateways_[current_->slot.tabId]);
  auto self = shared_from_this();
  BookingFees::askCardGateway(login, key, *current_, [self, named, held](const platform::Settlement& settled) {
    auto fee = BookingFees::find(self->current_->slot);
    // Settled meanwhile by a CheckOut: its word stands.
    if (!fee || fee->paid() || (named.empty() ? !fee->chargeUnanswered
                                              : fee->heldTransID != named && fee->notKnownTransID != named)) {
      self->next();
      return;
    }
    BookingFees::applyCardState(*fee, settled);
    switch (settled.outcome) {
      case platform::Settled::Paid:
        self->tell(kFeePaidTitle, kFeePaidMessage);
        break;
      case platform::Settled::Refused:
        self->tell(kFeeNotTakenTitle, kFeeNotTakenMessage);
        break;
      case platform::Settled::Held:
        self->tell(kFeeHeldTitle, kFeeHeldMessage);
        break;
      case platform::Settled::PaidOtherAmount:
      case platform::Settled::NotKnown:
        self->tell(held ? kFeeHeldTitle : kFeeNotKnownTitle, held ? kFeeHeldMessage : kFeeNotKnownMessage);
        break;
    }
    self->next();
  });
}

void BookingLaunchSettlement::tell(const char* title, const char* message) {
  told_.push_back({localizedString(title), BookingFees::named(message, current_->slot)});
}

namespace {

// The launch alert's Order placed and Not placed, for the one order it told of.
class LaunchOrder : public platform::AlertViewDelegate {
 public:
  explicit LaunchOrder(std::string id) : id_(std::move(id)) {}
  // Kept while its alert shows (an alert's delegate is weak).
  static std::shared_ptr<platform::AlertViewDelegate>& shown() {
    static std::shared_ptr<platform::AlertViewDelegate> delegate;
    return delegate;
  }
  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override {
    auto keep = std::move(shown());
    const std::string button = alert.buttonTitleAtIndex(buttonIndex);
    auto record = platform::PaymentRecords::find(id_);
    if (!record || record->way != platform::kGoogleCheckoutWay) return;
    if (button == localizedString(PaymentIntegrateViewController::kOrderPlacedButton)) {
      if (auto slot = PaymentIntegrateViewController::slotOfRecord(*record))
        PaymentIntegrateViewController::orderPlacedAsTheBuyerSays(*record, *slot);
    } else if (button == localizedString(PaymentIntegrateViewController::kOrderNotPlacedButton)) {
      // The buyer's word, given knowing the risk: that time's fee may be paid again.
      platform::PaymentRecords::close(record->id);
    }
  }

 private:
  std::string id_;
};

}  // namespace

void BookingLaunchSettlement::finish() {
  auto keep = underWay();
  underWay().reset();
  // The choice is the alert's own while it tells of one order; of several, each fee screen asks.
  std::shared_ptr<platform::AlertViewDelegate> order;
  std::vector<std::string> buttons;
  if (orders_.size() == 1) {
    order = std::make_shared<LaunchOrder>(orders_.front());
    LaunchOrder::shown() = order;
    buttons = {localizedString(PaymentIntegrateViewController::kOrderPlacedButton),
               localizedString(PaymentIntegrateViewController::kOrderNotPlacedButton)};
  }
  LaunchTasks::tellInOneAlert(told_, localizedString(kSeveralTitle), localizedString("OK"), localizedString("And %@ more."),
                              buttons, order);
}

}  // namespace zv
