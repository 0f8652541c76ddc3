// A font by family name and size in points, and the text measurement the
// screens lay out with. Measurement and drawing both go through Pango with
// the same fonts, so what a screen measures is what the renderer draws.
#pragma once
#include <string>

#include "platform/ui/Geometry.h"

namespace platform {

struct Font {
  std::string name = "Helvetica";  // platform names map onto the installed DejaVu faces
  double pointSize = 17;
  bool bold = false;
  bool italic = false;
  static Font systemFont(double size) { return Font{"Helvetica", size, false, false}; }
  static Font boldSystemFont(double size) { return Font{"Helvetica-Bold", size, true, false}; }
  static Font named(const std::string& name, double size);  // "-Bold"/"-Oblique" suffixes set the style
  double lineHeight() const;
  bool operator==(const Font&) const = default;
};

enum class LineBreakMode { WordWrap, CharacterWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class TextAlignment { Left, Center, Right };

// Size of text drawn in font, wrapped at maxWidth (0: one line, no wrap),
// limited to maxLines lines (0: no limit). Heights are whole lines.
Size measureText(const std::string& text, const Font& font, double maxWidth = 0,
                 LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0);

}  // namespace platform
