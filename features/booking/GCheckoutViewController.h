// The Google Checkout pages of a booking fee, in a web view: the user goes
// through the buy pages and pays or cancels. Every address the view is
// about to load is watched: the cancel address closes the step and says so;
// the confirmation page (https, the confirmation host, a path under the
// confirmation path) hands the checkout's serial number to the pre-payment
// screen once and closes the step while the page still loads. The order
// is on record (PaymentRecords, the fee's subject) before it leaves; one
// whose answer is lost is "not known": the step can be left and the fee
// screen does not pay that fee again.
#pragma once
#include <memory>
#include <string>
#include <variant>

#include "features/booking/GCNetworkHandler.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class PaymentIntegrateViewController;

class GCheckoutViewController : public platform::ViewController,
                                public platform::WebViewDelegate,
                                public GoogleCheckoutResponseHandler {
 public:
  ZV_CLASS_NAME(GCheckoutViewController, ViewController)
  static constexpr int kLoadingViewTag = 6543;
  static constexpr const char* kNotKnownTitle = "Order not known";
  static constexpr const char* kNotKnownMessage =
      "Your order was sent but its answer was lost: it may be placed. The fee is not paid again from here; check "
      "the e-mail Google Checkout sends for each order. You can go back.";

  GCheckoutViewController(std::string startURL, std::string returnURL, std::string cancelURL);
  ~GCheckoutViewController() override;

  std::string startURL, returnURL, cancelURL;
  std::weak_ptr<PaymentIntegrateViewController> prevViewController;

  // What the watcher makes of an address about to load.
  enum class Watched { Load, Cancel, Confirmed };
  // confirmation: the confirmation page's address.
  static Watched watch(const std::string& url, const std::string& cancelURL, const std::string& confirmation);

  std::shared_ptr<platform::ActivityIndicatorView> loadingView();
  void paymentSuccess(const std::string& serialNumber);
  void paymentCanceled();
  std::shared_ptr<platform::WebView> webView() const { return webView_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  bool webView(platform::WebView&, const platform::UrlRequest& request, platform::WebViewNavigationType) override;
  void webViewDidStartLoad(platform::WebView&) override;
  void webViewDidFinishLoad(platform::WebView&) override;
  void webView(platform::WebView&, const platform::Error&) override;
  void googleCheckoutResponseReceived(const std::variant<GCReply, platform::Error>& reply) override;

 private:
  std::shared_ptr<platform::WebView> webView_;
  bool ended_ = false;
  std::string recordId_;
};

}  // namespace zv
