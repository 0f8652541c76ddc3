// Text measured word by word: the one Pango set-up that labels, the
// renderer and web pages share, and per font a table of the widths of the
// words it has shaped. Titles repeat their words far more than their whole
// text, so a list of titles never measured before costs a table look-up per
// word rather than a Pango layout per title. Per thread, like Pango's own
// objects; the interface uses it on the main thread only.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFont PangoFont;
typedef struct _PangoGlyphString PangoGlyphString;

namespace platform {

// Unhinted metrics and unrounded glyph positions: a layout is the same in
// points whatever scale it is later drawn at. This thread's one context.
PangoContext* pangoTextContext();

// A new description (the caller frees it) of a DejaVu family at a size in points.
PangoFontDescription* newPangoDescription(const std::string& family, bool bold, bool italic, double size);

// One font's table of shaped words. Widths are in Pango units, exactly what
// a layout of the word alone gives.
class WordWidths {
 public:
  struct Extent {
    int width = 0;     // logical advance
    int inkRight = 0;  // right edge of the ink from the word's start; 0 with no ink
  };

  WordWidths(const std::string& family, bool bold, bool italic, double size);
  ~WordWidths();
  WordWidths(const WordWidths&) = delete;
  WordWidths& operator=(const WordWidths&) = delete;

  // word is valid UTF-8 (broken bytes are replaced before shaping).
  Extent of(std::string_view word);
  int spaceWidth() const { return space_; }

  // A word shaped once for drawing, as a layout of it alone shapes it: the
  // glyphs of its one run, drawn with their baseline at the current point.
  // Shaping is most of what drawing a word through a layout costs, and
  // pages draw the same words on every paint.
  struct Glyphs {
    PangoFont* font = nullptr;
    PangoGlyphString* glyphs = nullptr;
  };
  // Null where the word's layout is more than one run (a fallback font,
  // mixed directions) or more than one line: the caller draws a layout.
  const Glyphs* glyphsOf(std::string_view word);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  PangoFontDescription* description_ = nullptr;
  PangoLayout* layout_ = nullptr;  // given each new word in turn
  std::unordered_map<std::string, Extent, Hash, std::equal_to<>> words_;
  std::unordered_map<std::string, Glyphs, Hash, std::equal_to<>> drawn_;  // glyphs null: draw a layout
  void forgetDrawn();
  void setLayoutText(std::string_view word);
  int space_ = 0;
};

// The table of a family ("DejaVu Sans"), weight, slant and size in points.
WordWidths& wordWidthsFor(const std::string& family, bool bold, bool italic, double size);

// The size TextLayout gives text wrapped at words within maxWidth (above 0),
// at most maxLines lines (0: no limit), worked out from the font's word
// widths. Empty where word widths can't be exact: scripts Pango shapes
// across words or breaks inside words, a word wider than the line, line
// breaks and tabs, spaces at either end, broken UTF-8. The caller then asks
// Pango.
std::optional<Size> measureWrappedWords(const std::string& text, const Font& font, double maxWidth, int maxLines);

}  // namespace platform
