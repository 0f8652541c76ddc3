#include "features/shop/CheckOutWebViewController.h"

#include <utility>

#include "features/shop/OrderMatch.h"
#include "features/shop/ReviewOrderViewController.h"
#include "features/shop/TransactionVC.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/services/payment/CheckoutAddress.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/payment/PayPalOrderAlert.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace zv {

CheckOutWebViewController::~CheckOutWebViewController() {
  platform::ExpressCheckout::sharedPayPalECInstance().detachDelegate(this);
  if (webview) webview->setDelegate({});
}

std::shared_ptr<CheckOutWebViewController> CheckOutWebViewController::initWithURL(const std::string& startURL,
                                                                                  const std::string& returnURL,
                                                                                  const std::string& cancelURL) {
  auto step = std::make_shared<CheckOutWebViewController>();
  step->startURL = startURL;
  step->returnURL = returnURL;
  step->cancelURL = cancelURL;
  return step;
}

void CheckOutWebViewController::loadView() {
  auto bounds = platform::Screen::main().applicationFrame();
  webview = std::make_shared<platform::WebView>(platform::Rect(0, 0, bounds.width(), bounds.height()));
  webview->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  webview->setDelegate(sharedAs<platform::WebViewDelegate>());
  setView(webview);
}

void CheckOutWebViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  navigationItem()->hidesBackButton = true;
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
  webview->loadRequest(startURL);
}

std::shared_ptr<platform::ActivityIndicatorView> CheckOutWebViewController::indicator() {
  return std::dynamic_pointer_cast<platform::ActivityIndicatorView>(view()->viewWithTag(kIndicatorTag));
}

bool CheckOutWebViewController::pageInert() const { return stage_ != Stage::Browsing && stage_ != Stage::Finished; }

void CheckOutWebViewController::showPaymentStage() {
  if (!isViewLoaded()) return;
  if (auto veil = view()->viewWithTag(kVeilTag)) veil->hidden = !pageInert();
  // Not known waits on the buyer, not on the service: no plate for a spinner.
  if (auto plate = view()->viewWithTag(kPlateTag)) plate->hidden = stage_ == Stage::NotKnown;
  if (auto spinner = indicator()) {
    // Waiting on the service; a payment not known waits on the buyer's Check.
    if (pageInert() && stage_ != Stage::NotKnown)
      spinner->startAnimating();
    else
      spinner->stopAnimating();
  }
}

void CheckOutWebViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(!canLeave(), animated);
  if (!indicator()) {
    auto bounds = view()->bounds();
    auto veil = std::make_shared<platform::View>(bounds);
    veil->tag = kVeilTag;
    veil->backgroundColor = platform::Color::white(1, 0.7);
    veil->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
    veil->hidden = !pageInert();
    // The page's text under the spinner is covered, not crossed by it.
    auto plate = std::make_shared<platform::View>(platform::Rect(0, 0, 56, 56));
    plate->setCenter({bounds.width() / 2, bounds.height() / 2});
    const auto centred = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin |
                         platform::ViewAutoresizingFlexibleTopMargin | platform::ViewAutoresizingFlexibleBottomMargin;
    plate->autoresizingMask = centred;
    plate->backgroundColor = platform::Color::whiteColor();
    plate->layer.cornerRadius = 10;
    plate->layer.borderWidth = 1;
    plate->layer.borderColor = platform::Color::white(0.82);
    plate->tag = kPlateTag;
    veil->addSubview(plate);
    view()->addSubview(veil);
    auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({bounds.width() / 2, bounds.height() / 2});
    spinner->autoresizingMask = centred;
    spinner->tag = kIndicatorTag;
    spinner->hidesWhenStopped = true;
    view()->addSubview(spinner);
  }
}

void CheckOutWebViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

bool CheckOutWebViewController::webView(platform::WebView&, const platform::UrlRequest& request,
                                        platform::WebViewNavigationType) {
  // Once the buyer has approved, nothing on the page acts until the payment has its answer.
  if (stage_ != Stage::Browsing) return false;
  if (request.url.empty()) return true;
  // Cancel first: an address naming both markers is a cancel.
  if (platform::CheckoutAddress::leadsTo(request.url, cancelURL)) {
    paymentCanceled();
    return false;
  }
  if (platform::CheckoutAddress::leadsTo(request.url, returnURL)) {
    auto& client = platform::ExpressCheckout::sharedPayPalECInstance();
    stage_ = Stage::Completing;
    // The page stays as it was, veiled; the spinner says the payment is under way.
    showPaymentStage();
    token_ = client.lastToken();
    client.getExpressCheckoutDetails(token_, sharedAs<platform::ExpressCheckoutDelegate>());
    return false;
  }
  return true;
}

