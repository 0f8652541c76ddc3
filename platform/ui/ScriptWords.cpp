// Words of Cyrillic, Greek, Hebrew and Arabic measured without a layout.
// A list of other people's messages brings a new word in nearly every
// place, and a Pango layout per word (itemizing, the break pass, line
// building, the shaping itself behind a font wrapper and a buffer of its
// own) cost each a hundred times what the shaping does. A layout of such a
// word alone is one run: the font the description names (it has every
// letter), the alphabet's script and the language Pango derives for it,
// left to right or right to left. The same HarfBuzz call on the same font,
// features and buffer settings gives the same glyphs and advances, and
// their ink is the font's own extents of those glyphs. Cyrillic, Greek and
// Hebrew letters the font places one beside the other, moved only by the
// kerning of each pair, are summed from their advances and pairs (each
// shaped once, alone); an Arabic letter takes the form its neighbours'
// joining types give it, so Arabic words are summed from each letter's
// glyph in its form and each pair of such glyphs (shaped once, in a text
// that gives them those forms; lam-alef, one glyph of two letters, is a
// letter of its own; harakat are shaped once on each letter's form they
// mark). Any word a pair or a mark shapes otherwise is shaped whole.
#include <hb-aat.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/ui/ScriptRun.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

enum Alphabet { kCyrillic, kGreek, kHebrew, kArabic, kNoAlphabet };

// The letters each alphabet's table holds, from the first code on: the
// blocks' common letters (Ukrainian's ґ included), Hebrew's and Arabic's
// letters only (Hebrew's points are marks a word is shaped whole with).
// Arabic's table goes on past U+064A with Persian's and Urdu's letters and
// lam-alef (kArabicBeyond, kLamAlefs below).
constexpr std::uint32_t kTableFirst[] = {0x400, 0x370, 0x5D0, 0x620};
constexpr std::uint32_t kTableSize[] = {0xA0, 0x90, 0x20, 0x2B + 13 + 4};

// The ASCII a word of a left-to-right alphabet sums, by slot; the space
// after a word is slot 0.
constexpr const char kAsciiOfTheRun[] = " !\"'(),-./0123456789:;?[]";
static_assert(sizeof kAsciiOfTheRun - 1 <= 32);
constexpr std::array<unsigned char, 128> kAsciiSlot = [] {
  std::array<unsigned char, 128> slots{};
  for (unsigned i = 0; kAsciiOfTheRun[i]; ++i) slots[std::size_t(kAsciiOfTheRun[i])] = static_cast<unsigned char>(i + 1);
  return slots;
}();

// A letter of each alphabet: a layout of it alone gives the analysis every
// run of the alphabet in the font is shaped with.
constexpr const char* kSampleLetters[] = {"б", "β", "ב", "ب"};

Alphabet alphabetOf(GUnicodeScript script) {
  switch (script) {
    case G_UNICODE_SCRIPT_CYRILLIC: return kCyrillic;
    case G_UNICODE_SCRIPT_GREEK: return kGreek;
    case G_UNICODE_SCRIPT_HEBREW: return kHebrew;
    case G_UNICODE_SCRIPT_ARABIC: return kArabic;
    default: return kNoAlphabet;
  }
}

bool letterOrMark(GUnicodeType type) {
  switch (type) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK: return true;
    default: return false;
  }
}

bool isMark(GUnicodeType type) {
  return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK || type == G_UNICODE_ENCLOSING_MARK;
}

// Punctuation a word of these alphabets may hold that Pango's itemizing
// puts in the letters' run (characters of no script of their own, not
// emoji): ASCII's, quotes, dashes. Right to left they take the letters'
// direction, and mirror as the run's shaping mirrors them.
bool punctuationOfTheRun(gunichar c) {
  if (c < 0x80) return c > 0x20 && std::strchr("!\"'(),-./:;?[]", int(c)) != nullptr;
  return c == 0xAB || c == 0xBB || c == 0x2013 || c == 0x2014 || c == 0x2018 || c == 0x2019 || c == 0x201C ||
         c == 0x201D || c == 0x2026;
}

// The alphabet of word where it is one run of one alphabet as a layout of
// it alone makes it: that alphabet's letters and marks (not starting with a
// mark), punctuationOfTheRun, ASCII digits in the left-to-right ones (right
// to left they are a run of their own), and at most one space, at the end
// (the space after a word). kNoAlphabet otherwise.
Alphabet alphabetOfWord(std::string_view word) {
  Alphabet alphabet = kNoAlphabet;
  bool letter = false;
  const char* p = word.data();
  const char* const end = p + word.size();
  bool digits = false;  // a run of their own right to left
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c >= 0x110000) return kNoAlphabet;  // broken or cut short
    p = g_utf8_next_char(p);
    if (c == ' ') {
      if (p != end || p - 1 == word.data()) return kNoAlphabet;
      continue;
    }
    if (c < 0x80) {
      digits = digits || (c >= '0' && c <= '9');
      if (!(c >= '0' && c <= '9') && !punctuationOfTheRun(c)) return kNoAlphabet;
      continue;
    }
    const GUnicodeType type = g_unichar_type(c);
    const GUnicodeScript script = g_unichar_get_script(c);
    if (script == G_UNICODE_SCRIPT_INHERITED && isMark(type) && letter) continue;
    if (punctuationOfTheRun(c)) continue;
    const Alphabet of = alphabetOf(script);
    if (of == kNoAlphabet || !letterOrMark(type) || (alphabet != kNoAlphabet && of != alphabet)) return kNoAlphabet;
    if (!letter && isMark(type)) return kNoAlphabet;
    alphabet = of;
    letter = true;
  }
  if ((alphabet == kHebrew || alphabet == kArabic) && digits) return kNoAlphabet;
  return alphabet;
}

}  // namespace

WordWidths::ScriptRun* WordWidths::scriptRun(int alphabet) {
  std::unique_ptr<ScriptRun>& run = scriptRuns_[alphabet];
  if (run) return run->font ? run.get() : nullptr;
  run = std::make_unique<ScriptRun>();
  const PangoAnalysis* sole = soleRunOf(kSampleLetters[alphabet]);
  if (!sole) return nullptr;
  const PangoAnalysis found = *sole;  // a copy: the layout is set again below
  // The face Latin letters take, the fontset's first: any character it has
  // is taken from it (a face of the family lacking the alphabet, such as a
  // slanted one, leaves its letters to another face of the same name).
  const PangoAnalysis* latin = latinAnalysis();
  if (!latin || hb_font_get_face(pango_font_get_hb_font(latin->font)) != hb_font_get_face(pango_font_get_hb_font(found.font)))
    return nullptr;
  run->font = PANGO_FONT(g_object_ref(found.font));
  run->shapingFont = pango_font_get_hb_font(run->font);
  run->buffer = hb_buffer_create();
  hb_feature_t features[32];
  guint featureCount = 0;
  pango_font_get_features(run->font, features, G_N_ELEMENTS(features), &featureCount);
  run->features.assign(features, features + featureCount);
  run->direction = found.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
  run->script = hb_script_t(g_unicode_script_to_iso15924(GUnicodeScript(found.script)));
  run->language = hb_language_from_string(pango_language_to_string(found.language), -1);
  run->first = kTableFirst[alphabet];
  if (kTableSize[alphabet]) run->letters.resize(ScriptRun::kAsciiSlots + kTableSize[alphabet]);
  return run.get();
}

std::size_t WordWidths::scriptPairsShapedAlone() const {
  std::size_t pairs = 0;
  for (const std::unique_ptr<ScriptRun>& run : scriptRuns_)
    if (run) pairs += run->pairsShapedAlone;
  return pairs;
}

bool WordWidths::rightToLeftInLatinsFace(bool arabic) { return scriptRun(arabic ? kArabic : kHebrew) != nullptr; }

