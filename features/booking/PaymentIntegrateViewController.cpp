/*
 * Takes the pre-payment of one booking slot: it asks the server which ways to pay are offered,
 * shows one pay button, and hands the paid fee to the booking wizard. Each way to pay passes the
 * same gates: a checkout order of unknown fate is put to the buyer, the tab's other open fees are
 * settled, and then the payment starts. What must outlast the screen lives in payment records,
 * found by a subject built from the slot, and in booking fee entries, found by the slot. The
 * payment library leaves its result in status, acted on when it exits, while other results go
 * through paymentCompleted; both end in handOver, which takes effect once.
 */
#include "features/booking/PaymentIntegrateViewController.h"

#include <cctype>
#include <cmath>

#include "features/booking/ANetPaymentViewController.h"
#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/BusinessTime.h"
#include "features/booking/GCheckoutViewController.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Amount.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/payment/AuthorizeNet.h"
#include "platform/services/payment/PayPalOrderAlert.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// Runs parallel to kBillingFields: billingBody pairs the two by index, so "zipcode", at index 6,
// is sent as "z". A key added to one array needs its field at the same index in the other.
constexpr const char* kBillingKeys[] = {"firstname", "lastname", "address1", "address2", "country", "city",
                                        "zipcode",   "state",    "company",  "fax",      "phone"};
constexpr const char* kBillingFields[] = {"f", "l", "a1", "a2", "cr", "ct", "z", "s", "wc", "fx", "c"};

// Builds the screen's view and fills the owner's label and image members as it goes. An owner of
// another type gets the bare coloured view.
std::shared_ptr<platform::View> buildPrePayment(platform::Responder& owner, Rect frame, double left) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  auto* s = dynamic_cast<PaymentIntegrateViewController*>(&owner);
  if (!s) return view;
  s->backgroundImageView = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  s->backgroundImageView->contentMode = platform::ContentMode::ScaleAspectFill;
  view->addSubview(s->backgroundImageView);
  s->serviceNameLbl = BookingUi::label(Rect(left + 20, 20, 280, 30), 18);
  s->serviceNameLbl->font = platform::Font::boldSystemFont(18);
  view->addSubview(s->serviceNameLbl);
  auto caption = [&](double y, const char* text) {
    auto l = BookingUi::label(Rect(left + 20, y, 140, 26), 15);
    l->text = localizedString(text);
    view->addSubview(l);
  };
  caption(60, "Price:");
  caption(94, "Pre-payment:");
  s->priceLbl = BookingUi::label(Rect(left + 160, 60, 140, 26), 15);
  s->priceLbl->textAlignment = platform::TextAlignment::Right;
  s->prepaymentLbl = BookingUi::label(Rect(left + 160, 94, 140, 26), 15);
  s->prepaymentLbl->textAlignment = platform::TextAlignment::Right;
  s->prepaymentLbl->font = platform::Font::boldSystemFont(15);
  view->addSubview(s->priceLbl);
  view->addSubview(s->prepaymentLbl);
  return view;
}

// Centres the button across the parent and keeps its size: a 294 wide button in a 320 wide view
// starts at 13.
void centreAt(platform::View& parent, platform::Button& button, double y) {
  double x = std::round((parent.bounds().width() - button.frame().width()) / 2);
  button.setFrame(Rect(x, y, button.frame().width(), button.frame().height()));
}

}  // namespace

// Loads the Google Checkout button's picture without holding up the screen.
struct PaymentIntegrateViewController::ButtonPicture : platform::UrlConnectionDelegate {
  // Weak, so that a picture still loading does not keep the button alive after its screen has
  // gone.
  std::weak_ptr<platform::Button> button;
  std::shared_ptr<platform::UrlConnection> connection;
  platform::Data bytes;
  bool ok = true;
  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) override {
    // An error status does not stop the bytes from arriving; it makes didFinishLoading drop them
    // undecoded.
    ok = response.statusCode >= 200 && response.statusCode < 300;
  }
  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override { bytes += data; }
  void didFinishLoading(platform::UrlConnection&) override {
    connection.reset();
    if (!ok) return;
    // Copied out of the member so that the decoding callback depends on the button alone and not
    // on this loader, which may be gone by then.
    std::weak_ptr<platform::Button> target = button;
    decodeImageData(std::move(bytes), [target](std::shared_ptr<platform::Image> picture) {
      auto b = target.lock();
      if (!b || !picture) return;
      b->setBackgroundImage(picture);
      // The title stays (a picture need not carry words), white so it reads on the picture's blue.
      b->setTitleColor(platform::Color::whiteColor());
    });
  }
  void didFailWithError(platform::UrlConnection&, const platform::Error&) override { connection.reset(); }
};

PaymentIntegrateViewController::PaymentIntegrateViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

void PaymentIntegrateViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildPrePayment(o, Rect(0, 0, 320, 367), 0); });
  // The wide layout uses the same 320 wide column; (768 - 320) / 2 = 224 centres it.
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildPrePayment(o, Rect(0, 0, 768, 911), 224); });
}

// Blank text means no fee and gives "0.00", while text that is no amount gives nullopt, so a
// caller can tell a missing fee from an unreadable one.
std::optional<std::string> PaymentIntegrateViewController::feeText(const std::string& serverText) {
  if (serverText.find_first_not_of(" \t\r\n") == std::string::npos) return "0.00";
  auto cents = Amount::cents(serverText);
  if (!cents) return std::nullopt;
  return Amount::text(*cents);
}

std::string PaymentIntegrateViewController::urlForPaymentGateway() const {
  return ReservationRequest::url("reserv_payment_gateway", tab_id, {}, ReservationSession::token());
}

std::string PaymentIntegrateViewController::urlForBillingAddr() const {
  return ReservationRequest::url("appuser_action", std::nullopt, {{"action", "21"}}, ReservationSession::token());
}

