// Thai measured without a layout, where a font of the machine has the
// script (none of the app's does): a list of other people's messages brings
// a new word in nearly every place, and a Pango layout of a title cost a
// hundred times what shaping its words does. As Devanagari's words are
// summed from their syllables (DevanagariWords.cpp), Thai's runs are summed
// from their cells: a letter (or a vowel written before or after one on
// the line, a digit) and the vowels and marks above, below and after it.
// HarfBuzz's Thai shaper moves nothing out of a cell, and a Thai font's
// substitutions mostly look at the cell's letter to pick a mark's form (a
// tone mark lower where no vowel stands above, one to the left beside a tall
// letter) or at its vowel below to pick the letter's (yo ying without its
// tail): where no rule of the font looks past a cell's start, nor joins
// glyphs across one, and its positioning only attaches marks, each cell
// shapes alone as in a word. So each cell is shaped once, alone, and a run
// is the sum of them, read from a table by their characters. A font with
// any other lookup, and any run with a character of another font, is left
// to a layout.
#include <hb-aat.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <cstring>
#include <string>

#include "platform/ui/LayoutTables.h"
#include "platform/ui/LineBreakClasses.h"
#include "platform/ui/PreparedText.h"
#include "platform/ui/ThaiRun.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
// Apart from DevanagariWords.cpp's helpers, which a unity build may put
// in the same unit.
namespace thai_cells {
using namespace layouttables;

// What a character of the block (by its index from U+0E00) is to a run's
// cells: one a cell may start with, or one that goes with what precedes it.
enum : unsigned char { kNotInWords = 0, kStarts = 1, kFollows = 2 };
// A cell starts with a consonant, a
// vowel written before or after it on the line, a digit or a sign; the
// vowels above and below, sara am (a nikhahit above and sara aa, as
// HarfBuzz splits it) and the tone and other marks go with it.
constexpr unsigned char kThaiKind(unsigned i) {
  if (i == 0x31 || (i >= 0x33 && i <= 0x3A) || (i >= 0x47 && i <= 0x4E)) return kFollows;
  if ((i >= 0x01 && i <= 0x30) || i == 0x32 || (i >= 0x3F && i <= 0x46) || (i >= 0x4F && i <= 0x5B)) return kStarts;
  return kNotInWords;
}
// A layout table's bytes, read within its length: a read past it leaves
// ok false and gives 0.
struct TableBytes {
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  mutable bool ok = true;
  std::uint32_t u16(std::size_t at) const {
    if (at + 2 > length) {
      ok = false;
      return 0;
    }
    return be16(data + at);
  }
  std::size_t u32(std::size_t at) const { return std::size_t(u16(at)) << 16 | u16(at + 2); }
};

// The index of glyph in the coverage table at at, or -1.
int coverageIndex(const TableBytes& t, std::size_t at, hb_codepoint_t glyph) {
  const std::uint32_t format = t.u16(at), count = t.u16(at + 2);
  if (format != 1 && format != 2) t.ok = false;
  for (std::uint32_t k = 0; k < count && t.ok; ++k) {
    if (format == 1 && t.u16(at + 4 + 2 * k) == glyph) return int(k);
    if (format == 2) {
      const std::size_t range = at + 4 + 6 * k;
      const std::uint32_t from = t.u16(range), to = t.u16(range + 2);
      if (glyph >= from && glyph <= to) return int(t.u16(range + 4) + glyph - from);
    }
  }
  return -1;
}

// glyph's class in the class definition at at (0 where there is none).
std::uint32_t classOf(const TableBytes& t, std::size_t at, hb_codepoint_t glyph) {
  if (at == 0) return 0;
  const std::uint32_t format = t.u16(at);
  if (format == 1) {
    const std::uint32_t from = t.u16(at + 2), count = t.u16(at + 4);
    return glyph >= from && glyph - from < count ? t.u16(at + 6 + 2 * (glyph - from)) : 0;
  }
  if (format != 2) t.ok = false;
  for (std::uint32_t k = 0, count = t.u16(at + 2); k < count && t.ok; ++k) {
    const std::size_t range = at + 4 + 6 * k;
    if (glyph >= t.u16(range) && glyph <= t.u16(range + 2)) return t.u16(range + 4);
  }
  return 0;
}

// Whether a substitution subtable (of type, at at) keeps to Thai's cells:
// in every rule, no glyph that may start a cell (or stand after a word:
// starts, sorted) stands anywhere but first in what the rule matches
// (backtrack, input and lookahead in the text's order), and no ligature
// takes one as a later part. A rule so made never reaches from one cell
// into the next. Lookups its rules apply are added to nested.
bool keepsToCells(const TableBytes& t, std::uint32_t type, std::size_t at, const std::vector<hb_codepoint_t>& starts,
                  std::vector<std::uint32_t>& nested) {
  auto starting = [&](hb_codepoint_t glyph) { return std::binary_search(starts.begin(), starts.end(), glyph); };
  auto coverageStarts = [&](std::size_t coverage) {
    return std::any_of(starts.begin(), starts.end(), [&](hb_codepoint_t g) { return coverageIndex(t, coverage, g) >= 0; });
  };
  auto records = [&](std::size_t from, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k) nested.push_back(t.u16(from + 4 * k + 2));
  };
  const std::uint32_t format = t.u16(at);
  switch (type) {
    case 1:
    case 2:
    case 3:
      return true;  // a glyph made one or several in its place
    case 4: {
      if (format != 1) return false;
      for (std::uint32_t i = 0, sets = t.u16(at + 4); i < sets && t.ok; ++i) {
        const std::size_t set = at + t.u16(at + 6 + 2 * i);
        for (std::uint32_t j = 0, count = t.u16(set); j < count && t.ok; ++j) {
          const std::size_t ligature = set + t.u16(set + 2 + 2 * j);
          for (std::uint32_t k = 1, parts = t.u16(ligature + 2); k < parts; ++k)
            if (starting(t.u16(ligature + 4 + 2 * (k - 1)))) return false;
        }
      }
      return t.ok;
    }
    case 5:
    case 6: {
      const bool chained = type == 6;
      if (format == 3) {
        // A coverage table for each place.
        std::size_t p = at + 2;
        std::uint32_t back = 0;
        if (chained) {
          back = t.u16(p);
          for (std::uint32_t k = 0; k + 1 < back; ++k)
            if (coverageStarts(at + t.u16(p + 2 + 2 * k))) return false;
          p += 2 + 2 * back;
        }
        const std::uint32_t input = t.u16(p);
        const std::size_t inputs = chained ? p + 2 : p + 4;
        for (std::uint32_t k = back > 0 ? 0 : 1; k < input; ++k)
          if (coverageStarts(at + t.u16(inputs + 2 * k))) return false;
        if (!chained) {
          records(inputs + 2 * input, t.u16(p + 2));
          return t.ok;
        }
        p = inputs + 2 * input;
        const std::uint32_t ahead = t.u16(p);
        for (std::uint32_t k = 0; k < ahead; ++k)
          if (coverageStarts(at + t.u16(p + 2 + 2 * k))) return false;
        p += 2 + 2 * ahead;
        records(p + 2, t.u16(p));
        return t.ok;
      }
      if (format != 1 && format != 2) return false;
      // Rules in sets, by their first glyph's coverage index (1) or class
      // (2); the rest of their places glyphs (1) or classes (2).
      const bool byClass = format == 2;
      const std::size_t coverage = at + t.u16(at + 2);
      auto definition = [&](std::size_t offsetAt) { return t.u16(offsetAt) ? at + t.u16(offsetAt) : 0; };
      const std::size_t backClasses = byClass && chained ? definition(at + 4) : 0;
      const std::size_t inputClasses = byClass ? definition(at + 4 + (chained ? 2 : 0)) : 0;
      const std::size_t aheadClasses = byClass && chained ? definition(at + 8) : 0;
      const std::size_t setsAt = at + 4 + (byClass ? (chained ? 6 : 2) : 0);
      auto startsAt = [&](std::uint32_t value, std::size_t classes) {
        if (!byClass) return starting(value);
        return std::any_of(starts.begin(), starts.end(), [&](hb_codepoint_t g) { return classOf(t, classes, g) == value; });
      };
      for (std::uint32_t i = 0, sets = t.u16(setsAt); i < sets && t.ok; ++i) {
        if (t.u16(setsAt + 2 + 2 * i) == 0) continue;
        const std::size_t set = at + t.u16(setsAt + 2 + 2 * i);
        // Whether the first glyph of the set's rules may start a cell.
        const bool firstStarts = std::any_of(starts.begin(), starts.end(), [&](hb_codepoint_t g) {
          const int index = coverageIndex(t, coverage, g);
          return index >= 0 && (byClass ? classOf(t, inputClasses, g) == i : std::uint32_t(index) == i);
        });
        for (std::uint32_t j = 0, count = t.u16(set); j < count && t.ok; ++j) {
          std::size_t p = set + t.u16(set + 2 + 2 * j);
          std::uint32_t back = 0;
          if (chained) {
            back = t.u16(p);
            for (std::uint32_t k = 0; k + 1 < back; ++k)
              if (startsAt(t.u16(p + 2 + 2 * k), backClasses)) return false;
            p += 2 + 2 * back;
          }
          if (back > 0 && firstStarts) return false;
          const std::uint32_t input = t.u16(p);
          const std::size_t inputs = chained ? p + 2 : p + 4;
          for (std::uint32_t k = 1; k < input; ++k)
            if (startsAt(t.u16(inputs + 2 * (k - 1)), inputClasses)) return false;
          const std::size_t afterInputs = inputs + 2 * (input > 0 ? input - 1 : 0);
          if (!chained) {
            records(afterInputs, t.u16(p + 2));
            continue;
          }
          p = afterInputs;
          const std::uint32_t ahead = t.u16(p);
          for (std::uint32_t k = 0; k < ahead; ++k)
            if (startsAt(t.u16(p + 2 + 2 * k), aheadClasses)) return false;
          p += 2 + 2 * ahead;
          records(p + 2, t.u16(p));
        }
      }
      return t.ok;
    }
    default:
      return false;  // reverse chaining, or unknown
  }
}

