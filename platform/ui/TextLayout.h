// Text laid out with Pango the one way that measureText and every drawing of
// text share, so a label sized by measurement holds exactly what is drawn.
// Lines sit at a fixed pitch of the font's whole line height. Main thread only.
#pragma once
#include <cairo.h>

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace platform {

class TextLayout {
 public:
  // maxWidth 0: no wrapping. maxLines 0: no limit. Wrapping modes (and any
  // mode when more than one line is allowed) break at words; with one line
  // the truncating modes ellipsize and Clip cuts at the box when drawn.
  // A truncating mode also ellipsizes the last line that maxLines allows.
  TextLayout(const std::string& text, const Font& font, double maxWidth = 0,
             LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Whole points: the widest line (ink included) and lineCount() lines.
  Size size() const;
  int lineCount() const;
  double lineHeight() const { return lineHeight_; }

  // Draws the lines from box's top, each placed in box's width by alignment.
  // Nothing is drawn outside box when clip is set.
  void draw(cairo_t* cr, const Rect& box, TextAlignment alignment, const Color& color, bool clip = true) const;

  // The DejaVu family a platform font name draws with.
  static std::string familyFor(const Font& font);
  // The whole-point line height of a font (what Font::lineHeight answers).
  static double lineHeightOf(const Font& font);
  // The size a font is drawn at: its own, within what Pango can lay out.
  static double usablePointSize(double size);

 private:
  double lineWidth(int index) const;

  PangoLayout* layout_ = nullptr;
  double maxWidth_ = 0;
  int lines_ = 0;
  double lineHeight_ = 0;
  double baseline_ = 0;
};

}  // namespace platform