namespace {

// Shapes text as pango_shape_full shapes the run's text alone: the glyphs
// and positions stay in the run's buffer.
unsigned shapeInRun(WordWidths::ScriptRun& run, std::string_view text) {
  return shapeAsPango(run.buffer, run.shapingFont, run.direction, run.script, run.language, run.features, text);
}

// Where a glyph's ink ends, from its own start; 0 with none (a layout
// leaves such glyphs out of its ink).
int inkRightOf(PangoFont* font, std::uint32_t glyph) {
  PangoRectangle ink;
  pango_font_get_glyph_extents(font, glyph, &ink, nullptr);
  return ink.width != 0 && ink.height != 0 ? ink.x + ink.width : 0;
}

constexpr GUnicodeScript kScripts[] = {G_UNICODE_SCRIPT_CYRILLIC, G_UNICODE_SCRIPT_GREEK, G_UNICODE_SCRIPT_HEBREW,
                                       G_UNICODE_SCRIPT_ARABIC};

// The alphabet a word's first byte starts a letter of, by UTF-8 lead byte:
// Greek and Coptic from U+0370 (0xCD 0xB0), Cyrillic U+0400 to U+052F,
// Hebrew U+0590 to U+05FF, Arabic U+0600 to U+06FF.
Alphabet alphabetOfLead(const unsigned char* p, std::size_t size) {
  if (size < 2) return kNoAlphabet;
  const std::uint32_t c = (std::uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  if (p[0] < 0xCD || p[0] > 0xDB) return kNoAlphabet;
  if (c >= 0x370 && c < 0x400) return kGreek;
  if (c >= 0x400 && c < 0x530) return kCyrillic;
  if (c >= 0x590 && c < 0x600) return kHebrew;
  if (c >= 0x600 && c < 0x700) return kArabic;
  return kNoAlphabet;
}

using ScriptRun = WordWidths::ScriptRun;
using Extent = WordWidths::Extent;

// The slot of c in the run's table, or -1 where words holding it are
// shaped whole.
inline int slotOf(const ScriptRun& run, std::uint32_t c) {
  if (c < 0x80) {
    if (c == ' ') return 0;
    // Digits go the other way in a right-to-left word: a run of their own.
    return kAsciiSlot[c] && (run.direction == HB_DIRECTION_LTR || c < '0' || c > '9') ? int(kAsciiSlot[c]) : -1;
  }
  const std::uint32_t at = c - run.first;
  return at < run.letters.size() - ScriptRun::kAsciiSlots ? int(at + ScriptRun::kAsciiSlots) : -1;
}

// The letter in slot of the run's table (c its code), shaped alone the
// first time it is asked for.
const ScriptRun::Letter& scriptLetter(ScriptRun& run, int alphabet, int slot, std::uint32_t c) {
  ScriptRun::Letter& letter = run.letters[std::size_t(slot)];
  if (letter.state != ScriptRun::Letter::kUnknown) return letter;
  letter.state = ScriptRun::Letter::kShaped;
  // A letter of the alphabet's own (not a mark, which its base carries).
  if (c >= 0x80 && (g_unichar_get_script(c) != kScripts[alphabet] || !letterOrMark(g_unichar_type(c)) ||
                    isMark(g_unichar_type(c))))
    return letter;
  char text[8];
  const int length = g_unichar_to_utf8(c, text);
  if (shapeInRun(run, std::string_view(text, std::size_t(length))) != 1) return letter;
  const hb_glyph_info_t& info = hb_buffer_get_glyph_infos(run.buffer, nullptr)[0];
  const hb_glyph_position_t& position = hb_buffer_get_glyph_positions(run.buffer, nullptr)[0];
  if (info.codepoint == 0 || position.x_offset != 0 || position.y_offset != 0) return letter;
  letter.glyph = info.codepoint;
  letter.advance = position.x_advance;
  letter.inkRight = inkRightOf(run.font, info.codepoint);
  letter.capital = g_unichar_isupper(c);
  letter.state = ScriptRun::Letter::kSums;
  return letter;
}

// The code of the character in a slot of the run's table.
inline std::uint32_t codeOfSlot(const ScriptRun& run, std::size_t slot) {
  if (slot >= ScriptRun::kAsciiSlots) return run.first + std::uint32_t(slot - ScriptRun::kAsciiSlots);
  return slot == 0 ? ' ' : static_cast<unsigned char>(kAsciiOfTheRun[slot - 1]);
}

// A kerning as the pairs' table keeps it: kNotASum past 16 bits.
inline std::int16_t keptKerning(int kerning) {
  return kerning > ScriptRun::kNotASum && kerning <= INT16_MAX ? std::int16_t(kerning) : ScriptRun::kNotASum;
}

hb_set_t* glyphsTiedBeyondPairs(hb_face_t* face, bool& nextAlone, std::vector<unsigned char>* kinds = nullptr);

// Shapes the letter in slot between every letter of the table known so far
// ("cAcBc...", the space last), as the run shapes it: a glyph's advance
// there is its letter's own plus the kerning with the next, so its pairs
// both ways are found in one shaping where each pair alone was one. A
// fresh process's first list meets thousands of new pairs and a few dozen
// letters. Only in a face whose pair positioning moves the first glyph
// alone, and only pairs where each of the two characters is one glyph of
// its own, the glyph it is alone, in place, that no lookup ties to more
// than its neighbour, and the second of a pair ending the text as wide as
// alone; the rest are left to the pair shaped alone. Pairs both of whose
// letters were known when the second was swept are found, so each letter
// is swept once. Two capitals side by side are left out: they meet in
// words written in capitals alone, which few lists hold, and were a fifth
// of what a fresh process's first list of Cyrillic words swept; the few
// met are shaped alone.
void sweepScriptPairsOf(ScriptRun& run, int sweptSlot) {
  ScriptRun::Letter& swept = run.letters[std::size_t(sweptSlot)];
  swept.swept = true;
  if (swept.state != ScriptRun::Letter::kSums || sweptSlot == 0) return;
  if (!run.tiedGlyphs) {
    run.tiedGlyphs = glyphsTiedBeyondPairs(hb_font_get_face(run.shapingFont), run.advancesMoveWithTheNextAlone);
    if (!run.tiedGlyphs) {
      // The face's lookups could not be read: each pair alone.
      run.tiedGlyphs = hb_set_create();
      run.advancesMoveWithTheNextAlone = false;
    }
  }
  if (!run.advancesMoveWithTheNextAlone) return;
  const std::size_t slots = run.letters.size();
  char own[8];
  const std::size_t ownLength = std::size_t(g_unichar_to_utf8(codeOfSlot(run, std::size_t(sweptSlot)), own));
  thread_local std::string text;
  thread_local std::vector<int> slotAt;  // by byte where a character starts, its slot; -1 elsewhere
  text.assign(own, ownLength);
  slotAt.assign(ownLength, -1);
  slotAt[0] = sweptSlot;
  auto put = [&](std::size_t slot) {
    char bytes[8];
    const std::size_t length = std::size_t(g_unichar_to_utf8(codeOfSlot(run, slot), bytes));
    slotAt.push_back(int(slot));
    slotAt.resize(text.size() + length, -1);
    text.append(bytes, length);
  };
  for (std::size_t other = 1; other < slots; ++other) {
    if (run.letters[other].state != ScriptRun::Letter::kSums || (swept.capital && run.letters[other].capital)) continue;
    if (run.pairs[std::size_t(sweptSlot) * slots + other] != ScriptRun::kUnknownPair &&
        run.pairs[other * slots + std::size_t(sweptSlot)] != ScriptRun::kUnknownPair)
      continue;
    put(other);
    put(std::size_t(sweptSlot));
  }
  const bool spaceLast = run.letters[0].state == ScriptRun::Letter::kSums &&
                         run.pairs[std::size_t(sweptSlot) * slots] == ScriptRun::kUnknownPair;
  if (spaceLast) put(0);
  if (text.size() == ownLength) return;
  const unsigned count = shapeInRun(run, text);
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
  // The glyph of each character where it is one glyph of its own, its
  // letter's alone, in place; right to left the glyphs come last first.
  thread_local std::vector<int> glyphOf;
  glyphOf.assign(text.size(), -1);
  for (unsigned g = 0; g < count; ++g) {
    const std::size_t at = infos[g].cluster;
    if (at >= text.size() || slotAt[at] < 0) continue;
    const bool shared = (g > 0 && infos[g - 1].cluster == at) || (g + 1 < count && infos[g + 1].cluster == at);
    const ScriptRun::Letter& letter = run.letters[std::size_t(slotAt[at])];
    if (!shared && infos[g].codepoint == letter.glyph && positions[g].x_offset == 0 && positions[g].y_offset == 0 &&
        !hb_set_has(run.tiedGlyphs, infos[g].codepoint))
      glyphOf[at] = int(g);
  }
  // A character made of more glyphs, or of none, leaves the clusters
  // around it in doubt: every glyph must be one character's.
  if (count != unsigned(std::count_if(slotAt.begin(), slotAt.end(), [](int s) { return s >= 0; }))) return;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t next = at + 1;
    while (next < text.size() && slotAt[next] < 0) ++next;
    if (next >= text.size()) break;
    const int first = slotAt[at], second = slotAt[next];
    std::int16_t& pair = run.pairs[std::size_t(first) * slots + std::size_t(second)];
    bool last = true;
    for (std::size_t after = next + 1; after < text.size() && last; ++after) last = slotAt[after] < 0;
    if (pair == ScriptRun::kUnknownPair && glyphOf[at] >= 0 && glyphOf[next] >= 0 &&
        (!last || positions[glyphOf[next]].x_advance == run.letters[std::size_t(second)].advance))
      pair = keptKerning(positions[glyphOf[at]].x_advance - run.letters[std::size_t(first)].advance);
    at = next;
  }
}

// What the first of two letters (logical order; slots and codes) gains
// beside the second: the pair shaped alone must be their two glyphs, in
// place, the second as wide as alone; kNotASum otherwise.
int scriptPair(ScriptRun& run, int firstSlot, int secondSlot, std::uint32_t a, std::uint32_t b) {
  std::int16_t& slot = run.pairs[std::size_t(firstSlot) * run.letters.size() + std::size_t(secondSlot)];
  if (slot != ScriptRun::kUnknownPair) return slot;
  if (!run.letters[std::size_t(firstSlot)].swept) sweepScriptPairsOf(run, firstSlot);
  if (slot == ScriptRun::kUnknownPair && !run.letters[std::size_t(secondSlot)].swept)
    sweepScriptPairsOf(run, secondSlot);
  if (slot != ScriptRun::kUnknownPair) return slot;
  slot = ScriptRun::kNotASum;
  ++run.pairsShapedAlone;
  const ScriptRun::Letter& first = run.letters[std::size_t(firstSlot)];
  const ScriptRun::Letter& second = run.letters[std::size_t(secondSlot)];
  char text[16];
  int length = g_unichar_to_utf8(a, text);
  length += g_unichar_to_utf8(b, text + length);
  if (shapeInRun(run, std::string_view(text, std::size_t(length))) != 2) return slot;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
  // Right to left, the glyphs come in the order they are seen: the second letter's first.
  const bool rightToLeft = run.direction == HB_DIRECTION_RTL;
  const int at = rightToLeft ? 1 : 0;
  if (infos[at].codepoint != first.glyph || infos[1 - at].codepoint != second.glyph) return slot;
  for (int i = 0; i < 2; ++i)
    if (positions[i].x_offset != 0 || positions[i].y_offset != 0) return slot;
  if (positions[1 - at].x_advance != second.advance) return slot;
  slot = keptKerning(positions[at].x_advance - first.advance);
  return slot;
}

// A word of the run's alphabet summed from its letters and pairs (with the
// space after it where it ends in one); spaceAfter, where asked for, set to
// what a space after it adds. Empty where a letter or pair does not sum.
std::optional<Extent> sumInScript(ScriptRun& run, int alphabet, std::string_view word, int* spaceAfter) {
  if (run.letters.empty()) return std::nullopt;
  if (run.pairs.empty()) run.pairs.assign(run.letters.size() * run.letters.size(), ScriptRun::kUnknownPair);
  // One pass, each letter placed once its kerning with the next is known:
  // left to right its ink from where it starts, right to left from where
  // the letters after it end (the first letter rightmost), as a layout
  // draws them. A list whose every word is new sums every word once.
  const bool rightToLeft = run.direction == HB_DIRECTION_RTL;
  const std::size_t slots = run.letters.size();
  int x = 0;  // the letters placed so far, end to end
  int pendingAdvance = 0, pendingInk = 0;  // the last letter's, its kerning not yet known
  int ink = 0;  // left to right, where the ink ends; right to left, less the letters' advances up to its letter
  bool inked = false;
  auto inkAt = [&ink, &inked](int at) {
    ink = inked ? std::max(ink, at) : at;
    inked = true;
  };
  const unsigned char* p = reinterpret_cast<const unsigned char*>(word.data());
  const unsigned char* const end = p + word.size();
  std::uint32_t previous = 0;
  int previousSlot = -1;
  while (p < end) {
    std::uint32_t c;
    if (*p < 0x80) {
      c = *p++;
      // A space only after the word, at its end.
      if (c == ' ' && (p != end || previousSlot < 0)) return std::nullopt;
    } else if ((p[0] & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      c = (std::uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
      p += 2;
    } else {
      return std::nullopt;
    }
    const int slot = slotOf(run, c);
    if (slot < 0) return std::nullopt;
    const ScriptRun::Letter& letter = run.letters[std::size_t(slot)].state != ScriptRun::Letter::kUnknown
                                          ? run.letters[std::size_t(slot)]
                                          : scriptLetter(run, alphabet, slot, c);
    if (letter.state != ScriptRun::Letter::kSums) return std::nullopt;
    if (previousSlot >= 0) {
      const std::int16_t kept = run.pairs[std::size_t(previousSlot) * slots + std::size_t(slot)];
      const int kerning = kept != ScriptRun::kUnknownPair ? kept : scriptPair(run, previousSlot, slot, previous, c);
      if (kerning == ScriptRun::kNotASum) return std::nullopt;
      x += pendingAdvance + kerning;
      if (rightToLeft && pendingInk != 0) inkAt(pendingInk - x);
    }
    if (!rightToLeft && letter.inkRight != 0) inkAt(x + letter.inkRight);
    pendingAdvance = letter.advance;
    pendingInk = letter.inkRight;
    previous = c;
    previousSlot = slot;
  }
  if (previousSlot < 0) return std::nullopt;
  if (spaceAfter) {
    const ScriptRun::Letter& space = scriptLetter(run, alphabet, 0, ' ');
    const int kerning = previous == ' ' ? ScriptRun::kNotASum : scriptPair(run, previousSlot, 0, previous, ' ');
    if (space.state != ScriptRun::Letter::kSums || kerning == ScriptRun::kNotASum) return std::nullopt;
    *spaceAfter = kerning + space.advance;
  }
  const int width = x + pendingAdvance;
  if (rightToLeft && pendingInk != 0) inkAt(pendingInk - width);
  return Extent{width, inked ? (rightToLeft ? width + ink : ink) : 0};
}

// What a space adds after glyph, the form of the letter last (one
// character) that ends a word: the letter alone or after a joining
// character, shaped with and without a space after it, in the context that
// gives it that glyph; kNotASum where neither does.
int spaceAfterGlyph(ScriptRun& run, std::uint32_t glyph, std::string_view last) {
  auto [kept, added] = run.spaceAfterGlyph.try_emplace(glyph, ScriptRun::kNotASum);
  if (!added) return kept->second;
  for (std::string_view before : {std::string_view(), std::string_view("\u0640")}) {
    thread_local std::string text;
    int widths[2] = {0, 0};
    bool same = true;
    for (int spaced = 0; spaced < 2 && same; ++spaced) {
      text.assign(before).append(last);
      if (spaced) text.push_back(' ');
      const unsigned count = shapeInRun(run, text);
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
      bool found = false;
      for (unsigned i = 0; i < count; ++i) {
        widths[spaced] += positions[i].x_advance;
        if (infos[i].cluster == before.size()) found = found || infos[i].codepoint == glyph;
      }
      same = found;
    }
    if (same) return kept->second = widths[1] - widths[0];
  }
  return kept->second;
}

// Unicode's joining types of the letters from U+0620 to U+064A: D joins
// the letters on both sides, R only the one before it, U neither; the
// tatweel (C) is left to words shaped whole.
constexpr char kArabicJoining[] = "DU" "RRRR" "D" "R" "D" "R" "DDDDD" "RRRR" "DDDDDDDDDDDDD" "C" "DDDDDDD" "R" "DD";
// Then Persian's and Urdu's own letters (alef wasla, ٹ پ چ ڈ ڑ ژ ک گ ں ھ ہ
// ی), with theirs. Heh with yeh above is heh and a mark to the shaper, and
// yeh barree's tail reaches under the letters before it: words of either
// are shaped whole.
constexpr std::uint32_t kArabicBeyond[] = {0x671, 0x679, 0x67E, 0x686, 0x688, 0x691, 0x698, 0x6A9,
                                           0x6AF, 0x6BA, 0x6BE, 0x6C1, 0x6CC};
constexpr char kArabicBeyondJoining[] = "RDDDRRRDDDDDD";
// Then lam with each alef the fonts make one glyph of it with (madda,
// hamza above, hamza below, bare): a piece of two letters, joined to what
// precedes it as lam is and to nothing after, as alef.
constexpr std::uint32_t kLam = 0x644;
constexpr std::uint32_t kLamAlefs[] = {0x622, 0x623, 0x625, 0x627};
constexpr int kArabicOwn = int(sizeof kArabicJoining - 1);
constexpr int kArabicLetters = kArabicOwn + int(std::size(kArabicBeyond));
static_assert(sizeof kArabicBeyondJoining - 1 == std::size(kArabicBeyond));
static_assert(kArabicLetters + std::size(kLamAlefs) == kTableSize[kArabic]);
constexpr const char kTatweel[] = "\u0640";

// Harakat and the other marks a word sums (tanwin, the short vowels,
// shadda, sukun, maddah and hamza above and below, the superscript alef):
// each is drawn on its letter, moving nothing beside it.
constexpr std::uint32_t kArabicMarks[] = {0x64B, 0x64C, 0x64D, 0x64E, 0x64F, 0x650,
                                          0x651, 0x652, 0x653, 0x654, 0x655, 0x670};
constexpr int kMarkCount = int(std::size(kArabicMarks));

// By code from U+0600: a letter's index in the table (-1: none) and a
// mark's among kArabicMarks from 1 (0: none).
struct ArabicCodes {
  signed char letter[0x100];
  unsigned char mark[0x100];
};
constexpr ArabicCodes kArabicCodes = [] {
  ArabicCodes codes{};
  for (int c = 0; c < 0x100; ++c) codes.letter[c] = -1;
  for (int i = 0; i < kArabicOwn; ++i) codes.letter[0x20 + i] = static_cast<signed char>(i);
  for (int i = 0; i < int(std::size(kArabicBeyond)); ++i)
    codes.letter[kArabicBeyond[i] - 0x600] = static_cast<signed char>(kArabicOwn + i);
  for (int i = 0; i < kMarkCount; ++i) codes.mark[kArabicMarks[i] - 0x600] = static_cast<unsigned char>(i + 1);
  return codes;
}();

// The marks on a letter as the table of marked forms keeps them: one by
// its index, two after all those; on a lam-alef's alef, after all those.
constexpr int kMarkKeysOfOne = 1 + kMarkCount + kMarkCount * kMarkCount;
constexpr int kMarkKeys = 2 * kMarkKeysOfOne;
static_assert(1 + kMarkCount <= ScriptRun::kMarkPiece);

// Joining types by index in the table.
constexpr std::array<char, kTableSize[kArabic]> kArabicJoiningByIndex = [] {
  std::array<char, kTableSize[kArabic]> types{};
  for (int i = 0; i < int(kTableSize[kArabic]); ++i)
    types[std::size_t(i)] = i < kArabicOwn ? kArabicJoining[i] : i < kArabicLetters ? kArabicBeyondJoining[i - kArabicOwn] : 'R';
  return types;
}();

inline bool lamAlefSlot(int slot) { return slot >= int(ScriptRun::kAsciiSlots) + kArabicLetters; }

// The code of an Arabic slot's letter (lam for a lam-alef).
inline std::uint32_t arabicCode(int slot) {
  if (slot < int(ScriptRun::kAsciiSlots)) return slot == 0 ? ' ' : static_cast<unsigned char>(kAsciiOfTheRun[slot - 1]);
  const int index = slot - int(ScriptRun::kAsciiSlots);
  if (index < kArabicOwn) return kTableFirst[kArabic] + std::uint32_t(index);
  if (index < kArabicLetters) return kArabicBeyond[index - kArabicOwn];
  return kLam;
}

inline char arabicJoining(int slot) {
  return slot < int(ScriptRun::kAsciiSlots) ? 'U' : kArabicJoiningByIndex[std::size_t(slot) - ScriptRun::kAsciiSlots];
}

// Appends a slot's letters: one, or lam and its alef.
void appendSlot(std::string& text, int slot) {
  char bytes[8];
  text.append(bytes, std::size_t(g_unichar_to_utf8(arabicCode(slot), bytes)));
  if (lamAlefSlot(slot))
    text.append(bytes, std::size_t(g_unichar_to_utf8(
                           kLamAlefs[slot - int(ScriptRun::kAsciiSlots) - kArabicLetters], bytes)));
}

// An Arabic letter's form: joined to the letter before it (final), to the
// one after it (initial), both (medial) or neither (isolated).
enum : int { kJoinsBefore = 1, kJoinsAfter = 2, kForms = 4 };

// The form slot of a letter's form: ASCII's slots have one form, the
// alphabet's letters four each.
inline std::size_t formSlot(int slot, int form) {
  return slot < int(ScriptRun::kAsciiSlots) ? std::size_t(slot)
                                           : ScriptRun::kAsciiSlots + std::size_t(slot - int(ScriptRun::kAsciiSlots)) * kForms + std::size_t(form);
}

// The glyphs some lookup of the face ties beyond a pair, read from its
// GSUB and GPOS lookup lists: a ligature of three components or more, one
// glyph made several, rules with context (in either table). Null where the
// tables cannot be read or the face is shaped by other tables (AAT).
// nextAlone: set to whether a glyph's advance moves only with the glyph
// after it (pair positioning of the first glyph alone, no cursive
// attachment). kinds, where given: each table's lookups' types (GSUB's,
// then GPOS's; an extension's own type), 0 where a lookup has none; then
// whether each skips marks (GSUB's, GPOS's).
// A lookup type no table has: pair positioning by class whose class 0 of
// second glyphs (every glyph the class table leaves out) moves some first
// glyph.
constexpr unsigned char kPairsWithUnlistedGlyphs = 255;

// Whether a pair positioning subtable by class (format 2, at subtable) has
// a value other than nothing for any first class beside second class 0:
// every value record's fields (placements, advances, device offsets) zero.
template <typename Read16>
bool pairsWithUnlistedGlyphs(Read16& u16, std::size_t subtable) {
  const std::size_t fields = std::size_t(__builtin_popcount(unsigned(u16(subtable + 4)))) +
                             std::size_t(__builtin_popcount(unsigned(u16(subtable + 6))));
  const std::size_t firstClasses = u16(subtable + 12), secondClasses = u16(subtable + 14);
  for (std::size_t first = 0; first < firstClasses; ++first)
    for (std::size_t field = 0; field < fields; ++field)
      if (u16(subtable + 16 + 2 * (first * secondClasses * fields + field)) != 0) return true;
  return false;
}

hb_set_t* glyphsTiedBeyondPairs(hb_face_t* face, bool& nextAlone, std::vector<unsigned char>* kinds) {
  nextAlone = true;
  if (hb_aat_layout_has_substitution(face) || hb_aat_layout_has_positioning(face)) return nullptr;
  hb_set_t* tied = hb_set_create();
  for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    const bool substitution = table == HB_OT_TAG_GSUB;
    hb_blob_t* blob = hb_face_reference_table(face, table);
    unsigned length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &length));
    bool broken = false;
    auto u16 = [&](std::size_t at) -> std::size_t {
      if (at + 2 > length) return broken = true, 0;
      return std::size_t(data[at]) << 8 | data[at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::size_t { return u16(at) << 16 | u16(at + 2); };
    const std::size_t lookups = length ? u16(8) : 0;
    const std::size_t lookupCount = length ? u16(lookups) : 0;
    if (kinds) {
      kinds[substitution ? 0 : 1].assign(lookupCount, 0);
      kinds[substitution ? 2 : 3].assign(lookupCount, 0);
    }
    for (std::size_t l = 0; l < lookupCount && !broken; ++l) {
      const std::size_t lookup = lookups + u16(lookups + 2 + 2 * l);
      const std::size_t type = u16(lookup);
      if (kinds) kinds[substitution ? 2 : 3][l] = (u16(lookup + 2) & 0x0008) != 0;  // IgnoreMarks
      bool beyondPairs = false;
      for (std::size_t s = 0, count = u16(lookup + 4); s < count && !beyondPairs && !broken; ++s) {
        std::size_t subtable = lookup + u16(lookup + 6 + 2 * s);
        std::size_t kind = type;
        if (type == (substitution ? 7u : 9u)) {  // an extension: the lookup's own type, further on
          kind = u16(subtable + 2);
          subtable += u32(subtable + 4);
        }
        if (kinds && s == 0) kinds[substitution ? 0 : 1][l] = static_cast<unsigned char>(kind < 256 ? kind : 0);
        if (!substitution) {
          // Single, pair, cursive and mark positioning: one glyph, or two
          // side by side (which a pair shaped alone shows), or marks.
          beyondPairs = kind < 1 || kind > 6;
          // Pair positioning (either format) gives the second glyph its value at byte 6.
          if (kind == 3 || (kind == 2 && u16(subtable + 6) != 0)) nextAlone = false;
          // Pairs by class: the glyphs of no second class (class 0) are not
          // among the lookup's glyphs, yet a first glyph may still move
          // beside them. Such a lookup can't tell which pairs gain nothing.
          if (kinds && kind == 2 && u16(subtable) == 2 && pairsWithUnlistedGlyphs(u16, subtable))
            kinds[1][l] = kPairsWithUnlistedGlyphs;
        } else if (kind == 4) {
          // Ligatures: of two components a pair shows them.
          for (std::size_t set = 0, sets = u16(subtable + 4); set < sets && !beyondPairs && !broken; ++set) {
            const std::size_t at = subtable + u16(subtable + 6 + 2 * set);
            for (std::size_t lig = 0, ligs = u16(at); lig < ligs && !beyondPairs && !broken; ++lig)
              beyondPairs = u16(at + u16(at + 2 + 2 * lig) + 2) > 2;
          }
        } else {
          beyondPairs = kind != 1 && kind != 3;  // single and alternate substitutions change one glyph alone
        }
      }
      if (beyondPairs && !broken) {
        hb_set_t* before = hb_set_create();
        hb_set_t* input = hb_set_create();
        hb_set_t* after = hb_set_create();
        hb_set_t* output = hb_set_create();
        hb_ot_layout_lookup_collect_glyphs(face, table, unsigned(l), before, input, after, output);
        for (hb_set_t* glyphs : {before, input, after, output}) {
          hb_set_union(tied, glyphs);
          hb_set_destroy(glyphs);
        }
      }
    }
    hb_blob_destroy(blob);
    if (broken) {
      hb_set_destroy(tied);
      return nullptr;
    }
  }
  return tied;
}

// The glyph sets of the ligatures and of the pair and cursive positioning
// HarfBuzz applies to the run (as its shape plan for the run's properties
// and features lists them): two glyphs make something together only where
// both are in one such lookup's glyphs. Whether that can be told (false:
// any two may): not where a glyph may pass through a third on the way from
// its letter's to its form's (an output of one single substitution, the
// input of another) which a ligature takes, nor where the face's own
// kerning table may apply. Sets whether every such lookup skips marks
// (run.pairsSkipMarks). intermediatesTied: set where such a third glyph
// may be one a lookup ties beyond a pair, or the lookups cannot be read.
bool lookupsPairingGlyphs(ScriptRun& run, const std::vector<unsigned char>* kinds, std::vector<hb_set_t*>& pairing,
                          bool& intermediatesTied) {
  intermediatesTied = false;
  run.pairsSkipMarks = true;
  hb_face_t* face = hb_font_get_face(run.shapingFont);
  // HarfBuzz applies the face's kerning table where GPOS has no kerning feature.
  const hb_tag_t kern = HB_TAG('k', 'e', 'r', 'n');
  bool gposKerns = false;
  hb_tag_t tags[32];
  for (unsigned start = 0, count = 32; count == 32 && !gposKerns; start += 32) {
    count = 32;
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GPOS, start, &count, tags);
    gposKerns = std::find(tags, tags + count, kern) != tags + count;
  }
  bool kernTable = false;
  if (!gposKerns) {
    hb_blob_t* table = hb_face_reference_table(face, kern);
    kernTable = hb_blob_get_length(table) != 0;
    hb_blob_destroy(table);
  }
  hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
  properties.direction = run.direction;
  properties.script = run.script;
  properties.language = run.language;
  unsigned coordCount = 0;
  const int* coords = hb_font_get_var_coords_normalized(run.shapingFont, &coordCount);
  hb_shape_plan_t* plan = hb_shape_plan_create_cached2(face, &properties, run.features.data(),
                                                       unsigned(run.features.size()), coords, coordCount, nullptr);
  hb_set_t* applied[2] = {hb_set_create(), hb_set_create()};
  hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, applied[0]);
  hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GPOS, applied[1]);
  hb_shape_plan_destroy(plan);
  hb_set_t* starting = hb_set_create();
  hb_set_t* singleIn = hb_set_create();
  hb_set_t* singleOut = hb_set_create();
  hb_set_t* output = hb_set_create();
  bool known = true;
  for (int table = 0; table < 2 && known; ++table) {
    const hb_tag_t tag = table == 0 ? HB_OT_TAG_GSUB : HB_OT_TAG_GPOS;
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(applied[table], &lookup);) {
      if (lookup >= kinds[table].size()) {
        known = false;
        break;
      }
      const unsigned kind = kinds[table][lookup];
      if (table == 1 && kind == kPairsWithUnlistedGlyphs) {
        known = false;
        break;
      }
      const bool single = table == 0 && (kind == 1 || kind == 3);
      const bool pairs = table == 0 ? kind == 4 : kind == 2 || kind == 3;
      if (!single && !pairs) continue;
      hb_set_t* input = hb_set_create();
      hb_set_clear(output);
      hb_ot_layout_lookup_collect_glyphs(face, tag, lookup, nullptr, input, nullptr, output);
      if (single) {
        hb_set_union(singleIn, input);
        hb_set_union(singleOut, output);
        hb_set_destroy(input);
      } else {
        hb_set_union(starting, input);
        pairing.push_back(input);
        if (!kinds[2 + table][lookup]) run.pairsSkipMarks = false;
      }
    }
  }
  // A glyph made by one single substitution and changed by another, that a
  // ligature takes or a lookup ties beyond a pair: checking a letter's own
  // glyph and its form's would miss it (tied: none of the letters sums).
  hb_set_intersect(singleIn, singleOut);
  hb_set_t* passing = hb_set_copy(singleIn);
  hb_set_intersect(passing, run.tiedGlyphs);
  intermediatesTied = !known || !hb_set_is_empty(passing);
  hb_set_destroy(passing);
  hb_set_intersect(singleIn, starting);
  known = known && hb_set_is_empty(singleIn) && !kernTable;
  if (!known) {
    for (hb_set_t* set : pairing) hb_set_destroy(set);
    pairing.clear();
  }
  for (hb_set_t* set : {applied[0], applied[1], starting, singleIn, singleOut, output}) hb_set_destroy(set);
  return known;
}