// Whether Thai's substitutions in the face keep to its cells, where
// HarfBuzz finds Thai's own script in them (elsewhere it substitutes by a
// table of its own, by what stands before a mark).
bool thaiSubstitutionsKeepToCells(hb_face_t* face, hb_font_t* font, hb_language_t language) {
  std::vector<unsigned> features, lookups;
  if (!featuresOf(face, HB_OT_TAG_GSUB, HB_SCRIPT_THAI, language, features)) return false;
  lookupsOf(face, HB_OT_TAG_GSUB, features, lookups);
  // What may start a cell, or follow a word in its run (a space), in any
  // form the lookups make of it; none of them a mark.
  hb_set_t* lookupSet = hb_set_create();
  for (unsigned lookup : lookups) hb_set_add(lookupSet, lookup);
  hb_set_t* startSet = hb_set_create();
  hb_codepoint_t glyph = 0;
  for (unsigned i = 0; i < 128; ++i)
    if (kThaiKind(i) == kStarts && hb_font_get_nominal_glyph(font, 0xE00 + i, &glyph)) hb_set_add(startSet, glyph);
  if (hb_font_get_nominal_glyph(font, ' ', &glyph)) hb_set_add(startSet, glyph);
  hb_ot_layout_lookups_substitute_closure(face, lookupSet, startSet);
  std::vector<hb_codepoint_t> starts;
  for (hb_codepoint_t g = HB_SET_VALUE_INVALID; hb_set_next(startSet, &g);) starts.push_back(g);
  hb_set_destroy(startSet);
  hb_set_destroy(lookupSet);
  for (hb_codepoint_t g : starts)
    if (hb_ot_layout_get_glyph_class(face, g) == HB_OT_LAYOUT_GLYPH_CLASS_MARK) return false;
  hb_blob_t* blob = hb_face_reference_table(face, HB_OT_TAG_GSUB);
  unsigned length = 0;
  TableBytes t{reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &length)), 0};
  t.length = length;
  const std::size_t list = t.u16(8);
  const std::uint32_t lookupCount = t.u16(list);
  std::vector<std::uint32_t> pending(lookups.begin(), lookups.end());
  std::vector<bool> checked(lookupCount, false);
  bool keeps = t.ok;
  while (keeps && !pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    if (index >= lookupCount) {
      keeps = false;
      break;
    }
    if (checked[index]) continue;
    checked[index] = true;
    const std::size_t lookup = list + t.u16(list + 2 + 2 * index);
    const std::uint32_t type = t.u16(lookup), flags = t.u16(lookup + 2), subtables = t.u16(lookup + 4);
    // Skipping base glyphs or ligatures, a rule could reach past a cell's start.
    keeps = (flags & 0x6) == 0;
    for (std::uint32_t s = 0; s < subtables && keeps; ++s) {
      std::size_t at = lookup + t.u16(lookup + 6 + 2 * s);
      std::uint32_t subtableType = type;
      if (type == 7) {
        subtableType = t.u16(at + 2);
        at += t.u32(at + 4);
      }
      keeps = keepsToCells(t, subtableType, at, starts, pending) && t.ok;
    }
  }
  hb_blob_destroy(blob);
  return keeps;
}