std::string PaymentIntegrateViewController::billingBody() const {
  ReservationRequest::Pairs fields;
  // All eleven fields are sent each time; a key missing from billAddress goes out as an empty
  // value.
  for (std::size_t i = 0; i < std::size(kBillingKeys); ++i) {
    auto found = billAddress.find(kBillingKeys[i]);
    fields.emplace_back(kBillingFields[i], found == billAddress.end() ? "" : found->second);
  }
  return ReservationRequest::formBody(fields);
}

void PaymentIntegrateViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // An indicator that is already there is kept, and a second one is not added.
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    activityIndicator->setFrame(Rect(view()->bounds().midX() - 20, 220, 40, 40));
    activityIndicator->hidesWhenStopped = true;
    activityIndicator->hidden = true;
    view()->addSubview(activityIndicator);
  }
  if (backgroundImageView) backgroundImageView->image = backgroundImage;
  billAddress.clear();
  payment_success = false;
  if (serviceNameLbl) serviceNameLbl->text = serviceName;
  if (priceLbl) priceLbl->text = servicePrice;
  // std::stod throws on text that does not begin with a number, so subTotal must hold an amount
  // such as "15.00" before the view loads.
  if (prepaymentLbl) prepaymentLbl->text = platform::NumberFormatter::currency(std::stod(subTotal), currency);
  // loadPaymentGateway sets these flags but does not clear them, so they must be cleared first.
  enablePaypal = enableAuthorize = enableGoogleCheckout = false;
  loadPaymentGateway();
  // One button is shown, by preference: the payment library, then the card, then Google Checkout.
  // payButton is tested again because addPaypalButton may leave it null, and then the next enabled
  // way is offered.
  if (enablePaypal) addPaypalButton();
  if (!payButton && enableAuthorize)
    addAuthorizeButton();
  else if (!payButton && enableGoogleCheckout)
    addGoogleCheckOutButton();
  if (payButton) payButton->tag = kPayButtonTag;
  setTitle(localizedString("Pre-Payment"));
}

void PaymentIntegrateViewController::startIndicator() {
  if (!activityIndicator) return;
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
}

void PaymentIntegrateViewController::stopIndicator() {
  if (activityIndicator) activityIndicator->stopAnimating();
}

// Takes the reply straight from the call and turns it into the enable flags and account values
// that viewDidLoad then acts on. Each early return stops the indicator and leaves the flags false,
// so no pay button appears.
void PaymentIntegrateViewController::loadPaymentGateway() {
  startIndicator();
  auto reply = ReservationRequest::send(ReservationRequest::request(urlForPaymentGateway(), std::nullopt));
  if (!reply) {
    stopIndicator();
    std::make_shared<platform::AlertView>("Fail", "Connection Error", nullptr, "ok")->show();
    return;
  }
  // An error answer is looked for before the shape of the list is checked, so a refusal is told as
  // a refusal and not as an unreadable answer.
  if (const Value* record = ReservationRequest::refusalRecord(reply); record && platform::find(*record, "error")) {
    stopIndicator();
    switch (ReservationRequest::classifyWithExpiry(reply)) {
      case ReservationRequest::Outcome::Expired:
        ReservationSession::logOut();
        return;
      case ReservationRequest::Outcome::Refused:
        // No way to pay is offered: say why, rather than leave a screen without one.
        ReservationRequest::showRefusal(reply);
        return;
      default:
        return;
    }
  }
  if (!reply->is_array()) {
    stopIndicator();
    ReservationRequest::showUnreadableAlert();
    return;
  }
  {
    paymentGateways.assign(reply->begin(), reply->end());
    // Entries that are not objects and types not named here are skipped. If a type comes twice,
    // the later entry's account values replace the earlier ones.
    for (const auto& gateway : paymentGateways) {
      if (!gateway.is_object()) continue;
      std::string appId = platform::stringValue(gateway, "gateway_appid");
      std::string key = platform::stringValue(gateway, "gateway_key");
      switch (platform::intValue(gateway, "gateway_type")) {
        case 1:
          paypalAPPID = appId;
          paypalRecipient = key;
          enablePaypal = true;
          break;
        case 3:
          authorizeLoginId = appId;
          authorizeTransKey = key;
          enableAuthorize = true;
          break;
        case 2:
          merchantId = appId;
          merchantKey = key;
          enableGoogleCheckout = true;
          break;
        default:
          break;
      }
    }
  }
  stopIndicator();
}

void PaymentIntegrateViewController::addPaypalButton() {
  platform::PayPal::initializeWithAppID(paypalAPPID, BookingPaymentSettings::shared().payPalEnvironment);
  // The screen owns the button, so a strong reference in the button's callback would keep both
  // alive.
  std::weak_ptr<PaymentIntegrateViewController> weak = sharedAs<PaymentIntegrateViewController>();
  // None when the build has no payment service for the library: the next way to pay is offered instead.
  payButton = platform::PayPal::getPayPalInst().getPayButton([weak] {
    if (auto s = weak.lock()) s->paypalPayment();
  });
  if (!payButton) return;
  centreAt(*view(), *payButton, platform::Device::isPad() ? 320 : 160);
  view()->addSubview(payButton);
}

void PaymentIntegrateViewController::addAuthorizeButton() {
  payButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(0, 0, 294, 43));
  payButton->setTitle(localizedString("Pay by Card"));
  payButton->setTitleColor(platform::Color::rgba(0.1, 0.2, 0.4));
  payButton->backgroundColor = platform::Color::whiteColor();
  payButton->layer.cornerRadius = 6;
  // The button can be used with its text at once. The title is cleared only when the logo has been
  // decoded, so a missing logo leaves a button that still reads.
  std::weak_ptr<platform::Button> target = payButton;
  decodeBundleImage("authorize.net-logo.png", [target](std::shared_ptr<platform::Image> logo) {
    auto b = target.lock();
    if (!b || !logo) return;
    b->setImage(logo);
    b->setTitle("");
  });
  std::weak_ptr<PaymentIntegrateViewController> weak = sharedAs<PaymentIntegrateViewController>();
  payButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto s = weak.lock()) s->onClickAuthorizeNetCheckOutButton();
  });
  centreAt(*view(), *payButton, 160);
  view()->addSubview(payButton);
}