// Sets up the run's tables of forms and pairs; false where the face's
// lookups cannot be read (every word then shaped whole).
bool arabicForms(ScriptRun& run) {
  if (!run.forms.empty()) return true;
  if (run.letters.empty()) return false;
  std::vector<unsigned char> kinds[4];
  if (run.tiedGlyphs) hb_set_destroy(run.tiedGlyphs);
  run.tiedGlyphs = glyphsTiedBeyondPairs(hb_font_get_face(run.shapingFont), run.advancesMoveWithTheNextAlone, kinds);
  if (!run.tiedGlyphs) {
    run.letters.clear();  // asked once
    return false;
  }
  bool intermediatesTied = false;
  run.pairingKnown = lookupsPairingGlyphs(run, kinds, run.lookupsPairingGlyphs, intermediatesTied);
  if (intermediatesTied) {
    run.letters.clear();  // asked once
    return false;
  }
  const std::size_t slots = formSlot(int(run.letters.size()), 0);
  run.forms.resize(slots);
  run.formPairs.reset(slots * slots);
  run.formPairsGainingNothing.assign((slots * slots + 63) / 64, 0);
  return true;
}

// Keeps what a pair of form slots (at, first * forms + second) gains.
void setFormPair(ScriptRun& run, std::size_t at, int gain) {
  run.formPairs.set(at, std::int16_t(gain));
  if (gain == 0) run.formPairsGainingNothing[at / 64] |= std::uint64_t(1) << (at % 64);
}