// Whether the face's layout tables let a cell shape alone as within a
// word, in the language system HarfBuzz picks for Thai in language:
// substitutions that keep to one (above); every positioning
// lookup one that moves a glyph by itself (single adjustment) or a mark
// onto the glyph before it, never looking past a base glyph; glyph classes
// that tell marks; no kerning table, no AAT tables. attaching: set to the
// glyphs of those lookups.
bool cellsShapeAlone(hb_font_t* font, hb_language_t language, hb_set_t* attaching) {
  hb_face_t* face = hb_font_get_face(font);
  return plainOpenType(face) && thaiSubstitutionsKeepToCells(face, font, language) &&
         positionsOnlyAttachMarks(face, HB_SCRIPT_THAI, language, attaching);
}

// A unit (a cell, or cells) from its glyphs as shaped: its advances and
// where its ink ends; false where a glyph is the notdef or moves vertically.
bool unitFromGlyphs(WordWidths::ThaiRun& run, const hb_glyph_info_t* infos,
                    const hb_glyph_position_t* positions, unsigned count, WordWidths::ThaiRun::Unit& unit) {
  ShapedGlyphs measured;
  if (count == 0 || !measureShapedGlyphs(run, infos, positions, count, measured)) return false;
  unit.width = measured.width;
  unit.inkRight = measured.inkRight;
  // A mark before the unit's first base glyph would go on the glyph before
  // it, the cell before's, where a lookup attaches it.
  unit.sums = !measured.ledByAttachingMark;
  return true;
}

