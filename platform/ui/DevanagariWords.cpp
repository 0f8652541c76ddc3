// Devanagari words measured without a layout, where a font of the machine
// has the script (none of the app's does). A list of other people's
// messages brings a new word in nearly every place, and a Pango layout of
// a title cost a hundred times what shaping its words does; shaping each
// word whole with HarfBuzz, as Pango's run of it does, was still most of a
// list's open. A word is its syllables: HarfBuzz's Indic shaper applies the
// font's substitutions within a syllable, and where the font positions
// glyphs only by themselves or marks on the glyph before them (no kerning,
// no pairs, no context), a syllable's glyphs and advances are the same
// shaped alone as in a word. So each run of syllables a line never breaks
// inside is shaped once, alone, and a word is the sum of them, read from a
// table by their characters. A font with any other lookup, and any word
// with a character of another font, is left to a layout.
#include <hb-aat.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "platform/ui/DevanagariRun.h"
#include "platform/ui/LayoutTables.h"
#include "platform/ui/PreparedText.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

// What a character of the block (by its index from U+0900) is to the run's
// syllables: one a syllable may start with (a letter, a digit, a danda), or
// one that goes with what precedes it (a vowel sign, a mark, the virama).
enum : unsigned char { kNotInWords = 0, kStarts = 1, kFollows = 2 };
constexpr unsigned char kDevanagariKind(unsigned i) {
  if (i <= 0x03 || (i >= 0x3A && i <= 0x3C) || (i >= 0x3E && i <= 0x4F) || (i >= 0x51 && i <= 0x57) || i == 0x62 ||
      i == 0x63)
    return kFollows;
  if ((i >= 0x04 && i <= 0x39) || i == 0x3D || i == 0x50 || (i >= 0x58 && i <= 0x61) || (i >= 0x64 && i <= 0x70) ||
      (i >= 0x72 && i <= 0x7F))
    return kStarts;
  return kNotInWords;
}
constexpr unsigned kVirama = 0x4D;

// The substitutions HarfBuzz's Indic shaper applies within a syllable
// whatever stands around it (not init, which it applies by the syllable's
// place in a word): a font whose substitutions are all of these shapes
// each syllable alone as in a word.
bool perSyllableFeature(hb_tag_t tag) {
  static constexpr hb_tag_t kTags[] = {
      HB_TAG('n', 'u', 'k', 't'), HB_TAG('a', 'k', 'h', 'n'), HB_TAG('r', 'p', 'h', 'f'), HB_TAG('r', 'k', 'r', 'f'),
      HB_TAG('p', 'r', 'e', 'f'), HB_TAG('b', 'l', 'w', 'f'), HB_TAG('a', 'b', 'v', 'f'), HB_TAG('h', 'a', 'l', 'f'),
      HB_TAG('p', 's', 't', 'f'), HB_TAG('v', 'a', 't', 'u'), HB_TAG('c', 'j', 'c', 't'), HB_TAG('p', 'r', 'e', 's'),
      HB_TAG('a', 'b', 'v', 's'), HB_TAG('b', 'l', 'w', 's'), HB_TAG('p', 's', 't', 's'),
      HB_TAG('h', 'a', 'l', 'n')};
  return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

// Whether the face's layout tables let a syllable shape alone as within a
// word, in the language system HarfBuzz picks for Devanagari in language:
// every substitution feature one the shaper keeps to a syllable; every
// positioning lookup one that moves a glyph by itself (single adjustment)
// or a mark onto the glyph before it, never looking past a base glyph;
// glyph classes that tell marks; no kerning table, no AAT tables.
// attaching: set to the glyphs of those lookups.
bool syllablesShapeAlone(hb_face_t* face, hb_language_t language, hb_set_t* attaching) {
  if (!layouttables::plainOpenType(face)) return false;
  std::vector<unsigned> features;
  layouttables::featuresOf(face, HB_OT_TAG_GSUB, HB_SCRIPT_DEVANAGARI, language, features);
  for (unsigned feature : features) {
    hb_tag_t tag = 0;
    unsigned one = 1;
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, feature, &one, &tag);
    if (one != 1 || !perSyllableFeature(tag)) return false;
  }
  return layouttables::positionsOnlyAttachMarks(face, HB_SCRIPT_DEVANAGARI, language, attaching);
}

