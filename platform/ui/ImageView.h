// Shows one image, placed by the view's contentMode; the renderer scales
// and clips it. Does not take touches unless told to.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class Image;

class ImageView : public View {
 public:
  ZV_CLASS_NAME(ImageView, View)
  ImageView();
  explicit ImageView(Rect frame);
  explicit ImageView(std::shared_ptr<Image> image);
  ~ImageView() override;

  // Every image view out of every window turns its pictures that can be
  // decoded again from their bytes back to those bytes, as a map does with
  // its tiles: a screen left behind keeps what it shows, not its pixels,
  // and decodes them again if shown again. Main thread; the renderer calls
  // it after drawing a window.
  static void letPixelsGoOutOfWindows();
  // What lets go of the pixels a holder of pictures other than a view keeps
  // for nothing but itself (a memory cache); run after the views let go.
  static void alsoLetPixelsGo(std::function<void()> letGo);

  // The image drawn now: highlightedImage while highlighted, when set.
  std::shared_ptr<Image> currentImage() const;
  std::string dumpDetails() const override;
  // The image's size in points (the size given, without one).
  Size sizeThatFits(Size size) const override;

  std::shared_ptr<Image> image;
  std::shared_ptr<Image> highlightedImage;
  bool highlighted = false;
  std::vector<std::shared_ptr<Image>> animationImages;
  double animationDuration = 0;
  void startAnimating() { animating_ = !animationImages.empty(); }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

 private:
  bool animating_ = false;
};

}  // namespace platform