// A unit shaped alone.
bool shapeUnit(WordWidths::ThaiRun& run, std::string_view text, WordWidths::ThaiRun::Unit& unit) {
  ++run.shaped;
  const unsigned count = shapeInRun(run, text);
  return unitFromGlyphs(run, hb_buffer_get_glyph_infos(run.buffer, nullptr),
                        hb_buffer_get_glyph_positions(run.buffer, nullptr), count, unit);
}

inline std::size_t slotOf(std::uint64_t key, std::size_t mask) {
  return std::size_t((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

// Where the cell of key lies in the run's table of short cells, or -1
// where it has no place there (longer, or not starting as a cell does).
inline std::ptrdiff_t cellSlot(const WordWidths::ThaiRun& run, std::uint64_t key) {
  using ThaiRun = WordWidths::ThaiRun;
  if (key == 0 || key >> 24 != 0) return -1;
  const unsigned first = run.cellPlace[(key & 0xFF) - 1];
  if (first == 0 || first & 0x80) return -1;
  unsigned after[2] = {0, 0};
  for (unsigned k = 0; k < 2; ++k) {
    const unsigned byte = unsigned(key >> (8 * (k + 1))) & 0xFF;
    if (byte == 0) break;
    const unsigned place = run.cellPlace[byte - 1];
    if (!(place & 0x80)) return -1;
    after[k] = place & 0x7F;
  }
  return std::ptrdiff_t(((first - 1) * (ThaiRun::kCellFollowers + 1) + after[0]) * (ThaiRun::kCellFollowers + 1) +
                        after[1]);
}

// The unit of key kept, or null.
const WordWidths::ThaiRun::Unit* knownUnit(const WordWidths::ThaiRun& run, std::uint64_t key) {
  const std::size_t mask = run.units.size() - 1;
  for (std::size_t at = slotOf(key, mask);; at = (at + 1) & mask) {
    const WordWidths::ThaiRun::Unit& slot = run.units[at];
    if (slot.key == key) return &slot;
    if (slot.key == 0) return nullptr;
  }
}

// Keeps a unit not kept yet.
const WordWidths::ThaiRun::Unit* keepUnit(WordWidths::ThaiRun& run, const WordWidths::ThaiRun::Unit& unit) {
  using Unit = WordWidths::ThaiRun::Unit;
  // Bounded: a long session's cells start afresh rather than grow without end.
  if (run.used >= (std::size_t(1) << 20)) {
    std::fill(run.units.begin(), run.units.end(), Unit{});
    run.used = 0;
  }
  std::size_t mask = run.units.size() - 1;
  if (2 * (run.used + 1) > run.units.size()) {
    std::vector<Unit> old(run.units.size() * 2);
    old.swap(run.units);
    mask = run.units.size() - 1;
    for (const Unit& kept : old) {
      if (kept.key == 0) continue;
      std::size_t at = slotOf(kept.key, mask);
      while (run.units[at].key != 0) at = (at + 1) & mask;
      run.units[at] = kept;
    }
  }
  std::size_t at = slotOf(unit.key, mask);
  while (run.units[at].key != 0) at = (at + 1) & mask;
  run.units[at] = unit;
  ++run.used;
  // A short cell that sums in the table of them too, once made.
  const std::ptrdiff_t slot = run.cells.size() != 0 && unit.sums && unit.width >= 0 ? cellSlot(run, unit.key) : -1;
  if (slot >= 0) run.cells[std::size_t(slot)] = {unit.width + 1, unit.inkRight};
  return &run.units[at];
}

// The unit of key (the text it stands for), shaped the first time it is asked for.
const WordWidths::ThaiRun::Unit* unitOf(WordWidths::ThaiRun& run, std::uint64_t key, std::string_view text) {
  if (const WordWidths::ThaiRun::Unit* known = knownUnit(run, key)) return known;
  WordWidths::ThaiRun::Unit shaped;
  shaped.key = key;
  if (!shapeUnit(run, text, shaped)) {
    shaped.sums = false;
    shaped.width = -1;
  }
  return keepUnit(run, shaped);
}

using PreparedThai = PreparedRun<bool, WordWidths::ThaiRun::Unit>;

// A unit's text from its characters (indices from the block's first) and key.
void shapeUnitOf(WordWidths::ThaiRun& run, std::initializer_list<unsigned> indices) {
  std::string text;
  std::uint64_t key = 0;
  unsigned k = 0;
  for (unsigned index : indices) {
    if (index == 0) continue;
    char bytes[8];
    text.append(bytes, std::size_t(g_unichar_to_utf8(0xE00 + index, bytes)));
    key |= std::uint64_t(index + 1) << (8 * k++);
  }
  unitOf(run, key, text);
}

// The run's table of short cells made, from the cells kept so far (those
// the launch prepared, or found before).
void makeCells(WordWidths::ThaiRun& run) {
  using ThaiRun = WordWidths::ThaiRun;
  unsigned starts = 0, followers = 0;
  for (unsigned i = 0; i < 128; ++i) {
    run.notALetter[i] = !textmeasure::thaiLetter(0xE00 + i);
    if (!run.ofTheRun[i]) continue;
    if (kThaiKind(i) == kStarts) run.cellPlace[i] = static_cast<unsigned char>(++starts);
    if (kThaiKind(i) == kFollows) run.cellPlace[i] = static_cast<unsigned char>(0x80 | ++followers);
  }
  run.cells.reset(ThaiRun::kCells);
  for (const ThaiRun::Unit& unit : run.units) {
    const std::ptrdiff_t slot = unit.key != 0 && unit.sums && unit.width >= 0 ? cellSlot(run, unit.key) : -1;
    if (slot >= 0) run.cells[std::size_t(slot)] = {unit.width + 1, unit.inkRight};
  }
}

constexpr unsigned countKind(unsigned char kind) {
  unsigned count = 0;
  for (unsigned i = 0; i < 128; ++i) count += kThaiKind(i) == kind;
  return count;
}
static_assert(countKind(kStarts) == WordWidths::ThaiRun::kCellStarts &&
              countKind(kFollows) == WordWidths::ThaiRun::kCellFollowers);

// A run whose cells are all short, kept and summing, summed from the
// table of them; false where any is not (or the run is not the font's
// Thai), for the look-up by key.
bool ofShortCells(const WordWidths::ThaiRun& run, std::string_view text, WordWidths::Extent& extent, int& widest,
                  bool& letters) {
  using ThaiRun = WordWidths::ThaiRun;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  int x = 0, inkRight = 0, wide = 0;
  bool inked = false;
  unsigned first = 0, followers = 0, after = 0;  // the open cell
  unsigned others = 0;
  auto close = [&] {
    const ThaiRun::Cell cell = run.cells[std::size_t(((first - 1) * (ThaiRun::kCellFollowers + 1) + (after >> 8)) *
                                                         (ThaiRun::kCellFollowers + 1) +
                                                     (after & 0xFF))];
    if (cell.widthPlusOne == 0) return false;
    const int width = cell.widthPlusOne - 1;
    wide = std::max(wide, width);
    if (cell.inkRight != 0) {
      inkRight = inked ? std::max(inkRight, x + cell.inkRight) : x + cell.inkRight;
      inked = true;
    }
    x += width;
    return true;
  };
  for (; p < end; p += 3) {
    // U+0E00 to U+0E7F: E0 B8 80 to E0 B9 BF.
    if (end - p < 3 || p[0] != 0xE0 || (p[1] & 0xFE) != 0xB8 || (p[2] & 0xC0) != 0x80) return false;
    const unsigned i = unsigned(p[1] & 1) << 6 | (p[2] & 0x3F);
    const unsigned place = run.cellPlace[i];
    others |= run.notALetter[i];
    if (place & 0x80) {
      if (first == 0 || followers == 2) return false;
      after |= (place & 0x7F) << (followers == 0 ? 8 : 0);
      ++followers;
    } else {
      if (place == 0 || (first != 0 && !close())) return false;
      first = place;
      followers = 0;
      after = 0;
    }
  }
  if (first == 0 || !close()) return false;
  extent = {x, inked ? inkRight : 0};
  widest = wide;
  letters = others == 0;
  return true;
}

}  // namespace thai_cells

WordWidths::ThaiRun* WordWidths::thaiRun() {
  using namespace thai_cells;
  if (thaiTried_) return thai_.get();
  thaiTried_ = true;
  auto run = std::make_unique<ThaiRun>();
  if (!openBlockRun(*run, "\u0E01", PANGO_SCRIPT_THAI, 0xE01)) return nullptr;
  hb_face_t* face = hb_font_get_face(run->shapingFont);
  const hb_language_t language = run->language;
  // What the launch found of the same font off the main thread, where it did.
  bool usable = false;
  const auto take = [&](const PreparedThai& prepared) {
    usable = prepared.usable;
    if (!usable) return;
    prepared.giveTo(*run, run->ofTheRun);
    run->units = prepared.units;
    run->used = prepared.used;
  };
  if (PreparedThai::find(face, pangoDescriptionKey(description_), language, take)) {
    if (!usable) return nullptr;
    thai_ = std::move(run);
    return thai_.get();
  }
  run->attaching = hb_set_create();
  if (!cellsShapeAlone(run->shapingFont, language, run->attaching)) return nullptr;
  run->units.resize(4096);
  run->inkOfGlyph.assign(hb_face_get_glyph_count(face), ThaiRun::kUnknownInk);
  const std::array<bool, 128> ofTheRun =
      ofBlockRun(*run, "\u0E01", 0xE00, PANGO_SCRIPT_THAI, [](unsigned i) { return kThaiKind(i) != kNotInWords; });
  std::copy(ofTheRun.begin(), ofTheRun.end(), std::begin(run->ofTheRun));
  // The space between two words of the run: the font's own, alone.
  ThaiRun::Unit space;
  if (!shapeUnit(*run, " ", space) || hb_buffer_get_length(run->buffer) != 1) return nullptr;
  run->space = space.width;
  run->shaped = 0;
  thai_ = std::move(run);
  return thai_.get();
}

void WordWidths::prepareThaiForOtherThreads() {
  using namespace thai_cells;
  // Only where some font has the script: a launch prepares it for any list.
  if (textmeasure::noInstalledFontHas(0xE01)) return;
  const ThaiRun* run = thaiRun();
  auto prepared = std::make_unique<PreparedThai>();
  prepared->description = pangoDescriptionKey(description_);
  if (!faceOfLetter(layout_, "\u0E01", prepared->face, prepared->language)) return;
  prepared->usable = run != nullptr;
  if (run) {
    ThaiRun& shaping = *thai_;
    // The cells of a consonant alone, with a vowel above or below, a tone
    // mark, or both, and the vowels written beside one.
    for (unsigned consonant = 0x01; consonant <= 0x2E; ++consonant)
      for (unsigned vowel : {0u, 0x31u, 0x34u, 0x35u, 0x36u, 0x37u, 0x38u, 0x39u, 0x33u, 0x47u, 0x4Cu})
        for (unsigned tone : {0u, 0x48u, 0x49u, 0x4Au, 0x4Bu}) {
          if (tone != 0 && (vowel == 0x47 || vowel == 0x4C)) continue;
          // A tone mark is written before sara am.
          if (vowel == 0x33)
            shapeUnitOf(shaping, {consonant, tone, vowel});
          else
            shapeUnitOf(shaping, {consonant, vowel, tone});
        }
    for (unsigned vowel : {0x30u, 0x32u, 0x40u, 0x41u, 0x42u, 0x43u, 0x44u, 0x45u}) shapeUnitOf(shaping, {vowel});
    prepared->takeFrom(*run, run->ofTheRun);
    prepared->units = run->units;
    prepared->used = run->used;
  }
  PreparedThai::publish(std::move(prepared));
}

int WordWidths::thaiSpace() const { return thai_ ? thai_->space : space_; }

std::size_t WordWidths::thaiShapings() const { return thai_ ? thai_->shaped : 0; }

bool WordWidths::ofThaiInItsFont(std::string_view text, Extent& extent, int* widestCell, bool* lettersOnly) {
  using namespace thai_cells;
  ThaiRun* run = thaiRun();
  if (!run || text.empty()) return false;
  using Unit = ThaiRun::Unit;
  if (run->cells.size() == 0) makeCells(*run);
  {
    int widest = 0;
    bool letters = false;
    if (ofShortCells(*run, text, extent, widest, letters)) {
      if (widestCell) *widestCell = widest;
      if (lettersOnly) *lettersOnly = letters;
      return true;
    }
  }
  // The word's units (its cells):
  // where each lies, its key, and what it measures once known.
  struct Placed {
    std::uint32_t from, to;
    std::uint64_t key;  // 0: longer than a key holds
    const Unit* unit;
  };
  thread_local std::vector<Placed> units;
  units.clear();
  const unsigned char* const start = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* p = start;
  const unsigned char* const end = p + text.size();
  std::uint64_t key = 0;
  unsigned chars = 0;
  const unsigned char* unitStart = p;
  std::size_t missing = 0;
  unsigned others = 0;
  auto close = [&](const unsigned char* unitEnd) {
    const std::uint64_t kept = chars <= 8 ? key : 0;
    const Unit* unit = kept ? knownUnit(*run, kept) : nullptr;
    missing += unit == nullptr;
    units.push_back({std::uint32_t(unitStart - start), std::uint32_t(unitEnd - start), kept, unit});
  };
  for (; p < end; p += 3) {
    // U+0E00 to U+0E7F: E0 B8 80 to E0 B9 BF.
    if (end - p < 3 || p[0] != 0xE0 || (p[1] & 0xFE) != 0xB8 || (p[2] & 0xC0) != 0x80) return false;
    const unsigned i = unsigned(p[1] & 1) << 6 | (p[2] & 0x3F);
    const unsigned char kind = kThaiKind(i);
    if (kind == kNotInWords || !run->ofTheRun[i]) return false;
    others |= run->notALetter[i];
    // A cell starts at what may start one; a line breaks only between
    // cells (and, too narrow for a cell, before a sara am).
    if (kind == kStarts) {
      if (chars != 0) close(p);
      key = 0;
      chars = 0;
      unitStart = p;
    } else if (chars == 0 && !(i == 0x33 && p == start)) {
      // A sign with no letter before it; but a sara am starts what follows
      // a line broken before it.
      return false;
    }
    if (chars < 8) key |= std::uint64_t(i + 1) << (8 * chars);
    ++chars;
  }
  close(end);
  thread_local std::vector<Unit> alone;  // units shaped here: their own, not kept
  alone.clear();
  if (missing > 0) {
    alone.reserve(units.size());
    // A word with new units (the first list of a process: nearly every
    // one) is shaped once, whole, and each kept from its glyphs there:
    // they are its glyphs alone, and one shaping of a word costs less than
    // one of each of its cells.
    if (missing > 1) ++run->shaped;
    const unsigned count = missing > 1 ? shapeInRun(*run, text) : 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run->buffer, nullptr);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run->buffer, nullptr);
    // Clusters are byte offsets, ascending: each unit's glyphs lie together.
    unsigned g = 0;
    for (Placed& placed : units) {
      if (placed.unit) continue;
      Unit shaped;
      shaped.key = placed.key;
      bool measured;
      if (missing > 1) {
        while (g < count && infos[g].cluster < placed.from) ++g;
        unsigned last = g;
        while (last < count && infos[last].cluster < placed.to) ++last;
        measured = unitFromGlyphs(*run, infos + g, positions + g, last - g, shaped);
        g = last;
      } else {
        measured = shapeUnit(*run, text.substr(placed.from, placed.to - placed.from), shaped);
      }
      if (!measured) {
        shaped.sums = false;
        shaped.width = -1;
      }
      alone.push_back(shaped);
      placed.unit = &alone.back();
    }
  }
  int x = 0, inkRight = 0, widest = 0;
  bool inked = false, sums = true;
  for (const Placed& placed : units) {
    const Unit& unit = *placed.unit;
    // A sara am's nikhahit leads its unit where a line broke before it: it
    // starts the line, where no glyph is before it to go on.
    sums = sums && (unit.sums || (placed.from == 0 && (placed.key & 0xFF) == 0x33 + 1 && unit.width >= 0));
    widest = std::max(widest, unit.width);
    if (unit.inkRight != 0) {
      inkRight = inked ? std::max(inkRight, x + unit.inkRight) : x + unit.inkRight;
      inked = true;
    }
    x += unit.width;
  }
  // Kept once summed (keeping may move those kept before) and all found: a
  // word may hold a unit twice.
  for (const Unit& unit : alone)
    if (unit.key != 0 && !knownUnit(*run, unit.key)) keepUnit(*run, unit);
  if (!sums) return false;
  extent = {x, inked ? inkRight : 0};
  if (widestCell) *widestCell = widest;
  if (lettersOnly) *lettersOnly = others == 0;
  return true;
}

