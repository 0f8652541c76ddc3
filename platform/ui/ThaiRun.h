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
#include "platform/ui/ZeroedArray.h"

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
  // Cells of up to three characters that sum (nearly all of a word's) by
  // their characters' places: what starts one, by its place among those
  // that may (1 on), and the two after it, by theirs among those that go
  // with one (1 on, 0 none). A cell's advance plus one (0: not known here)
  // and its ink: a look-up in a table that stays in the cache, of pages
  // touched only where their cells are met.
  struct Cell {
    std::int32_t widthPlusOne = 0;
    std::int32_t inkRight = 0;
  };
  static constexpr unsigned kCellStarts = 70, kCellFollowers = 17;
  static constexpr std::size_t kCells = std::size_t(kCellStarts) * (kCellFollowers + 1) * (kCellFollowers + 1);
  ZeroedArray<Cell> cells;
  // By character from U+0E00, of the run's: its place among those that
  // start a cell (1 on), or among those that go with one (0x80 | 1 on); 0
  // for the rest.
  unsigned char cellPlace[128] = {};
  // By character from U+0E00: 1 for a digit or sign (no letter, vowel or mark).
  unsigned char notALetter[128] = {};
};

}  // namespace platform
