// What a character is to the word measurer: which letters a word sums and
// which scripts it wraps word by word, which characters a box stands for
// alone, and where a cluster (a letter and its marks, an emoji sequence, a
// flag) ends. Small and asked of every character, so defined here inline.
#pragma once
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::textmeasure {

// The character of strict UTF-8 at text + at, moving at past it; empty
// where the bytes there are broken (overlong, a surrogate, past U+10FFFF,
// cut short).
[[gnu::always_inline]] inline std::optional<gunichar> decodeUtf8(const unsigned char* text, std::size_t size,
                                                                  std::size_t& at) {
  const unsigned char b0 = text[at];
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return at + i < size && text[at + i] >= low && text[at + i] <= high;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!continuation(1)) return std::nullopt;
    const gunichar c = (gunichar(b0 & 0x1F) << 6) | (text[at + 1] & 0x3F);
    at += 2;
    return c;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned char low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
    if (!continuation(1, low, high) || !continuation(2)) return std::nullopt;
    const gunichar c = (gunichar(b0 & 0x0F) << 12) | (gunichar(text[at + 1] & 0x3F) << 6) | (text[at + 2] & 0x3F);
    at += 3;
    return c;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned char low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
    if (!continuation(1, low, high) || !continuation(2) || !continuation(3)) return std::nullopt;
    const gunichar c = (gunichar(b0 & 0x07) << 18) | (gunichar(text[at + 1] & 0x3F) << 12) |
                       (gunichar(text[at + 2] & 0x3F) << 6) | (text[at + 3] & 0x3F);
    at += 4;
    return c;
  }
  return std::nullopt;
}

// Characters whose words Pango shapes alone exactly as within a line: Latin
// and its punctuation. Other scripts may join, reorder or shape across a
// space, or break between any two characters.
inline bool shapesWordByWord(gunichar c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F) || (c >= 0x2010 && c <= 0x2027) ||
         (c >= 0x20A0 && c <= 0x20BF);
}

