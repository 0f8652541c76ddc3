/*
 * Shows the checkout pages in a web view and decides, for each address about to load, whether to
 * let it through, end the step as cancelled, or end it as paid. The payment record is opened just
 * before the order-placing request leaves; its id stays in recordId_, which the failure callback
 * reads to tell a lost order from an ordinary load error. Both closing paths share ended_, so
 * whichever comes first wins and the other does nothing. The pre-payment screen is held weakly and
 * must be set before an order can be placed, since it opens the record and receives the serial
 * number.
 */
#include "features/booking/GCheckoutViewController.h"

#include <cmath>
#include <utility>

#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/BookingUi.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "framework/shell/AppShell.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/services/payment/CheckoutAddress.h"
#include "platform/services/payment/PayPalOrderAlert.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/ui/AlertView.h"

namespace zv {

GCheckoutViewController::GCheckoutViewController(std::string start, std::string returning, std::string cancel)
    : startURL(std::move(start)), returnURL(std::move(returning)), cancelURL(std::move(cancel)) {}

GCheckoutViewController::~GCheckoutViewController() {
  // The web view is null if loadView never ran. The delegate is detached before the load is
  // stopped, so that stopping cannot call back into an object being destroyed.
  if (webView_) {
    webView_->setDelegate({});
    webView_->stopLoading();
  }
}

GCheckoutViewController::Watched GCheckoutViewController::watch(const std::string& url, const std::string& cancel,
                                                                const std::string& confirmation) {
  std::string address = platform::asciiLowercase(url);
  if (address.empty()) return Watched::Load;
  auto parsed = platform::Url::parse(url);
  // An explicit default port says nothing: "http://host:80/x" is "http://host/x".
  if (parsed && parsed->scheme == "http" && parsed->port == 80) {
    std::string hostPort = platform::asciiLowercase(parsed->host) + ":80";
    auto at = address.find(hostPort);
    if (at != std::string::npos) address.erase(at + hostPort.size() - 3, 3);
  }
  std::string cancelled = platform::asciiLowercase(cancel);
  // An empty cancel address must be ruled out first: an empty string is found in every address and
  // would cancel the first page.
  if (!cancelled.empty() && address.find(cancelled) != std::string::npos) return Watched::Cancel;
  auto wanted = platform::Url::parse(confirmation);
  // A confirmation address that does not parse, or is not https, confirms nothing; the pages then
  // simply load.
  if (wanted && wanted->scheme == "https" && platform::CheckoutAddress::leadsTo(url, confirmation))
    return Watched::Confirmed;
  return Watched::Load;
}

void GCheckoutViewController::loadView() {
  webView_ = std::make_shared<platform::WebView>(platform::Rect());
  // Set before the request is started, so that the first address goes through the watcher too.
  webView_->setDelegate(sharedAs<platform::WebViewDelegate>());
  webView_->loadRequest(startURL);
  setView(webView_);
}

// Finds the indicator by its tag and creates it on the first call, so the load callbacks can call
// this repeatedly and still share one indicator.
std::shared_ptr<platform::ActivityIndicatorView> GCheckoutViewController::loadingView() {
  auto v = view();
  if (auto found = v->viewWithTag(kLoadingViewTag))
    return std::dynamic_pointer_cast<platform::ActivityIndicatorView>(found);
  auto indicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  indicator->hidesWhenStopped = true;
  auto size = indicator->frame();
  // Rounded to whole points: a 20 wide indicator in a 315 wide view sits at 148, not 147.5.
  indicator->setFrame(platform::Rect(std::round((v->bounds().width() - size.width()) / 2),
                                     std::round((v->bounds().height() - size.height()) / 2), size.width(),
                                     size.height()));
  indicator->tag = kLoadingViewTag;
  v->addSubview(indicator);
  return indicator;
}

void GCheckoutViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Called to put the indicator in place; the load callbacks start and stop it.
  loadingView();
}

void GCheckoutViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // The ad view belongs to the tab bar layout; viewDidDisappear shows it again under the same
  // condition, so the two must stay paired.
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void GCheckoutViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

