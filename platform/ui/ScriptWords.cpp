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
// shaped once, alone); Arabic, whose letters take the form their
// neighbours give them, and any word a pair or a mark shapes otherwise,
// are shaped whole.
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/ui/ScriptRun.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

enum Alphabet { kCyrillic, kGreek, kHebrew, kArabic, kNoAlphabet };

// The letters each alphabet's table holds, from the first code on: the
// blocks' common letters (Ukrainian's ґ included), Hebrew's letters only
// (its points are marks a word is shaped whole with).
constexpr std::uint32_t kTableFirst[] = {0x400, 0x370, 0x5D0, 0};
constexpr std::uint32_t kTableSize[] = {0xA0, 0x90, 0x20, 0};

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
  pango_layout_set_text(layout_, kSampleLetters[alphabet], -1);
  PangoLayoutLine* line = pango_layout_get_line_count(layout_) == 1 ? pango_layout_get_line_readonly(layout_, 0) : nullptr;
  if (!line || !line->runs || line->runs->next) return nullptr;
  const PangoAnalysis& found = static_cast<const PangoGlyphItem*>(line->runs->data)->item->analysis;
  // Shaped alone, a horizontal run with no attributes of its own.
  if (!found.font || found.extra_attrs ||
      (found.flags & (PANGO_ANALYSIS_FLAG_CENTERED_BASELINE | PANGO_ANALYSIS_FLAG_IS_ELLIPSIS |
                      PANGO_ANALYSIS_FLAG_NEED_HYPHEN)) != 0 ||
      PANGO_GRAVITY_IS_VERTICAL(found.gravity) || PANGO_GRAVITY_IS_IMPROPER(found.gravity))
    return nullptr;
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

bool WordWidths::rightToLeftInLatinsFace(bool arabic) { return scriptRun(arabic ? kArabic : kHebrew) != nullptr; }

namespace {

// Shapes text as pango_shape_full shapes the run's text alone: the glyphs
// and positions stay in the run's buffer.
unsigned shapeInRun(WordWidths::ScriptRun& run, std::string_view text) {
  hb_buffer_t* buffer = run.buffer;
  hb_buffer_clear_contents(buffer);
  hb_buffer_set_direction(buffer, run.direction);
  hb_buffer_set_script(buffer, run.script);
  hb_buffer_set_language(buffer, run.language);
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  hb_buffer_set_flags(buffer, hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_buffer_set_invisible_glyph(buffer, PANGO_GLYPH_EMPTY);
  hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
  hb_shape(run.shapingFont, buffer, run.features.data(), unsigned(run.features.size()));
  return hb_buffer_get_length(buffer);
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
  letter.state = ScriptRun::Letter::kSums;
  return letter;
}

// What the first of two letters (logical order; slots and codes) gains
// beside the second: the pair shaped alone must be their two glyphs, in
// place, the second as wide as alone; kNotASum otherwise.
int scriptPair(ScriptRun& run, int firstSlot, int secondSlot, std::uint32_t a, std::uint32_t b) {
  std::int16_t& slot = run.pairs[std::size_t(firstSlot) * run.letters.size() + std::size_t(secondSlot)];
  if (slot != ScriptRun::kUnknownPair) return slot;
  slot = ScriptRun::kNotASum;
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
  const int kerning = positions[at].x_advance - first.advance;
  if (kerning > ScriptRun::kNotASum && kerning <= INT16_MAX) slot = std::int16_t(kerning);
  return slot;
}

// A word of the run's alphabet summed from its letters and pairs (with the
// space after it where it ends in one); spaceAfter, where asked for, set to
// what a space after it adds. Empty where a letter or pair does not sum.
std::optional<Extent> sumInScript(ScriptRun& run, int alphabet, std::string_view word, int* spaceAfter) {
  if (run.letters.empty()) return std::nullopt;
  if (run.pairs.empty()) run.pairs.assign(run.letters.size() * run.letters.size(), ScriptRun::kUnknownPair);
  thread_local std::vector<int> advances, inks;  // each letter's advance with its kerning, its ink's right
  advances.clear();
  inks.clear();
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
    const ScriptRun::Letter& letter = scriptLetter(run, alphabet, slot, c);
    if (letter.state != ScriptRun::Letter::kSums) return std::nullopt;
    if (previousSlot >= 0) {
      const int kerning = scriptPair(run, previousSlot, slot, previous, c);
      if (kerning == ScriptRun::kNotASum) return std::nullopt;
      advances.back() += kerning;
    }
    advances.push_back(letter.advance);
    inks.push_back(letter.inkRight);
    previous = c;
    previousSlot = slot;
  }
  if (advances.empty()) return std::nullopt;
  if (spaceAfter) {
    const ScriptRun::Letter& space = scriptLetter(run, alphabet, 0, ' ');
    const int kerning = previous == ' ' ? ScriptRun::kNotASum : scriptPair(run, previousSlot, 0, previous, ' ');
    if (space.state != ScriptRun::Letter::kSums || kerning == ScriptRun::kNotASum) return std::nullopt;
    *spaceAfter = kerning + space.advance;
  }
  int width = 0;
  for (int advance : advances) width += advance;
  // Each letter's ink from where it is drawn: left to right from the start,
  // right to left from the end (the first letter rightmost).
  const bool rightToLeft = run.direction == HB_DIRECTION_RTL;
  int x = rightToLeft ? width : 0;
  int inkRight = 0;
  bool inked = false;
  for (std::size_t i = 0; i < advances.size(); ++i) {
    if (rightToLeft) x -= advances[i];
    if (inks[i] != 0) {
      inkRight = inked ? std::max(inkRight, x + inks[i]) : x + inks[i];
      inked = true;
    }
    if (!rightToLeft) x += advances[i];
  }
  return Extent{width, inked ? inkRight : 0};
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

}  // namespace

std::optional<WordWidths::Extent> WordWidths::shapedInItsScript(std::string_view word, int* spaceAfter) {
  const Alphabet lead = alphabetOfLead(reinterpret_cast<const unsigned char*>(word.data()), word.size());
  if (lead != kNoAlphabet) {
    ScriptRun* run = scriptRun(lead);
    if (!run) return std::nullopt;
    if (std::optional<Extent> summed = sumInScript(*run, lead, word, spaceAfter)) return summed;
  }
  const Alphabet alphabet = alphabetOfWord(word);
  ScriptRun* run = alphabet == kNoAlphabet ? nullptr : scriptRun(alphabet);
  if (!run) return std::nullopt;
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
