// What the two calculator screens share: their number reading, the
// feed's background picture, and the see-through strip over the top of the
// screen that a tap uses to leave a field.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace zv {

class CalculatorForm {
 public:
  CalculatorForm() = delete;
  static constexpr int kOverlayTag = 10101;
  static constexpr int kBackgroundTag = 1999;

  // The leading number of a text as a person writes it in the app's locale
  // (en_US): white space and a "$" skipped, an optional sign, digits with ","
  // between groups of three, an optional "." and decimals; whatever follows
  // is ignored ("10%" is 10). nullopt when the text does not start with a number.
  static std::optional<double> leadingNumber(const std::string& text);

  // The tap strip over the top of view (155 points high, 832 on tablets).
  // above: laid just over that view (a background) rather than over
  // everything, so the form's controls still take their own taps.
  static void addOverlay(platform::View& view, std::function<void()> onTap, const platform::View* above = nullptr);
  // true when there was one.
  static bool removeOverlay(platform::View& view);

  static std::shared_ptr<platform::Label> label(platform::Rect frame, double fontSize = 15);
  static std::shared_ptr<platform::TextField> field(platform::Rect frame);
};

}  // namespace zv
