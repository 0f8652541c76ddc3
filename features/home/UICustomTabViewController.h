// One tile of the home screen's sub-tab grid: an icon over a one-line
// caption, laid out in the frame the home screen gives it. It tells the
// home screen when its icon has arrived (so the tile can fly in) and when
// it is tapped (so the tab it stands for opens). No interface file.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace zv {

class UICustomTabViewController;

class UICustomTabViewControllerDelegate {
 public:
  virtual ~UICustomTabViewControllerDelegate() = default;
  virtual void moveToController(UICustomTabViewController& tile) = 0;
  virtual void doAnimationAfterImageLoaded(UICustomTabViewController& tile, int animationDirection) = 0;
};

class UICustomTabViewController : public platform::ViewController, public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(UICustomTabViewController, ViewController)
  // The sides and corners the icon may fly in from.
  enum Direction { Top = 0, Right = 1, Bottom = 2, Left = 3, TopLeft = 4, TopRight = 5, BottomLeft = 6, BottomRight = 7 };
  static constexpr double kCaptionFontSize = 18;
  static constexpr double kCaptionHeight = 25;

  UICustomTabViewController();
  ~UICustomTabViewController() override;

  std::shared_ptr<AsyncImageView> btnTabImage;
  std::shared_ptr<platform::Label> lblTabTitle;
  std::weak_ptr<UICustomTabViewControllerDelegate> delegate;
  int animationDirection = Top;
  std::string tab_id;
  platform::Rect viewFrame;

  void setAnimationDirection(int direction) { animationDirection = direction; }

  // Frames the tile, lays out the icon (64 points square, 128 on tablets,
  // centred 3 points below the top) and the caption line along the bottom,
  // and starts the icon's download. A cached icon reports before this returns.
  void placeElementsInOrder(double x, double y, double width, double height, const std::string& caption,
                            const std::string& iconURL, const std::string& fontColor,
                            const std::string& fontBackgroundColor, const std::string& fontName,
                            const std::string& tabId);
  // A tap anywhere on the tile.
  void informDelegate();

  void loadView() override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 private:
  void dropIcon();
};

}  // namespace zv