using Run = WordWidths::DevanagariRun;
using Unit = Run::Unit;

// A unit (syllables) from its glyphs as shaped: its advances and where its
// ink ends. It does not sum where a glyph is the font's .notdef or moves
// vertically, or a mark leads it that a lookup attaches to the glyph before.
void measureUnit(Run& run, const hb_glyph_info_t* infos, const hb_glyph_position_t* positions, unsigned count,
                 Unit& unit) {
  unit.width = Unit::kDoesNotSum;
  unit.inkRight = 0;
  ShapedGlyphs measured;
  if (count == 0 || !measureShapedGlyphs(run, infos, positions, count, measured) || measured.ledByAttachingMark) return;
  unit.width = measured.width;
  unit.inkRight = measured.inkRight;
}

// A unit shaped alone.
void shapeUnit(Run& run, std::string_view text, Unit& unit) {
  ++run.shaped;
  const unsigned count = shapeInRun(run, text);
  measureUnit(run, hb_buffer_get_glyph_infos(run.buffer, nullptr), hb_buffer_get_glyph_positions(run.buffer, nullptr),
              count, unit);
}

// The units of each text shaped together in the run's buffer (text holds
// them one after another, each from its from to its to): a unit's glyphs
// are its glyphs alone, found by their clusters (byte offsets, ascending).
struct Placed {
  std::uint32_t from, to;
  std::uint64_t key;  // 0: longer than a key holds
  const Unit* unit;   // null: not known yet
};
template <typename Measured>
void shapeUnitsTogether(Run& run, std::string_view text, std::vector<Placed>& placed, Measured&& measured) {
  ++run.shaped;
  const unsigned count = shapeInRun(run, text);
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
  unsigned g = 0;
  for (Placed& one : placed) {
    if (one.unit) continue;
    Unit unit;
    unit.key = one.key;
    while (g < count && infos[g].cluster < one.from) ++g;
    unsigned last = g;
    while (last < count && infos[last].cluster < one.to) ++last;
    measureUnit(run, infos + g, positions + g, last - g, unit);
    g = last;
    measured(one, unit);
  }
}

// The table of units of three characters or more starts with room for a
// fresh process's first list: growing it is a copy into fresh pages.
constexpr std::size_t kFirstUnits = std::size_t(1) << 15;

