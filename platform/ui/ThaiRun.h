// Thai's run in the font Pango takes for it, as WordWidths shapes its cells
// directly (see ThaiCells.cpp).
#pragma once
#include <hb.h>
#include <pango/pango.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/ui/BlockRun.h"
#include "platform/ui/ScriptRun.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {

struct WordWidths::ThaiRun : BlockRun {
  ThaiRun() : BlockRun(HB_SCRIPT_THAI) {}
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
};

}  // namespace platform
