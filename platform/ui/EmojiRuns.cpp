// Emoji, emoji sequences and pictographs in the run Pango gives them of
// their own, measured from that run's itemizing and shaping without a
// layout. A layout's extents ask the renderer for each glyph's ink box,
// which for a colour font of bitmaps (as emoji fonts are) decodes the
// glyph's picture: a list meeting hundreds of emoji decoded hundreds of
// PNGs on the main thread, nearly all of its time. Such a font's bitmaps
// carry their metrics beside the picture; the renderer's box is computed
// from those alone, and so is it here. Other fonts' glyphs ask the
// renderer as a layout does, which costs no picture.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/PreparedText.h"
#include "platform/ui/ScriptRun.h"
#include "platform/ui/TextClusters.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {

struct WordWidths::RunFace {
  PangoFont* font = nullptr;  // held
  // A font of colour bitmaps at fixed sizes: ink from each bitmap's metrics.
  bool bitmaps = false;
  cairo_scaled_font_t* scaled = nullptr;  // the font's own, alive while it is
  double xScale = 0, yScale = 0;          // the strike's size in pixels, as the renderer takes it
  cairo_matrix_t fontMatrix{};
  int space = 0;  // untouchedRunSpace's answer once asked; 0 not yet
  ~RunFace() {
    if (font) g_object_unref(font);
  }
  // The glyph's ink as the renderer's box gives it, in Pango units from the
  // glyph's origin; false where its metrics can't be read.
  bool inkOf(PangoGlyph glyph, PangoRectangle& ink) const {
    if (!bitmaps || glyph == PANGO_GLYPH_EMPTY) {  // an empty glyph (a selector Pango hides) is no ink
      pango_font_get_glyph_extents(font, glyph, &ink, nullptr);
      return true;
    }
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (!face) return false;
    // The bitmap's box, read with its record and no picture: the
    // renderer's, each edge out to a whole pixel of the strike, then in
    // the em and scaled by the font's matrix.
    const bool loaded = FT_Load_Glyph(face, glyph, FT_LOAD_COLOR | FT_LOAD_BITMAP_METRICS_ONLY) == 0 &&
                        face->glyph->format == FT_GLYPH_FORMAT_BITMAP;
    const FT_Glyph_Metrics metrics = face->glyph->metrics;
    cairo_ft_scaled_font_unlock_face(scaled);
    if (!loaded) return false;
    const FT_Pos x1 = metrics.horiBearingX & -64, x2 = (metrics.horiBearingX + metrics.width + 63) & -64;
    const FT_Pos y1 = (-metrics.horiBearingY) & -64, y2 = (-metrics.horiBearingY + metrics.height + 63) & -64;
    const double xBearing = double(x1) / 64.0 * (1 / xScale), width = double(x2 - x1) / 64.0 * (1 / xScale);
    const double yBearing = double(y1) / 64.0 * (1 / yScale), height = double(y2 - y1) / 64.0 * (1 / yScale);
    // The box through the font's matrix (a scale, checked): its user
    // space, as the renderer keeps a glyph's metrics.
    const double minX = xBearing * fontMatrix.xx, maxX = (xBearing + width) * fontMatrix.xx;
    const double minY = yBearing * fontMatrix.yy, maxY = (yBearing + height) * fontMatrix.yy;
    ink = {};
    // An empty box is no ink, as the renderer skips it.
    if (maxX - minX == 0 || maxY - minY == 0) return true;
    const double left = minX, right = left + (maxX - minX);
    const double top = minY, bottom = top + (maxY - minY);
    ink.x = pango_units_from_double(left);
    ink.width = pango_units_from_double(right - left);
    ink.y = pango_units_from_double(top);
    ink.height = pango_units_from_double(bottom - top);
    return true;
  }
};

void WordWidths::RunFaceDeleter::operator()(RunFace* face) const { delete face; }

