/*
 * Measures and draws text with Pango, on a line grid of its own. The constructor settles font,
 * width, wrapping and ellipsis once and fixes the number of lines; size and draw then only read
 * that result. Both step by the same rounded-up line height, so what is drawn matches what was
 * measured. Line metrics come from a cache kept per thread, since working them out takes a layout
 * of its own.
 */
#include "platform/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <tuple>

#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

// The caller owns the description, and the deleter frees it. It is built from the same four values
// as the key in metricsOf, so fonts that share a key share their metrics.
std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)> descriptionFor(const Font& font) {
  return {newPangoDescription(TextLayout::familyFor(font), font.bold, font.italic,
                              TextLayout::usablePointSize(font.pointSize)),
          pango_font_description_free};
}

struct LineMetrics {
  double exactHeight = 0;  // Pango units / PANGO_SCALE, unrounded
  double baseline = 0;
};

// Looks first at the last font asked for, then in the map, and only then lays out a sample. Names
// that resolve to the same family share one map entry.
LineMetrics metricsOf(const Font& font) {
  // A list measures every row in the same font: the last font's metrics
  // answer it before its family name is worked out and looked up again.
  thread_local std::optional<std::pair<Font, LineMetrics>> lastAsked;
  if (lastAsked && lastAsked->first == font) return lastAsked->second;
  using Key = std::tuple<std::string, bool, bool, double>;
  thread_local std::map<Key, LineMetrics> cache;
  Key key{TextLayout::familyFor(font), font.bold, font.italic, TextLayout::usablePointSize(font.pointSize)};
  auto found = cache.find(key);
  if (found != cache.end()) {
    lastAsked.emplace(font, found->second);
    return found->second;
  }
  PangoLayout* layout = pango_layout_new(pangoTextContext());
  auto desc = descriptionFor(font);
  pango_layout_set_font_description(layout, desc.get());
  pango_layout_set_text(layout, "Ag", -1);
  PangoRectangle logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
  LineMetrics m{double(logical.height) / PANGO_SCALE, double(pango_layout_get_baseline(layout)) / PANGO_SCALE};
  g_object_unref(layout);
  // Drops everything rather than picking entries to evict, so the map never holds more than 257.
  // lastAsked has its own copy and isn't affected.
  if (cache.size() > 256) cache.clear();
  cache.emplace(key, m);
  lastAsked.emplace(font, m);
  return m;
}

bool truncating(LineBreakMode mode) {
  return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle ||
         mode == LineBreakMode::TruncateTail;
}

PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
  }
}

}  // namespace

// Compares only lower-case letters and digits, and only at the start of the name: "Times New
// Roman" becomes "timesnewroman" and gives the serif face, while "Sans Serif" becomes "sansserif",
// matches no prefix and falls to the sans one.
std::string TextLayout::familyFor(const Font& font) {
  std::string key;
  for (char c : font.name)
    if (std::isalnum(static_cast<unsigned char>(c))) key += char(std::tolower(static_cast<unsigned char>(c)));
  static const char* const serif[] = {"georgia", "times", "palatino", "baskerville", "bodoni", "didot",
                                      "cochin", "garamond", "bookantiqua", "hoefler", "dejavuserif", "serif"};
  static const char* const mono[] = {"courier", "menlo", "monaco", "consolas", "dejavusansmono", "monospace"};
  auto startsWith = [&](const char* prefix) { return key.rfind(prefix, 0) == 0; };
  for (const char* p : mono)
    if (startsWith(p)) return "DejaVu Sans Mono";
  for (const char* p : serif)
    if (startsWith(p)) return "DejaVu Serif";
  return "DejaVu Sans";
}

// Written as a negation so that NaN gets 17 too, as zero and negative sizes do; 9000 becomes 4096.
double TextLayout::usablePointSize(double size) {
  if (!(size > 0)) return 17;
  return std::min(size, 4096.0);
}

double TextLayout::lineHeightOf(const Font& font) { return std::ceil(metricsOf(font).exactHeight); }