// The sandbox serves the picture below "/checkout", the live host from its root. The id comes from
// the server and is encoded so that it cannot break the query. The size asked for, 180 by 46, is
// that of the button's frame.
std::string PaymentIntegrateViewController::urlGoogleCheckoutButton() const {
  const auto& settings = BookingPaymentSettings::shared();
  std::string base = settings.googleCheckoutSandbox ? "https://" + settings.googleCheckoutSandboxHost + "/checkout"
                                                    : "https://" + settings.googleCheckoutLiveHost;
  return base + "/buttons/checkout.gif?merchant_id=" + platform::percentEncodeQueryComponent(merchantId) +
         "&w=180&h=46&style=trans&variant=text&loc=en_US";
}

void PaymentIntegrateViewController::addGoogleCheckOutButton() {
  // Titled, so it reads and works whether or not its picture arrives.
  payButton = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, Rect(0, 0, 180, 46));
  payButton->setTitle("Google Checkout");
  std::weak_ptr<PaymentIntegrateViewController> weak = sharedAs<PaymentIntegrateViewController>();
  payButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto s = weak.lock()) s->payWithGoogleCheckout();
  });
  centreAt(*view(), *payButton, 160);
  view()->addSubview(payButton);
  const auto& settings = BookingPaymentSettings::shared();
  // With no host configured there is no address to fetch from, and the titled button is left as it
  // is.
  if ((settings.googleCheckoutSandbox ? settings.googleCheckoutSandboxHost : settings.googleCheckoutLiveHost).empty())
    return;
  buttonPicture_ = std::make_shared<ButtonPicture>();
  // Set before the connection starts, so the button is known whenever the picture arrives.
  buttonPicture_->button = payButton;
  platform::UrlRequest request;
  request.url = urlGoogleCheckoutButton();
  // Caps the picture at 1,048,576 bytes.
  request.maxBodyBytes = 1 << 20;
  buttonPicture_->connection = platform::UrlConnection::start(request, buttonPicture_);
}

// The payment is wrapped in a closure because it may have to wait twice: for the buyer's word on
// an unknown order, and for the answers about other fees. Each stage locks the screen anew, so
// leaving it meanwhile drops the payment.
void PaymentIntegrateViewController::paypalPayment() {
  std::weak_ptr<PaymentIntegrateViewController> weak = sharedAs<PaymentIntegrateViewController>();
  auto pay = [weak] {
    if (auto s = weak.lock())
      s->settleOtherFeesThen([weak] {
        if (auto s = weak.lock()) s->payPalNow();
      });
  };
  // True means the alert is up and now holds the closure; running it here as well would start the
  // payment without the buyer's answer.
  if (tellOrderNotKnown(pay)) return;
  pay();
}

void PaymentIntegrateViewController::payPalNow() {
  auto& library = platform::PayPal::getPayPalInst();
  library.shippingEnabled = true;
  library.dynamicAmountUpdateEnabled = true;
  platform::PayPalPayment payment;
  payment.recipient = paypalRecipient;
  payment.paymentCurrency = currency;
  payment.description = "Pre-payment";
  payment.merchantName = serviceName;
  payment.subTotal = subTotal;
  payment.invoiceItems.push_back({subTotal, payment.description});
  // A payment for this slot left unconfirmed, here, on an earlier visit or
  // by an app that ended meanwhile, is asked about first.
  if (notKnownPayKey.empty())
    if (auto fee = BookingFees::find(feeSlot)) notKnownPayKey = fee->notKnownPayKey;
  // The record counts only when neither the screen nor the fee's entry gave a key. It then either
  // shows that nothing was paid and is closed, cannot be read and stops the payment, or supplies
  // the key to ask about.
  if (auto record = platform::PaymentRecords::openFor(feeSubject()); record && notKnownPayKey.empty()) {
    // No pay key yet: nothing reached the approval, so nothing was paid.
    if (platform::PaymentSettlement::withoutAsking(*record)) {
      platform::PaymentRecords::close(record->id);
    } else if (record->refsUnreadable) {
      // Its references no longer read: it may have been paid, and nothing can be asked.
      platform::PayPalOrderAlert::showNotKnown(sharedAs<platform::AlertViewDelegate>());
      return;
    } else {
      notKnownPayKey = record->ref("pay_key");
    }
  }
  // A key found in any of the three places ends this attempt: the buyer is offered a check of the
  // earlier payment instead of a second charge.
  if (!notKnownPayKey.empty()) {
    platform::PayPalOrderAlert::showNotKnown(sharedAs<platform::AlertViewDelegate>());
    return;
  }
  // Cleared so that paymentLibraryExit reports this payment's result and not an earlier one's.
  status = platform::PayPalPaymentStatus::None;
  // Recorded before the library starts, so an app ended midway still finds the payment. An empty
  // id means that nothing was recorded, and the payment does not start.
  payment.recordId = openFeeRecord(platform::kLibraryWay, paypalRecipient).id;
  if (payment.recordId.empty()) {
    platform::PayPalOrderAlert::showNotRecorded();
    return;
  }
  // The library refused to start, so nothing was sent and the record just opened must not linger
  // as an open payment.
  if (!library.checkoutWithPayment(payment, sharedAs<PaymentIntegrateViewController>())) {
    platform::PaymentRecords::close(payment.recordId);
    // A payment the library will not start (no amount, no service) is said, not left without a word.
    if (!library.sheet()) platform::PayPalOrderAlert::show(platform::PayPalPaymentStatus::Failed);
  }
}

std::string PaymentIntegrateViewController::feeSubject() const { return subjectOf(feeSlot); }

platform::PaymentRecord PaymentIntegrateViewController::openFeeRecord(const std::string& way,
                                                                      const std::string& merchant) const {
  auto record = platform::PaymentRecords::open(way, merchant, subTotal, currency, feeSubject());
  // The subject does not carry the service's name, so it is kept as a reference for naming the fee
  // in later messages. The returned copy was made before setRef and has to be updated too.
  if (!record.id.empty() && !serviceName.empty()) {
    platform::PaymentRecords::setRef(record.id, kServiceNameRef, serviceName);
    record.refs[kServiceNameRef] = serviceName;
  }
  return record;
}

