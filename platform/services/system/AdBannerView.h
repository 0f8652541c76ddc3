// A banner for ads: it asks its delegate for the application key, and shows
// an ad when the runner or a test delivers one (or reports a failure), the
// way an ad network's answer would arrive. Banners alive are findable, so
// a delivery reaches every one on screen.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

class AdBannerView;
class ViewController;

class AdBannerViewDelegate {
 public:
  virtual ~AdBannerViewDelegate() = default;
  // The application key of the ad service; empty: no ads are asked for.
  virtual std::string applicationKey(AdBannerView&) = 0;
  // Where a tapped ad would show its page.
  virtual std::shared_ptr<ViewController> viewControllerForPresentingModalView(AdBannerView&) { return nullptr; }
  // An ad arrived; adSize() tells its size.
  virtual void bannerViewDidLoadAd(AdBannerView&) {}
  virtual void bannerViewDidFailToReceiveAd(AdBannerView&, const Error&) {}
};

class AdBannerView : public View {
 public:
  ZV_CLASS_NAME(AdBannerView, View)
  // Phone banners are 320 x 50, tablet ones 728 x 90.
  static Size standardAdSize();
  static std::shared_ptr<AdBannerView> create(std::weak_ptr<AdBannerViewDelegate> delegate);
  AdBannerView();

  void setDelegate(std::weak_ptr<AdBannerViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<AdBannerViewDelegate> delegate() const { return delegate_.lock(); }
  bool isBannerLoaded() const { return loaded_; }
  Size adSize() const { return adSize_; }
  const std::string& adText() const { return adText_; }
  // The key the delegate gave at the last request.
  const std::string& applicationKey() const { return key_; }

  // The ad service's side, for the runner and tests: an ad for every live
  // banner (on the main loop), or a failure for each.
  static void deliverAd(const std::string& text, std::optional<Size> size = std::nullopt);
  static void failAds(const Error& error);
  static std::vector<std::shared_ptr<AdBannerView>> liveBanners();

  std::string visibleText() const override { return loaded_ ? adText_ : ""; }
  std::string dumpDetails() const override;

 private:
  void receive(const std::string& text, Size size);
  void fail(const Error& error);
  std::weak_ptr<AdBannerViewDelegate> delegate_;
  bool loaded_ = false;
  Size adSize_;
  std::string adText_;
  std::string key_;
};

}  // namespace platform