bool WordWidths::ofThaiInItsFontPiece(std::string_view text, int room, Extent whole, std::size_t& pieceBytes,
                                      Extent& piece) {
  using namespace thai_cells;
  if (whole.width <= room || text.size() < 6 || text.size() % 3 != 0) return false;
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  auto indexAt = [&](std::size_t at) { return unsigned(bytes[at + 1] & 1) << 6 | (bytes[at + 2] & 0x3F); };
  // A line breaks between cells, and before a sara am inside one: Pango
  // shapes the piece it breaks off again, alone, so a break inside a cell
  // gives the cells before it and the cell's start shaped as a cell of its
  // own (the line after starts with the sara am). The last break whose
  // piece fits is taken, or the first: Pango's widths of the breaks it does
  // not shape again differ from these by a part of a cell, far less than
  // the margin within which it shapes them.
  std::size_t bestBytes = 0;
  Extent best, sum;
  auto join = [](Extent before, Extent after) {
    if (after.inkRight != 0) before.inkRight = std::max(before.inkRight, before.width + after.inkRight);
    before.width += after.width;
    return before;
  };
  // Whether the break at at, of a piece so wide, is taken and the next one
  // is to be tried.
  bool unknown = false;
  auto consider = [&](std::size_t at, Extent candidate) {
    // Pieces grow along the run: where one would not, the breaks are not known.
    if (bestBytes != 0 && candidate.width < best.width) {
      unknown = true;
      return false;
    }
    if (bestBytes != 0 && candidate.width > room) return false;
    bestBytes = at;
    best = candidate;
    return true;
  };
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at + 3;
    while (end < text.size() && kThaiKind(indexAt(end)) == kFollows) end += 3;
    bool more = true;
    for (std::size_t inside = at + 3; inside < end && more; inside += 3) {
      if (indexAt(inside) != 0x33) continue;
      Extent start;
      if (!ofThaiInItsFont(text.substr(at, inside - at), start)) return false;
      more = consider(inside, join(sum, start));
    }
    if (!more) break;
    Extent cell;
    if (!ofThaiInItsFont(text.substr(at, end - at), cell)) return false;
    sum = join(sum, cell);
    at = end;
    if (at == text.size() || !consider(at, sum)) break;
  }
  if (unknown || bestBytes == 0) return false;
  pieceBytes = bestBytes;
  piece = best;
  return true;
}

}  // namespace platform
