// The in-app browser: a web-link tab, and the screen other screens push to
// show a page. Shows strURL in a web view with a bottom toolbar (back,
// forward, reload, share), reloads it on every appearance, hands store,
// mail, telephone and other device links to the system, can hand its whole
// address to the system browser instead, and shares the app through the
// share sheet. Only http, https and about pages load inside it. The screen
// is the web view's delegate only while it shows.
#pragma once
#include <memory>
#include <string>

#include "framework/screens/AMDetailSharingViewController.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Toolbar.h"

namespace zv {

class WebViewController : public AMDetailSharingViewController, public platform::WebViewDelegate {
 public:
  ZV_CLASS_NAME(WebViewController, AMDetailSharingViewController)
  WebViewController();

  // Makes the class known by name to the screen factory, with its row:
  // setPropertiesFromTab.
  static void registerClass();
  // The tab descriptor's values: URL, tab_id, showNavigationBar (as an
  // integer) and openInSafari ("YES").
  void setPropertiesFromTab(const platform::Value& tab);

  std::string strURL;
  std::shared_ptr<platform::WebView> webview;
  std::shared_ptr<platform::BarButtonItem> btnBack;
  std::shared_ptr<platform::BarButtonItem> btnForward;
  std::shared_ptr<platform::BarButtonItem> btnRefresh;
  std::shared_ptr<platform::BarButtonItem> btnShare;
  std::shared_ptr<platform::Toolbar> toolBarView;
  int tab_id = 0;
  // Hand strURL to the system browser instead of showing it.
  bool openInSafari = false;
  // 0 hides the toolbar; 1 shows it and leaves room for the ad banner.
  int showNavigationBar = 0;

  // The texts that show on the page while a store or mail link leaves for the system.
  static constexpr const char* kStorePage =
      "<meta name=\"viewport\" content=\"width=device-width\" /><h2>Taking you to the App Store...</h2>";
  static constexpr const char* kMailPage =
      "<meta name=\"viewport\" content=\"width=device-width\" /><h2>Opening mail...</h2>";
  // Links whose host lies under this domain (not the domain itself) are store links.
  static constexpr const char* kStoreDomain = "apple.com";

  // --- toolbar actions
  void goBack();
  void backButton() { goBack(); }
  void goForward();
  void refreshLink();
  // The share button's action: the share sheet.
  void openLinkInSafari(const std::shared_ptr<platform::BarButtonItem>& sender);
  void actionSheetCancel() {}

  // Loads strURL from the start, its illegal characters percent-encoded
  // (escapes already there are kept). Nothing when strURL is empty.
  void refreshController();
  // Clear (true) or white page background; the scroll view's edge shadows follow.
  void setWebViewTransparent(bool transparent);

  // --- sharing
  std::string formatTwitterUpdate() override;
  std::string formatEmailSubject() override;
  std::string formatEmailBody() override;
  // Share sheet (tag 0): 1 posts the app promotion to Facebook, the rest go
  // to the sharing base; sheets tagged 1 or more trigger nothing.
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

  // --- modal routing, always animated
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller) override;
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller, bool animated);
  void dismissModalViewController(bool animated);
  void dismissModalViewController() override;

  // --- screen
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;

  // --- web view
  // Store and mail links leave for the system with a short page in their
  // place; http, https and about load; any other link the system can take
  // (telephone, text, maps) leaves for it, the rest are refused.
  bool webView(platform::WebView& webView, const platform::UrlRequest& request,
               platform::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::WebView& webView) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webView(platform::WebView& webView, const platform::Error& error) override;

 private:
  void loadEnded();
  void moveAdView(double y);
};

}  // namespace zv
