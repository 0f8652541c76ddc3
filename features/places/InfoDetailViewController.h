// One Information item's page, rendered from the HTML the server sends.
// Links open inside the page; after two pages a Back button steps back,
// and back at the start the item's page is loaded afresh.
#pragma once
#include <memory>

#include "framework/screens/AMDetailViewController.h"
#include "platform/services/web/WebView.h"

namespace zv {

class InfoDetailViewController : public AMDetailViewController, public platform::WebViewDelegate {
 public:
  ZV_CLASS_NAME(InfoDetailViewController, AMDetailViewController)
  static constexpr const char* kInterfaceFile = "InfoDetailViewController";

  InfoDetailViewController();
  ~InfoDetailViewController() override;
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  int itemID = 0;
  int tab_id = 0;
  // Kept while the screen lives: it shows the page again when the screen reappears.
  std::shared_ptr<platform::WebView> webview;
  // Pages finished in the web view; -1 before the first.
  int counter = -1;

  // The item's HTML with the viewport lines after it.
  static std::string pageHTML(const std::string& description);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void populateFromDetail() override;
  void backButton();

  void webViewDidFinishLoad(platform::WebView& webView) override;
};

}  // namespace zv
