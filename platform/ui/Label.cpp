#include "platform/ui/Label.h"

namespace platform {

Label::Label() { userInteractionEnabled = false; }
Label::Label(Rect frame) : View(frame) { userInteractionEnabled = false; }

Size Label::sizeThatFits(Size size) const {
  if (text.empty()) return {0, 0};
  double maxWidth = numberOfLines == 1 ? 0 : size.width;
  return measureText(text, font, maxWidth, lineBreakMode, numberOfLines);
}

Color Label::currentTextColor() const {
  if (highlighted && highlightedTextColor) return *highlightedTextColor;
  return textColor;
}

}  // namespace platform
