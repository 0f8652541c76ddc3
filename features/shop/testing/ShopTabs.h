// The shop's tabs on the shared feature-tab harness, over HTTPS too (the
// store service is reached only over verified HTTPS), with what is the
// shop's own: replies of any kind (the Magento proxy answers XML) and its
// tab shown once its store information and categories have come.
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "features/shop/ProductViewController.h"
#include "features/shop/ShopScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "testing/TempDir.h"

namespace zvtest {

class ShopTabs : public FeatureTabs {
 protected:
  explicit ShopTabs(std::string appCode = "shoptest")
      : FeatureTabs(std::move(appCode), zv::ShopScreens::registerScreens, OverHttps{}) {}

  // A reply of the business under its whole file name: "cart_magento_product@tab_id=9.xml".
  void writeFixture(const std::string& file, const std::string& text) {
    zvtest::writeFile(fixtures.path() / business / file, text);
  }
  void writeFixture(const std::string& file, const platform::Value& reply) { writeFixture(file, reply.dump()); }

  // The shop tab of tab as the tab bar shows it, its first loads ended.
  std::shared_ptr<zv::ProductViewController> openShop(int tab) {
    auto shop = show<zv::ProductViewController>(tabDescriptor("ProductViewController", "Chandlery", tab));
    if (!shop) return nullptr;
    EXPECT_TRUE(runUntil([&] { return shop->allowLoadingOFContentsOfViewAppear && !shop->loading_; }));
    settleAll();
    window->layoutIfNeeded();
    return shop;
  }
};

}  // namespace zvtest
