// One Information item's page, rendered from the HTML the server sends.
// Links open inside the page; once the reader has left the item's page a
// Back button steps back, and back at the start the item's page is loaded afresh.
#pragma once
#include <memory>

#include "framework/screens/AMDetailViewController.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/BarButtonItem.h"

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
  // Pages shown beyond the item's own (0 on the item's page); -1 before it has shown.
  int counter = -1;

  // The item's HTML with the viewport lines after it.
  static std::string pageHTML(const std::string& description);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void populateFromDetail() override;
  void backButton();

  void webViewDidFinishLoad(platform::WebView& webView) override;

 private:
  bool steppingBack_ = false;
  std::shared_ptr<platform::BarButtonItem> backItem_;
};

}  // namespace zv