WordWidths::RunFace* WordWidths::runFaceOf(PangoFont* font) {
  for (const auto& face : runFaces_)
    if (face->font == font) return face.get();
  std::unique_ptr<RunFace, RunFaceDeleter> face(new RunFace);
  face->font = PANGO_FONT(g_object_ref(font));
  cairo_scaled_font_t* scaled = PANGO_IS_CAIRO_FONT(font) ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)) : nullptr;
  // Drawn as its bitmaps are: no emboldening made up for a face the font
  // lacks (a bold title's emoji), which widens the renderer's box. A slant
  // made up for an italic one is in the font's matrix, checked below (a
  // strike's scaling to the size asked for is there too).
  FcPattern* pattern = PANGO_IS_FC_FONT(font) ? pango_fc_font_get_pattern(PANGO_FC_FONT(font)) : nullptr;
  FcBool embolden = FcFalse;
  const bool plain = pattern && !(FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden);
  if (plain && scaled && cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
    cairo_matrix_t matrix;
    cairo_scaled_font_get_font_matrix(scaled, &matrix);
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
      // The strike the renderer scales: the one the face's size was set to.
      int strike = -1;
      if (!FT_IS_SCALABLE(ft) && FT_HAS_FIXED_SIZES(ft) && FT_HAS_COLOR(ft) && ft->size)
        for (int i = 0; i < ft->num_fixed_sizes; ++i)
          if (((ft->available_sizes[i].x_ppem + 32) >> 6) == ft->size->metrics.x_ppem &&
              ((ft->available_sizes[i].y_ppem + 32) >> 6) == ft->size->metrics.y_ppem)
            strike = strike < 0 ? i : -2;  // two alike: not told apart
      if (strike >= 0 && matrix.xy == 0 && matrix.yx == 0 && matrix.x0 == 0 && matrix.y0 == 0 && matrix.xx > 0 &&
          matrix.yy > 0) {
        face->bitmaps = true;
        face->scaled = scaled;
        face->xScale = double(ft->available_sizes[strike].x_ppem) / 64.0;
        face->yScale = double(ft->available_sizes[strike].y_ppem) / 64.0;
        face->fontMatrix = matrix;
      }
      cairo_ft_scaled_font_unlock_face(scaled);
    }
  }
  runFaces_.push_back(std::move(face));
  return runFaces_.back().get();
}

int WordWidths::untouchedRunSpace(PangoFont* font) {
  RunFace* face = runFaceOf(font);
  if (face->space != 0) return face->space;
  face->space = kUnknownPair;
  hb_font_t* hb = pango_font_get_hb_font(font);
  hb_set_t* touched = hb ? glyphsAnyLookupTouches(hb_font_get_face(hb)) : nullptr;
  hb_codepoint_t glyph = 0;
  if (touched && hb_font_get_nominal_glyph(hb, ' ', &glyph) && !hb_set_has(touched, glyph))
    face->space = hb_font_get_glyph_h_advance(hb, glyph);
  if (touched) hb_set_destroy(touched);
  return face->space;
}

