/*
 * Measures wrapped text in the system font, turning the height limit into a line count.
 */
#include "framework/helpers/ZembraKitText.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"

namespace zv {

platform::Size ZembraKitText::calcTextHeight(const std::optional<std::string>& text, double width, double fontSize) {
  if (!text) return {0, 0};
  return calcTextHeight(*text, width, fontSize);
}

platform::Size ZembraKitText::calcTextHeight(const std::string& text, double width, double fontSize) {
  platform::Font font = platform::Font::systemFont(fontSize);
  // Whole lines only, as many as the height limit holds.
  int lines = std::max(1, static_cast<int>(std::floor(kHeightLimit / font.lineHeight())));
  // With a line height of 12, the limit holds 1666 lines, or 19992 points. At least one line is
  // allowed even when a single line is taller than the limit.
  return platform::measureText(text, font, width, platform::LineBreakMode::WordWrap, lines);
}

}  // namespace zv
