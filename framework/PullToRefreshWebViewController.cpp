/*
 * Provides a portrait-only detail screen filled by a web view, and registers it by name with the
 * class registry as a kind of AMDetailViewController.
 */
#include "framework/PullToRefreshWebViewController.h"

#include "platform/ui/ClassRegistry.h"

namespace zv {

void PullToRefreshWebViewController::registerClass() {
  platform::ClassRegistry::shared().add("PullToRefreshWebViewController", "AMDetailViewController",
                                        [] { return std::make_shared<PullToRefreshWebViewController>(); });
}

void PullToRefreshWebViewController::loadView() {
  AMDetailViewController::loadView();
  // A web view already present after the base class has loaded is kept; otherwise one is made that
  // resizes with the screen.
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