void CheckOutWebViewController::webViewDidStartLoad(platform::WebView&) {
  setTitle(localizedString("Connecting to PayPal..."));
  if (auto spinner = indicator()) spinner->startAnimating();
}

void CheckOutWebViewController::webViewDidFinishLoad(platform::WebView&) {
  // A page that ends loading after the return leaves the payment's spinner turning.
  if (pageInert()) return;
  if (auto spinner = indicator()) spinner->stopAnimating();
}

void CheckOutWebViewController::webView(platform::WebView&, const platform::Error&) {
  setTitle(localizedString("Connection failed"));
  if (auto spinner = indicator()) spinner->stopAnimating();
}

void CheckOutWebViewController::expressCheckoutFailed(const platform::Error& error) {
  // A payment sent may have been taken: its lost answer is not a failure.
  if (stage_ == Stage::Paying) {
    paymentNotKnown();
    return;
  }
  // Nothing was paid yet: the buyer may approve again on the page.
  if (stage_ == Stage::Completing) stage_ = Stage::Browsing;
  showPaymentStage();
  auto alert = std::make_shared<platform::AlertView>(localizedString("Payment failed"), error.message, nullptr,
                                                     localizedString("OK"));
  alert->show();
}

void CheckOutWebViewController::getExpressCheckoutDetailsFinished(
    const platform::GetExpressCheckoutDetailsResponse& response) {
  if (stage_ != Stage::Completing) return;
  if (!response.succeeded() || response.payerID.empty()) {
    paymentFailed();
    return;
  }
  // Details for another order than the one shown are not paid, nor is the echo sent.
  if (order && !platform::PaymentSettlement::sameOrder(*order, orderCurrency, response.paymentDetails)) {
    stage_ = Stage::Finished;
    close();
    std::make_shared<platform::AlertView>(localizedString(kOrderChangedTitle), localizedString(kOrderChangedMessage),
                                          nullptr, localizedString("OK"))
        ->show();
    return;
  }
  stage_ = Stage::Paying;
  // From here the payment may be made: on disk before it is sent.
  payerID_ = response.payerID;
  if (!recordId.empty()) platform::PaymentRecords::setRef(recordId, "payer_id", response.payerID);
  platform::DoExpressCheckoutPaymentRequest request;
  request.token = token_;
  request.payerID = response.payerID;
  request.paymentAction = "Sale";
  request.paymentDetails = order ? std::vector<platform::ExpressCheckoutPaymentDetails>{*order} : response.paymentDetails;
  platform::ExpressCheckout::sharedPayPalECInstance().doExpressCheckoutPayment(
      request, sharedAs<platform::ExpressCheckoutDelegate>());
}

void CheckOutWebViewController::doExpressCheckoutPaymentFinished(
    const platform::DoExpressCheckoutPaymentResponse& response) {
  if (stage_ != Stage::Paying) return;
  switch (response.outcome()) {
    case platform::ExpressCheckoutOutcome::Paid:
      if (const auto& paid = response.paymentInfo.front();
          order && (paid.currency != orderCurrency || !platform::PaymentSettlement::sameAmount(paid.grossAmount, order->orderTotal))) {
        // Taken for another amount or currency: not this order's payment.
        paymentTakenForAnotherOrder(paid.grossAmount, paid.currency);
        return;
      }
      paymentSuccess(response.paymentInfo.front().transactionID);
      return;
    case platform::ExpressCheckoutOutcome::NotKnown:
      paymentNotKnown();
      return;
    case platform::ExpressCheckoutOutcome::Refused:
      break;
  }
  // 10486's own text is for the merchant ("redirect your customer"); the buyer is told what to do.
  paymentRefused(response.errorCode == "10486" ? localizedString(kFundingRefusedMessage) : response.errorMessage);
}

bool CheckOutWebViewController::canLeave() const { return stage_ == Stage::NotKnown; }

void CheckOutWebViewController::paymentNotKnown() {
  stage_ = Stage::NotKnown;
  if (!recordId.empty()) platform::PaymentRecords::setState(recordId, platform::PaymentState::NotKnown);
  setTitle(localizedString(kNotKnownTitle));
  showPaymentStage();
  // The buyer may go: the back button and the bar come back, the record stays.
  navigationItem()->hidesBackButton = false;
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
  auto alert = std::make_shared<platform::AlertView>(
      localizedString(kNotKnownTitle), localizedString(kNotKnownMessage), sharedAs<platform::AlertViewDelegate>(),
      localizedString("OK"), std::vector<std::string>{localizedString(kCheckButton)});
  alert->show();
}

