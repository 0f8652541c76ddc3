// An on/off switch; a tap flips it and sends ValueChanged.
#pragma once
#include <optional>

#include "platform/ui/Control.h"

namespace platform {

class Switch : public Control {
 public:
  ZV_CLASS_NAME(Switch, Control)
  Switch();
  explicit Switch(Rect frame);

  bool isOn() const { return on_; }
  // Programmatic: no ValueChanged.
  void setOn(bool on, bool /*animated*/ = false) { on_ = on; }
  void handleTap(Point point) override;
  std::string visibleText() const override { return on_ ? "ON" : "OFF"; }

  std::optional<Color> onTintColor;

 private:
  bool on_ = false;
};

}  // namespace platform
