// Devanagari's run in the font Pango takes for it, as WordWidths shapes its
// syllables directly (see DevanagariWords.cpp).
#pragma once
#include <hb.h>
#include <pango/pango.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/ui/BlockRun.h"
#include "platform/ui/ScriptRun.h"
#include "platform/ui/WordMeasurer.h"
#include "platform/ui/ZeroedArray.h"

namespace platform {

struct WordWidths::DevanagariRun : BlockRun {
  DevanagariRun() : BlockRun(HB_SCRIPT_DEVANAGARI) {}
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
};

}  // namespace platform
