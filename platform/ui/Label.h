// A read-only text: one line or wrapped, in one font and colour. The
// renderer draws it from these properties; sizeToFit measures with the
// same fonts.
#pragma once
#include <optional>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace platform {

class Label : public View {
 public:
  ZV_CLASS_NAME(Label, View)
  Label();
  explicit Label(Rect frame);

  // Wrapped at the current width when numberOfLines is not 1.
  Size sizeThatFits(Size size) const override;
  // Where the text is drawn within bounds, holding at most numberOfLines
  // lines (0: as many as fit): the full width, the text's own height,
  // centred vertically. A subclass moves it to place its text elsewhere.
  virtual Rect textRectForBounds(Rect bounds, int numberOfLines) const;
  std::string visibleText() const override { return text; }
  // The colour drawn now: highlightedTextColor while highlighted, when set.
  Color currentTextColor() const;

  std::string text;
  Font font = Font::systemFont(17);
  Color textColor = Color::black();
  std::optional<Color> highlightedTextColor;
  bool highlighted = false;
  bool enabled = true;
  std::optional<Color> shadowColor;
  Size shadowOffset{0, -1};
  TextAlignment textAlignment = TextAlignment::Left;
  int numberOfLines = 1;  // 0: as many as the text needs
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  bool adjustsFontSizeToFitWidth = false;
  double minimumFontSize = 0;
};

}  // namespace platform
