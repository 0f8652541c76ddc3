// A detail screen holding a web view and nothing more: created only when a
// tab descriptor names it, it loads whatever feed its detail base is given
// and shows no page of its own. Upright portrait only.
#pragma once
#include <memory>

#include "framework/screens/AMDetailViewController.h"
#include "platform/services/web/WebView.h"

namespace zv {

class PullToRefreshWebViewController : public AMDetailViewController {
 public:
  ZV_CLASS_NAME(PullToRefreshWebViewController, AMDetailViewController)
  using AMDetailViewController::AMDetailViewController;

  // Makes the class known by name to the screen factory (no row of its own).
  static void registerClass();

  std::shared_ptr<platform::WebView> webView;
  int tab_id = 0;

  // A web view filling the screen, unless an interface file gave one.
  void loadView() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
};

}  // namespace zv
