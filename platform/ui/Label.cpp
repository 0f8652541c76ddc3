/*
 * Measures a label's text to size it and to place it within given bounds. Both paths go through
 * measureText with the label's font and break mode; empty text skips it and takes no height.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextLayout.h"

namespace platform {

Label::Label() { userInteractionEnabled = false; }
Label::Label(Rect frame) : View(frame) { userInteractionEnabled = false; }

Size Label::sizeThatFits(Size size) const {
  if (text.empty()) return {0, 0};
  // A width of 0 sets no limit, so a one-line label asks for its text's full width.
  double maxWidth = numberOfLines == 1 ? 0 : size.width;
  return measureText(text, font, maxWidth, lineBreakMode, numberOfLines);
}

Rect Label::textRectForBounds(Rect bounds, int numberOfLines) const {
  if (text.empty() || bounds.width() <= 0)
    return Rect(bounds.x(), bounds.y() + std::floor(bounds.height() / 2), bounds.width(), 0);
  // Only the lines the height holds show, as the renderer draws them.
  int fit = std::max(1, int(std::floor(bounds.height() / TextLayout::lineHeightOf(font) + 1e-6)));
  // With room for 2.5 lines fit is 2: limits of 0 and 3 become 2, 1 stays.
  if (numberOfLines <= 0 || numberOfLines > fit) numberOfLines = fit;
  double height = measureText(text, font, bounds.width(), lineBreakMode, numberOfLines).height;
  return Rect(bounds.x(), bounds.y() + std::floor((bounds.height() - height) / 2), bounds.width(), height);
}

Color Label::currentTextColor() const {
  if (highlighted && highlightedTextColor) return *highlightedTextColor;
  return textColor;
}

}  // namespace platform