// Whether every glyph the run's buffer holds stands in place at its own
// advance, none tied beyond a pair; skipping the glyph at skip (whose
// advance may carry a kerning).
bool inPlaceAtTheirAdvances(const ScriptRun& run, unsigned count, unsigned skip = UINT_MAX) {
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
  for (unsigned i = 0; i < count; ++i) {
    if (infos[i].codepoint == 0 || positions[i].x_offset != 0 || positions[i].y_offset != 0 ||
        hb_set_has(run.tiedGlyphs, infos[i].codepoint))
      return false;
    if (i != skip && positions[i].x_advance != hb_font_get_glyph_h_advance(run.shapingFont, infos[i].codepoint))
      return false;
  }
  return true;
}

// The glyph of the run's buffer whose cluster starts at byte; count if
// there is none or more than one.
unsigned glyphAt(const ScriptRun& run, unsigned count, std::size_t byte) {
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
  unsigned found = count;
  for (unsigned i = 0; i < count; ++i)
    if (infos[i].cluster == byte) {
      if (found != count) return count;
      found = i;
    }
  return found;
}

// The text that gives a slot's letters (one, or lam-alef) their form: a
// tatweel on each side it joins, which joins whatever it touches. Sets
// where the letters start.
std::string_view inItsForm(int slot, int form, std::size_t& at) {
  thread_local std::string text;
  text.clear();
  if (form & kJoinsBefore) text += kTatweel;
  at = text.size();
  appendSlot(text, slot);
  return text;
}