bool WordWidths::oneRunAlone(std::string_view text, Extent& extent, int& glyphCount) {
  if (oneRunProved_ < 0 || text.empty()) return false;
  PangoContext* context = pango_layout_get_context(layout_);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description_));
  GList* items = pango_itemize(context, text.data(), 0, int(text.size()), attributes, nullptr);
  pango_attr_list_unref(attributes);
  PangoItem* item = items && !items->next ? static_cast<PangoItem*>(items->data) : nullptr;
  bool measured = false;
  // One run, left to right, of a font other than this one's Latin run:
  // the font's own letters are measured as they always were.
  const PangoAnalysis* latin = latinAnalysis();
  if (item && item->offset == 0 && item->length == int(text.size()) && item->analysis.level == 0 &&
      item->analysis.font && latin && !sameFace(item->analysis.font, latin->font) &&
      item->analysis.extra_attrs == nullptr) {
    PangoGlyphString* glyphs = pango_glyph_string_new();
    pango_shape_item(item, text.data(), int(text.size()), nullptr, glyphs,
                     pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE);
    RunFace* face = runFaceOf(item->analysis.font);
    // The glyph string's extents as Pango sums them: the advances, and the
    // union of the inked glyphs' boxes, each at its place.
    int x = 0, inkLeft = 0, inkRight = 0;
    bool inked = false;
    measured = glyphs->num_glyphs > 0;
    for (int i = 0; i < glyphs->num_glyphs && measured; ++i) {
      const PangoGlyphInfo& info = glyphs->glyphs[i];
      PangoRectangle ink;
      if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0 || !face->inkOf(info.glyph, ink)) {
        measured = false;
        break;
      }
      if (ink.width != 0 && ink.height != 0) {
        const int left = x + ink.x + info.geometry.x_offset, right = left + ink.width;
        inkLeft = inked ? std::min(inkLeft, left) : left;
        inkRight = inked ? std::max(inkRight, right) : right;
        inked = true;
      }
      x += info.geometry.width;
    }
    glyphCount = glyphs->num_glyphs;
    // The layout's ink box is the run's; its right edge from the line's start.
    extent = {x, inked && inkRight - inkLeft > 0 ? inkRight : 0};
    pango_glyph_string_free(glyphs);
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  if (!measured) return false;
  if (oneRunProved_ == 0) {
    // The first text measured so is held to its layout once: anything
    // unlike (another renderer, another way to scale a strike) leaves such
    // text to layouts from then on.
    setLayoutText(text);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout_, &ink, &logical);
    const Extent laidOut{logical.width, ink.width > 0 ? ink.x + ink.width : 0};
    oneRunProved_ = laidOut.width == extent.width && laidOut.inkRight == extent.inkRight && logical.x == 0 ? 1 : -1;
    if (oneRunProved_ < 0) return false;
  }
  ++runsShapedAlone_;
  return true;
}

struct WordWidths::PreparedEmojiTables {
  struct Maps {
    std::unordered_map<std::uint32_t, Letter> letters;
    std::unordered_map<std::string, LaidOut, Hash, std::equal_to<>> words;
    std::unordered_map<std::string, unsigned char, Hash, std::equal_to<>> apart;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> spaces;
    PictographSpaces pictographSpaces;
  } kept;
  std::vector<std::pair<std::uint32_t, Letter>> paged;  // the letters below kPagedLetters
  bool proved = false;  // the runs measured alone matched their layout
};

void WordWidths::takePreparedEmoji(const std::shared_ptr<void>& prepared) {
  auto* tables = static_cast<PreparedEmojiTables*>(prepared.get());
  if (!tables) return;
  for (const auto& [c, shape] : tables->paged) {
    if (letterPages_.empty()) letterPages_.resize(kPagedLetters >> 8);
    std::unique_ptr<Letter[]>& page = letterPages_[c >> 8];
    if (!page) page = std::make_unique<Letter[]>(256);
    page[c & 0xFF] = shape;
  }
  // Their nodes become this table's: ours (a few, if any) join theirs.
  auto take = [](auto& ours, auto& theirs) {
    theirs.merge(ours);
    ours.swap(theirs);
  };
  take(letters_, tables->kept.letters);
  take(words_, tables->kept.words);
  take(apart_, tables->kept.apart);
  take(spacesBetween_, tables->kept.spaces);
  PictographSpaces& theirs = tables->kept.pictographSpaces;
  if (pictographSpaces_.used == 0) {
    std::swap(pictographSpaces_, theirs);
  } else {
    for (const PictographSpaces::Slot& slot : theirs.slots)
      if (slot.key != 0 && !pictographSpaces_.find(slot.key)) pictographSpaces_.put(slot.key, slot.verdict);
  }
  // Proved on the same font map: the first run measured here needs no layout of its own.
  if (tables->proved && oneRunProved_ == 0) oneRunProved_ = 1;
}