// Returning true lets the web view load the address, false drops it. Watched addresses are dealt
// with first; what remains is checked for being the request that places the order.
bool GCheckoutViewController::webView(platform::WebView&, const platform::UrlRequest& request,
                                      platform::WebViewNavigationType) {
  switch (watch(request.url, cancelURL, BookingPaymentSettings::shared().googleCheckoutConfirmationURL())) {
    case Watched::Cancel:
      paymentCanceled();
      return false;
    case Watched::Confirmed: {
      // The id is taken out before the step closes. The confirmation page goes on loading, and if
      // it fails, the failure callback finds no record to mark as not known.
      const std::string placed = std::exchange(recordId_, "");
      // The fee is handed over before its record is closed, so an app ended between the two still
      // finds the order on record.
      paymentSuccess(GCNetworkHandler::sharedInstance().serialNumber.value_or(""));
      // The booking holds the paid fee now.
      if (!placed.empty()) platform::PaymentRecords::close(placed);
      return true;
    }
    case Watched::Load:
      break;
  }
  const std::string placeOrder = BookingPaymentSettings::shared().googleCheckoutPlaceOrderURL();
  if (!placeOrder.empty() && platform::CheckoutAddress::leadsTo(request.url, placeOrder)) {
    // recordId_ stays set once the order has left, so submitting the page again is refused, as is
    // submitting after the step has ended.
    if (!recordId_.empty() || ended_) return false;  // placed once
    // The order leaves: on record first, so an app ended now still knows of it.
    auto prev = prevViewController.lock();
    // Without the pre-payment screen no record can be opened, and an order must not leave
    // unrecorded.
    if (!prev) return false;
    recordId_ = prev->openFeeRecord(platform::kGoogleCheckoutWay, prev->merchantId).id;
    if (recordId_.empty()) {
      platform::PayPalOrderAlert::showNotRecorded();
      return false;
    }
    // The pre-payment screen reads this reference back when the buyer later says that the order
    // was placed.
    platform::PaymentRecords::setRef(recordId_, "serial_number",
                                     GCNetworkHandler::sharedInstance().serialNumber.value_or(""));
  }
  return true;
}

void GCheckoutViewController::webViewDidStartLoad(platform::WebView&) {
  setTitle("Connecting to GoogleCheckOut...");
  loadingView()->startAnimating();
}

void GCheckoutViewController::webViewDidFinishLoad(platform::WebView&) {
  setTitle("GoogleCheckout");
  loadingView()->stopAnimating();
}

void GCheckoutViewController::webView(platform::WebView&, const platform::Error&) {
  setTitle(localizedString("Connection failed"));
  loadingView()->stopAnimating();
  // With no record no order has left, so the title is notice enough. After the end of the step a
  // failed page changes nothing.
  if (recordId_.empty() || ended_) return;
  // The order was sent and its answer lost: it may be placed. The record stays; the buyer can go back.
  platform::PaymentRecords::setState(recordId_, platform::PaymentState::NotKnown);
  std::make_shared<platform::AlertView>(localizedString(kNotKnownTitle), localizedString(kNotKnownMessage), nullptr,
                                        localizedString("OK"))
      ->show();
}

void GCheckoutViewController::paymentSuccess(const std::string& serialNumber) {
  if (ended_) return;
  ended_ = true;
  // Keeps this object alive until the method returns, as closing the step may drop the last other
  // reference to it.
  auto self = sharedAs<GCheckoutViewController>();
  auto prev = prevViewController.lock();
  // This step closes first, because paymentCompleted goes on to close the pre-payment screen
  // beneath it.
  BookingUi::close(*this);
  if (prev) prev->paymentCompleted(serialNumber, PaymentIntegrateViewController::kGoogleCheckoutMethod);
}

// Leaves recordId_ and its record untouched: if an order had already left, the pre-payment screen
// finds the record and asks the buyer about it before the fee is paid again.
void GCheckoutViewController::paymentCanceled() {
  if (ended_) return;
  ended_ = true;
  auto self = sharedAs<GCheckoutViewController>();
  BookingUi::close(*this);
  std::make_shared<platform::AlertView>(
      "Order canceled", "You canceled your order. Touch \"Pay with GoogleCheckOut\" to try again.", nullptr, "OK")
      ->show();
}

// A reply that holds no error is ignored here.
void GCheckoutViewController::googleCheckoutResponseReceived(const std::variant<GCReply, platform::Error>& reply) {
  if (const auto* error = std::get_if<platform::Error>(&reply))
    std::make_shared<platform::AlertView>(localizedString("Payment failed"), error->message, nullptr,
                                          localizedString("OK"))
        ->show();
}

}  // namespace zv
