// Thai's run in the font Pango takes for it, as WordWidths shapes its cells
// directly (see ThaiCells.cpp).
#pragma once
#include <hb.h>
#include <pango/pango.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/ui/ScriptRun.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {

struct WordWidths::ThaiRun {
  PangoFont* font = nullptr;
  hb_font_t* shapingFont = nullptr;  // the font's own, alive while it is
  hb_buffer_t* buffer = nullptr;
  std::vector<hb_feature_t> features;
  hb_script_t script = HB_SCRIPT_THAI;
  hb_language_t language = nullptr;
  int space = 0;  // the font's space, as the run shapes it
  hb_set_t* attaching = nullptr;  // the glyphs of the lookups that attach marks
  // By character from U+0E00: whether a word may hold it, the font Pango
  // takes it from being the run's.
  bool ofTheRun[128] = {};
  // Cells shaped alone, by their characters (each from U+0E00, plus one, a
  // byte each: eight at most), open addressing; key 0 is an empty slot.
  struct Unit {
    std::uint64_t key = 0;
    int width = 0;
    int inkRight = 0;   // from the unit's start; 0 with no ink
    bool sums = false;  // false: a mark leads it, which may reach into the cell before
  };
  std::vector<Unit> units;
  // Units of one or two characters (many of a word's) by their key, made
  // as first measured: a look-up in a table that stays in the cache.
  static constexpr std::uint64_t kShortKeys = 129 << 8;
  std::vector<Unit> shortUnits;
  // By glyph, where its ink ends from its origin, as the font gives it.
  static constexpr int kUnknownInk = INT_MIN, kNoInk = INT_MIN + 1;
  std::vector<int> inkOfGlyph;
  std::size_t used = 0;
  std::size_t shaped = 0;

  ThaiRun() = default;
  ThaiRun(const ThaiRun&) = delete;
  ThaiRun& operator=(const ThaiRun&) = delete;
  ~ThaiRun() {
    if (buffer) hb_buffer_destroy(buffer);
    if (attaching) hb_set_destroy(attaching);
    if (font) g_object_unref(font);
  }
};

}  // namespace platform
