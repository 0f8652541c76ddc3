// What shaping a word of one alphabet directly takes (WordWidths::ScriptRun):
// the font, direction, script, language and features Pango's layout gives a
// run of that alphabet in a font, handed to HarfBuzz as Pango hands them.
#pragma once
#include <hb.h>
#include <pango/pango.h>


#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/WordMeasurer.h"
#include "platform/ui/ZeroedArray.h"

namespace platform {

// Every glyph a lookup of the face's substitutions or positionings may
// read (before, input, after) or make; null where the face has tables
// HarfBuzz applies besides them (AAT's, a kerning table). The caller
// destroys the set.
hb_set_t* glyphsAnyLookupTouches(hb_face_t* face);

// Shapes text into buffer as Pango's shaping of a run of font, direction,
// script and language hands it to HarfBuzz: the glyphs stay in buffer.
inline unsigned shapeAsPango(hb_buffer_t* buffer, hb_font_t* font, hb_direction_t direction, hb_script_t script,
                             hb_language_t language, const std::vector<hb_feature_t>& features, std::string_view text) {
  hb_buffer_clear_contents(buffer);
  hb_buffer_set_direction(buffer, direction);
  hb_buffer_set_script(buffer, script);
  hb_buffer_set_language(buffer, language);
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  hb_buffer_set_flags(buffer, hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_buffer_set_invisible_glyph(buffer, PANGO_GLYPH_EMPTY);
  hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
  hb_shape(font, buffer, features.data(), unsigned(features.size()));
  return hb_buffer_get_length(buffer);
}

struct WordWidths::ScriptRun {
  PangoFont* font = nullptr;  // null: the alphabet's words are laid out
  hb_font_t* shapingFont = nullptr;  // the font's own, alive while it is
  hb_buffer_t* buffer = nullptr;
  std::vector<hb_feature_t> features;
  hb_direction_t direction = HB_DIRECTION_LTR;
  hb_script_t script = HB_SCRIPT_COMMON;
  hb_language_t language = nullptr;

  // The alphabet's letters as shaped alone, by slot: most words are their
  // letters' advances and their pairs' kerning summed, as Latin words are.
  // The first kAsciiSlots are the space after a word and, left to right,
  // the ASCII digits and punctuation a word holds; the alphabet's letters
  // follow, from the code first on.
  struct Letter {
    int advance = 0;
    int inkRight = 0;  // from the letter's own start; 0 with no ink
    std::uint32_t glyph = 0;
    enum : unsigned char { kUnknown, kSums, kShaped } state = kUnknown;
    // Its pairs were shaped in one go: Arabic's with every letter, the
    // others' with the letters known then.
    bool swept = false;
    bool capital = false;  // an uppercase letter (Cyrillic, Greek)
    // Arabic: of the lookups the run applies that make something of two
    // glyphs (ligatures, pair and cursive positioning), those holding its
    // glyph, a bit each (the 64th for the rest); a pair with no bit in
    // common gains nothing.
    std::uint64_t pairingLookups = 0;
  };
  static constexpr unsigned kAsciiSlots = 32;
  std::uint32_t first = 0;
  std::vector<Letter> letters;
  // By slots (first * letters + second): what the first letter's advance
  // gains beside the second, kUnknownPair until shaped, or kNotASum where
  // the two shape otherwise (or kern past 16 bits).
  static constexpr std::int16_t kUnknownPair = INT16_MIN;
  static constexpr std::int16_t kNotASum = INT16_MIN + 1;
  std::vector<std::int16_t> pairs;
  // What a space after a word adds, by the glyph its last letter ends in
  // (the form its neighbour gave it), for words shaped whole; kNotASum
  // where that glyph's space is shaped with the word.
  std::unordered_map<std::uint32_t, int> spaceAfterGlyph;
  // Arabic's letters take the form their neighbours give them (isolated,
  // final, initial, medial): each letter's glyph in each form, by form slot
  // (an ASCII slot's one form, then four a letter), and what the first of
  // two such glyphs gains beside the second, by pair of form slots, as
  // pairs above.
  std::vector<Letter> forms;
  // Held as the value's bits flipped against kUnknownPair, so that a slot
  // never set is zero: the table comes from pages the system makes as they
  // are first touched, and a list touches only the pairs its letters' lookups
  // may pair (filling it was 35 pages of fresh memory, each a fault dearer
  // than a title, in a first voweled list).
  class FormPairs {
   public:
    void reset(std::size_t count) { slots_.reset(count); }
    std::int16_t operator[](std::size_t at) const { return std::int16_t(slots_[at] ^ kFlip); }
    void set(std::size_t at, std::int16_t value) { slots_[at] = std::uint16_t(value) ^ kFlip; }

   private:
    static constexpr std::uint16_t kFlip = std::uint16_t(kUnknownPair);
    ZeroedArray<std::uint16_t> slots_;
  };
  FormPairs formPairs;
  // A bit by pair of form slots where the pair gains nothing, as nearly all
  // do: a word's pairs are looked up in a table that stays in the cache.
  std::vector<std::uint64_t> formPairsGainingNothing;
  // Glyphs a lookup of the font ties to more than the glyph beside them (a
  // ligature of three letters or more, a rule with context, one glyph made
  // several): a pair shaped alone cannot show what they become in a word,
  // so words holding them are shaped whole. Found with the forms' table.
  hb_set_t* tiedGlyphs = nullptr;
  // Whether a glyph's advance moves only with the glyph after it (no pair
  // positioning moves the second glyph, nothing attaches cursively): then a
  // glyph at its own advance in any text gains nothing beside the next, and
  // pairs are measured many to a shaping.
  bool advancesMoveWithTheNextAlone = false;
  bool formPairsWalked = false;  // every pair of forms was shaped in one walk
  // Arabic: the glyphs of each lookup the run applies that makes something
  // of two glyphs; pairingKnown false where any two may.
  std::vector<hb_set_t*> lookupsPairingGlyphs;
  bool pairingKnown = false;
  // Arabic: every such lookup skips marks, so two letters gain beside each
  // other what they gain with harakat between them.
  bool pairsSkipMarks = false;
  // Arabic: whether lam and alef are one glyph (lam-alef letters of their
  // own in the table) where the first lam-alef was shaped; 0 not yet.
  signed char lamAlefJoined = 0;
  // Arabic: where a form's marks (by form slot, then the marks' key) put
  // the ink's right edge, from the letter's start, and the lookups pairing
  // glyphs that hold a mark's; rows made as first met.
  // (The lookups past the 31st in one bit, the last: a fresh list makes a
  // row for each form it meets, and rows of half the size fault in half
  // the pages.) A row holds a letter's single marks; its keys past those
  // (two marks, lam-alef's alef's) are made when one is first met: most
  // voweled letters carry one mark, and rows of every key were a page of
  // fresh memory for every four forms a first voweled list met.
  struct Marked {
    static constexpr int kUnknown = INT_MIN;
    int ink = kUnknown;
    std::uint32_t lookups = 0;
  };
  // Keys in pieces of 16, the first (no mark, each mark alone) in the row.
  static constexpr int kMarkPiece = 16;
  struct MarkedRow {
    Marked single[kMarkPiece];
    std::unique_ptr<std::unique_ptr<Marked[]>[]> pieces;  // from the second piece on
  };
  std::vector<std::unique_ptr<MarkedRow>> markedInk;
  // Arabic: whether a letter's marks and the next letter sum, where a
  // lookup holds both (by the forms and the marks).
  std::unordered_map<std::uint64_t, bool> marksBesideNext;
  std::size_t pairsShapedAlone = 0;  // pairs no sweep found

  ScriptRun() = default;
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  ~ScriptRun() {
    if (buffer) hb_buffer_destroy(buffer);
    if (tiedGlyphs) hb_set_destroy(tiedGlyphs);
    for (hb_set_t* glyphs : lookupsPairingGlyphs) hb_set_destroy(glyphs);
    if (font) g_object_unref(font);
  }
};

}  // namespace platform
