// What the runs of a block whose units WordWidths shapes directly
// (Devanagari's syllables, Thai's cells) share: the font Pango takes for the
// block, shaped on its own hb_font_t, and what is known of its glyphs.
#pragma once
#include <glib-object.h>
#include <hb.h>
#include <pango/pango.h>

#include <climits>
#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

struct BlockRun {
  explicit BlockRun(hb_script_t script) : script(script) {}
  BlockRun(const BlockRun&) = delete;
  BlockRun& operator=(const BlockRun&) = delete;
  ~BlockRun() {
    if (buffer) hb_buffer_destroy(buffer);
    if (attaching) hb_set_destroy(attaching);
    if (font) g_object_unref(font);
  }

  PangoFont* font = nullptr;
  hb_font_t* shapingFont = nullptr;  // the font's own, alive while it is
  hb_buffer_t* buffer = nullptr;
  std::vector<hb_feature_t> features;
  hb_script_t script;
  hb_language_t language = nullptr;
  int space = 0;  // the font's space, as the run shapes it
  hb_set_t* attaching = nullptr;  // the glyphs of the lookups that attach marks
  // By glyph, where its ink ends from its origin, as the font gives it.
  static constexpr int kUnknownInk = INT_MIN, kNoInk = INT_MIN + 1;
  std::vector<int> inkOfGlyph;
  std::size_t used = 0;
  std::size_t shaped = 0;
};

// Shapes text as Pango shapes the block's run: the glyphs stay in the run's
// buffer.
unsigned shapeInRun(BlockRun& run, std::string_view text);

// Glyphs as shaped in the run: their advances, where their ink ends from
// their start (0 with none), and whether a mark that a lookup attaches to
// the glyph before leads them, which may reach into the unit before.
struct ShapedGlyphs {
  int width = 0;
  int inkRight = 0;
  bool ledByAttachingMark = false;
};
// False where a glyph is the font's .notdef or moves vertically. Each
// glyph's ink is asked of the font once: a new unit is mostly glyphs met
// before.
bool measureShapedGlyphs(BlockRun& run, const hb_glyph_info_t* infos, const hb_glyph_position_t* positions,
                         unsigned count, ShapedGlyphs& measured);

}  // namespace platform
