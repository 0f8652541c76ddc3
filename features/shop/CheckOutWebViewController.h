// The Express Checkout's web step: the payment service's checkout page in a
// web view filling the screen, without the navigation bar. When the page
// sends the buyer to the return marker, the step completes the payment
// (the buyer's details, then the payment); to the cancel marker, it goes
// back to the order review and says so. The markers are never loaded.
#pragma once
#include <memory>
#include <string>

#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class CheckOutWebViewController : public platform::ViewController,
                                  public platform::WebViewDelegate,
                                  public platform::ExpressCheckoutDelegate {
 public:
  ZV_CLASS_NAME(CheckOutWebViewController, ViewController)
  static constexpr int kIndicatorTag = 6543;

  CheckOutWebViewController() = default;
  ~CheckOutWebViewController() override;
  static std::shared_ptr<CheckOutWebViewController> initWithURL(const std::string& startURL,
                                                                const std::string& returnURL,
                                                                const std::string& cancelURL);

  std::string startURL, returnURL, cancelURL;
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
  void paymentCanceled();
  void paymentFailed();

 private:
  std::shared_ptr<platform::ActivityIndicatorView> indicator();
  // Back to the order review (the grid container hides this step itself).
  void close();
};

}  // namespace zv
