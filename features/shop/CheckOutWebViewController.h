// The Express Checkout's web step: the payment service's checkout page in a
// web view filling the screen, without the navigation bar. When the page
// sends the buyer to the return marker, the step completes the payment
// (the buyer's details, then the payment); to the cancel marker, it goes
// back to the order review and says so. The markers are never loaded.
//
// From the return until an answer, the page is left alone: further arrivals
// and taps load nothing and send nothing, so one approval is one payment.
// The payment sends the app's own order (the one the review showed and
// set up), not the details the service echoes: details that disagree with
// it stop the payment. Paid is what the service's answer says (Ack,
// payment status, and the gross amount and currency of this order); a
// payment whose answer was lost, or that is pending, is "not known" and is
// looked up by its token on "Check", never reported as failed. While not
// known the step can be left (back button, navigation bar): the payment's
// record stays, and the order review asks about it before any new payment.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/payment/PaymentSettlement.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace zv {

class CheckOutWebViewController : public platform::ViewController,
                                  public platform::WebViewDelegate,
                                  public platform::ExpressCheckoutDelegate,
                                  public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(CheckOutWebViewController, ViewController)
  static constexpr int kIndicatorTag = 6543;
  // A pale veil over the page while the payment is under way, below the
  // indicator: the page's buttons, inert then, stop looking live, and the
  // indicator reads on a quiet ground whatever the page holds at its centre.
  static constexpr int kVeilTag = 6544;
  static constexpr int kPlateTag = 6545;
  static constexpr const char* kNotKnownTitle = "Payment not known";
  static constexpr const char* kNotKnownMessage =
      "PayPal has not confirmed whether your payment went through. Do not pay again: tap Check to ask PayPal. "
      "You may leave this page: PayPal Express in your cart's Checkout asks PayPal again.";
  static constexpr const char* kCheckButton = "Check";
  // Browsing: the buyer is on the service's pages. Completing: the buyer's
  // details are asked for. Paying: the payment is sent. NotKnown: its answer
  // was lost or is pending. Checking: the payment is being looked up.
  enum class Stage { Browsing, Completing, Paying, NotKnown, Checking, Finished };

  CheckOutWebViewController() = default;
  ~CheckOutWebViewController() override;
  static std::shared_ptr<CheckOutWebViewController> initWithURL(const std::string& startURL,
                                                                const std::string& returnURL,
                                                                const std::string& cancelURL);

  std::string startURL, returnURL, cancelURL;
  // The shop tab whose goods are paid.
  std::optional<long long> tab_id;
  // The order the review set up, in its currency: what is paid, and what
  // every answer is held against.
  std::optional<platform::ExpressCheckoutPaymentDetails> order;
  std::string orderCurrency;
  // What the shop's gateway gives to ask about the payment with (Check).
  platform::SettlementAccess access;
  static constexpr const char* kFundingRefusedMessage =
      "PayPal could not take the payment from the account or card chosen. Your cart is kept: pay again and choose "
      "another way to pay on PayPal's page.";
  static constexpr const char* kOrderChangedTitle = "Payment stopped";
  static constexpr const char* kOtherAmountTitle = "Payment of another amount";
  static constexpr const char* kOtherAmountMessage =
      "PayPal reported a payment of %@, not the %@ of this order. The shop will sort out the difference: your cart "
      "is kept and is not paid again from here.";
  static constexpr const char* kOrderChangedMessage =
      "PayPal returned an order that differs from your cart, so nothing was paid. Your cart is kept.";
  // The payment's durable record (PaymentRecords): its state follows the
  // service's answers; it goes once the payment is settled.
  std::string recordId;
  std::shared_ptr<platform::WebView> webview;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // What the step does with an address the page is about to load: false
  // when it is a marker (acted on, never loaded).
  bool webView(platform::WebView& view, const platform::UrlRequest& request,
               platform::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::WebView& view) override;
  void webViewDidFinishLoad(platform::WebView& view) override;
  void webView(platform::WebView& view, const platform::Error& error) override;

  void expressCheckoutFailed(const platform::Error& error) override;
  void getExpressCheckoutDetailsFinished(const platform::GetExpressCheckoutDetailsResponse& response) override;
  void doExpressCheckoutPaymentFinished(const platform::DoExpressCheckoutPaymentResponse& response) override;

  void paymentSuccess(const std::string& transactionId);
  static std::string expressCheckoutCaption();
  void paymentCanceled();
  void paymentFailed();
  // The service refused the payment (its message, or a plain one).
  void paymentRefused(const std::string& message);
  // The service says it took this amount, which is not the order's: not
  // paid, said so, the cart kept.
  void paymentTakenForAnotherOrder(const std::string& amount, const std::string& currency);
  // Looks the payment up by its token (the not-known alert's Check).
  void checkPayment();
  Stage stage() const { return stage_; }

  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;

 private:
  void paymentNotKnown();
  // The payment's record goes: the payment is settled.
  void settle();
  // Only a payment not known may be left behind by the buyer.
  bool canLeave() const;
  Stage stage_ = Stage::Browsing;
  std::string token_;
  // The buyer who approved, as the payment was sent with it.
  std::string payerID_;
  std::shared_ptr<platform::ActivityIndicatorView> indicator();
  // From the return until the payment has its answer the page acts on
  // nothing: it is veiled, and the indicator turns while the service is asked.
  bool pageInert() const;
  void showPaymentStage();
  // Back to the order review (the grid container hides this step itself).
  void close();
};

}  // namespace zv