// The slot and form of a form slot.
inline void ofFormSlot(std::size_t form, int& slot, int& shape) {
  if (form < ScriptRun::kAsciiSlots) {
    slot = int(form);
    shape = 0;
  } else {
    slot = int(ScriptRun::kAsciiSlots + (form - ScriptRun::kAsciiSlots) / kForms);
    shape = int((form - ScriptRun::kAsciiSlots) % kForms);
  }
}

// The lookups (a bit each) of those that make something of two glyphs
// holding glyph.
std::uint64_t pairingLookupsOf(const ScriptRun& run, hb_codepoint_t glyph) {
  if (!run.pairingKnown) return ~std::uint64_t(0);
  std::uint64_t lookups = 0;
  for (std::size_t l = 0; l < run.lookupsPairingGlyphs.size(); ++l)
    if (hb_set_has(run.lookupsPairingGlyphs[l], glyph)) lookups |= std::uint64_t(1) << std::min<std::size_t>(l, 63);
  return lookups;
}

// The letter of slot (a lam-alef: the one glyph of the two) in form, shaped
// once in a text that gives it that form: its glyph, which the font's
// lookups tie to nothing beyond a pair, at its own advance, in place.
const ScriptRun::Letter& arabicForm(ScriptRun& run, int slot, int form) {
  ScriptRun::Letter& letter = run.forms[formSlot(slot, form)];
  if (letter.state != ScriptRun::Letter::kUnknown) return letter;
  letter.state = ScriptRun::Letter::kShaped;
  const bool lamAlef = lamAlefSlot(slot);
  std::uint64_t lookups = 0;
  if (lamAlef) {
    // Lam's glyph in its form before it joins alef (shaped first: the run's buffer is shared).
    const ScriptRun::Letter& lam =
        arabicForm(run, int(ScriptRun::kAsciiSlots) + int(kLam - kTableFirst[kArabic]), (form & kJoinsBefore) | kJoinsAfter);
    if (lam.state != ScriptRun::Letter::kSums) return letter;
    lookups |= lam.pairingLookups;
  }
  std::size_t at = 0;
  std::string text(inItsForm(slot, form, at));
  if (form & kJoinsAfter) text += kTatweel;
  const unsigned count = shapeInRun(run, text);
  const unsigned chars = 1 + ((form & kJoinsBefore) != 0) + ((form & kJoinsAfter) != 0);
  if (count != chars || !inPlaceAtTheirAdvances(run, count)) return letter;
  const unsigned glyph = glyphAt(run, count, at);
  if (glyph == count) return letter;
  // The letters' own glyphs, which a lookup may hold before the form's is made.
  std::uint32_t codes[2] = {arabicCode(slot), lamAlef ? kLamAlefs[slot - int(ScriptRun::kAsciiSlots) - kArabicLetters] : 0};
  for (std::uint32_t c : codes) {
    hb_codepoint_t nominal = 0;
    if (c == 0) continue;
    if (!hb_font_get_nominal_glyph(run.shapingFont, c, &nominal) || hb_set_has(run.tiedGlyphs, nominal)) return letter;
    lookups |= pairingLookupsOf(run, nominal);
  }
  letter.glyph = hb_buffer_get_glyph_infos(run.buffer, nullptr)[glyph].codepoint;
  letter.advance = hb_buffer_get_glyph_positions(run.buffer, nullptr)[glyph].x_advance;
  letter.inkRight = inkRightOf(run.font, letter.glyph);
  letter.pairingLookups = lookups | pairingLookupsOf(run, letter.glyph);
  letter.state = ScriptRun::Letter::kSums;
  return letter;
}

// Whether lam and alef make one glyph in the run's font: then lam-alef is a
// letter of the table; otherwise lam and alef are letters of their own.
bool lamAlefJoined(ScriptRun& run) {
  if (run.lamAlefJoined == 0) {
    const int slot = int(ScriptRun::kAsciiSlots) + kArabicLetters + 3;  // lam and bare alef
    std::size_t at = 0;
    const unsigned count = shapeInRun(run, inItsForm(slot, 0, at));
    run.lamAlefJoined = count == 1 ? 1 : -1;
  }
  return run.lamAlefJoined > 0;
}