void CheckOutWebViewController::checkPayment() {
  if (stage_ != Stage::NotKnown) return;
  stage_ = Stage::Checking;
  navigationItem()->hidesBackButton = true;
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
  showPaymentStage();
  // The payment sent from this step, as its record keeps it (a record that
  // has gone is the order this step paid, by its token and invoice id).
  platform::PaymentRecord sent;
  if (auto kept = recordId.empty() ? std::nullopt : platform::PaymentRecords::find(recordId)) {
    sent = *kept;
  } else {
    sent.id = order ? order->invoiceID : "";
    sent.way = platform::kExpressCheckoutWay;
    sent.amount = order ? order->orderTotal : "";
    sent.currency = orderCurrency;
    sent.refs = {{"token", token_}, {"payer_id", payerID_}, {"invoice", sent.id}};
  }
  std::weak_ptr<CheckOutWebViewController> weak = sharedAs<CheckOutWebViewController>();
  platform::PaymentSettlement::settle(sent, access, [weak](const platform::Settlement& outcome) {
    auto self = weak.lock();
    if (!self || self->stage_ != Stage::Checking) return;
    switch (outcome.outcome) {
      case platform::Settled::Paid: return self->paymentSuccess(outcome.transactionID);
      case platform::Settled::Refused: return self->paymentRefused("");
      case platform::Settled::PaidOtherAmount: return self->paymentTakenForAnotherOrder(outcome.amount, outcome.currency);
      case platform::Settled::Held:
      case platform::Settled::NotKnown:
        self->paymentNotKnown();
        platform::PaymentSettlement::keep(self->recordId, outcome);
        return;
    }
  }, order);
}

void CheckOutWebViewController::clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) {
  if (alert.title == localizedString(kNotKnownTitle) && alert.buttonTitleAtIndex(buttonIndex) == localizedString(kCheckButton))
    checkPayment();
}

void CheckOutWebViewController::settle() {
  if (!recordId.empty()) platform::PaymentRecords::close(std::exchange(recordId, ""));
}

void CheckOutWebViewController::paymentTakenForAnotherOrder(const std::string& amount, const std::string& currency) {
  // Money may have been taken, for another order: the cart is not paid again
  // from the app while its record stays, not known.
  if (!recordId.empty()) platform::PaymentRecords::setState(std::exchange(recordId, ""), platform::PaymentState::NotKnown);
  std::string message = localizedString(kOtherAmountMessage);
  for (const auto& shown : {OrderMatch::shown(amount, currency),
                            OrderMatch::shown(order ? order->orderTotal : "", orderCurrency)})
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, shown);
  stage_ = Stage::Finished;
  close();
  std::make_shared<platform::AlertView>(localizedString(kOtherAmountTitle), message, nullptr, localizedString("OK"))
      ->show();
}

void CheckOutWebViewController::paymentRefused(const std::string& message) {
  stage_ = Stage::Finished;
  settle();
  close();
  auto alert = std::make_shared<platform::AlertView>(
      localizedString("Payment failed"),
      message.empty() ? localizedString("PayPal did not take the payment. Your cart is kept.") : message, nullptr,
      localizedString("OK"));
  alert->show();
}

void CheckOutWebViewController::paymentSuccess(const std::string&) {
  stage_ = Stage::Finished;
  if (!recordId.empty()) platform::PaymentRecords::setState(recordId, platform::PaymentState::Paid);
  showPaymentStage();
  auto done = TransactionVC::create(tab_id);
  listings::openScreen(*this, done);
  // The cart has been emptied: the payment is settled.
  settle();
}

void CheckOutWebViewController::close() {
  auto keep = shared_from_this();
  showPaymentStage();
  auto shell = appDelegate();
  if (shell && !shell->popViewContorllerInMasterContainer(true)) return;
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(false, true);
    navigation->popViewController(true);
  }
}

// The alerts send the buyer back to the button they paid with.
std::string CheckOutWebViewController::expressCheckoutCaption() {
  return localizedString(ReviewOrderViewController::kExpressCheckoutTitle);
}

void CheckOutWebViewController::paymentCanceled() {
  stage_ = Stage::Finished;
  settle();
  close();
  platform::PayPalOrderAlert::show(platform::PayPalPaymentStatus::Canceled, expressCheckoutCaption());
}

void CheckOutWebViewController::paymentFailed() {
  stage_ = Stage::Finished;
  settle();
  close();
  platform::PayPalOrderAlert::show(platform::PayPalPaymentStatus::Failed, expressCheckoutCaption());
}

}  // namespace zv
