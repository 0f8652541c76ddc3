// The mini player's bar: the bar proper with its buttons, title, time and
// progress, and a volume pop-up that opens above it. Only the bar (and the
// pop-up while it shows) take touches; the rest of the view's rectangle lets
// them through to the screens below.
#pragma once
#include <memory>

#include "framework/media/CustomProgressBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zv {

class LittleMediaPlayerView : public platform::View {
 public:
  ZV_CLASS_NAME(LittleMediaPlayerView, View)
  using View::View;

  bool pointInside(platform::Point point) const override;

  std::shared_ptr<platform::Button> playButton;
  std::shared_ptr<platform::Button> pauseButton;
  std::shared_ptr<platform::Label> musicTimeLabel;
  std::shared_ptr<platform::Label> musicTitleLabel;
  std::shared_ptr<platform::View> playerBarView;
  std::shared_ptr<platform::View> volumeBarView;
  std::shared_ptr<platform::Button> adjustButton;
  std::shared_ptr<platform::ImageView> volumeBack;
  std::shared_ptr<platform::ImageView> volumeBlue;
  std::shared_ptr<CustomProgressBar> musicTimeProgress;
  std::shared_ptr<platform::ImageView> backgroundImageView;
  std::shared_ptr<platform::Button> backwordButton;
  std::shared_ptr<platform::Button> volumeIconButton;
  std::shared_ptr<platform::Button> forwardButton;
};

}  // namespace zv
