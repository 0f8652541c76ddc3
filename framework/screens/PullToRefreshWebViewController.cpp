/*
 * Builds a portrait-only screen around one web view that fills the root view, and registers the
 * class so that a tab can name it.
 */
#include "framework/screens/PullToRefreshWebViewController.h"

#include "framework/screens/TabScreenRegistry.h"

namespace zv {

void PullToRefreshWebViewController::registerClass() { TabScreenRegistry::add<PullToRefreshWebViewController>(); }

void PullToRefreshWebViewController::loadView() {
  AMDetailViewController::loadView();
  // A web view already set once the base has loaded is kept; a second would replace it.
  if (webView) return;
  auto root = view();
  webView = std::make_shared<platform::WebView>(root->bounds());
  webView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  root->addSubview(webView);
}

bool PullToRefreshWebViewController::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

}  // namespace zv