// Rebuilds the slot from the subject, then adds the service name from the record or, if that has
// none, from the fee's entry. A record that is not a fee's gives nullopt.
std::optional<BookingSlot> PaymentIntegrateViewController::slotOfRecord(const platform::PaymentRecord& record) {
  auto slot = slotOfSubject(record.subject);
  if (!slot) return std::nullopt;
  slot->serviceName = record.ref(kServiceNameRef);
  if (slot->serviceName.empty())
    if (auto fee = BookingFees::find(*slot)) slot->serviceName = fee->slot.serviceName;
  return slot;
}

// Tab 5, location 2, service 9 on 2024-05-01 from 600 to 660 gives "fee:5:2:9:2024-05-01:600:660".
// Fields must hold no colon, since slotOfSubject splits on it. Records already stored are found by
// this text, so changing its form would orphan them.
std::string PaymentIntegrateViewController::subjectOf(const BookingSlot& s) {
  return "fee:" + std::to_string(s.tabId) + ":" + s.locationId + ":" + s.serviceId + ":" + s.day + ":" + s.from + ":" +
         s.to;
}

// "fee:tab:location:service:day:from:to".
std::optional<BookingSlot> PaymentIntegrateViewController::slotOfSubject(const std::string& subject) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (true) {
    auto end = subject.find(':', at);
    parts.push_back(subject.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // "fee" and six fields make seven parts. An empty field still counts as one, because two colons
  // in a row yield an empty part.
  if (parts.size() != 7 || parts[0] != "fee") return std::nullopt;
  BookingSlot slot;
  slot.tabId = platform::intFromText(parts[1]);
  slot.locationId = parts[2];
  slot.serviceId = parts[3];
  slot.day = parts[4];
  slot.from = parts[5];
  slot.to = parts[6];
  return slot;
}

namespace {

// Nothing of the fee is open any more: its entry goes unless it still holds something.
void dropIfSettled(BookingFee& fee) {
  // Removing an entry that still holds a payment or an open question would forget it, and the fee
  // could then be charged twice. Saving also stores whatever the caller has just cleared.
  if (fee.paid() || fee.postUnanswered || !fee.notKnownPayKey.empty() || !fee.heldTransID.empty() ||
      !fee.notKnownTransID.empty() || fee.chargeUnanswered)
    BookingFees::save(fee);
  else
    BookingFees::remove(fee.slot);
}

}  // namespace

// The tab's other open fees, asked about one after another.
struct PaymentIntegrateViewController::OtherFees : std::enable_shared_from_this<OtherFees> {
  // Weak, because the screen owns this object through otherFees_. Once the screen is gone, the
  // remaining steps do nothing and finish returns early.
  std::weak_ptr<PaymentIntegrateViewController> screen;
  std::function<void()> pay;
  std::vector<std::function<void()>> steps;
  // Setting either of these ends the run: next goes to finish without asking about the rest.
  std::optional<BookingSlot> notKnown, held;
  // Another time's checkout order, which only the buyer can end.
  std::optional<std::pair<platform::PaymentRecord, BookingSlot>> order;

  // Each step must lead to one call of next, at once or when its answer comes; a step that did not
  // would leave otherFees_ set and block further payments on this screen.
  void next() {
    if (notKnown || held || steps.empty()) {
      finish();
      return;
    }
    // Taken off the list before it runs, because a step may call next again before it returns.
    auto step = std::move(steps.front());
    steps.erase(steps.begin());
    step();
  }

  void card(BookingSlot slot) {
    auto s = screen.lock();
    // Read afresh, since an earlier step or another screen may have settled or removed the entry
    // after the steps were listed.
    auto fee = BookingFees::find(slot);
    if (!s || !fee) return next();
    // The callback holds a strong reference, so this object outlives the wait for the gateway.
    auto self = shared_from_this();
    BookingFees::askCardGateway(s->authorizeLoginId, s->authorizeTransKey, *fee,
                                [self, slot](const platform::Settlement& settled) {
                                  // Looked up again because the entry may have changed or gone
                                  // while the gateway was being asked.
                                  auto fee = BookingFees::find(slot);
                                  if (!fee) return self->next();
                                  BookingFees::applyCardState(*fee, settled);
                                  if (settled.outcome == platform::Settled::Held) self->held = fee->slot;
                                  // A charge for another amount does not pay that fee, so it stops
                                  // the run just as an unknown one does.
                                  if (settled.outcome == platform::Settled::NotKnown ||
                                      settled.outcome == platform::Settled::PaidOtherAmount)
                                    self->notKnown = fee->slot;
                                  self->next();
                                });
  }

  // Settles one library payment of another slot. Paid and refused answers clear the key and close
  // the record; any other outcome keeps the record and ends the run.
  void library(BookingSlot slot, std::string payKey) {
    auto s = screen.lock();
    if (!s) return next();
    auto self = shared_from_this();
    const auto record = libraryRecord(slot, payKey);
    platform::PaymentSettlement::settle(
        record, BookingFees::access(s->paypalAPPID, "", ""), [self, slot, record](const platform::Settlement& settled) {
          BookingFee fee = BookingFees::entryFor(slot);
          switch (settled.outcome) {
            case platform::Settled::Paid: BookingFees::paidByLibrary(fee, record); break;
            case platform::Settled::Refused: break;
            default:
              // Taken for another amount is no fee paid: like one not known, it stops this payment.
              platform::PaymentSettlement::keep(record.id, settled);
              self->notKnown = fee.slot;
              return self->next();
          }
          // Reached for Paid and Refused alone. The key must be cleared before dropIfSettled,
          // which would otherwise take the entry for one still open.
          fee.notKnownPayKey.clear();
          // The id is empty when libraryRecord built the record from the fee's entry, and then
          // there is no record to close.
          if (!record.id.empty()) platform::PaymentRecords::close(record.id);
          dropIfSettled(fee);
          self->next();
        });
  }

  void finish() {
    // The screen's reference is dropped below and may be the last one, so this one keeps the
    // object alive to the end of the method.
    auto keep = shared_from_this();
    auto s = screen.lock();
    if (!s) return;
    // Released before anything else is started, because settleOtherFeesThen does nothing while it
    // is set, and the order's closure calls it again.
    s->otherFees_.reset();
    auto say = [](const char* title, std::string message) {
      std::make_shared<platform::AlertView>(localizedString(title), std::move(message), nullptr, localizedString("OK"))
          ->show();
    };
    // The outcomes are tried in a fixed order: held, not known, an order to ask about, a paid fee
    // to reuse, a paid fee of another amount, and last the payment itself. Each earlier one ends
    // the attempt here, so no charge is made while another fee is in doubt.
    if (held) return say(kOtherFeeHeldTitle, BookingFees::named(kOtherFeeHeldMessage, *held));
    if (notKnown) return say(kOtherFeeNotKnownTitle, BookingFees::named(kOtherFeeNotKnownMessage, *notKnown));
    if (order) {
      // Ended by the buyer's word, the tab's fees are settled again before this one is paid.
      std::weak_ptr<PaymentIntegrateViewController> weak = s;
      return s->showOrderNotKnown(order->first, order->second, [weak, pay = std::move(this->pay)] {
        if (auto s = weak.lock()) s->settleOtherFeesThen(pay);
      });
    }
    // A fee paid for another time of this tab, whose booking was not made:
    // the same amount pays this time instead of a second charge.
    std::optional<BookingSlot> otherAmount;
    for (auto fee : BookingFees::all()) {
      // A fee whose booking request went unanswered is passed over, since that booking may have
      // been made and may be using the fee.
      if (fee.slot.tabId != s->feeSlot.tabId || fee.slot == s->feeSlot || !fee.paid() || fee.postUnanswered) continue;
      // Amounts are compared as text, so both must be written alike: "15.00" matches "15.00" but
      // not "15". The first mismatch is remembered for the notice, while the search goes on for a
      // fee that fits.
      if (fee.amount != s->subTotal || fee.currency != s->currency) {
        if (!otherAmount) otherAmount = fee.slot;
        continue;
      }
      BookingFees::remove(fee.slot);
      // The payment moves to this slot with its own transaction id and method, so the booking is
      // told how it was really paid.
      BookingFee moved = BookingFees::entryFor(s->feeSlot);
      moved.tranID = fee.tranID;
      moved.method = fee.method;
      moved.amount = fee.amount;
      moved.currency = fee.currency;
      BookingFees::save(moved);
      say(kOtherFeeUsedTitle, BookingFees::named(kOtherFeeUsedMessage, fee.slot));
      s->paymentCompleted(fee.tranID, fee.method);
      return;
    }
    if (otherAmount) {
      // Paid, for another amount: it cannot pay this time, and it is not
      // lost either. It stays its own time's; this fee is charged only
      // when the buyer, told, asks for it.
      s->payAfterWarning_ = std::move(this->pay);
      std::make_shared<platform::AlertView>(
          localizedString(kOtherFeeKeptTitle), BookingFees::named(kOtherFeeKeptMessage, *otherAmount),
          s->sharedAs<platform::AlertViewDelegate>(), localizedString("OK"),
          std::vector<std::string>{localizedString(kPayThisFeeButton)})
          ->show();
      return;
    }
    auto pay = std::move(this->pay);
    pay();
  }
};

// Lists a step for each open fee of this tab's other slots, first from the fee entries and then
// from the payment records, and runs them one after another. The payment itself is started from
// finish.
void PaymentIntegrateViewController::settleOtherFeesThen(std::function<void()> pay) {
  if (otherFees_) return;  // already asking
  auto settlement = std::make_shared<OtherFees>();
  settlement->screen = sharedAs<PaymentIntegrateViewController>();
  settlement->pay = std::move(pay);
  // The steps live inside this object, so a shared pointer in them would keep it alive for good.
  // The raw one is valid because the steps are run by the object itself.
  OtherFees* raw = settlement.get();
  for (const auto& fee : BookingFees::all()) {
    if (fee.slot.tabId != feeSlot.tabId || fee.slot == feeSlot) continue;
    const BookingSlot slot = fee.slot;
    // A held or unknown transaction can be asked about by its id; a charge with no answer at all
    // needs its invoice number for that, so without one it is not listed.
    if (!fee.paid() && (!fee.heldTransID.empty() || !fee.notKnownTransID.empty() ||
                        (fee.chargeUnanswered && !fee.invoiceNumber.empty())))
      settlement->steps.push_back([raw, slot] { raw->card(slot); });
    if (!fee.paid() && !fee.notKnownPayKey.empty()) {
      const std::string key = fee.notKnownPayKey;
      settlement->steps.push_back([raw, slot, key] { raw->library(slot, key); });
    }
  }
  // The closing colon keeps tabs apart: "fee:1:" does not match "fee:12:...".
  const std::string prefix = "fee:" + std::to_string(feeSlot.tabId) + ":";
  for (const auto& record : platform::PaymentRecords::openWithPrefix(prefix)) {
    // This slot's own record is left to the chosen way to pay, which checks it before charging.
    if (record.subject == feeSubject()) continue;
    auto slot = slotOfRecord(record);
    if (!slot) continue;
    // One order is kept to ask about. Once the buyer has answered, the settlement runs again and
    // comes to the next.
    if (record.way == platform::kGoogleCheckoutWay) {
      // A day gone by books nothing: the launch ends it and says so.
      if (!dayPassed(*slot) && !settlement->order) settlement->order = {record, *slot};
    } else if (record.way == platform::kLibraryWay) {
      // No pay key yet: nothing reached the approval, so nothing was paid.
      if (platform::PaymentSettlement::withoutAsking(record)) {
        platform::PaymentRecords::close(record.id);
        continue;
      }
      const std::string key = record.ref("pay_key");
      const BookingSlot s = *slot;
      settlement->steps.push_back([raw, s, key] { raw->library(s, key); });
    }
  }
  // Stored before the first step runs: with nothing to ask, next reaches finish at once, and
  // finish must be able to clear it. Stored afterwards, the finished object would stay and block
  // every later payment.
  otherFees_ = settlement;
  settlement->next();
}

// Returns the amounts unchanged; the call is used to keep the buyer's address for
// sendBillingAddressInfo.
platform::PayPalAmounts PaymentIntegrateViewController::adjustAmountsForAddress(const platform::PayPalAddress& address,
                                                                               const platform::PayPalAmounts& given) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < address.name.size()) {
    std::size_t end = address.name.find(' ', at);
    if (end == std::string::npos) end = address.name.size();
    // Runs of spaces add no empty words: "Ann  Lee", with two spaces, gives "Ann" and "Lee".
    if (end > at) words.push_back(address.name.substr(at, end - at));
    at = end + 1;
  }
  // The keys must be those of kBillingKeys, because billingBody looks the values up by them.
  billAddress = {{"firstname", words.size() > 0 ? words[0] : ""},
                 {"lastname", words.size() > 1 ? words[1] : ""},
                 {"address1", address.street1},
                 {"address2", address.street2},
                 {"country", address.countryCode},
                 {"city", address.city},
                 {"zipcode", address.postalCode},
                 {"state", address.state},
                 {"company", ""},
                 {"fax", ""},
                 {"phone", ""}};
  return given;
}

