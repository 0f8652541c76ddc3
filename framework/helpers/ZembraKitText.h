// How tall a text becomes when wrapped to a width, measured with the fonts
// the renderer draws with, for screens that size rows and bubbles to their
// text. Class operations only; main thread.
#pragma once
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace zv {

class ZembraKitText {
 public:
  static constexpr double kDefaultFontSize = 10.0;
  static constexpr double kHeightLimit = 20000.0;

  // The size of text in the system font of fontSize, wrapped at words within
  // width, no taller than kHeightLimit; (0, 0) without a text.
  static platform::Size calcTextHeight(const std::optional<std::string>& text, double width,
                                       double fontSize = kDefaultFontSize);
  // The same for a text there is: lists ask row after row, with no copy.
  static platform::Size calcTextHeight(const std::string& text, double width, double fontSize = kDefaultFontSize);
};

}  // namespace zv
