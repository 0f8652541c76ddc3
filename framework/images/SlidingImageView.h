// The home screens' strip of background pictures: the home reply's
// imagesInOrder side by side, moving on by one every 4 seconds (sliding, or
// cross-fading with slidingEnabled 2) and back to the first after the
// last, paused while the user scrolls by hand. A tap on a picture opens the
// tab the reply links to it (linkedTabs) through the delegate.
#pragma once
#include <memory>
#include <vector>

#include "framework/images/AsyncImageView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

namespace zv {

// The home screen's side: opens a tab descriptor as it opens any tab.
class SlidingImageViewDelegate {
 public:
  virtual ~SlidingImageViewDelegate() = default;
  virtual void moveToControllerWithDic(const platform::Value& tab) = 0;
};

class SlidingImageView : public platform::ScrollView,
                         public platform::ScrollViewDelegate,
                         public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(SlidingImageView, ScrollView)
  static constexpr int kFirstImageTag = 1011;
  static constexpr double kAdvanceSeconds = 4.0;
  static constexpr double kFadeSeconds = 0.7;

  SlidingImageView();
  explicit SlidingImageView(platform::Rect frame);
  ~SlidingImageView() override;

  // Keeps the reply and the delegate; with manyImages "YES" and pictures
  // in imagesInOrder, lays one picture per strip width and starts loading
  // them all. A picture already cached reports before this returns.
  void initializeSlidingView(const platform::Value& detail, std::weak_ptr<SlidingImageViewDelegate> delegate);

  // One picture reported (with or without an image): the content grows by
  // one page; after the last, the advance starts.
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

  void startTimerForSlidingAnimation();
  void stopTimerForSlidingAnimation();
  void updateSlidingImages();
  // A tap on picture index.
  void slidingImage(int index);
  void moveToSlidingController(const platform::Value& entry);

  void scrollViewWillBeginDragging(platform::ScrollView&) override;
  void scrollViewDidEndDecelerating(platform::ScrollView&) override;

  // 0 none, 2 cross-fade, any other positive value slide.
  long long animationForSlidingEnabled = 0;
  std::shared_ptr<platform::Timer> startTimer;
  long long countOfimagesInOrder = 0;
  platform::Value detailDictionary;
  std::weak_ptr<SlidingImageViewDelegate> delegate;

 private:
  void cancelDelayedStart();
  std::vector<std::shared_ptr<AsyncImageView>> pictures_;
  platform::TaskId delayedStart_ = 0;
};

}  // namespace zv
