// The cart checkout's buy page, full screen: the buyer signs in and places
// the order there. The confirmation page is never loaded: it ends in the
// transaction completed screen. The merchant's own cart page leads back to
// the order review. One loading overlay at most shows while pages load.
// The order placed is on record until its confirmation arrives; a placed
// order whose answer is lost is "not known": the step can then be left,
// and the review shows it before any new payment of the cart.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/screens/ISActivityOverlayController.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class GoogleCheckoutViewController : public platform::ViewController, public platform::WebViewDelegate {
 public:
  ZV_CLASS_NAME(GoogleCheckoutViewController, ViewController)
  static constexpr const char* kDefaultHost = "checkout.google.com";
  using platform::ViewController::ViewController;
  ~GoogleCheckoutViewController() override;

  static void registerInterfaceFiles();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  static std::shared_ptr<GoogleCheckoutViewController> create();

  // Settings: the checkout service's host ("host" or "host:port"), and the
  // merchant's own cart page (an address; empty: none).
  static void setCheckoutHost(const std::string& host);
  static std::string checkoutHost();
  static void setMerchantCartPage(const std::string& address);
  static std::string merchantCartPage();
  // "https://" + host + path.
  static std::string checkoutAddress(const std::string& path);

  std::shared_ptr<platform::WebView> webview;
  std::string str;
  // The shop tab whose goods are paid.
  std::optional<long long> tab_id;
  // What the order pays for, for its durable record (PaymentRecords), which
  // is written when the buyer places the order: the review's subject, the
  // merchant id, the total and its currency.
  std::string paymentSubject, merchant, amount, currency;
  // The goods it pays for: each row's id and units.
  std::vector<std::pair<std::string, long long>> paymentGoods;
  static constexpr const char* kNotKnownTitle = "Order not known";
  static constexpr const char* kNotKnownMessage =
      "Your order was sent but its answer was lost: it may be placed. Your cart is kept and is not paid again "
      "from here; check the e-mail Google Checkout sends for each order. You can go back.";
  std::shared_ptr<ISActivityOverlayController> activityController;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;

  bool webView(platform::WebView& view, const platform::UrlRequest& request,
               platform::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::WebView& view) override;
  void webViewDidFinishLoad(platform::WebView& view) override;
  void webView(platform::WebView& view, const platform::Error& error) override;

 private:
  void dropOverlay();
  bool confirmed_ = false;
  std::string recordId_;
};

}  // namespace zv