// Just notes the result. The hand-over waits for paymentLibraryExit, when the library is done.
void PaymentIntegrateViewController::paymentSuccessWithKey(const std::string& payKey) {
  paymentTranID = payKey;
  paymentMethod = kPayPalMethod;
  status = platform::PayPalPaymentStatus::Succeeded;
}

void PaymentIntegrateViewController::paymentFailed() { status = platform::PayPalPaymentStatus::Failed; }

void PaymentIntegrateViewController::paymentCanceled() { status = platform::PayPalPaymentStatus::Canceled; }

// The key is kept on the screen and in the fee's entry; payPalNow looks in both, so a new screen
// for the same slot finds it as well.
void PaymentIntegrateViewController::paymentNotKnownWithKey(const std::string& payKey) {
  status = platform::PayPalPaymentStatus::NotKnown;
  notKnownPayKey = payKey;
  // Leaving the screen or quitting must not forget a payment that may have been made.
  BookingFee fee = BookingFees::entryFor(feeSlot);
  fee.notKnownPayKey = payKey;
  fee.amount = subTotal;
  fee.currency = currency;
  BookingFees::save(fee);
}

void PaymentIntegrateViewController::paymentLibraryExit() {
  // Taken and cleared in one go, so a second exit call finds None and does nothing.
  auto outcome = status;
  status = platform::PayPalPaymentStatus::None;
  switch (outcome) {
    case platform::PayPalPaymentStatus::Canceled:
    case platform::PayPalPaymentStatus::Failed:
      platform::PayPalOrderAlert::show(outcome);
      return;
    case platform::PayPalPaymentStatus::NotKnown:
      platform::PayPalOrderAlert::showNotKnown(sharedAs<platform::AlertViewDelegate>());
      return;
    case platform::PayPalPaymentStatus::Succeeded:
      payment_success = true;
      // The wizard receives the fee before the record is closed, so the payment is not left
      // without a holder in between.
      handOver();
      // The wizard keeps the paid fee with its slot now.
      if (auto record = platform::PaymentRecords::openFor(feeSubject())) platform::PaymentRecords::close(record->id);
      return;
    case platform::PayPalPaymentStatus::None:
      return;
  }
}