inline std::size_t slotOf(std::uint64_t key, std::size_t mask) {
  return std::size_t((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

// The unit of key where it is kept: short ones (one or two characters,
// most of a word's) in their direct table, the rest by key. Null where not
// kept yet.
inline const Unit* keptUnit(const Run& run, std::uint64_t key) {
  if (key < Run::kShortKeys) {
    const Unit& unit = run.shortUnits[key];
    return unit.key == key ? &unit : nullptr;
  }
  const std::size_t mask = run.units.size() - 1;
  for (std::size_t at = slotOf(key, mask);; at = (at + 1) & mask) {
    const Unit& slot = run.units[at];
    if (slot.key == key) return &slot;
    if (slot.key == 0) return nullptr;
  }
}

// Keeps a unit not kept yet (keeping may move those kept before).
void keep(Run& run, const Unit& unit) {
  if (unit.key < Run::kShortKeys) {
    run.shortUnits[unit.key] = unit;
    return;
  }
  // Bounded: a long session's syllables start afresh rather than grow without end.
  if (run.used >= (std::size_t(1) << 20)) {
    run.units.reset(run.units.size());
    run.used = 0;
  }
  std::size_t mask = run.units.size() - 1;
  if (2 * (run.used + 1) > run.units.size()) {
    Run::Units old;
    old.swap(run.units);
    run.units.reset(old.size() * 2);
    mask = run.units.size() - 1;
    for (std::size_t k = 0; k < old.size(); ++k) {
      if (old[k].key == 0) continue;
      std::size_t at = slotOf(old[k].key, mask);
      while (run.units[at].key != 0) at = (at + 1) & mask;
      run.units[at] = old[k];
    }
  }
  std::size_t at = slotOf(unit.key, mask);
  while (run.units[at].key != 0) at = (at + 1) & mask;
  run.units[at] = unit;
  ++run.used;
}

// The unit of key (the text it stands for), shaped the first time it is asked for.
void shapeOnce(Run& run, std::uint64_t key, std::string_view text) {
  if (keptUnit(run, key)) return;
  Unit shaped;
  shaped.key = key;
  shapeUnit(run, text, shaped);
  keep(run, shaped);
}

// Appends text's units (each run of syllables a line never breaks inside):
// where each lies in it and its key, none looked up yet. False where text
// is not a word the run sums.
bool splitIntoUnits(const Run& run, std::string_view text, std::vector<Placed>& units) {
  const unsigned char* const start = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* p = start;
  const unsigned char* const end = p + text.size();
  std::uint64_t key = 0;
  unsigned chars = 0, previous = kVirama + 1;  // none yet
  const unsigned char* unitStart = p;
  auto close = [&](const unsigned char* unitEnd) {
    units.push_back({std::uint32_t(unitStart - start), std::uint32_t(unitEnd - start), chars <= 8 ? key : 0, nullptr});
  };
  for (; p < end; p += 3) {
    // U+0900 to U+097F: E0 A4 80 to E0 A5 BF.
    if (end - p < 3 || p[0] != 0xE0 || (p[1] & 0xFE) != 0xA4 || (p[2] & 0xC0) != 0x80) return false;
    const unsigned i = unsigned(p[1] & 1) << 6 | (p[2] & 0x3F);
    const unsigned char kind = run.kindOf[i];
    if (kind == kNotInWords) return false;
    // A syllable starts at a letter, digit or danda unless a virama joins
    // it to the one before; a line breaks only between syllables.
    if (kind == kStarts && previous != kVirama) {
      if (chars != 0) close(p);
      key = 0;
      chars = 0;
      unitStart = p;
    } else if (chars == 0) {
      return false;  // a sign with no letter before it
    }
    if (chars < 8) key |= std::uint64_t(i + 1) << (8 * chars);
    ++chars;
    previous = i;
  }
  if (chars == 0) return false;
  close(end);
  return true;
}

// Finds the units where they are kept; how many are not. The slots of all
// are asked of the memory first: a list's conjuncts lie anywhere in a
// table larger than the caches, and a title's misses overlap.
std::size_t lookUpUnits(const Run& run, Placed* units, std::size_t count) {
  const std::size_t mask = run.units.size() - 1;
  for (std::size_t k = 0; k < count; ++k)
    if (units[k].key >= Run::kShortKeys) __builtin_prefetch(&run.units[slotOf(units[k].key, mask)]);
  std::size_t missing = 0;
  for (std::size_t k = 0; k < count; ++k) {
    units[k].unit = units[k].key ? keptUnit(run, units[k].key) : nullptr;
    missing += units[k].unit == nullptr;
  }
  return missing;
}

// A word's extent from its units, all found: false where one does not sum.
bool sumUnits(const Placed* units, std::size_t count, WordWidths::Extent& extent) {
  int x = 0, inkRight = 0;
  bool inked = false;
  for (std::size_t k = 0; k < count; ++k) {
    const Unit& unit = *units[k].unit;
    if (!unit.sums()) return false;
    if (unit.inkRight != 0) {
      inkRight = inked ? std::max(inkRight, x + unit.inkRight) : x + unit.inkRight;
      inked = true;
    }
    x += unit.width;
  }
  extent = {x, inked ? inkRight : 0};
  return true;
}

using PreparedDevanagari = PreparedRun<unsigned char, Unit>;

// A share of a list's new units as a worker shaped them: their glyphs,
// measured on the main thread once all are shaped (a glyph's ink is asked
// of Pango, whose objects are not for two threads).
struct NewUnit {
  std::string_view text;
  std::uint64_t key;
};
struct ShapedShare {
  std::vector<hb_glyph_info_t> infos;
  std::vector<hb_glyph_position_t> positions;
  std::vector<std::uint32_t> firstGlyph;  // by unit of the share, and one past the last
  std::size_t shapings = 0;
};

// As a title's new units are shaped together: a few to a call, each one's
// glyphs found by their clusters. Only HarfBuzz is asked, on the run's
// font (its functions are HarfBuzz's own, safe on any thread) with a
// buffer of the share's own.
void shapeShare(const Run& run, const NewUnit* units, std::size_t count, ShapedShare& out) {
  constexpr std::size_t kUnitsACall = 16;
  hb_buffer_t* buffer = hb_buffer_create();
  std::string text;
  std::vector<std::uint32_t> from;
  for (std::size_t first = 0; first < count; first += kUnitsACall) {
    const std::size_t end = std::min(count, first + kUnitsACall);
    text.clear();
    from.clear();
    for (std::size_t k = first; k < end; ++k) {
      from.push_back(std::uint32_t(text.size()));
      text.append(units[k].text);
    }
    from.push_back(std::uint32_t(text.size()));
    const unsigned glyphs =
        shapeAsPango(buffer, run.shapingFont, HB_DIRECTION_LTR, run.script, run.language, run.features, text);
    ++out.shapings;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, nullptr);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    unsigned g = 0;
    for (std::size_t k = 0; k < end - first; ++k) {
      while (g < glyphs && infos[g].cluster < from[k]) ++g;
      out.firstGlyph.push_back(std::uint32_t(out.infos.size()));
      for (; g < glyphs && infos[g].cluster < from[k + 1]; ++g) {
        out.infos.push_back(infos[g]);
        out.positions.push_back(positions[g]);
      }
    }
  }
  out.firstGlyph.push_back(std::uint32_t(out.infos.size()));
  hb_buffer_destroy(buffer);
}

bool holdsDevanagari(std::string_view text) {
  // U+0900 to U+097F: E0 A4 or E0 A5. One step a character: a search for
  // each E0 was a call per letter of a list of Thai or other letters of
  // the three-byte blocks. Only whether to ready a list hangs on it.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at + 1 < text.size();) {
    const unsigned char lead = bytes[at];
    if (lead == 0xE0 && (bytes[at + 1] & 0xFE) == 0xA4) return true;
    at += lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  return false;
}

}  // namespace

WordWidths::DevanagariRun* WordWidths::devanagariRun() {
  if (devanagariTried_) return devanagari_.get();
  devanagariTried_ = true;
  auto run = std::make_unique<DevanagariRun>();
  if (!openBlockRun(*run, "\u0915", PANGO_SCRIPT_DEVANAGARI, 0x915)) return nullptr;
  hb_face_t* face = hb_font_get_face(run->shapingFont);
  const hb_language_t language = run->language;
  // What the launch found of the same font off the main thread, where it did.
  bool usable = false;
  const auto take = [&](const PreparedDevanagari& prepared) {
    usable = prepared.usable;
    if (!usable) return;
    prepared.giveTo(*run, run->kindOf);
    run->shortUnits.reset(DevanagariRun::kShortKeys);
    run->units.reset(kFirstUnits);
    for (const Unit& unit : prepared.units) keep(*run, unit);
  };
  if (PreparedDevanagari::find(face, layouttables::pangoDescriptionKey(description_), language, take)) {
    if (!usable) return nullptr;
    devanagari_ = std::move(run);
    return devanagari_.get();
  }
  run->attaching = hb_set_create();
  if (!syllablesShapeAlone(face, language, run->attaching)) return nullptr;
  run->shortUnits.reset(DevanagariRun::kShortKeys);
  run->units.reset(kFirstUnits);
  run->inkOfGlyph.assign(hb_face_get_glyph_count(face), DevanagariRun::kUnknownInk);
  // The dandas and stress signs take the script of the letters before them.
  const std::array<bool, 128> ofTheRun = ofBlockRun(*run, "\u0915", 0x900, PANGO_SCRIPT_DEVANAGARI,
                                                    [](unsigned i) { return kDevanagariKind(i) != kNotInWords; });
  for (unsigned i = 0; i < 128; ++i)
    if (ofTheRun[i]) run->kindOf[i] = kDevanagariKind(i);
  // The space between two words of the run: the font's own, alone.
  Unit space;
  shapeUnit(*run, " ", space);
  if (!space.sums() || hb_buffer_get_length(run->buffer) != 1) return nullptr;
  run->space = space.width;
  run->shaped = 0;
  devanagari_ = std::move(run);
  return devanagari_.get();
}

void WordWidths::prepareDevanagariForOtherThreads() {
  // Only where some font has the script: a launch prepares it for any list.
  if (textmeasure::noInstalledFontHas(0x915)) return;
  const DevanagariRun* run = devanagariRun();
  auto prepared = std::make_unique<PreparedDevanagari>();
  prepared->description = layouttables::pangoDescriptionKey(description_);
  if (!faceOfLetter(layout_, "\u0915", prepared->face, prepared->language)) return;
  prepared->usable = run != nullptr;
  if (run) {
    // The syllables of a consonant alone or with a vowel sign, which most
    // words are made of.
    DevanagariRun& shaping = *devanagari_;
    for (unsigned consonant = 0x15; consonant <= 0x39; ++consonant)
      for (unsigned sign : {0u, 0x3Eu, 0x3Fu, 0x40u, 0x41u, 0x42u, 0x43u, 0x47u, 0x48u, 0x4Bu, 0x4Cu}) {
        const unsigned char indices[2] = {static_cast<unsigned char>(consonant), static_cast<unsigned char>(sign)};
        const std::size_t chars = sign ? 2 : 1;
        std::string text;
        for (std::size_t k = 0; k < chars; ++k) {
          char bytes[8];
          text.append(bytes, std::size_t(g_unichar_to_utf8(0x900 + indices[k], bytes)));
        }
        std::uint64_t key = 0;
        for (std::size_t k = 0; k < chars; ++k) key |= std::uint64_t(indices[k] + 1) << (8 * k);
        shapeOnce(shaping, key, text);
        prepared->units.push_back(*keptUnit(shaping, key));
      }
    prepared->takeFrom(*run, run->kindOf);
  }
  PreparedDevanagari::publish(std::move(prepared));
}

int WordWidths::devanagariSpace() const { return devanagari_ ? devanagari_->space : space_; }

std::size_t WordWidths::devanagariShapings() const { return devanagari_ ? devanagari_->shaped : 0; }

bool WordWidths::ofDevanagari(std::string_view text, Extent& extent) {
  DevanagariRun* run = devanagariRun();
  if (!run || text.empty()) return false;
  thread_local std::vector<Placed> units;
  units.clear();
  if (!splitIntoUnits(*run, text, units)) return false;
  const std::size_t missing = lookUpUnits(*run, units.data(), units.size());
  thread_local std::vector<Unit> alone;  // units shaped here: their own, not kept
  alone.clear();
  if (missing > 0) {
    alone.reserve(units.size());
    // A word with new units is shaped once, whole, and each kept from its
    // glyphs there: one shaping of a word costs less than one of each of
    // its syllables.
    auto found = [&](Placed& placed, const Unit& unit) {
      alone.push_back(unit);
      placed.unit = &alone.back();
    };
    if (missing > 1) {
      shapeUnitsTogether(*run, text, units, found);
    } else {
      for (Placed& placed : units) {
        if (placed.unit) continue;
        Unit unit;
        unit.key = placed.key;
        shapeUnit(*run, text.substr(placed.from, placed.to - placed.from), unit);
        found(placed, unit);
      }
    }
  }
  const bool sums = sumUnits(units.data(), units.size(), extent);
  // Kept once summed (keeping may move those kept before) and all found: a
  // word may hold a unit twice.
  for (const Unit& unit : alone)
    if (unit.key != 0 && !keptUnit(*run, unit.key)) keep(*run, unit);
  if (!sums) {
    // A mark leading a unit may go on the unit before's glyph (reph and
    // rakar beside a conjunct bring such marks): the units do not sum, but
    // the word, which a line never breaks inside, is its glyphs shaped
    // whole, where nothing leads it that would go on what stands before it.
    Unit word;
    shapeUnit(*run, text, word);
    if (!word.sums()) return false;
    extent = {word.width, word.inkRight};
    return true;
  }
  return true;
}

void WordWidths::ofDevanagariWords(std::vector<TitleWord>& words) {
  // The run's font is found at a title's first word of the block.
  if (std::none_of(words.begin(), words.end(), [](const TitleWord& word) {
        return word.text.size() >= 3 && static_cast<unsigned char>(word.text[0]) == 0xE0 &&
               (static_cast<unsigned char>(word.text[1]) & 0xFE) == 0xA4;
      }))
    return;
  DevanagariRun* run = devanagariRun();
  if (!run) return;
  // Every word's units, and where each word's lie among them.
  thread_local std::vector<Placed> units, together;
  thread_local std::vector<std::pair<std::uint32_t, std::uint32_t>> unitsOf;
  thread_local std::string text;
  units.clear();
  unitsOf.clear();
  for (const TitleWord& word : words) {
    const std::size_t before = units.size();
    if (word.text.empty() || !splitIntoUnits(*run, word.text, units)) units.resize(before);
    unitsOf.emplace_back(std::uint32_t(before), std::uint32_t(units.size()));
  }
  if (lookUpUnits(*run, units.data(), units.size()) > 0) {
    together.clear();
    text.clear();
    for (std::size_t w = 0; w < words.size(); ++w)
      for (std::uint32_t k = unitsOf[w].first; k < unitsOf[w].second; ++k) {
        const Placed& placed = units[k];
        const std::string_view unitText = words[w].text.substr(placed.from, placed.to - placed.from);
        // A unit ending in a virama would join the first letter of the one
        // after it: its word shapes it.
        if (placed.unit || placed.key == 0 || unitText.substr(unitText.size() - 3) == "\u094D") continue;
        if (std::any_of(together.begin(), together.end(), [&](const Placed& other) { return other.key == placed.key; }))
          continue;
        const std::uint32_t from = std::uint32_t(text.size());
        text.append(unitText);
        together.push_back({from, std::uint32_t(text.size()), placed.key, nullptr});
      }
    if (!together.empty()) {
      shapeUnitsTogether(*run, text, together, [&](Placed&, const Unit& unit) { keep(*run, unit); });
      // Keeping may have moved those found.
      lookUpUnits(*run, units.data(), units.size());
    }
  }
  bool moved = false;  // a word's own shaping kept units, which may move those found
  for (std::size_t w = 0; w < words.size(); ++w) {
    const auto [first, end] = unitsOf[w];
    if (first == end) continue;
    if (moved) lookUpUnits(*run, units.data() + first, end - first);
    const bool allFound = std::all_of(units.begin() + first, units.begin() + end,
                                      [](const Placed& placed) { return placed.unit != nullptr; });
    // Those left (a unit ending in a virama or too long for a key, or one
    // that does not sum) are the word's own.
    bool summed = allFound && sumUnits(units.data() + first, end - first, words[w].extent);
    if (!summed) {
      summed = ofDevanagari(words[w].text, words[w].extent);
      moved = true;
    }
    words[w].state = summed ? TitleWord::kSummed : TitleWord::kNotSummed;
  }
}

std::size_t WordWidths::prepareDevanagariTitles(const std::vector<std::string_view>& titles) {
  if (std::none_of(titles.begin(), titles.end(), holdsDevanagari)) return 0;
  DevanagariRun* run = devanagariRun();
  if (!run) return 0;
  // The units of each run of the block's characters not kept yet, once
  // each: a unit's glyphs are its characters' whatever word it stands in.
  // One ending in a virama would join the letter after it: its word shapes it.
  thread_local std::vector<Placed> units;
  std::vector<NewUnit> fresh;
  std::unordered_set<std::uint64_t> seen;
  for (const std::string_view title : titles) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(title.data());
    for (std::size_t at = 0; at + 2 < title.size();) {
      if (bytes[at] != 0xE0 || (bytes[at + 1] & 0xFE) != 0xA4) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end + 2 < title.size() && bytes[end] == 0xE0 && (bytes[end + 1] & 0xFE) == 0xA4 &&
             (bytes[end + 2] & 0xC0) == 0x80)
        end += 3;
      if (end == at) {
        ++at;
        continue;
      }
      const std::string_view word = title.substr(at, end - at);
      at = end;
      units.clear();
      if (!splitIntoUnits(*run, word, units) || lookUpUnits(*run, units.data(), units.size()) == 0) continue;
      for (const Placed& placed : units) {
        const std::string_view text = word.substr(placed.from, placed.to - placed.from);
        if (placed.unit || placed.key == 0 || text.substr(text.size() - 3) == "\u094D") continue;
        if (seen.insert(placed.key).second) fresh.push_back({text, placed.key});
      }
    }
  }
  // A worker pays for its start (some tens of microseconds) only with a
  // few hundred units to shape; fewer are left to each title's own pass.
  constexpr std::size_t kUnitsAShare = 256;
  const std::size_t shares = std::min<std::size_t>(
      {fresh.size() / kUnitsAShare, std::max(1u, std::thread::hardware_concurrency()), 4});
  if (shares < 2) return 0;
  std::vector<ShapedShare> shaped(shares);
  auto shareOf = [&](std::size_t s) { return fresh.size() * s / shares; };
  std::vector<std::thread> workers;
  workers.reserve(shares - 1);
  for (std::size_t s = 1; s < shares; ++s) {
    const NewUnit* first = fresh.data() + shareOf(s);
    const std::size_t count = shareOf(s + 1) - shareOf(s);
    try {
      workers.emplace_back([run, first, count, out = &shaped[s]] { shapeShare(*run, first, count, *out); });
    } catch (const std::system_error&) {
      shapeShare(*run, first, count, shaped[s]);  // no thread to be had: shaped here
    }
  }
  shapeShare(*run, fresh.data(), shareOf(1), shaped[0]);
  for (std::thread& worker : workers) worker.join();
  for (std::size_t s = 0; s < shares; ++s) {
    const ShapedShare& share = shaped[s];
    run->shaped += share.shapings;
    for (std::size_t k = 0; k + 1 < share.firstGlyph.size(); ++k) {
      Unit unit;
      unit.key = fresh[shareOf(s) + k].key;
      measureUnit(*run, share.infos.data() + share.firstGlyph[k], share.positions.data() + share.firstGlyph[k],
                  share.firstGlyph[k + 1] - share.firstGlyph[k], unit);
      keep(*run, unit);
    }
  }
  return fresh.size();
}

}  // namespace platform
