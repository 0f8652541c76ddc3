#include "features/booking/BookingLaunchSettlement.h"

#include <utility>

#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/BusinessTime.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/services/payment/AuthorizeNet.h"
#include "platform/ui/AlertView.h"

namespace zv {

namespace {

std::shared_ptr<BookingLaunchSettlement>& underWay() {
  static std::shared_ptr<BookingLaunchSettlement> settlement;
  return settlement;
}

std::string filledIn(std::string text, const std::vector<std::string>& values) {
  for (const auto& value : values)
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
  return text;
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
  if (open.empty()) return;
  auto settlement = std::make_shared<BookingLaunchSettlement>();
  settlement->pending_ = std::move(open);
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
  current_.reset();
  finish();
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

void BookingLaunchSettlement::askGateway() {
  const long long tab = current_->slot.tabId;
  if (!gateways_.count(tab)) {
    if (!ReservationSession::isLoggedIn()) {
      gateways_[tab] = std::nullopt;
    } else {
      // The merchant's login and key live in memory only: asked for as the fee screen asks.
      auto self = shared_from_this();
      ReservationRequest::sendInBackground(
          self,
          ReservationRequest::request(ReservationRequest::url("reserv_payment_gateway", tab, {}, ReservationSession::token()),
                                      std::nullopt),
          [self, tab](std::optional<platform::Value> reply) {
            self->gateways_[tab] = std::move(reply);
            self->askGateway();
          });
      return;
    }
  }
  const bool held = !current_->heldTransID.empty();
  const std::string named = held ? current_->heldTransID : current_->notKnownTransID;
  auto [login, key] = cardGateway(gateways_[tab]);
  const auto& settings = BookingPaymentSettings::shared();
  auto& client = platform::AuthNet::authNetWithEnvironment(
      settings.authorizeNetProduction ? platform::AuthNetEnvironment::Production : platform::AuthNetEnvironment::Test,
      settings.authorizeNetEndpoint());
  auto self = shared_from_this();
  auto settle = [self, named, held](platform::AuthNetChargeState state, const std::string& transId) {
    auto fee = BookingFees::find(self->current_->slot);
    // Settled meanwhile by a CheckOut: its word stands.
    if (!fee || fee->paid() || (named.empty() ? !fee->chargeUnanswered
                                              : fee->heldTransID != named && fee->notKnownTransID != named)) {
      self->next();
      return;
    }
    switch (state) {
      case platform::AuthNetChargeState::Approved:
        fee->tranID = transId;
        fee->method = PaymentIntegrateViewController::kAuthorizeNetMethod;
        fee->heldTransID.clear();
        fee->notKnownTransID.clear();
        fee->chargeUnanswered = false;
        BookingFees::save(*fee);
        self->tell(kFeePaidTitle, kFeePaidMessage);
        break;
      case platform::AuthNetChargeState::Declined:
        fee->heldTransID.clear();
        fee->notKnownTransID.clear();
        fee->invoiceNumber.clear();
        fee->chargeUnanswered = false;
        if (fee->postUnanswered || !fee->notKnownPayKey.empty())
          BookingFees::save(*fee);
        else
          BookingFees::remove(fee->slot);
        self->tell(kFeeNotTakenTitle, kFeeNotTakenMessage);
        break;
      case platform::AuthNetChargeState::Held:
        if (!held) {
          fee->heldTransID = transId;
          fee->notKnownTransID.clear();
          fee->chargeUnanswered = false;
          BookingFees::save(*fee);
        }
        self->tell(kFeeHeldTitle, kFeeHeldMessage);
        break;
      case platform::AuthNetChargeState::NotKnown:
        self->tell(held ? kFeeHeldTitle : kFeeNotKnownTitle, held ? kFeeHeldMessage : kFeeNotKnownMessage);
        break;
    }
    self->next();
  };
  const std::string invoice = current_->invoiceNumber, amount = current_->amount;
  bool asked = false;
  if (!login.empty() && !key.empty()) {
    if (!named.empty())
      asked = client.lookUpTransaction(
          login, key, named, [settle, named, invoice, amount](std::optional<platform::AuthNetTransactionDetails> details) {
            settle(platform::chargeState(details, named, invoice, amount), named);
          });
    else
      asked = client.lookUpUnsettled(login, key,
                                     [settle, invoice, amount](std::optional<platform::AuthNetUnsettledList> list) {
                                       auto found = platform::chargeOfInvoice(list, invoice, amount);
                                       settle(found.state, found.transId);
                                     });
  }
  if (!asked) settle(platform::AuthNetChargeState::NotKnown, named);
}

void BookingLaunchSettlement::tell(const char* title, const char* message) {
  const auto& slot = current_->slot;
  // The day as the region writes it; the stored "yyyy-MM-dd" is the server's form.
  std::string when = slot.day;
  platform::DateFormatter stored;
  stored.setLocale("en_US_POSIX");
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
  if (!slot.from.empty()) when += ", " + BusinessTime::shortTime(platform::intFromText(slot.from));
  told_.push_back({localizedString(title),
                   filledIn(localizedString(message),
                            {slot.serviceName.empty() ? localizedString("appointment") : slot.serviceName, when})});
}

void BookingLaunchSettlement::finish() {
  auto keep = underWay();
  underWay().reset();
  LaunchTasks::tellInOneAlert(told_, localizedString(kSeveralTitle), localizedString("OK"));
}

}  // namespace zv