platform::PaymentRecord PaymentIntegrateViewController::libraryRecord(const BookingSlot& slot, const std::string& payKey) {
  // The subject is compared in full as well, because one slot's subject can be the start of
  // another's: one ending in ":66" is also a prefix of one ending in ":660".
  for (const auto& record : platform::PaymentRecords::openWithPrefix(subjectOf(slot)))
    if (record.subject == subjectOf(slot) && record.way == platform::kLibraryWay && record.ref("pay_key") == payKey)
      return record;
  // Kept by the fee's entry alone: the amount and currency it was sent for.
  platform::PaymentRecord kept;
  kept.way = platform::kLibraryWay;
  kept.subject = subjectOf(slot);
  kept.refs["pay_key"] = payKey;
  if (auto fee = BookingFees::find(slot)) {
    kept.amount = fee->amount;
    kept.currency = fee->currency;
  }
  return kept;
}

// Asks what became of the payment under notKnownPayKey. An unknown, held or other-amount answer
// leaves the key in place, so the fee stays blocked; Paid and Refused clear it, and Paid then
// hands the fee over.
void PaymentIntegrateViewController::checkNotKnownPayment() {
  std::weak_ptr<PaymentIntegrateViewController> weak = sharedAs<PaymentIntegrateViewController>();
  const std::string key = notKnownPayKey;
  auto record = libraryRecord(feeSlot, key);
  // Neither a record nor an entry named an amount, so the answer is checked against what this
  // screen would charge.
  if (record.amount.empty()) {
    record.amount = subTotal;
    record.currency = currency;
  }
  platform::PaymentSettlement::settle(record, BookingFees::access(paypalAPPID, "", ""), [weak, key, record](
                                                                                           const platform::Settlement& settled) {
    // The answer may come after the screen has gone; the record and the entry then stay as they
    // were, for a later visit to ask again.
    auto self = weak.lock();
    if (!self) return;
    switch (settled.outcome) {
      case platform::Settled::Held:
      case platform::Settled::NotKnown:
        platform::PaymentSettlement::keep(record.id, settled);
        platform::PayPalOrderAlert::showNotKnown(self->sharedAs<platform::AlertViewDelegate>());
        return;
      case platform::Settled::PaidOtherAmount:
        // Money went, for another amount: not this fee, and it is not paid again from here.
        platform::PaymentSettlement::keep(record.id, settled);
        std::make_shared<platform::AlertView>(localizedString(BookingFees::kOtherAmountTitle),
                                              BookingFees::otherAmountMessage(self->feeSlot, settled), nullptr,
                                              localizedString("OK"))
            ->show();
        return;
      case platform::Settled::Refused:
        platform::PayPalOrderAlert::show(platform::PayPalPaymentStatus::Failed);
        break;
      case platform::Settled::Paid: break;
    }
    self->notKnownPayKey.clear();
    // Known now: the fee's entry holds what follows.
    if (!record.id.empty()) platform::PaymentRecords::close(record.id);
    // The entry is touched only if it still holds the key that was asked about, since another
    // payment may have replaced it meanwhile.
    if (auto fee = BookingFees::find(self->feeSlot); fee && fee->notKnownPayKey == key) {
      fee->notKnownPayKey.clear();
      if (fee->paid() || !fee->invoiceNumber.empty() || fee->chargeUnanswered || fee->postUnanswered)
        BookingFees::save(*fee);
      else
        BookingFees::remove(fee->slot);
    }
    // Comes last, after the key and the record are cleared, because the hand-over closes the
    // screen.
    if (settled.outcome == platform::Settled::Paid) self->paymentCompleted(key, kPayPalMethod);
  });
}

