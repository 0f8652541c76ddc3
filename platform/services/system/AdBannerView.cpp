/*
 * Keeps a list of weak references to the banners made through create, and sends each live one an
 * ad or a failure as a task on the main loop. When an ad's task runs, the banner asks its delegate
 * for a key, then stores the ad and reports it, or fails if the key is empty. The mutex guards the
 * list only, not the banners' own fields.
 */
#include "platform/services/system/AdBannerView.h"

#include <mutex>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"

namespace platform {
namespace {

std::mutex& bannerRegistryMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::weak_ptr<AdBannerView>>& bannerRegistry() {
  static std::vector<std::weak_ptr<AdBannerView>> v;
  return v;
}

}  // namespace

Size AdBannerView::standardAdSize() { return Screen::main().isPad() ? Size{728, 90} : Size{320, 50}; }

AdBannerView::AdBannerView() : View(Rect(0, 0, standardAdSize().width, standardAdSize().height)) {}

std::shared_ptr<AdBannerView> AdBannerView::create(std::weak_ptr<AdBannerViewDelegate> delegate) {
  auto banner = std::make_shared<AdBannerView>();
  banner->setDelegate(std::move(delegate));
  std::lock_guard lock(bannerRegistryMutex());
  // Released banners leave expired entries behind; clearing them here keeps the list from growing
  // with each banner made.
  std::erase_if(bannerRegistry(), [](const auto& w) { return w.expired(); });
  bannerRegistry().push_back(banner);
  return banner;
}

std::vector<std::shared_ptr<AdBannerView>> AdBannerView::liveBanners() {
  std::lock_guard lock(bannerRegistryMutex());
  std::vector<std::shared_ptr<AdBannerView>> out;
  for (const auto& w : bannerRegistry()) {
    if (auto b = w.lock()) out.push_back(b);
  }
  return out;
}

void AdBannerView::deliverAd(const std::string& text, std::optional<Size> size) {
  Size s = size.value_or(standardAdSize());
  for (const auto& banner : liveBanners()) {
    // The task holds a weak reference, so a banner released before the loop runs is skipped
    // instead of being kept alive.
    std::weak_ptr<AdBannerView> weak = banner;
    RunLoop::main().post([weak, text, s] {
      if (auto b = weak.lock()) b->receive(text, s);
    });
  }
}

void AdBannerView::failAds(const Error& error) {
  for (const auto& banner : liveBanners()) {
    std::weak_ptr<AdBannerView> weak = banner;
    RunLoop::main().post([weak, error] {
      if (auto b = weak.lock()) b->fail(error);
    });
  }
}

void AdBannerView::receive(const std::string& text, Size size) {
  auto d = delegate_.lock();
  key_ = d ? d->applicationKey(*this) : "";
  if (key_.empty()) {
    fail(Error{"AdBanner", 1, "no application key for the ad service"});
    return;
  }
  // The fields are set before the delegate is told, since it may read adSize() or adText() from
  // inside the callback.
  loaded_ = true;
  adText_ = text;
  adSize_ = size;
  if (d) d->bannerViewDidLoadAd(*this);
}

void AdBannerView::fail(const Error& error) {
  // adSize_ keeps the last ad's size, so loaded_ has to be checked before using it, as dumpDetails
  // does.
  loaded_ = false;
  adText_.clear();
  if (auto d = delegate_.lock()) d->bannerViewDidFailToReceiveAd(*this, error);
}

std::string AdBannerView::dumpDetails() const {
  if (!loaded_) return "no ad";
  return "ad " + std::to_string(static_cast<int>(adSize_.width)) + "x" +
         std::to_string(static_cast<int>(adSize_.height));
}

}  // namespace platform
