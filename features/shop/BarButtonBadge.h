// The shop's cart button: a 30-point button with the cart picture and a
// count badge, as a bar button item; and CustomBadge, the red badge that
// sizes itself to its text.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace zv {

class CustomBadge : public platform::Label {
 public:
  ZV_CLASS_NAME(CustomBadge, Label)
  static constexpr double kHeight = 22;
  // A badge just wide enough for value (never narrower than it is high).
  static std::shared_ptr<CustomBadge> customBadgeWithString(const std::string& value);
};

class BarButtonBadge {
 public:
  BarButtonBadge() = delete;
  static constexpr double kButtonSize = 30;
  // atRight: the badge reaches out to the left of the button (x = 5 - its
  // width); otherwise it stands at x = 20.
  static std::shared_ptr<platform::BarButtonItem> barButtonWithImage(const std::shared_ptr<platform::Image>& image,
                                                                     const std::string& badgeString, bool atRight,
                                                                     std::function<void()> action);
};

}  // namespace zv
