// What a shown popover puts in front of the window: a clear layer over the
// whole window (a tap on it, outside the content, asks to close the
// popover) and the content controller's view in a rounded frame.
#pragma once
#include <functional>
#include <memory>

#include "platform/ui/Control.h"

namespace platform {

class PopoverView : public Control {
 public:
  ZV_CLASS_NAME(PopoverView, Control)
  PopoverView();

  void setContent(const std::shared_ptr<View>& content, Rect frame);
  const std::shared_ptr<View>& frameView() const { return frame_; }
  void handleTap(Point point) override;
  int overlayLevel() const override { return 1; }

  // Set by the popover controller; called for taps outside the content.
  std::function<void()> onTapOutside;

 private:
  std::shared_ptr<View> frame_;
};

}  // namespace platform
