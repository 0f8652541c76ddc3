/*
 * Drives banners through the static delivery calls and runs the main loop by hand, so the state
 * before and after a queued delivery can both be checked. BannerOwner plays the delegate and logs
 * its callbacks as short strings. Each test holds the owner in a shared_ptr, because the banner
 * refers to it only weakly.
 */
#include "platform/services/system/AdBannerView.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/services/system/Device.h"

namespace platform {
namespace {

struct BannerOwner : AdBannerViewDelegate {
  std::string key = "a1b2c3";
  std::vector<std::string> calls;
  std::string applicationKey(AdBannerView&) override { return key; }
  void bannerViewDidLoadAd(AdBannerView& b) override {
    calls.push_back("loaded " + std::to_string(static_cast<int>(b.adSize().width)));
  }
  void bannerViewDidFailToReceiveAd(AdBannerView&, const Error& e) override { calls.push_back("failed " + e.message); }
};

TEST(AdBannerView, AnAdArrivesWhenTheServiceSaysSo) {
  auto owner = std::make_shared<BannerOwner>();
  auto banner = AdBannerView::create(owner);
  EXPECT_FALSE(banner->isBannerLoaded());
  // 300 differs from the standard widths, 320 and 728, so "loaded 300" shows that the given size
  // was used.
  AdBannerView::deliverAd("Half price pizza", Size{300, 50});
  EXPECT_TRUE(owner->calls.empty());  // on the main loop
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(owner->calls, std::vector<std::string>{"loaded 300"});
  EXPECT_TRUE(banner->isBannerLoaded());
  EXPECT_EQ(banner->applicationKey(), "a1b2c3");
  EXPECT_EQ(banner->visibleText(), "Half price pizza");

  AdBannerView::failAds(Error{"AdBanner", 2, "no fill"});
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(owner->calls.back(), "failed no fill");
  EXPECT_FALSE(banner->isBannerLoaded());
}

TEST(AdBannerView, WithoutAKeyNoAdIsShown) {
  auto owner = std::make_shared<BannerOwner>();
  owner->key = "";
  auto banner = AdBannerView::create(owner);
  AdBannerView::deliverAd("Ad");
  RunLoop::main().runUntilIdle();
  EXPECT_FALSE(banner->isBannerLoaded());
  ASSERT_EQ(owner->calls.size(), 1u);
  // rfind with position 0 matches only at the start, so this tests for the prefix and leaves the
  // message open.
  EXPECT_EQ(owner->calls[0].rfind("failed", 0), 0u);
}

TEST(AdBannerView, StandardSizeFollowsTheDeviceAndGoneBannersAreSkipped) {
  // Set before create, as the frame takes its size in the constructor.
  Device::setProfile(DeviceProfile::tablet());
  auto owner = std::make_shared<BannerOwner>();
  auto banner = AdBannerView::create(owner);
  EXPECT_EQ(banner->frame().size, (Size{728, 90}));
  AdBannerView::deliverAd("Ad");
  // Released while the delivery is still queued: the task finds its weak reference expired and
  // calls nobody.
  banner.reset();
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(owner->calls.empty());
  EXPECT_TRUE(AdBannerView::liveBanners().empty());
}

}  // namespace
}  // namespace platform