// Returns false, without running or keeping the closure, when this slot has no open checkout
// order. Otherwise the alert is shown and the closure waits for the buyer's answer.
bool PaymentIntegrateViewController::tellOrderNotKnown(std::function<void()> then) {
  auto record = platform::PaymentRecords::openFor(feeSubject());
  if (!record || record->way != platform::kGoogleCheckoutWay) return false;
  showOrderNotKnown(*record, feeSlot, std::move(then));
  return true;
}

void PaymentIntegrateViewController::showOrderNotKnown(const platform::PaymentRecord& record, const BookingSlot& slot,
                                                      std::function<void()> then) {
  // The button handler receives only the alert, so the record's id and the waiting payment are
  // kept here for it. Showing another order replaces both.
  orderShown_ = record.id;
  afterOrder_ = std::move(then);
  const std::string message = record.subject == feeSubject()
                                  ? localizedString(kOrderNotKnownMessage)
                                  : BookingFees::named(kOtherOrderNotKnownMessage, slot);
  std::make_shared<platform::AlertView>(
      localizedString(GCheckoutViewController::kNotKnownTitle), message, sharedAs<platform::AlertViewDelegate>(),
      localizedString("OK"),
      std::vector<std::string>{localizedString(kOrderPlacedButton), localizedString(kOrderNotPlacedButton)})
      ->show();
}

void PaymentIntegrateViewController::orderPlacedAsTheBuyerSays(const platform::PaymentRecord& record,
                                                              const BookingSlot& slot) {
  // Stores the order as a paid fee of its own slot. The settlement that runs next sees it there
  // and either reuses it for this slot or leaves it. It is saved before the record is closed, so
  // the payment does not go unrecorded in between.
  BookingFee fee = BookingFees::entryFor(slot);
  if (fee.slot.serviceName.empty()) fee.slot.serviceName = slot.serviceName;
  // The serial number the order was placed with; an order sent before one came is named by its record.
  fee.tranID = record.ref("serial_number").empty() ? record.id : record.ref("serial_number");
  fee.method = kGoogleCheckoutMethod;
  fee.amount = record.amount;
  fee.currency = record.currency;
  BookingFees::save(fee);
  platform::PaymentRecords::close(record.id);
}

bool PaymentIntegrateViewController::dayPassed(const BookingSlot& slot) {
  // Text in the form yyyy-MM-dd sorts by date: "2024-05-09" comes before "2024-05-10". Today has
  // not passed, and a slot without a day never does.
  return !slot.day.empty() && slot.day < BusinessTime::format(platform::Date::now(), "yyyy-MM-dd");
}

// Serves three alerts: the check of an unknown payment, the fee kept for another amount, and the
// unknown order. The last two are told apart by their localized titles, which must therefore
// differ in every language.
void PaymentIntegrateViewController::clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) {
  if (platform::PayPalOrderAlert::isCheck(alert, buttonIndex)) {
    checkNotKnownPayment();
    return;
  }
  if (alert.title == localizedString(kOtherFeeKeptTitle)) {
    // Taken and cleared before it runs, because the payment may raise new alerts that come back
    // here. Any button but the one to pay drops it.
    auto pay = std::move(payAfterWarning_);
    payAfterWarning_ = nullptr;
    if (pay && alert.buttonTitleAtIndex(buttonIndex) == localizedString(kPayThisFeeButton)) pay();
    return;
  }
  if (alert.title != localizedString(GCheckoutViewController::kNotKnownTitle)) return;
  // Cleared whatever the buyer pressed, so a plain OK does not leave a payment waiting for a later
  // alert.
  auto then = std::move(afterOrder_);
  afterOrder_ = nullptr;
  const std::string button = alert.buttonTitleAtIndex(buttonIndex);
  // Looked up again by id, since the order may have been closed while the alert was up; then
  // nothing is done.
  auto record = platform::PaymentRecords::find(orderShown_);
  if (!record || record->way != platform::kGoogleCheckoutWay) return;
  if (button == localizedString(kOrderPlacedButton)) {
    // For this slot's own order the waiting payment is not run: the fee counts as paid, and
    // running it would charge again.
    if (record->subject == feeSubject()) {
      // The buyer has the service's e-mail: the order was placed, and its serial number pays this fee.
      paymentCompleted(record->ref("serial_number"), kGoogleCheckoutMethod);
      platform::PaymentRecords::close(record->id);
      return;
    }
    // Another time's fee is paid: settled again, it pays this time or stays that time's.
    if (auto slot = slotOfRecord(*record)) orderPlacedAsTheBuyerSays(*record, *slot);
    if (then) then();
    return;
  }
  // OK leaves the record open, so the buyer is asked again at the next attempt to pay.
  if (button != localizedString(kOrderNotPlacedButton)) return;
  // The buyer's word, given knowing the risk: the fee may be paid again.
  platform::PaymentRecords::close(record->id);
  if (then) then();
}