void WordWidths::prepareEmojiForOtherThreads(const std::string& family, bool bold, bool italic, double size) {
  // The font Pango gives an emoji: only a colour font of bitmaps, whose
  // layouts decode pictures, is prepared.
  const std::string smile = "\U0001F600";
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description_));
  GList* items =
      pango_itemize(pango_layout_get_context(layout_), smile.data(), 0, int(smile.size()), attributes, nullptr);
  pango_attr_list_unref(attributes);
  PangoFont* font = items && !items->next ? static_cast<PangoItem*>(items->data)->analysis.font : nullptr;
  if (font) g_object_ref(font);
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  const PangoAnalysis* latin = latinAnalysis();
  const bool colour = font && latin && PANGO_IS_FC_FONT(font) && runFaceOf(font)->bitmaps;
  FcCharSet* chars = nullptr;
  if (colour) FcPatternGetCharSet(pango_fc_font_get_pattern(PANGO_FC_FONT(font)), FC_CHARSET, 0, &chars);
  if (font) g_object_unref(font);
  if (!chars) return;
  // The tables it fills start empty, so that all they hold is handed over:
  // what this table measured before (ASCII, Devanagari) is set aside.
  auto tables = std::make_shared<PreparedEmojiTables>();
  std::swap(letters_, tables->kept.letters);
  std::swap(words_, tables->kept.words);
  std::swap(apart_, tables->kept.apart);
  std::swap(spacesBetween_, tables->kept.spaces);
  std::swap(pictographSpaces_, tables->kept.pictographSpaces);
  // How an emoji meets a word of letters across a space, either side, and
  // a title's first emoji before one: what a list of words with emoji
  // stuck to them asks of each.
  std::string title;
  auto meetings = [&](const std::string& emoji) {
    apartnessOf(emoji);
    title = "a" + emoji + " a";
    spaceBetween(title, std::string_view(title).substr(1, emoji.size()), std::string_view(title).substr(title.size() - 1),
                 space_, 1);
    title = emoji + " a";
    spaceBetween(title, std::string_view(title).substr(0, emoji.size()), std::string_view(title).substr(title.size() - 1),
                 space_, 1);
    title = "a " + emoji;
    spaceBetween(title, std::string_view(title).substr(0, 1), std::string_view(title).substr(2), space_, 1);
  };
  FcChar32 map[FC_CHARSET_MAP_SIZE], next = 0;
  for (FcChar32 base = FcCharSetFirstPage(chars, map, &next); base != FC_CHARSET_DONE;
       base = FcCharSetNextPage(chars, map, &next)) {
    for (FcChar32 c = base; c < base + 256; ++c) {
      if ((map[(c & 0xFF) >> 5] & (1u << (c & 31))) == 0 || !textmeasure::mayStartApartCluster(c) ||
          !textmeasure::standsAloneAsBox(c))
        continue;
      // Below, Latin's punctuation and signs: this font's letters.
      if (c < 0x2000) continue;
      char bytes[8];
      std::string emoji(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
      const std::size_t before = runsShapedAlone_;
      const Letter& shape = letter(c);
      if (runsShapedAlone_ > before && shape.single && !shape.box) meetings(emoji);
      // Kept whatever it measured (a symbol the face draws as text was
      // laid out): a word asks of its letter before it finds a selector
      // after it. With the apartness the meetings found kept on it.
      if (c < kPagedLetters) tables->paged.emplace_back(c, shape);
      // A symbol shown as text by default, with the selector asking for an emoji.
      if (c < 0x3000) {
        emoji.append("\uFE0F");
        Extent extent;
        if (int glyphs = 0; oneRunAlone(emoji, extent, glyphs)) {
          words_.emplace(emoji, LaidOut{extent});
          meetings(emoji);
        }
      }
    }
  }
  // Only what came of emoji: the emoji letters past the pages (the paged
  // ones are listed), the clusters, meetings and spaces.
  std::swap(letters_, tables->kept.letters);
  std::swap(words_, tables->kept.words);
  std::swap(apart_, tables->kept.apart);
  std::swap(spacesBetween_, tables->kept.spaces);
  std::swap(pictographSpaces_, tables->kept.pictographSpaces);
  tables->proved = oneRunProved_ > 0;
  // This table's own are back; the recent letters may point at either's.
  for (RecentLetter& recent : recentLetters_) recent = {};
  std::lock_guard<std::mutex> hold(textmeasure::preparedAsciiLock());
  textmeasure::preparedEmoji().push_back(
      {pango_context_get_font_map(pango_layout_get_context(layout_)), family, bold, italic, size, tables});
}

}  // namespace platform