TextLayout::TextLayout(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode,
                       int maxLines) {
  LineMetrics metrics = metricsOf(font);
  lineHeight_ = std::ceil(metrics.exactHeight);
  baseline_ = metrics.baseline;
  // Zero means no limit, and stands for infinite, NaN and non-positive widths. The cap keeps the
  // conversion to Pango units inside an int: 1e6 * 1024 is about 1.02e9.
  maxWidth_ = std::isfinite(maxWidth) && maxWidth > 0 ? std::min(maxWidth, 1e6) : 0;
  if (maxLines < 0) maxLines = 0;

  layout_ = pango_layout_new(pangoTextContext());
  auto desc = descriptionFor(font);
  pango_layout_set_font_description(layout_, desc.get());
  // Keeps the base direction from being taken from the text itself.
  pango_layout_set_auto_dir(layout_, FALSE);
  // Outside text may carry broken UTF-8, which Pango refuses.
  gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
  pango_layout_set_text(layout_, valid, -1);
  g_free(valid);

  bool oneLine = maxLines == 1;
  // A single truncated line gets its width below, together with its ellipsis; a single clipped
  // line gets none and runs on past the box.
  bool noWrap = oneLine && (truncating(mode) || mode == LineBreakMode::Clip);
  if (maxWidth_ > 0 && !noWrap) {
    pango_layout_set_width(layout_, int(maxWidth_ * PANGO_SCALE));
    pango_layout_set_wrap(layout_, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  }
  // The half line is slack against rounding: two lines of 20 allow a height of 50, which holds
  // both (40) but not a third (60). For one line, single paragraph mode keeps a line break in the
  // text from starting another.
  if (maxWidth_ > 0 && truncating(mode) && maxLines > 0) {
    pango_layout_set_width(layout_, int(maxWidth_ * PANGO_SCALE));
    pango_layout_set_ellipsize(layout_, ellipsizeFor(mode));
    if (oneLine) {
      pango_layout_set_single_paragraph_mode(layout_, TRUE);
    } else {
      // A height in Pango units limits the whole text, not each paragraph.
      pango_layout_set_height(layout_, int((maxLines + 0.5) * metrics.exactHeight * PANGO_SCALE));
    }
  }

  // Pango counts one line even in empty text. Where no ellipsis limits the layout it may hold more
  // lines than maxLines; those are left uncounted, and so neither measured nor drawn.
  lines_ = text.empty() ? 0 : pango_layout_get_line_count(layout_);
  if (maxLines > 0) lines_ = std::min(lines_, maxLines);
}

TextLayout::~TextLayout() {
  if (layout_) g_object_unref(layout_);
}

int TextLayout::lineCount() const { return lines_; }

// Takes the further right of the advance and the ink, so a slanted last glyph isn't cut: an
// advance to 100 with ink to 103 gives 103. A line of spaces has no ink.
double TextLayout::lineWidth(int index) const {
  PangoRectangle ink, logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, index), &ink, &logical);
  int right = std::max(logical.x + logical.width, ink.width > 0 ? ink.x + ink.width : 0);
  return double(right) / PANGO_SCALE;
}

// Rounds up before limiting, so the result never passes maxWidth_: 50.2 becomes 51, or 50.5 if
// that is the limit.
Size TextLayout::size() const {
  double width = 0;
  for (int i = 0; i < lines_; ++i) width = std::max(width, lineWidth(i));
  width = std::ceil(width);
  if (maxWidth_ > 0) width = std::min(width, maxWidth_);
  return Size{width, lines_ * lineHeight_};
}

void TextLayout::draw(cairo_t* cr, const Rect& box, TextAlignment alignment, const Color& color, bool clip) const {
  if (lines_ == 0) return;
  cairo_save(cr);
  if (clip) {
    cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
    cairo_clip(cr);
  }
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  for (int i = 0; i < lines_; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, i);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    double width = double(logical.width) / PANGO_SCALE;
    double offset = 0;
    if (alignment == TextAlignment::Center) offset = (box.width() - width) / 2;
    if (alignment == TextAlignment::Right) offset = box.width() - width;
    // A line wider than its box starts at the left edge: 130 in a box of 100 would centre at -15
    // and is moved to 0, while one of 60 starts at 20.
    offset = std::max(offset, 0.0);
    // Pango draws from the baseline: with a line height of 17 and a baseline of 13, the third line
    // sits at 2 * 17 + 13 = 47 below the box's top.
    cairo_move_to(cr, box.x() + offset - double(logical.x) / PANGO_SCALE, box.y() + i * lineHeight_ + baseline_);
    pango_cairo_show_layout_line(cr, line);
  }
  // Showing text leaves a current point behind, which the next arc drawn
  // would join with a line.
  cairo_new_path(cr);
  cairo_restore(cr);
}

}  // namespace platform