// Characters of the scripts whose lines Pango breaks with its default rules
// alone and whose words shape alone as they do beside their neighbours but
// for what the join of two of them shows: Latin, Greek, Cyrillic, Hebrew,
// Arabic, CJK and emoji. Others (Thai's dictionary breaks, Indic
// clusters), controls, tabs and invisible marks that steer breaks or
// direction are left to Pango.
inline bool wrapsWordByWord(gunichar c) {
  if (c < 0x20) return false;
  if (shapesWordByWord(c)) return c != 0xAD;  // a soft hyphen adds a hyphen where a line breaks at it
  return (c >= 0x250 && c <= 0x2FF) || (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x52F) ||
         (c >= 0x591 && c <= 0x5F4) || (c >= 0x60C && c <= 0x6FF && c != 0x61C) || (c >= 0x1E00 && c <= 0x1FFF) ||
         c == 0x200D || (c >= 0x2030 && c <= 0x205E) || (c >= 0x2100 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
         (c >= 0x3001 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFE0E && c <= 0xFE0F) || (c >= 0xFF01 && c <= 0xFF60) ||
         (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F300 && c <= 0x1FAFF);
}

// A letter of the Latin script: a layout of it alone makes one Latin run,
// in the font's own glyph where the font has it.
inline bool latinLetter(std::uint32_t c) {
  if (c < 0x80) return g_ascii_isalpha(char(c));
  return g_unichar_isalpha(c) && g_unichar_get_script(c) == G_UNICODE_SCRIPT_LATIN;
}

// A soft hyphen shows only where a line breaks at it.
inline bool sumsAsLetters(gunichar c) { return shapesWordByWord(c) && c != 0xAD; }

// Characters that stand alone in shaping: a box for one no font has is
// placed as it is whatever its neighbours, where it is a character of its
// own (an ideograph, a syllable, a pictograph, a punctuation mark) rather
// than part of another's cluster or sequence (marks, joiners, variation
// selectors, skin tones, flags' letters, jamo a syllable is composed of).
inline bool standsAloneAsBox(gunichar c) {
  switch (g_unichar_break_type(c)) {
    case G_UNICODE_BREAK_COMBINING_MARK:
    case G_UNICODE_BREAK_ZERO_WIDTH_JOINER:
    case G_UNICODE_BREAK_EMOJI_MODIFIER:
    case G_UNICODE_BREAK_REGIONAL_INDICATOR:
    case G_UNICODE_BREAK_HANGUL_L_JAMO:
    case G_UNICODE_BREAK_HANGUL_V_JAMO:
    case G_UNICODE_BREAK_HANGUL_T_JAMO:
    case G_UNICODE_BREAK_ZERO_WIDTH_SPACE:
    case G_UNICODE_BREAK_WORD_JOINER:
    case G_UNICODE_BREAK_SPACE:
    case G_UNICODE_BREAK_UNKNOWN:
    case G_UNICODE_BREAK_SURROGATE:
    case G_UNICODE_BREAK_COMPLEX_CONTEXT:
      return false;
    default:
      return true;
  }
}

// Characters that belong to the cluster of the character before them, as
// Pango's emoji runs take them: variation selectors, skin tones, the
// keycap's and other enclosing marks, tags and the marks of any script.
inline bool extendsCluster(gunichar c) {
  if (c == 0xFE0E || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)) return true;
  switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

inline bool regionalIndicator(gunichar c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Where the cluster starting at byte at of word (valid UTF-8) ends: the
// character, what extends it, a second regional indicator after a first
// (a flag), and whatever a zero-width joiner joins on.
inline std::size_t clusterEnd(std::string_view word, std::size_t at) {
  auto charAt = [&](std::size_t i) { return g_utf8_get_char(word.data() + i); };
  auto after = [&](std::size_t i) { return i + std::size_t(g_utf8_skip[static_cast<unsigned char>(word[i])]); };
  const gunichar base = charAt(at);
  at = after(at);
  if (regionalIndicator(base) && at < word.size() && regionalIndicator(charAt(at))) at = after(at);
  while (at < word.size()) {
    const gunichar c = charAt(at);
    if (c == 0x200D) {
      at = after(at);
      if (at < word.size()) at = after(at);
    } else if (extendsCluster(c)) {
      at = after(at);
    } else {
      break;
    }
  }
  return at;
}

// Where the last cluster of word (valid UTF-8, not empty) starts.
inline std::size_t lastClusterStart(std::string_view word) {
  std::size_t start = 0;
  for (std::size_t end = clusterEnd(word, 0); end < word.size(); end = clusterEnd(word, end)) start = end;
  return start;
}

// A character a cluster Pango may shape as a run of its own can start
// with: a pictograph, symbol or flag's letter of no script, past the
// letters a word sums (see WordWidths::apartCluster).
inline bool mayStartApartCluster(gunichar c) {
  return c >= 0x80 && !sumsAsLetters(c) && c != 0x200D && !extendsCluster(c) &&
         g_unichar_get_script(c) == G_UNICODE_SCRIPT_COMMON;
}

// Characters a box stands for as it stands for any other of as many hex
// digits: those standing alone, visible, assigned and not private. Spaces,
// controls, format characters and the fillers Pango draws as nothing or
// otherwise are left to a layout of their own.
inline bool plainBox(std::uint32_t c) {
  if (c < 0x80 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || !standsAloneAsBox(c)) return false;
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
      return false;
    default:
      return true;
  }
}

// The character text (valid UTF-8, not empty) starts with, decoded inline
// without decodeUtf8's checks, which the text passed already: joins between
// segments ask for two per segment.
inline std::uint32_t firstCharOf(std::string_view text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return b0;
  const std::size_t length = std::size_t(g_utf8_skip[b0]);
  if (length > text.size() || length > 4) return g_utf8_get_char_validated(text.data(), gssize(text.size()));
  if (length == 2) return (std::uint32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F);
  if (length == 3) return (std::uint32_t(b0 & 0x0F) << 12) | (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  return (std::uint32_t(b0 & 0x07) << 18) | (std::uint32_t(p[1] & 0x3F) << 12) | (std::uint32_t(p[2] & 0x3F) << 6) |
         (p[3] & 0x3F);
}

// Where the last character of text (valid UTF-8, not empty) starts.
inline std::size_t lastCharStart(std::string_view text) {
  std::size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

inline std::uint32_t lastCharOf(std::string_view text) { return firstCharOf(text.substr(lastCharStart(text))); }

}  // namespace platform::textmeasure
