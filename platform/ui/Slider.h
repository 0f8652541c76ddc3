// A value between a minimum and a maximum picked along a track; a tap moves
// the thumb to the tapped place and sends ValueChanged.
#pragma once
#include <memory>

#include "platform/ui/Control.h"

namespace platform {

class Image;

class Slider : public Control {
 public:
  ZV_CLASS_NAME(Slider, Control)
  Slider();
  explicit Slider(Rect frame);

  double value() const { return value_; }
  // Clamped to the range; programmatic, so no ValueChanged.
  void setValue(double value, bool animated = false);
  // The user dragged the thumb to value: clamped, then ValueChanged.
  void userSetValue(double value);
  void handleTap(Point point) override;
  std::string dumpDetails() const override;

  double minimumValue = 0;
  double maximumValue = 1;
  bool continuous = true;
  std::shared_ptr<Image> minimumValueImage, maximumValueImage;

 private:
  double value_ = 0;
};

}  // namespace platform
