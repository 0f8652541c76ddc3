/*
 * Watches each address the checkout page is about to load and moves the order along by it. The
 * place-order path opens a payment record before the request leaves, the confirmation path closes
 * that record and pushes the transaction screen, and the merchant's cart page leads back. A failed
 * load between placing and confirmation marks the record as not known. recordId_ and confirmed_
 * carry this state from one web view callback to the next. str has to be set before the view
 * loads, and the payment fields before the buyer places the order.
 */
#include "features/shop/GoogleCheckoutViewController.h"

#include <utility>

#include "features/shop/TransactionVC.h"
#include "framework/content/StringsBundle.h"
#include "platform/services/payment/CheckoutAddress.h"
#include "platform/services/payment/PayPalOrderAlert.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace zv {

namespace {

// An empty cartPage means no address leads back to the order review.
struct GoogleCheckoutSettings {
  std::string host = GoogleCheckoutViewController::kDefaultHost;
  std::string cartPage;
};

// Built on first use and shared by all instances. The host is read anew for each request, so
// changing it also affects a checkout already on screen.
GoogleCheckoutSettings& googleCheckoutSettings() {
  static GoogleCheckoutSettings settings;
  return settings;
}

}  // namespace

void GoogleCheckoutViewController::setCheckoutHost(const std::string& host) { googleCheckoutSettings().host = host; }
std::string GoogleCheckoutViewController::checkoutHost() { return googleCheckoutSettings().host; }
void GoogleCheckoutViewController::setMerchantCartPage(const std::string& address) {
  googleCheckoutSettings().cartPage = address;
}
std::string GoogleCheckoutViewController::merchantCartPage() { return googleCheckoutSettings().cartPage; }
std::string GoogleCheckoutViewController::checkoutAddress(const std::string& path) {
  return "https://" + checkoutHost() + path;
}

// The names must match the two create() chooses from; both lead to the same loader, which sizes
// the view from the screen.
void GoogleCheckoutViewController::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add("GoogleCheckoutViewController", loadInterfaceFile);
  layouts.add("GoogleCheckoutViewController-iPad", loadInterfaceFile);
}

// Only a GoogleCheckoutViewController gets its webview set here. Any other owner receives just the
// view.
std::shared_ptr<platform::View> GoogleCheckoutViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  auto web = std::make_shared<platform::WebView>(view->bounds());
  web->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(web);
  if (auto* screen = dynamic_cast<GoogleCheckoutViewController*>(&owner)) screen->webview = web;
  return view;
}

std::shared_ptr<GoogleCheckoutViewController> GoogleCheckoutViewController::create() {
  return std::make_shared<GoogleCheckoutViewController>(platform::Device::isPad() ? "GoogleCheckoutViewController-iPad"
                                                                                 : "GoogleCheckoutViewController");
}

// The web view is also held by its parent view and may outlive this screen, so it must not go on
// calling it.
GoogleCheckoutViewController::~GoogleCheckoutViewController() {
  if (webview) webview->setDelegate({});
  dropOverlay();
}

void GoogleCheckoutViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  if (!webview) return;
  // Set before the request, so that the first address already passes through the checks below.
  webview->setDelegate(sharedAs<platform::WebViewDelegate>());
  webview->loadRequest(str);
}

// Empties str, so the address must be given again before another load. recordId_ and confirmed_
// stay: an order already sent is still followed.
void GoogleCheckoutViewController::viewDidUnload() {
  if (webview) webview->setDelegate({});
  webview.reset();
  str.clear();
  dropOverlay();
  platform::ViewController::viewDidUnload();
}

void GoogleCheckoutViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

// May be called at any time: without an overlay it does nothing.
void GoogleCheckoutViewController::dropOverlay() {
  if (activityController) activityController->dismissActivity();
  activityController.reset();
}

// Returning false keeps the page from loading, true lets it go on. The confirmation is tested
// first, then the placing of the order, then the cart page; other addresses load as they are.
bool GoogleCheckoutViewController::webView(platform::WebView&, const platform::UrlRequest& request,
                                           platform::WebViewNavigationType) {
  if (platform::CheckoutAddress::leadsTo(request.url, checkoutAddress("/m/confirmation"))) {
    // Once: a second arrival of the page changes nothing.
    if (confirmed_) return false;
    confirmed_ = true;
    dropOverlay();
    // Placed: the confirmation's transaction screen empties the cart, and the order is settled.
    const std::string placed = std::exchange(recordId_, "");
    auto alert = std::make_shared<platform::AlertView>(localizedString("Google Checkout"),
                                                       localizedString("Transaction Process Completed"), nullptr,
                                                       localizedString("OK"));
    alert->show();
    if (auto navigation = navigationController()) navigation->pushViewController(TransactionVC::create(tab_id), true);
    // Closed after the transaction screen is pushed, so an app ended before this still finds the
    // record open. placed is empty when the order had no paymentSubject and so no record.
    if (!placed.empty()) platform::PaymentRecords::close(placed);
    return false;
  }
  // The order leaves: on record first, so an app ended now still knows of it.
  if (platform::CheckoutAddress::leadsTo(request.url, checkoutAddress("/m/placeorder")) && !paymentSubject.empty()) {
    // recordId_ also stays set after a lost answer, so the same order cannot be sent a second time
    // from this screen.
    if (!recordId_.empty()) return false;  // placed once
    recordId_ = platform::PaymentRecords::open(platform::kGoogleCheckoutWay, merchant, amount, currency, paymentSubject,
                                           paymentGoods)
                    .id;
    // No id means no record could be made, so the order is held back and the buyer is told.
    if (recordId_.empty()) {
      platform::PayPalOrderAlert::showNotRecorded();
      return false;
    }
    return true;
  }
  const std::string cart = merchantCartPage();
  if (!cart.empty() && platform::CheckoutAddress::leadsTo(request.url, cart)) {
    // Popping may release the last other reference to this screen while the method still runs.
    auto keep = shared_from_this();
    dropOverlay();
    if (auto navigation = navigationController()) {
      // viewWillAppear hid the bar for the full-screen page; the review needs it back.
      navigation->setNavigationBarHidden(false, true);
      navigation->popViewController(true);
    }
    return true;
  }
  return true;
}

void GoogleCheckoutViewController::webViewDidStartLoad(platform::WebView&) {
  // Overlapping loads share the one overlay already shown.
  if (activityController) return;
  activityController =
      ISActivityOverlayController::presentActivityOverViewController(sharedAs<platform::ViewController>(), localizedString("Loading..."));
}

// Loads are not counted: the first to finish takes the overlay down, and a later start puts up a
// new one.
void GoogleCheckoutViewController::webViewDidFinishLoad(platform::WebView&) { dropOverlay(); }

void GoogleCheckoutViewController::webView(platform::WebView&, const platform::Error&) {
  setTitle(localizedString("Connection failed"));
  dropOverlay();
  // With no order out, or one already confirmed, a failed page changes only the title and the
  // overlay.
  if (recordId_.empty() || confirmed_) return;
  // The order was sent and its answer lost: it may be placed. The buyer can go back; the record stays.
  platform::PaymentRecords::setState(recordId_, platform::PaymentState::NotKnown);
  // The bar was hidden for the checkout, and the buyer needs it to go back.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
  std::make_shared<platform::AlertView>(localizedString(kNotKnownTitle), localizedString(kNotKnownMessage), nullptr,
                                        localizedString("OK"))
      ->show();
}

}  // namespace zv