// Where the ink of a letter in its form (slot and form; the form's letter
// shaped alone) with marks on it ends, from the letter's start: cluster is
// the letter and its marks (lam-alef's letters and theirs), key the marks'
// key. The marks must be glyphs of no width that no lookup ties beyond a
// pair, the letter's glyph its form's, in place at its advance: the marks
// then move nothing beside them, and are placed on their letter whatever
// stands around it. Its ink kNotASum otherwise; its lookups those pairing
// glyphs that hold a mark's glyph (a mark beside a letter such a lookup
// holds too is shaped with it in the word).
const ScriptRun::Marked& markedInk(ScriptRun& run, int slot, int shape, std::string_view cluster, int key) {
  const std::size_t form = formSlot(slot, shape);
  if (run.markedInk.empty()) run.markedInk.resize(run.forms.size());
  std::unique_ptr<ScriptRun::MarkedRow>& row = run.markedInk[form];
  if (!row) row = std::make_unique<ScriptRun::MarkedRow>();
  ScriptRun::Marked* piece = row->single;
  if (key >= ScriptRun::kMarkPiece) {
    // Marks on lam-alef's alef only take keys past a letter's.
    constexpr int kPiece = ScriptRun::kMarkPiece;
    if (!row->pieces)
      row->pieces = std::make_unique<std::unique_ptr<ScriptRun::Marked[]>[]>(std::size_t((kMarkKeys + kPiece - 1) / kPiece - 1));
    std::unique_ptr<ScriptRun::Marked[]>& made = row->pieces[std::size_t(key / kPiece - 1)];
    if (!made) made.reset(new ScriptRun::Marked[kPiece]);
    piece = made.get();
  }
  ScriptRun::Marked& marked = piece[key % ScriptRun::kMarkPiece];
  if (marked.ink != ScriptRun::Marked::kUnknown) return marked;
  marked.ink = ScriptRun::kNotASum;
  int& kept = marked.ink;
  if (!run.pairingKnown) return marked;
  const ScriptRun::Letter& letter = run.forms[form];
  thread_local std::string text;
  text.clear();
  if (shape & kJoinsBefore) text += kTatweel;
  const std::size_t at = text.size();
  text.append(cluster);
  if (shape & kJoinsAfter) text += kTatweel;
  const unsigned count = shapeInRun(run, text);
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
  // The letter's glyph among the cluster's (a ligature takes the marks
  // between its letters into its cluster).
  unsigned base = count;
  for (unsigned i = 0; i < count; ++i)
    if (infos[i].cluster >= at && infos[i].cluster < at + cluster.size() && infos[i].codepoint == letter.glyph) {
      if (base != count) return marked;
      base = i;
    }
  if (base == count || positions[base].x_advance != letter.advance || positions[base].x_offset != 0 ||
      positions[base].y_offset != 0)
    return marked;
  // The marks (two bytes each) a glyph each, or fewer where the font joins
  // them (shadda and a vowel); a lam-alef's two letters one.
  const unsigned marks = unsigned(cluster.size() / 2) - (lamAlefSlot(slot) ? 2 : 1);
  const unsigned tatweels = ((shape & kJoinsBefore) != 0) + ((shape & kJoinsAfter) != 0);
  if (count < 2 + tatweels || count > 1 + marks + tatweels) return marked;
  int x = 0, baseX = 0, ink = 0;
  bool inked = false;
  for (unsigned i = 0; i < count; ++i) {
    const bool ofCluster = infos[i].cluster >= at && infos[i].cluster < at + cluster.size();
    if (i == base) {
      baseX = x;
    } else if (ofCluster) {
      if (positions[i].x_advance != 0 || infos[i].codepoint == 0 || hb_set_has(run.tiedGlyphs, infos[i].codepoint))
        return marked;
      const std::uint64_t lookups = pairingLookupsOf(run, infos[i].codepoint);
      marked.lookups |= std::uint32_t(lookups) | (lookups >> 31 ? std::uint32_t(1) << 31 : 0);
    } else if (positions[i].x_offset != 0 || positions[i].y_offset != 0 ||
               positions[i].x_advance != hb_font_get_glyph_h_advance(run.shapingFont, infos[i].codepoint)) {
      return marked;  // a tatweel moved
    }
    if (ofCluster) {
      PangoRectangle glyphInk;
      pango_font_get_glyph_extents(run.font, infos[i].codepoint, &glyphInk, nullptr);
      if (glyphInk.width != 0 && glyphInk.height != 0) {
        const int right = x + positions[i].x_offset + glyphInk.x + glyphInk.width;
        ink = inked ? std::max(ink, right) : right;
        inked = true;
      }
    }
    x += positions[i].x_advance;
  }
  if (!inked || ink - baseX == 0) return marked;
  kept = ink - baseX;
  return marked;
}

// Whether a letter with marks on it (slot, form, its cluster and marks'
// key) and the next letter in its form (a letter alone) shape as their
// glyphs summed, the first moved by kerning: where a lookup holding a
// mark's glyph holds the next letter's too. Kept by the two forms and the
// marks.
bool marksBesideNext(ScriptRun& run, int slot, int shape, std::string_view cluster, int key, int nextSlot,
                     int nextShape, int kerning) {
  const std::size_t form = formSlot(slot, shape), next = formSlot(nextSlot, nextShape);
  const std::uint64_t at = (std::uint64_t(form) << 40) | (std::uint64_t(key) << 20) | next;
  auto [kept, added] = run.marksBesideNext.try_emplace(at, false);
  if (!added) return kept->second;
  thread_local std::string text;
  text.clear();
  if (shape & kJoinsBefore) text += kTatweel;
  const std::size_t firstAt = text.size();
  text.append(cluster);
  const std::size_t nextAt = text.size();
  appendSlot(text, nextSlot);
  if (nextShape & kJoinsAfter) text += kTatweel;
  const unsigned count = shapeInRun(run, text);
  const unsigned marks = unsigned(cluster.size() / 2) - (lamAlefSlot(slot) ? 2 : 1);
  const unsigned tatweels = ((shape & kJoinsBefore) != 0) + ((nextShape & kJoinsAfter) != 0);
  if (count < 3 + tatweels || count > 2 + marks + tatweels || glyphAt(run, count, nextAt) == count) return false;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
  const ScriptRun::Letter& first = run.forms[form];
  const ScriptRun::Letter& second = run.forms[next];
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t c = infos[i].cluster;
    const hb_glyph_position_t& position = positions[i];
    if (c >= firstAt && c < nextAt && infos[i].codepoint == first.glyph) {
      if (position.x_advance != first.advance + kerning || position.x_offset != 0 || position.y_offset != 0) return false;
    } else if (c >= firstAt && c < nextAt) {
      if (position.x_advance != 0) return false;  // a mark
    } else if (c == nextAt) {
      if (infos[i].codepoint != second.glyph || position.x_advance != second.advance || position.x_offset != 0 ||
          position.y_offset != 0)
        return false;
    } else if (position.x_offset != 0 || position.y_offset != 0 ||
               position.x_advance != hb_font_get_glyph_h_advance(run.shapingFont, infos[i].codepoint)) {
      return false;
    }
  }
  return kept->second = true;
}

void walkArabicPairs(ScriptRun& run);
int arabicPairAlone(ScriptRun& run, std::size_t firstForm, std::size_t secondForm);

// What the first of two letters in their forms (logical order) gains
// beside the second: the two shaped together in a text that gives them
// those forms must be their two glyphs, in place, the second and the
// tatweels at their own advances; kNotASum otherwise.
int arabicPair(ScriptRun& run, std::size_t firstForm, std::size_t secondForm) {
  const std::size_t at = firstForm * run.forms.size() + secondForm;
  if (run.formPairs[at] != ScriptRun::kUnknownPair) return run.formPairs[at];
  // Once per font: every pair of forms in a few shapings.
  if (!run.formPairsWalked) {
    run.formPairsWalked = true;
    walkArabicPairs(run);
    if (run.formPairs[at] != ScriptRun::kUnknownPair) return run.formPairs[at];
  }
  setFormPair(run, at, arabicPairAlone(run, firstForm, secondForm));
  return run.formPairs[at];
}

// The pair shaped alone, in the text that gives the two their forms.
int arabicPairAlone(ScriptRun& run, std::size_t firstForm, std::size_t secondForm) {
  const int slot = ScriptRun::kNotASum;
  int slotA = 0, formA = 0, slotB = 0, formB = 0;
  ofFormSlot(firstForm, slotA, formA);
  ofFormSlot(secondForm, slotB, formB);
  std::size_t at = 0;
  std::string text(inItsForm(slotA, formA, at));
  const std::size_t secondAt = text.size();
  appendSlot(text, slotB);
  if (formB & kJoinsAfter) text += kTatweel;
  const unsigned count = shapeInRun(run, text);
  const unsigned chars = 2 + ((formA & kJoinsBefore) != 0) + ((formB & kJoinsAfter) != 0);
  if (count != chars) return slot;
  const unsigned first = glyphAt(run, count, at), second = glyphAt(run, count, secondAt);
  if (first == count || second == count || !inPlaceAtTheirAdvances(run, count, first)) return slot;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
  if (infos[first].codepoint != run.forms[firstForm].glyph || infos[second].codepoint != run.forms[secondForm].glyph)
    return slot;
  const int kerning = hb_buffer_get_glyph_positions(run.buffer, nullptr)[first].x_advance - run.forms[firstForm].advance;
  return kerning > ScriptRun::kNotASum && kerning <= INT16_MAX ? kerning : slot;
}