// Passes the same two gates as paypalPayment before the buy page is asked for.
void PaymentIntegrateViewController::payWithGoogleCheckout() {
  std::weak_ptr<PaymentIntegrateViewController> weak = sharedAs<PaymentIntegrateViewController>();
  auto pay = [weak] {
    if (auto s = weak.lock())
      s->settleOtherFeesThen([weak] {
        if (auto s = weak.lock()) s->googleCheckoutNow();
      });
  };
  if (tellOrderNotKnown(pay)) return;
  pay();
}

// Asks for a buy page holding one item at the fee's price. No record is opened yet: the checkout
// step does that when the order itself is about to leave.
void PaymentIntegrateViewController::googleCheckoutNow() {
  auto& client = GCNetworkHandler::sharedInstance();
  // The client is shared, so its account values are set again for each request and do not carry
  // over from another tab.
  client.isSandBox = BookingPaymentSettings::shared().googleCheckoutSandbox;
  client.merchantId = merchantId;
  client.merchantKey = merchantKey;
  ShoppingCartItem item;
  // The service shows the buyer this name on its page: in the buyer's language.
  item.ItemName = localizedString("Pre-Payment");
  item.ItemDescription = serviceName;
  item.UnitPrice = subTotal;
  item.Quantity = 1;
  CheckoutShoppingCart cart;
  cart.shoppingCart.addShoppingCartItem(item);
  client.currencyCode = currency;
  client.doGoogleCheckoutWithRequest(cart, sharedAs<PaymentIntegrateViewController>());
}

void PaymentIntegrateViewController::googleCheckoutResponseReceived(
    const std::variant<GCReply, platform::Error>& reply) {
  const auto* fields = std::get_if<GCReply>(&reply);
  // No buy page came (the service not reached, or its deadline passed);
  // nothing is charged at this step, so the buyer may simply try again.
  if (!fields) {
    std::make_shared<platform::AlertView>(localizedString("Payment failed"),
                                          std::get<platform::Error>(reply).message, nullptr, localizedString("OK"))
        ->show();
    return;
  }
  // A missing field reads as empty text, so an incomplete reply falls through the checks below
  // instead of failing.
  auto value = [fields](const char* key) {
    auto found = fields->find(key);
    return found == fields->end() ? std::string() : found->second;
  };
  if (value("_type") == "error") {
    std::make_shared<platform::AlertView>(localizedString("Payment failed"), value("error-message"), nullptr,
                                          localizedString("OK"))
        ->show();
    return;
  }
  // Any reply type other than an error or a redirect opens nothing and shows nothing.
  if (value("_type") != "checkout-redirect") return;
  openGoogleCheckoutStep(value("redirect-url"));
}

void PaymentIntegrateViewController::openGoogleCheckoutStep(const std::string& redirectURL) {
  auto step = std::make_shared<GCheckoutViewController>(redirectURL, "http://ReturnURL", "http://CancelURL");
  // Must be set before the step opens: without it the step refuses to let an order leave and has
  // nobody to hand the serial number to.
  step->prevViewController = sharedAs<PaymentIntegrateViewController>();
  listings::openScreen(*this, step);
}

// The same gates again; the form opens only when the tab's other fees leave nothing in doubt.
void PaymentIntegrateViewController::onClickAuthorizeNetCheckOutButton() {
  std::weak_ptr<PaymentIntegrateViewController> weak = sharedAs<PaymentIntegrateViewController>();
  auto pay = [weak] {
    if (auto s = weak.lock())
      s->settleOtherFeesThen([weak] {
        if (auto s = weak.lock()) s->openCardForm();
      });
  };
  if (tellOrderNotKnown(pay)) return;
  pay();
}

// The form is given the account, the amount and the slot before it opens, so it charges what this
// screen showed.
void PaymentIntegrateViewController::openCardForm() {
  auto card = std::make_shared<ANetPaymentViewController>();
  card->prevViewController = sharedAs<PaymentIntegrateViewController>();
  card->APILoginID = authorizeLoginId;
  card->TransactionKey = authorizeTransKey;
  card->amount = subTotal;
  card->currency = currency;
  card->feeSlot = feeSlot;
  listings::openScreen(*this, card);
}

// The common end of payments that do not go through status: a checkout order, a fee moved from
// another slot, a late answer about a payment, or the buyer's word.
void PaymentIntegrateViewController::paymentCompleted(const std::string& tranID, const std::string& method) {
  paymentTranID = tranID;
  paymentMethod = method;
  payment_success = true;
  handOver();
}

void PaymentIntegrateViewController::handOver() {
  // Several paths can report the same payment, and the wizard must get it once. A call without a
  // success is ignored.
  if (handedOver_ || !payment_success) return;
  handedOver_ = true;
  sendBillingAddressInfo();
  // The wizard gets the payment before this screen closes. If it is gone already, closing is all
  // that is left to do.
  if (auto wizard = prevViewController.lock()) wizard->setPayment(paymentTranID, paymentMethod, true);
  BookingUi::close(*this);
}

void PaymentIntegrateViewController::sendBillingAddressInfo() {
  bool any = false;
  // billAddress is filled by the payment library's address callback alone, so for the other ways
  // to pay it is empty and nothing is sent.
  for (const auto& [key, value] : billAddress) any = any || !value.empty();
  if (!any) return;
  // What the server answers changes nothing: the payment and the booking go on.
  ReservationRequest::send(ReservationRequest::request(urlForBillingAddr(), billingBody(),
                                                       ReservationRequest::kBillingTimeoutSeconds));
}

void PaymentIntegrateViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // Outside the tab bar layout the ad view is left alone. viewDidDisappear undoes this under the
  // same condition.
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void PaymentIntegrateViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

}  // namespace zv
