#include "platform/ui/Font.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/TextLayout.h"

namespace platform {

Font Font::named(const std::string& name, double size) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Style words follow the family ("Arial-BoldItalicMT", "Helvetica-Oblique").
  auto dash = lower.find('-');
  std::string style = dash == std::string::npos ? "" : lower.substr(dash + 1);
  Font font{name, size, false, false};
  font.bold = style.find("bold") != std::string::npos || style.find("black") != std::string::npos ||
              style.find("heavy") != std::string::npos;
  font.italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
  return font;
}

double Font::lineHeight() const { return TextLayout::lineHeightOf(*this); }

Size measureText(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode, int maxLines) {
  return TextLayout(text, font, maxWidth, mode, maxLines).size();
}

}  // namespace platform