// Every pair of letters' forms that a word can hold (the table's letters,
// the space after a word) measured in a few shapings, where a glyph's
// advance moves only with the next: a walk over the forms, each next letter
// one that makes a pair not yet measured with the last and can follow it
// in a word (joined to it where the last joins what follows, apart
// otherwise), so nearly every letter shaped is a pair; where the walk finds
// none, a space ends it (after a tatweel where the last letter joins what
// follows) and it starts again at a form with pairs left, after a tatweel
// where that form joins what precedes it. A pair whose first glyph comes
// out as its form's own, in place, at its own advance, and whose second is
// its form's own, in place, gains nothing; any other is left to the pair
// alone. A list of new words meets nearly every pair, and a shaping each
// (a few letters apiece) was most of a fresh list's measuring.
void walkArabicPairs(ScriptRun& run) {
  if (!run.advancesMoveWithTheNextAlone) return;
  const std::size_t forms = run.forms.size();
  struct Node {
    std::uint32_t form, code;
    char type;
    int shape;
  };
  // The forms that sum: the space (which ends a word, so no pair starts
  // with it), then each letter in each form its joining type allows.
  std::vector<Node> nodes;
  for (int slot = 0; slot < int(run.letters.size()); slot = std::max(slot + 1, int(ScriptRun::kAsciiSlots))) {
    // Lam-alef is two letters: its pairs are shaped alone, the few that need it.
    if (lamAlefSlot(slot)) continue;
    const std::uint32_t c = arabicCode(slot);
    const char type = arabicJoining(slot);
    if (type == 'C') continue;
    for (int shape = 0; shape < kForms; ++shape) {
      if ((shape & kJoinsBefore && type == 'U') || (shape & kJoinsAfter && type != 'D')) continue;
      if (arabicForm(run, slot, shape).state == ScriptRun::Letter::kSums)
        nodes.push_back({std::uint32_t(formSlot(slot, shape)), c, type, shape});
    }
  }
  // Whether b can follow a in a word, each in its form.
  auto follows = [](const Node& a, const Node& b) {
    if (a.code == ' ') return false;
    if ((a.shape & kJoinsAfter) != 0) return (b.shape & kJoinsBefore) != 0;
    return (b.shape & kJoinsBefore) == 0 && (a.type != 'D' || b.type == 'U');
  };
  std::vector<std::size_t> cursor(nodes.size(), 0);  // each node's next candidate
  std::vector<std::size_t> pairing;  // the nodes whose glyph may make something with another
  for (std::size_t n = 0; n < nodes.size(); ++n)
    if (run.forms[nodes[n].form].pairingLookups != 0) pairing.push_back(n);
    else cursor[n] = nodes.size();  // its pairs gain nothing
  auto nextPair = [&](std::size_t a) -> std::size_t {
    const std::uint64_t lookups = run.forms[nodes[a].form].pairingLookups;
    for (std::size_t& b = cursor[a]; b < nodes.size(); ++b)
      if ((run.forms[nodes[b].form].pairingLookups & lookups) != 0 &&
          run.formPairs[nodes[a].form * forms + nodes[b].form] == ScriptRun::kUnknownPair && follows(nodes[a], nodes[b]))
        return b++;
    return nodes.size();
  };
  struct Pair {
    std::size_t first, second;  // nodes
    std::size_t firstAt, secondAt;  // bytes
  };
  std::vector<Pair> pairs;
  std::string text;
  std::vector<int> glyphOfByte;
  auto put = [&](std::uint32_t c) {
    char bytes[8];
    text.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  };
  // Shapes the walk so far and keeps the pairs that gain nothing.
  auto measure = [&] {
    const unsigned count = text.empty() ? 0 : shapeInRun(run, text);
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run.buffer, nullptr);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run.buffer, nullptr);
    glyphOfByte.assign(text.size(), -1);  // -2: more than one
    bool clusters = true;
    for (unsigned i = 0; i < count && clusters; ++i) {
      if (infos[i].cluster >= text.size()) clusters = false;
      else glyphOfByte[infos[i].cluster] = glyphOfByte[infos[i].cluster] == -1 ? int(i) : -2;
    }
    auto own = [&](std::size_t byte, const Node& node, bool atItsAdvance) {
      const int glyph = glyphOfByte[byte];
      const ScriptRun::Letter& letter = run.forms[node.form];
      return glyph >= 0 && infos[glyph].codepoint == letter.glyph && positions[glyph].x_offset == 0 &&
             positions[glyph].y_offset == 0 && (!atItsAdvance || positions[glyph].x_advance == letter.advance);
    };
    for (const Pair& pair : pairs)
      if (clusters && own(pair.firstAt, nodes[pair.first], true) && own(pair.secondAt, nodes[pair.second], false))
        setFormPair(run, nodes[pair.first].form * forms + nodes[pair.second].form, 0);
    pairs.clear();
    text.clear();
  };
  constexpr std::size_t kPairsAShaping = 512;
  for (std::size_t start : pairing) {
    for (std::size_t next = nextPair(start); next < nodes.size(); next = nextPair(start)) {
      // A walk from start: a tatweel joins it where its form joins what precedes it.
      if (nodes[start].shape & kJoinsBefore) text += kTatweel;
      std::size_t last = start, lastAt = text.size();
      put(nodes[start].code);
      for (;;) {
        for (; next < nodes.size(); next = nextPair(last)) {
          pairs.push_back({last, next, lastAt, text.size()});
          lastAt = text.size();
          put(nodes[next].code);
          last = next;
        }
        // Where the last has no pair left, a letter that may follow it and has.
        for (std::size_t other : pairing)
          if (follows(nodes[last], nodes[other]) && (next = nextPair(other)) < nodes.size()) {
            lastAt = text.size();
            put(nodes[other].code);
            last = other;
            break;
          }
        if (next == nodes.size()) break;
      }
      // Ended apart from what follows: a tatweel where the last joins it.
      if (nodes[last].shape & kJoinsAfter) text += kTatweel;
      text += ' ';
      if (pairs.size() >= kPairsAShaping) measure();
    }
  }
  measure();
}

