// Words of Cyrillic, Greek, Hebrew and Arabic shaped directly with HarfBuzz.
// A list of other people's messages brings a new word in nearly every
// place, and a Pango layout per word (itemizing, the break pass, line
// building, the shaping itself behind a font wrapper and a buffer of its
// own) cost each a hundred times what the shaping does. A layout of such a
// word alone is one run: the font the description names (it has every
// letter), the alphabet's script and the language Pango derives for it,
// left to right or right to left. The same HarfBuzz call on the same font,
// features and buffer settings gives the same glyphs and advances, and
// their ink is the font's own extents of those glyphs.
#include <pango/pangocairo.h>

#include <cstring>

#include "platform/ui/ScriptRun.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

enum Alphabet { kCyrillic, kGreek, kHebrew, kArabic, kNoAlphabet };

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

// Punctuation a left-to-right word of these alphabets may hold that Pango's
// itemizing puts in the letters' run (characters of no script of their own,
// not emoji, not digits of another direction): ASCII's, quotes, dashes.
bool punctuationOfTheRun(gunichar c) {
  if (c < 0x80) return c > 0x20 && std::strchr("!\"'(),-./:;?[]", int(c)) != nullptr;
  return c == 0xAB || c == 0xBB || c == 0x2013 || c == 0x2014 || c == 0x2018 || c == 0x2019 || c == 0x201C ||
         c == 0x201D || c == 0x2026;
}

// The alphabet of word where it is one run of one alphabet as a layout of
// it alone makes it: that alphabet's letters and marks (not starting with a
// mark), with ASCII digits and punctuationOfTheRun for the left-to-right
// ones (right to left, those change direction or mirror), and at most one
// space, at the end (the space after a word). kNoAlphabet otherwise.
Alphabet alphabetOfWord(std::string_view word) {
  Alphabet alphabet = kNoAlphabet;
  bool letter = false;
  const char* p = word.data();
  const char* const end = p + word.size();
  bool rightToLeftOrOpen = false;  // a character only a left-to-right run takes
  bool otherOfTheRun = false;
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c >= 0x110000) return kNoAlphabet;  // broken or cut short
    p = g_utf8_next_char(p);
    if (c == ' ') {
      if (p != end || p - 1 == word.data()) return kNoAlphabet;
      continue;
    }
    if (c < 0x80) {
      if (!(c >= '0' && c <= '9') && !punctuationOfTheRun(c)) return kNoAlphabet;
      otherOfTheRun = true;
      continue;
    }
    const GUnicodeType type = g_unichar_type(c);
    const GUnicodeScript script = g_unichar_get_script(c);
    if (script == G_UNICODE_SCRIPT_INHERITED && isMark(type) && letter) continue;
    if (punctuationOfTheRun(c)) {
      otherOfTheRun = true;
      continue;
    }
    const Alphabet of = alphabetOf(script);
    if (of == kNoAlphabet || !letterOrMark(type) || (alphabet != kNoAlphabet && of != alphabet)) return kNoAlphabet;
    if (!letter && isMark(type)) return kNoAlphabet;
    alphabet = of;
    letter = true;
  }
  rightToLeftOrOpen = alphabet == kHebrew || alphabet == kArabic;
  if (rightToLeftOrOpen && otherOfTheRun) return kNoAlphabet;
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
  // Shaped alone, a horizontal run with no attributes of its own, in the
  // face the description names: every letter it has is then taken from it.
  if (!found.font || found.extra_attrs ||
      (found.flags & (PANGO_ANALYSIS_FLAG_CENTERED_BASELINE | PANGO_ANALYSIS_FLAG_IS_ELLIPSIS |
                      PANGO_ANALYSIS_FLAG_NEED_HYPHEN)) != 0 ||
      PANGO_GRAVITY_IS_VERTICAL(found.gravity) || PANGO_GRAVITY_IS_IMPROPER(found.gravity))
    return nullptr;
  PangoFontDescription* face = pango_font_describe(found.font);
  const bool named = g_strcmp0(pango_font_description_get_family(face), pango_font_description_get_family(description_)) == 0;
  pango_font_description_free(face);
  if (!named) return nullptr;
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
  return run.get();
}

std::optional<WordWidths::Extent> WordWidths::shapedInItsScript(std::string_view word) {
  const Alphabet alphabet = alphabetOfWord(word);
  ScriptRun* run = alphabet == kNoAlphabet ? nullptr : scriptRun(alphabet);
  if (!run) return std::nullopt;
  hb_buffer_t* buffer = run->buffer;
  hb_buffer_clear_contents(buffer);
  hb_buffer_set_direction(buffer, run->direction);
  hb_buffer_set_script(buffer, run->script);
  hb_buffer_set_language(buffer, run->language);
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  hb_buffer_set_flags(buffer, hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_buffer_set_invisible_glyph(buffer, PANGO_GLYPH_EMPTY);
  hb_buffer_add_utf8(buffer, word.data(), int(word.size()), 0, int(word.size()));
  hb_shape(run->shapingFont, buffer, run->features.data(), unsigned(run->features.size()));
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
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
  return Extent{x, inked && inkRight > inkLeft ? inkRight : 0};
}

}  // namespace platform
