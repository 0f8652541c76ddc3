/*
 * Makes the screen as a tab would, by the class name in its descriptor, then checks that its web
 * view is empty and fills it, and that landscape is refused.
 */
#include "framework/screens/PullToRefreshWebViewController.h"

#include <gtest/gtest.h>

#include "framework/screens/TabScreenRegistry.h"

namespace zv {

TEST(PullToRefreshWebViewController, ATabNamingItGetsAnEmptyUprightWebScreen) {
  PullToRefreshWebViewController::registerClass();
  platform::Value tab{{"ViewController", "PullToRefreshWebViewController"}, {"tab_id", "31"}};
  auto screen = std::dynamic_pointer_cast<PullToRefreshWebViewController>(
      TabScreenRegistry::create(platform::stringValue(tab, "ViewController")));
  ASSERT_NE(screen, nullptr);
  // This call has to precede the webView checks: loading the view runs loadView, which fills the
  // pointer.
  ASSERT_NE(screen->view(), nullptr);
  ASSERT_NE(screen->webView, nullptr);
  EXPECT_EQ(screen->webView->currentURL(), "") << "it loads no page of its own";
  EXPECT_EQ(screen->webView->frame(), screen->view()->bounds());
  EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation::LandscapeRight));
}

}  // namespace zv
