// Devanagari's run in the font Pango takes for it, as WordWidths shapes its
// syllables directly (see DevanagariWords.cpp).
#pragma once
#include <hb.h>
#include <pango/pango.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/ui/ScriptRun.h"
#include "platform/ui/WordMeasurer.h"
#include "platform/ui/ZeroedArray.h"

namespace platform {

struct WordWidths::DevanagariRun {
  PangoFont* font = nullptr;
  hb_font_t* shapingFont = nullptr;  // the font's own, alive while it is
  hb_buffer_t* buffer = nullptr;
  std::vector<hb_feature_t> features;
  hb_script_t script = HB_SCRIPT_DEVANAGARI;
  hb_language_t language = nullptr;
  int space = 0;  // the font's space, as the run shapes it
  hb_set_t* attaching = nullptr;  // the glyphs of the lookups that attach marks
  // By character from U+0900: what it is to a word's syllables (0: no word
  // holds it: it is none of the block's letters, signs, digits and dandas,
  // or Pango takes it from another font), read from a table rather than
  // found by comparisons each character of a list.
  unsigned char kindOf[128] = {};
  // Syllables (a run of them that a line never breaks inside) shaped alone,
  // by their characters (each from U+0900, plus one, a byte each: eight at
  // most); key 0 is an empty slot.
  struct Unit {
    static constexpr int kDoesNotSum = -1;  // width of a unit whose glyphs can't be summed
    std::uint64_t key = 0;
    int width = 0;
    int inkRight = 0;  // from the unit's start; 0 with no ink
    // False where a mark leads it, which may reach into the syllable
    // before, or its glyphs could not be measured.
    bool sums() const { return width != kDoesNotSum; }
  };
  // In pages mapped apart from the heap: a fresh process's first list
  // fills its tables sparsely.
  using Units = ZeroedArray<Unit>;
  // Units of three characters or more, by key, open addressing.
  Units units;
  // Units of one or two characters (most of a word's) by their key: a
  // look-up in a table whose few slots in use stay in the cache.
  static constexpr std::uint64_t kShortKeys = 129 << 8;
  Units shortUnits;
  // By glyph, where its ink ends from its origin, as the font gives it.
  static constexpr int kUnknownInk = INT_MIN, kNoInk = INT_MIN + 1;
  std::vector<int> inkOfGlyph;
  std::size_t used = 0;
  std::size_t shaped = 0;

  DevanagariRun() = default;
  DevanagariRun(const DevanagariRun&) = delete;
  DevanagariRun& operator=(const DevanagariRun&) = delete;
  ~DevanagariRun() {
    if (buffer) hb_buffer_destroy(buffer);
    if (attaching) hb_set_destroy(attaching);
    if (font) g_object_unref(font);
  }
};

}  // namespace platform
