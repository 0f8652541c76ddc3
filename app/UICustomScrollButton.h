// One tab tile of the grid layout's overlay menu: an optional background
// picture under a colour tint, the tab's icon and, if asked, its label. A
// tap anywhere on it asks the delegate to open the tab. Its look comes from
// the settings record, or from the tab descriptor of a tab marked
// "custom_design".
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace zv {

class UICustomScrollButton;

class UICustomScrollButtonDelegate {
 public:
  virtual ~UICustomScrollButtonDelegate() = default;
  // A tile was tapped: open the tab with this tab_id.
  virtual void moveToController(const std::string& tabId) = 0;
  virtual void doAnimationAfterImageLoaded(UICustomScrollButton& tile, int animationDirection) {
    (void)tile;
    (void)animationDirection;
  }
};

class UICustomScrollButton : public platform::ViewController, public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(UICustomScrollButton, ViewController)
  UICustomScrollButton();
  ~UICustomScrollButton() override;

  std::string tab_id;
  std::weak_ptr<UICustomScrollButtonDelegate> delegate;
  std::shared_ptr<AsyncImageView> imgTabBackground;
  std::shared_ptr<platform::View> tintView;
  std::shared_ptr<AsyncImageView> imgTabIcon;
  std::shared_ptr<platform::Label> lblTabTitle;
  // Without an interface file there is no button to hold the overlay, so
  // it never shows; the tile sets no image on it either.
  std::shared_ptr<platform::ImageView> imgTabOverLay;
  std::shared_ptr<platform::Button> btnTabButton;
  platform::Rect viewFrame;
  int animationDirection = 0;

  void viewDidLoad() override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override {
    return orientation == platform::InterfaceOrientation::Portrait;
  }

  // The look from the descriptor (custom_design "YES") or the settings
  // record, then the long form.
  void placeElementsInOrder(platform::Rect frame, const platform::Value& tab);
  void placeElementsInOrder(platform::Rect frame, const std::string& labelTitle, const std::string& buttonImageURL,
                            const std::string& fontColor, const std::string& fontBackgroundColor,
                            const std::string& fontName, const std::string& customTabId, const std::string& iconName,
                            const std::string& buttonImageTintColor, const std::string& tintColorAlpha,
                            const std::string& tabShowText);
  // The tint's alpha for a tab_tint_opacity text: 0 under 1 %, else the
  // percentage, 10 points lighter above 30 %.
  static double tintAlpha(const std::string& opacityPercent);
  // tab_icon followed by TabImage, illegal characters escaped as UTF-8.
  static std::string iconAddress(const std::string& prefix, const std::string& fileName);

  void informDelegate();
  // The background picture arrived: redrawn a little larger than the tile.
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 private:
  std::shared_ptr<platform::TapGestureRecognizer> tap_;
};

}  // namespace zv