// An Arabic word (its letters, harakat, the run's punctuation, the space
// after it) summed from its letters' forms and their pairs, as sumInScript
// sums the other alphabets' words. Each letter's form follows from the
// joining types of its neighbours as the shaper finds it (marks joining
// neither side and standing on their letter); lam then alef is one letter
// of the two where the font makes one glyph of them. Empty where a
// letter, form, marks or pair does not sum (the tatweel, ligatures of
// more, marks a lookup moves or pairs).
std::optional<Extent> sumArabic(ScriptRun& run, std::string_view word, int* spaceAfter) {
  if (run.forms.empty() && !arabicForms(run)) return std::nullopt;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(word.data());
  const unsigned char* const end = p + word.size();
  // The next letter (a character, or lam-alef), its slot, joining type and
  // the key of its marks; false where the word is not summed (a character
  // out of the table, a space but at its end, marks on no letter or more
  // than two). cluster is set to the letter's bytes and its marks'.
  bool lamAlefs = false, lamAlefsKnown = false;
  // The marks (all U+064B to U+0670: lead byte D9) from q on, moving q past them.
  auto markAt = [end](const unsigned char* q) -> unsigned {
    return end - q >= 2 && q[0] == 0xD9 && (q[1] & 0xC0) == 0x80 ? kArabicCodes.mark[0x40 + (q[1] & 0x3F)] : 0;
  };
  auto marksAt = [&markAt](const unsigned char*& q, int& key) {
    int count = 0, first = 0, second = 0;
    for (;;) {
      const unsigned mark = markAt(q);
      if (mark == 0) break;
      if (++count > 2) return false;
      (count == 1 ? first : second) = int(mark);
      q += 2;
    }
    key = count == 0 ? 0 : count == 1 ? first : 1 + kMarkCount + (first - 1) * kMarkCount + (second - 1);
    return true;
  };
  // Marks and lam-alef after a letter (c, of slot and type), from q on. Out
  // of the loop, and given copies: the loop's own variables stay in registers.
  struct Tail {
    const unsigned char* p;
    int slot, key;
    char type;
    bool sums;
  };
  auto marksOrLamAlef = [&run, end, &marksAt, &lamAlefs, &lamAlefsKnown](const unsigned char* p, std::uint32_t c,
                                                                          int slot, char type) __attribute__((noinline)) {
    int key = 0;
    if (!marksAt(p, key)) return Tail{p, slot, key, type, false};
    if (c == kLam && end - p >= 2 && p[0] == 0xD8) {
      // Lam then alef, harakat on one of the two at most: one letter where the font joins them.
      const std::uint32_t after = (std::uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
      const std::uint32_t* alef = std::find(std::begin(kLamAlefs), std::end(kLamAlefs), after);
      if (alef != std::end(kLamAlefs)) {
        if (!lamAlefsKnown) {
          lamAlefs = lamAlefJoined(run);
          lamAlefsKnown = true;
        }
        if (lamAlefs) {
          p += 2;
          int alefKey = 0;
          if (!marksAt(p, alefKey) || (key != 0 && alefKey != 0)) return Tail{p, slot, key, type, false};
          if (alefKey != 0) key = kMarkKeysOfOne + alefKey;
          slot = int(ScriptRun::kAsciiSlots) + kArabicLetters + int(alef - std::begin(kLamAlefs));
          type = 'R';
        }
      }
    }
    return Tail{p, slot, key, type, true};
  };
  // Most letters have no marks and are not lam: kept inline.
  auto next = [&](std::uint32_t& c, int& slot, char& type, int& key, std::string_view& cluster)
                  __attribute__((always_inline)) {
    const unsigned char* const start = p;
    key = 0;
    if (*p < 0x80) {
      c = *p++;
      if (c == ' ') {
        if (p != end || p - 1 == reinterpret_cast<const unsigned char*>(word.data())) return false;
        slot = 0;
      } else {
        // Digits go the other way: a run of their own.
        slot = kAsciiSlot[c];
        if (slot == 0 || (c >= '0' && c <= '9')) return false;
      }
      type = 'U';
      // A mark on punctuation is shaped whole.
      return markAt(p) == 0;
    }
    if (*p < 0xD8 || *p > 0xDB || end - p < 2 || (p[1] & 0xC0) != 0x80) return false;
    c = (std::uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    p += 2;
    const int index = kArabicCodes.letter[c - 0x600];
    if (index < 0) return false;
    slot = index + int(ScriptRun::kAsciiSlots);
    type = kArabicJoiningByIndex[index];
    if (type == 'C') return false;
    if (c == kLam || (p < end && *p == 0xD9 && markAt(p) != 0)) {
      const Tail tail = marksOrLamAlef(p, c, slot, type);
      if (!tail.sums) return false;
      p = tail.p;
      slot = tail.slot;
      key = tail.key;
      type = tail.type;
      cluster = std::string_view(reinterpret_cast<const char*>(start), std::size_t(p - start));
      return true;
    }
    cluster = std::string_view(reinterpret_cast<const char*>(start), 2);
    return true;
  };
  if (p == end) return std::nullopt;
  std::uint32_t c = 0;
  int slot = 0, key = 0;
  char type = 'U';
  std::string_view cluster;
  if (!next(c, slot, type, key, cluster)) return std::nullopt;
  const std::size_t formCount = run.forms.size();
  char typeBefore = 'U';
  std::size_t previousForm = 0;
  std::uint32_t previous = 0;
  int previousAdvance = 0, previousInk = 0;
  std::uint64_t previousLookups = 0;  // of those that make something of two glyphs, those holding its glyph
  bool previousMarked = false;  // harakat after the previous letter, between it and this one
  std::uint64_t previousMarkLookups = 0;  // those pairing glyphs that hold one of them
  int previousSlot = 0, previousShape = 0, previousKey = 0;
  std::string_view previousCluster;
  // Right to left, the first letter is drawn rightmost: a letter's ink
  // ends at the width less the advances up to its own, plus its ink's right.
  int x = 0;  // the advances before the previous letter's end
  int inkBest = 0;
  bool inked = false;
  for (bool first = true;; first = false) {
    std::uint32_t nextCode = 0;
    int nextSlot = 0, nextKey = 0;
    char nextType = 'U';
    std::string_view nextCluster;
    const bool more = p < end;
    if (more && !next(nextCode, nextSlot, nextType, nextKey, nextCluster)) return std::nullopt;
    const int shape = (type != 'U' && typeBefore == 'D' ? kJoinsBefore : 0) | (type == 'D' && nextType != 'U' ? kJoinsAfter : 0);
    const std::size_t form = formSlot(slot, shape);
    const ScriptRun::Letter* letter = &run.forms[form];
    if (letter->state != ScriptRun::Letter::kSums) {
      if (letter->state == ScriptRun::Letter::kShaped) return std::nullopt;
      letter = &arabicForm(run, slot, shape);
      if (letter->state != ScriptRun::Letter::kSums) return std::nullopt;
    }
    int ink = letter->inkRight;
    std::uint64_t markLookups = 0;
    if (key != 0) {
      const ScriptRun::Marked& marked = markedInk(run, slot, shape, cluster, key);
      if (marked.ink == ScriptRun::kNotASum) return std::nullopt;
      ink = marked.ink;
      // The last bit stands for every lookup from the 32nd on.
      markLookups = marked.lookups >> 31 ? std::uint64_t(marked.lookups) | ~std::uint64_t(0) << 31 : marked.lookups;
    }
    if (!first) {
      const std::size_t pair = previousForm * formCount + form;
      int kerning = 0;
      const bool markPairs = (previousMarkLookups & letter->pairingLookups) != 0;
      if ((previousLookups & letter->pairingLookups) != 0 && !(run.formPairsGainingNothing[pair / 64] >> (pair % 64) & 1)) {
        // Harakat between them: what the two gain alone where every lookup pairing glyphs skips them.
        if (previousMarked && !run.pairsSkipMarks) return std::nullopt;
        kerning = run.formPairs[pair];
        if (kerning == ScriptRun::kUnknownPair) kerning = arabicPair(run, previousForm, form);
        if (kerning == ScriptRun::kNotASum) return std::nullopt;
      }
      // A mark beside a letter a lookup of its holds: the two shaped together once.
      if (markPairs && !marksBesideNext(run, previousSlot, previousShape, previousCluster, previousKey, slot, shape, kerning))
        return std::nullopt;
      x += previousAdvance + kerning;
      if (previousInk != 0) {
        inkBest = inked ? std::max(inkBest, previousInk - x) : previousInk - x;
        inked = true;
      }
    }
    previousAdvance = letter->advance;
    previousInk = ink;
    previousLookups = letter->pairingLookups;
    previousForm = form;
    previousMarked = lamAlefSlot(slot) ? key >= kMarkKeysOfOne : key != 0;
    previousMarkLookups = previousMarked ? markLookups : 0;
    previousSlot = slot;
    previousShape = shape;
    previousKey = key;
    previousCluster = cluster;
    previous = c;
    if (!more) break;
    typeBefore = type;
    c = nextCode;
    slot = nextSlot;
    type = nextType;
    key = nextKey;
    cluster = nextCluster;
  }
  x += previousAdvance;
  if (previousInk != 0) {
    inkBest = inked ? std::max(inkBest, previousInk - x) : previousInk - x;
    inked = true;
  }
  if (spaceAfter) {
    // A space joins nothing: the word's letters keep their forms.
    if (previous == ' ') return std::nullopt;
    const ScriptRun::Letter* space = &run.forms[0];
    if (space->state != ScriptRun::Letter::kSums) {
      space = &arabicForm(run, 0, 0);
      if (space->state != ScriptRun::Letter::kSums) return std::nullopt;
    }
    const bool pairing = (previousLookups & space->pairingLookups) != 0;
    if (pairing && previousMarked && !run.pairsSkipMarks) return std::nullopt;
    int kerning = pairing ? run.formPairs[previousForm * formCount] : 0;
    if (kerning == ScriptRun::kUnknownPair) kerning = arabicPair(run, previousForm, 0);
    if (kerning == ScriptRun::kNotASum) return std::nullopt;
    if ((previousMarkLookups & space->pairingLookups) != 0 &&
        !marksBesideNext(run, previousSlot, previousShape, previousCluster, previousKey, 0, 0, kerning))
      return std::nullopt;
    *spaceAfter = kerning + space->advance;
  }
  return Extent{x, inked ? x + inkBest : 0};
}
}  // namespace

std::optional<WordWidths::Extent> WordWidths::summedInItsScript(std::string_view word, int* spaceAfter) {
  const Alphabet lead = alphabetOfLead(reinterpret_cast<const unsigned char*>(word.data()), word.size());
  ScriptRun* run = lead == kNoAlphabet ? nullptr : scriptRun(lead);
  if (!run) return std::nullopt;
  return lead == kArabic ? sumArabic(*run, word, spaceAfter) : sumInScript(*run, lead, word, spaceAfter);
}

std::optional<WordWidths::Extent> WordWidths::shapedInItsScript(std::string_view word, int* spaceAfter) {
  const Alphabet lead = alphabetOfLead(reinterpret_cast<const unsigned char*>(word.data()), word.size());
  if (lead != kNoAlphabet) {
    ScriptRun* run = scriptRun(lead);
    if (!run) return std::nullopt;
    if (std::optional<Extent> summed =
            lead == kArabic ? sumArabic(*run, word, spaceAfter) : sumInScript(*run, lead, word, spaceAfter))
      return summed;
  }
  const Alphabet alphabet = alphabetOfWord(word);
  ScriptRun* run = alphabet == kNoAlphabet ? nullptr : scriptRun(alphabet);
  if (!run) return std::nullopt;
  ++shapedWhole_;
  const unsigned count = shapeInRun(*run, word);
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(run->buffer, nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(run->buffer, nullptr);
  int x = 0;
  int inkLeft = 0, inkRight = 0;
  bool inked = false;
  for (unsigned i = 0; i < count; ++i) {
    // The font's .notdef: a letter it lacks, which a layout takes from another font.
    if (infos[i].codepoint == 0) return std::nullopt;
    PangoRectangle ink;
    pango_font_get_glyph_extents(run->font, infos[i].codepoint, &ink, nullptr);
    // As a layout unites its glyphs' ink: only glyphs with some.
    if (ink.width != 0 && ink.height != 0) {
      const int left = x + positions[i].x_offset + ink.x;
      inkLeft = inked ? std::min(inkLeft, left) : left;
      inkRight = inked ? std::max(inkRight, left + ink.width) : left + ink.width;
      inked = true;
    }
    x += positions[i].x_advance;
  }
  if (count == 0) return std::nullopt;
  const Extent extent{x, inked && inkRight > inkLeft ? inkRight : 0};
  // The space after the word: what it adds after the word's last glyph,
  // where that glyph is its last character's alone (first in a right to
  // left run), kept per glyph.
  if (spaceAfter) {
    const std::size_t lastStart = std::size_t(g_utf8_find_prev_char(word.data(), word.data() + word.size()) - word.data());
    const unsigned lastGlyph = run->direction == HB_DIRECTION_RTL ? 0 : count - 1;
    const unsigned neighbour = run->direction == HB_DIRECTION_RTL ? 1 : count - 2;
    if (word.back() != ' ' && infos[lastGlyph].cluster == lastStart &&
        (count == 1 || infos[neighbour].cluster != lastStart)) {
      const int space = spaceAfterGlyph(*run, infos[lastGlyph].codepoint, word.substr(lastStart));
      if (space != ScriptRun::kNotASum) {
        *spaceAfter = space;
        return extent;
      }
    }
  }
  if (spaceAfter) {
    // The word and the space shaped together, as the line's run holds them.
    thread_local std::string withSpace;
    withSpace.assign(word).push_back(' ');
    const std::optional<Extent> both = shapedInItsScript(withSpace);
    if (!both) return std::nullopt;
    *spaceAfter = both->width - extent.width;
  }
  return extent;
}

}  // namespace platform
