#include "platform/ui/LineBreakClasses.h"

#include <pango/pango.h>

#include <memory>
#include <optional>

#include "platform/ui/TextClusters.h"
#include "platform/ui/ThaiWordBreaks.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace textmeasure {
namespace {

// What a byte is to breaksOnlyAfterSpaces: one table look-up a character,
// which titles of a thousand rows make worth it.
enum : unsigned char { kOtherByte, kWordByte, kSpaceByte, kEndingByte, kPercentByte };
constexpr std::array<unsigned char, 256> kByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (int c = 'a'; c <= 'z'; ++c) kinds[std::size_t(c)] = kWordByte;
  for (int c = 'A'; c <= 'Z'; ++c) kinds[std::size_t(c)] = kWordByte;
  for (int c = '0'; c <= '9'; ++c) kinds[std::size_t(c)] = kWordByte;
  kinds['\''] = kWordByte;
  kinds['%'] = kPercentByte;
  kinds[' '] = kSpaceByte;
  for (char c : {'.', ',', ':', ';', '!', '?'}) kinds[static_cast<unsigned char>(c)] = kEndingByte;
  return kinds;
}();

// 0 for the bytes breaksOnlyAfterSpaces passes over whatever surrounds them.
constexpr std::array<unsigned char, 256> kNeedsLook = [] {
  std::array<unsigned char, 256> look{};
  for (std::size_t c = 0; c < 256; ++c) look[c] = kByteKinds[c] != kWordByte && kByteKinds[c] != kSpaceByte;
  return look;
}();

}  // namespace

// ASCII letters, digits and spaces, with apostrophes and per cent signs
// anywhere in a word (no break on either side of them, but between two
// per cent signs), and
// . , : ; ! ? only after a word's first character and before a space, the
// end or more of them: the line-breaking rules give such text a break after
// each run of spaces and nowhere else, so Pango's own (costly) break pass,
// which most titles would need, can be skipped. Such text is all printable
// ASCII.
bool breaksOnlyAfterSpaces(const std::string& text) {
  const std::size_t size = text.size();
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Letters, digits and spaces need no look at their neighbours: runs of
  // eight of them are passed over with one test.
  auto looked = [&](std::size_t i) { return kNeedsLook[bytes[i]]; };
  for (std::size_t i = 0; i < size; ++i) {
    while (i + 8 <= size && (looked(i) | looked(i + 1) | looked(i + 2) | looked(i + 3) | looked(i + 4) |
                             looked(i + 5) | looked(i + 6) | looked(i + 7)) == 0)
      i += 8;
    if (i == size) break;
    const unsigned char kind = kByteKinds[bytes[i]];
    if (kind == kWordByte || kind == kSpaceByte) continue;
    if (kind == kPercentByte) {
      if (i + 1 < size && text[i + 1] == '%') return false;
      continue;
    }
    if (kind != kEndingByte || i == 0 || text[i - 1] == ' ') return false;
    if (i + 1 < size && text[i + 1] != ' ' && kByteKinds[static_cast<unsigned char>(text[i + 1])] != kEndingByte)
      return false;
  }
  return true;
}

namespace {

// A character's line-breaking class as Pango resolves it, or kUnhandled for
// those left to Pango's own break pass: hard breaks, spaces other than the
// ASCII one, glue, joiners that steer breaks, dictionary scripts,
// unassigned and private characters.
constexpr int kUnhandled = -1;

int breakClassOf(gunichar c) {
  using B = GUnicodeBreakType;
  if (c < 0x80) {
    // The ASCII classes, one look-up: letters AL, digits NU and the
    // punctuation as the Unicode tables give it.
    static constexpr auto kAscii = [] {
      std::array<signed char, 128> k{};
      for (auto& v : k) v = kUnhandled;
      for (int c = 'a'; c <= 'z'; ++c) k[std::size_t(c)] = G_UNICODE_BREAK_ALPHABETIC;
      for (int c = 'A'; c <= 'Z'; ++c) k[std::size_t(c)] = G_UNICODE_BREAK_ALPHABETIC;
      for (int c = '0'; c <= '9'; ++c) k[std::size_t(c)] = G_UNICODE_BREAK_NUMERIC;
      k[' '] = G_UNICODE_BREAK_SPACE;
      for (char c : {'!', '?'}) k[std::size_t(c)] = G_UNICODE_BREAK_EXCLAMATION;
      for (char c : {',', '.', ':', ';'}) k[std::size_t(c)] = G_UNICODE_BREAK_INFIX_SEPARATOR;
      for (char c : {'"', '\''}) k[std::size_t(c)] = G_UNICODE_BREAK_QUOTATION;
      for (char c : {'#', '&', '*', '<', '=', '>', '@', '^', '_', '`', '~'}) k[std::size_t(c)] = G_UNICODE_BREAK_ALPHABETIC;
      k['$'] = k['+'] = k['\\'] = G_UNICODE_BREAK_PREFIX;
      k['%'] = G_UNICODE_BREAK_POSTFIX;
      k['('] = k['['] = k['{'] = G_UNICODE_BREAK_OPEN_PUNCTUATION;
      k[')'] = k[']'] = G_UNICODE_BREAK_CLOSE_PARANTHESIS;
      k['}'] = G_UNICODE_BREAK_CLOSE_PUNCTUATION;
      k['-'] = G_UNICODE_BREAK_HYPHEN;
      k['/'] = G_UNICODE_BREAK_SYMBOL;
      k['|'] = G_UNICODE_BREAK_AFTER;
      return k;
    }();
    return kAscii[c];
  }
  if (c == 0xAD) return kUnhandled;  // a soft hyphen shows only where a line breaks at it
  const B type = g_unichar_break_type(c);
  switch (type) {
    case G_UNICODE_BREAK_AMBIGUOUS:
      return g_unichar_type(c) == G_UNICODE_PRIVATE_USE ? kUnhandled : G_UNICODE_BREAK_ALPHABETIC;
    case G_UNICODE_BREAK_CONDITIONAL_JAPANESE_STARTER:
      return G_UNICODE_BREAK_NON_STARTER;
    case G_UNICODE_BREAK_ALPHABETIC:
    case G_UNICODE_BREAK_HEBREW_LETTER:
    case G_UNICODE_BREAK_NUMERIC:
    case G_UNICODE_BREAK_IDEOGRAPHIC:
    case G_UNICODE_BREAK_NON_STARTER:
    case G_UNICODE_BREAK_OPEN_PUNCTUATION:
    case G_UNICODE_BREAK_CLOSE_PUNCTUATION:
    case G_UNICODE_BREAK_CLOSE_PARANTHESIS:
    case G_UNICODE_BREAK_EXCLAMATION:
    case G_UNICODE_BREAK_INFIX_SEPARATOR:
    case G_UNICODE_BREAK_SYMBOL:
    case G_UNICODE_BREAK_HYPHEN:
    case G_UNICODE_BREAK_AFTER:
    case G_UNICODE_BREAK_BEFORE:
    case G_UNICODE_BREAK_QUOTATION:
    case G_UNICODE_BREAK_PREFIX:
    case G_UNICODE_BREAK_POSTFIX:
    case G_UNICODE_BREAK_INSEPARABLE:
    case G_UNICODE_BREAK_EMOJI_BASE:
    case G_UNICODE_BREAK_EMOJI_MODIFIER:
    case G_UNICODE_BREAK_ZERO_WIDTH_JOINER:
    case G_UNICODE_BREAK_COMBINING_MARK:
    case G_UNICODE_BREAK_REGIONAL_INDICATOR:
    case G_UNICODE_BREAK_HANGUL_LV_SYLLABLE:
    case G_UNICODE_BREAK_HANGUL_LVT_SYLLABLE:
    case G_UNICODE_BREAK_HANGUL_L_JAMO:
    case G_UNICODE_BREAK_HANGUL_V_JAMO:
    case G_UNICODE_BREAK_HANGUL_T_JAMO:
      return g_unichar_type(c) == G_UNICODE_UNASSIGNED ? kUnhandled : type;
    default:
      return kUnhandled;
  }
}

unsigned char wordFlagsOf(gunichar c) {
  if (c < 0x80) {
    if (g_ascii_isalpha(char(c))) return kWordBefore | kWordAfterAny | kWordAfter;
    return g_ascii_isdigit(char(c)) || c == '_' ? kWordAfterAny | kWordAfter : 0;
  }
  unsigned char flags = 0;
  switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
      flags = kWordBefore | kWordAfterAny;
      break;
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
      flags = kWordMark | kWordAfterAny;
      break;
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_CONNECT_PUNCTUATION:
    case G_UNICODE_MODIFIER_SYMBOL:
      flags = kWordAfterAny;
      break;
    default:
      return 0;
  }
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
      return flags & ~kWordBefore;
    // A letter of no script of its own (a prolonged sound mark, a modifier
    // letter) ends no word Pango hyphenates, as a Hangul syllable does not.
    case G_UNICODE_SCRIPT_HANGUL:
    case G_UNICODE_SCRIPT_COMMON:
      return (flags & ~kWordBefore) | (flags & kWordAfterAny ? kWordAfter : 0);
    default:
      return flags | (flags & kWordAfterAny ? kWordAfter : 0);
  }
}

unsigned char spacedFlagsOf(gunichar c, int breakClass) {
  if (c < 0x80) {
    if (c == '%') return kSpacedPercent;
    if (c == ' ' || c == '\'' || g_ascii_isalnum(char(c))) return 0;
    return c == '.' || c == ',' || c == ':' || c == ';' || c == '!' || c == '?' ? kSpacedEnding : kSpacedOut;
  }
  // Arabic's harakat go with the letter they mark (after a space, as a
  // letter of their own): voweled words break only after their spaces too.
  return breakClass == G_UNICODE_BREAK_ALPHABETIC || breakClass == G_UNICODE_BREAK_HEBREW_LETTER ||
                 breakClass == G_UNICODE_BREAK_NUMERIC ||
                 (breakClass == G_UNICODE_BREAK_COMBINING_MARK && ((c >= 0x64B && c <= 0x65F) || c == 0x670))
             ? 0
             : kSpacedOut;
}

CharInfo charInfoOf(gunichar c) {
  const int breakClass = breakClassOf(c);
  CharInfo info{static_cast<signed char>(breakClass), 0, wordFlagsOf(c), spacedFlagsOf(c, breakClass)};
  // Wrapped from its boxes where no font has it, at the breaks of Pango's
  // own pass (a dictionary's for Thai): measureWrappedWords checks the font.
  // Devanagari's nukta too, which only a Devanagari font's syllables sum.
  if (WordWidths::inBoxScript(c) || c == 0x93C) {
    info.kind = kWraps | kBoxScript | (g_unichar_isalpha(c) ? kLeftToRightLetter : 0) | (c >= 0xE00 ? kDictionary : 0);
    return info;
  }
  if (!wrapsWordByWord(c)) return info;
  info.kind = kWraps;
  if (c >= 0x590 && c <= 0x6FF) {
    info.kind |= kRightToLeft;
  } else if (c > 0x40 && g_unichar_isalpha(c)) {
    info.kind |= kLeftToRightLetter;
    info.kind |= c >= 0x370 && c <= 0x3FF     ? kGreekLetters
                 : c >= 0x1F00 && c <= 0x1FFF ? kGreekLetters
                 : c >= 0x400 && c <= 0x52F   ? kCyrillicLetters
                 : c < 0x2000                 ? kLatinLetters
                                              : 0;
  }
  return info;
}

}  // namespace

int alikeIdeographBlock(gunichar c) {
  static const std::array<bool, std::size(kAlikeIdeographs)> whole = [] {
    std::array<bool, std::size(kAlikeIdeographs)> known{};
    for (std::size_t i = 0; i < known.size(); ++i) {
      const gunichar first = kAlikeIdeographs[i].first, last = kAlikeIdeographs[i].last;
      known[i] = g_unichar_type(last) == G_UNICODE_OTHER_LETTER && g_unichar_type(first) == G_UNICODE_OTHER_LETTER &&
                 g_unichar_get_script(first) == G_UNICODE_SCRIPT_HAN && g_unichar_get_script(last) == G_UNICODE_SCRIPT_HAN &&
                 g_unichar_break_type(first) == G_UNICODE_BREAK_IDEOGRAPHIC &&
                 g_unichar_break_type(last) == G_UNICODE_BREAK_IDEOGRAPHIC;
    }
    return known;
  }();
  for (std::size_t i = 0; i < whole.size(); ++i)
    if (c >= kAlikeIdeographs[i].first && c <= kAlikeIdeographs[i].last) return whole[i] ? int(i) : -1;
  return -1;
}

const std::array<CharInfo, 128> kAsciiInfo = [] {
  std::array<CharInfo, 128> table{};
  for (gunichar c = 0; c < 128; ++c) table[c] = charInfoOf(c);
  return table;
}();

CharInfo charInfoSlow(gunichar c) {
  if (c >= kPagedInfo) {
    thread_local std::unique_ptr<KeyedInfo[]> keyed;
    if (!keyed) {
      keyed = std::make_unique<KeyedInfo[]>(std::size_t(1) << kKeyedInfoBits);
      keyedInfo = keyed.get();
    }
    KeyedInfo& slot = keyedInfo[keyedInfoSlot(c)];
    // An ideograph of a block alike throughout is its block's first.
    if (const int block = alikeIdeographBlock(c); block >= 0) {
      static const auto alike = [] {
        std::array<CharInfo, std::size(kAlikeIdeographs)> infos{};
        for (std::size_t i = 0; i < infos.size(); ++i) infos[i] = charInfoOf(kAlikeIdeographs[i].first);
        return infos;
      }();
      static const auto whole = [] {
        std::array<const CharInfo*, std::size(kAlikeIdeographs)> blocks{};
        for (std::size_t i = 0; i < blocks.size(); ++i)
          if (alikeIdeographBlock(kAlikeIdeographs[i].first) == int(i)) blocks[i] = &alike[i];
        return blocks;
      }();
      alikeInfos = whole.data();
      slot = {c, alike[std::size_t(block)]};
      return slot.info;
    }
    // Behind the slots, pages of 256 made as first met: a list of
    // ideographs meets thousands, which the slots cannot hold, and each
    // look-up of their properties cost several of glib's searches.
    struct FarPages {
      std::vector<std::unique_ptr<CharInfo[]>> owned;
      CharInfo** planes[0x11] = {};
      std::unique_ptr<CharInfo*[]> ownedPlanes[0x11];
    };
    thread_local FarPages far;
    if (c > 0x10FFFF) return charInfoOf(c);
    farInfoPlanes = far.planes;
    if (!far.planes[c >> 16]) {
      far.ownedPlanes[c >> 16] = std::make_unique<CharInfo*[]>(256);
      far.planes[c >> 16] = far.ownedPlanes[c >> 16].get();
    }
    CharInfo*& page = far.planes[c >> 16][(c >> 8) & 0xFF];
    if (!page) {
      page = far.owned.emplace_back(std::make_unique<CharInfo[]>(256)).get();
      for (int i = 0; i < 256; ++i) page[i].breakClass = kNotLookedUp;
    }
    CharInfo& info = page[c & 0xFF];
    if (info.breakClass == kNotLookedUp) info = charInfoOf(c);
    slot = {c, info};
    return slot.info;
  }
  // The pages' owners apart from the index of them: a fresh process's
  // first list touches as few pages of the index as it can.
  struct Pages {
    std::vector<std::unique_ptr<CharInfo[]>> owned;
    CharInfo* pages[kPagedInfo >> 8] = {};
  };
  thread_local Pages table;
  infoPages = table.pages;
  CharInfo*& page = table.pages[c >> 8];
  if (!page) {
    page = table.owned.emplace_back(std::make_unique<CharInfo[]>(256)).get();
    for (int i = 0; i < 256; ++i) page[i].breakClass = kNotLookedUp;
  }
  CharInfo& info = page[c & 0xFF];
  if (info.breakClass == kNotLookedUp) info = charInfoOf(c);
  return info;
}

namespace {

// Where Pango's break pass puts line break opportunities in text of the
// classes breakClassOf handles (the Unicode line-breaking rules with
// numbers as one unit), which costs several times this one pass;
// breakBefore[i]: a line may break before character i. False, with
// breakBefore unfinished, where a class is left to Pango. infos[i] is
// charInfo(chars[i]), looked up once by the caller as it decodes.
bool findLineBreaks(std::span<const std::uint32_t> chars, std::span<const CharInfo> infos,
                    std::span<unsigned char> breakBefore) {
  constexpr int AL = G_UNICODE_BREAK_ALPHABETIC, HL = G_UNICODE_BREAK_HEBREW_LETTER, NU = G_UNICODE_BREAK_NUMERIC,
                SP = G_UNICODE_BREAK_SPACE, ID = G_UNICODE_BREAK_IDEOGRAPHIC, NS = G_UNICODE_BREAK_NON_STARTER,
                OP = G_UNICODE_BREAK_OPEN_PUNCTUATION, CL = G_UNICODE_BREAK_CLOSE_PUNCTUATION,
                CP = G_UNICODE_BREAK_CLOSE_PARANTHESIS, EX = G_UNICODE_BREAK_EXCLAMATION,
                IS = G_UNICODE_BREAK_INFIX_SEPARATOR, SY = G_UNICODE_BREAK_SYMBOL, HY = G_UNICODE_BREAK_HYPHEN,
                BA = G_UNICODE_BREAK_AFTER, BB = G_UNICODE_BREAK_BEFORE, QU = G_UNICODE_BREAK_QUOTATION,
                PR = G_UNICODE_BREAK_PREFIX, PO = G_UNICODE_BREAK_POSTFIX, IN = G_UNICODE_BREAK_INSEPARABLE,
                EB = G_UNICODE_BREAK_EMOJI_BASE, EM = G_UNICODE_BREAK_EMOJI_MODIFIER,
                ZWJ = G_UNICODE_BREAK_ZERO_WIDTH_JOINER, CM = G_UNICODE_BREAK_COMBINING_MARK,
                RI = G_UNICODE_BREAK_REGIONAL_INDICATOR, H2 = G_UNICODE_BREAK_HANGUL_LV_SYLLABLE,
                H3 = G_UNICODE_BREAK_HANGUL_LVT_SYLLABLE, JL = G_UNICODE_BREAK_HANGUL_L_JAMO,
                JV = G_UNICODE_BREAK_HANGUL_V_JAMO, JT = G_UNICODE_BREAK_HANGUL_T_JAMO;
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i < n; ++i)
    if (infos[i].breakClass == kUnhandled) return false;
  auto classOf = [&infos](std::size_t i) -> int { return infos[i].breakClass; };
  auto letter = [](int k) { return k == AL || k == HL; };
  auto wide = [](std::uint32_t c) { return g_unichar_iswide(c) || (c >= 0xFF61 && c <= 0xFFDC); };
  // Pango adds a hyphen where a line breaks inside a word, which changes
  // the line's letters (see WordFlags).
  auto insideWord = [&infos, &chars](std::size_t before, std::size_t after) {
    const CharInfo first = infos[before], second = infos[after];
    if (first.word & kWordMark) {
      // Marks on a pictograph or symbol of no script and no word (an
      // emoji's variation selector after a heart or a sun) carry on no word
      // either: Pango breaks after them without a hyphen. (A symbol of a
      // script, as circled katakana, may carry on a word of it.)
      std::size_t base = before;
      while (base > 0 && (infos[base].breakClass == CM || infos[base].breakClass == ZWJ)) --base;
      const CharInfo symbol = infos[base];
      if (symbol.word == 0 && (symbol.breakClass == ID || symbol.breakClass == EB || symbol.breakClass == EM) &&
          g_unichar_get_script(chars[base]) == G_UNICODE_SCRIPT_COMMON)
        return false;
      return (second.word & kWordAfterAny) != 0;
    }
    return (first.word & kWordBefore) && (second.word & kWordAfter);
  };
  int prev = -1;          // the class before, marks taken into their base; -1 at the start
  int prevRaw = -1;       // the class of the character just before itself
  int beforeSpaces = -1;  // the class before the spaces that end at prev
  int prevPrev = -1;      // the class before prev (marks taken in)
  std::uint32_t prevBase = 0;
  int regional = 0;  // regional indicators in a row up to prev
  int number = 0;    // 1: within NU (NU|SY|IS)*; 2: after such a run and CL or CP
  for (std::size_t i = 0; i < n; ++i) {
    int cur = classOf(i);
    // Most characters: a space, or a letter after a letter, where no rule
    // before the one keeping letters together applies.
    if (i > 0 && prevRaw != ZWJ) {
      if (cur == SP) {
        breakBefore[i] = 0;
        prevRaw = prevPrev = prev = SP;
        number = regional = 0;
        continue;
      }
      if (cur == AL && letter(prev)) {
        breakBefore[i] = 0;
        prevRaw = AL;
        prevPrev = prev;
        prev = beforeSpaces = AL;
        number = regional = 0;
        prevBase = chars[i];
        continue;
      }
      // An ideograph right after another (no mark between): no rule before
      // the last keeps them together, so a line may break between them,
      // unless that break would be inside a word of a script that hyphenates.
      if (cur == ID && prevRaw == ID) {
        if (insideWord(i - 1, i)) return false;
        breakBefore[i] = 1;
        prevPrev = prev = beforeSpaces = ID;
        number = regional = 0;
        prevBase = chars[i];
        continue;
      }
    }
    bool breaks;
    if (i == 0) {
      breaks = false;
      if (cur == CM || cur == ZWJ) cur = AL;
    } else if (cur == SP) {
      breaks = false;
    } else if (prevRaw == ZWJ) {
      breaks = false;
      if ((cur == CM || cur == ZWJ) && prev != SP) {
        breakBefore[i] = 0;
        prevRaw = cur;
        continue;
      }
      if (cur == CM || cur == ZWJ) cur = AL;
    } else if ((cur == CM || cur == ZWJ) && prev != SP) {
      // A mark belongs to the character before it and takes its class.
      breakBefore[i] = 0;
      prevRaw = cur;
      continue;
    } else {
      if (cur == CM || cur == ZWJ) cur = AL;  // a mark after a space stands as a letter
      if (cur == CL || cur == CP || cur == EX || cur == IS || cur == SY)
        breaks = false;
      else if (beforeSpaces == OP)
        breaks = false;
      else if (beforeSpaces == QU && cur == OP)
        breaks = false;
      else if ((beforeSpaces == CL || beforeSpaces == CP) && cur == NS)
        breaks = false;
      else if (prev == SP)
        breaks = true;
      else if (cur == QU || prev == QU)
        breaks = false;
      else if (cur == BA || cur == HY || cur == NS || prev == BB)
        breaks = false;
      else if (prevPrev == HL && (prev == HY || prev == BA))
        breaks = false;
      else if (prev == SY && cur == HL)
        breaks = false;
      else if (cur == IN)
        breaks = false;
      else if ((letter(prev) && cur == NU) || (prev == NU && letter(cur)))
        breaks = false;
      else if ((prev == PR && (cur == ID || cur == EB || cur == EM)) || ((prev == ID || prev == EB || prev == EM) && cur == PO))
        breaks = false;
      else if (((prev == PR || prev == PO) && letter(cur)) || (letter(prev) && (cur == PR || cur == PO)))
        breaks = false;
      else if ((prev == PR || prev == PO) && cur == NU)
        breaks = false;
      else if ((prev == PR || prev == PO) && (cur == OP || cur == HY) && i + 1 < n && classOf(i + 1) == NU)
        breaks = false;
      else if ((prev == OP || prev == HY) && cur == NU)
        breaks = false;
      else if (number == 1 && (cur == NU || cur == SY || cur == IS || cur == CL || cur == CP))
        breaks = false;
      else if (number != 0 && (cur == PO || cur == PR))
        breaks = false;
      else if ((prev == JL && (cur == JL || cur == JV || cur == H2 || cur == H3)) ||
               ((prev == JV || prev == H2) && (cur == JV || cur == JT)) || ((prev == JT || prev == H3) && cur == JT))
        breaks = false;
      else if (((prev == JL || prev == JV || prev == JT || prev == H2 || prev == H3) && cur == PO) ||
               (prev == PR && (cur == JL || cur == JV || cur == JT || cur == H2 || cur == H3)))
        breaks = false;
      else if (letter(prev) && letter(cur))
        breaks = false;
      else if (prev == IS && letter(cur))
        breaks = false;
      else if (((letter(prev) || prev == NU) && cur == OP && !wide(chars[i])) ||
               (prev == CP && !wide(prevBase) && (letter(cur) || cur == NU)))
        breaks = false;
      else if (prev == RI && cur == RI && regional % 2 == 1)
        breaks = false;
      else if (prev == EB && cur == EM)
        breaks = false;
      else
        breaks = true;
    }
    // Pango adds a hyphen where a line breaks inside a word (between a
    // letter and another letter, digit or modifier, outside the scripts
    // written without spaces), which changes the line's letters.
    if (breaks && prev != SP && insideWord(i - 1, i)) return false;
    breakBefore[i] = breaks;
    prevRaw = classOf(i);
    if (cur == SP) {
      prevPrev = SP;
      prev = SP;
      number = 0;
      regional = 0;
      continue;
    }
    regional = cur == RI ? regional + 1 : 0;
    number = cur == NU                                       ? 1
             : number == 1 && (cur == SY || cur == IS)       ? 1
             : number == 1 && (cur == CL || cur == CP)       ? 2
                                                             : 0;
    prevPrev = prev;
    prev = cur;
    beforeSpaces = cur;
    prevBase = chars[i];
  }
  return true;
}

}  // namespace

// Text of letters and digits of any script and spaces, with ' and %
// anywhere in a word (but %% , which may break between) and . , : ; ! ? only after a word's first character
// and before a space, the end or more of them (breaksOnlyAfterSpaces's
// text, with the letters and digits of every script): the rules give it a
// line break opportunity after each run of spaces and nowhere else, so most
// titles in an alphabet other than ASCII's need no break pass. spaced: the
// spaced flags of its characters ORed, which leave the ending marks (rare
// in titles) to be looked at here.
bool breaksOnlyAfterSpacesIn(std::string_view text, unsigned spaced) {
  if (spaced & kSpacedOut) return false;
  if (!(spaced & (kSpacedEnding | kSpacedPercent))) return true;
  auto ending = [](unsigned char c) { return c < 0x80 && kAsciiInfo[c].spaced == kSpacedEnding; };
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 1 < text.size() && text[at + 1] == '%') return false;
    if (!ending(static_cast<unsigned char>(text[at]))) continue;
    if (at == 0 || text[at - 1] == ' ') return false;
    if (at + 1 < text.size() && text[at + 1] != ' ' && !ending(static_cast<unsigned char>(text[at + 1]))) return false;
  }
  return true;
}

namespace {

// Where a line may break in text (good UTF-8), as findLineBreaks over the
// whole of it gives, with that pass run over only the words that need it.
// A word (a run of characters other than the space) of
// breaksOnlyAfterSpacesIn's text has no opportunity inside it whatever is
// around it, since every rule's state but the class before the spaces
// starts again after them; and as such a word's first character is none of
// the classes a rule across spaces holds to what comes before (OP SP* x,
// QU SP* x OP, CL/CP SP* x NS, x CL/CP/EX/IS/SY), it breaks after its
// spaces but where the word before ends in OP. So the pass runs over each
// run of other words from the last character of the word before (the class
// that reaches across the spaces) to the first of the word after (whose
// break the run's last class decides); every other break is after a run of
// spaces, and those words are never decoded into characters. breaks: the
// byte offsets of the characters a line may break before, ascending. False
// as findLineBreaks, with breaks unfinished.
// A byte's spaced flags where it is an ASCII character other than the
// space; kSpacedSpace for the space, kSpacedPastAscii where it is part of
// another character.
constexpr unsigned char kSpacedPastAscii = 0x80, kSpacedSpace = 0x40;
const std::array<unsigned char, 256> kByteSpaced = [] {
  std::array<unsigned char, 256> spaced{};
  for (std::size_t c = 0; c < 256; ++c) spaced[c] = c < 0x80 ? kAsciiInfo[c].spaced : kSpacedPastAscii;
  spaced[' '] = kSpacedSpace;
  return spaced;
}();

// The character at text + at of UTF-8 decodeUtf8 has passed, moving at past it.
inline gunichar decodeGoodUtf8(const unsigned char* text, std::size_t& at) {
  const unsigned char b0 = text[at];
  gunichar c;
  if (b0 < 0x80) {
    c = b0;
    at += 1;
  } else if (b0 < 0xE0) {
    c = (gunichar(b0 & 0x1F) << 6) | (text[at + 1] & 0x3F);
    at += 2;
  } else if (b0 < 0xF0) {
    c = (gunichar(b0 & 0x0F) << 12) | (gunichar(text[at + 1] & 0x3F) << 6) | (text[at + 2] & 0x3F);
    at += 3;
  } else {
    c = (gunichar(b0 & 0x07) << 18) | (gunichar(text[at + 1] & 0x3F) << 12) | (gunichar(text[at + 2] & 0x3F) << 6) |
        (text[at + 3] & 0x3F);
    at += 4;
  }
  return c;
}

}  // namespace

// The break pass over decoded characters (codes and their infos, starts
// their byte offsets): where a line may break, as byte offsets, appended to
// breaks. None before the first character: it keeps its own, where it
// starts a word. False as findLineBreaks.
bool appendLineBreaks(std::span<const std::uint32_t> codes, std::span<const CharInfo> infos,
                      std::span<const std::uint32_t> starts, std::vector<std::uint32_t>& breaks) {
  thread_local std::vector<unsigned char> breakBefore;
  breakBefore.assign(codes.size() + 1, 0);
  if (!findLineBreaks(codes, infos, breakBefore)) return false;
  for (std::size_t i = 1; i < codes.size(); ++i)
    if (breakBefore[i]) breaks.push_back(starts[i]);
  return true;
}

bool findLineBreaksByWords(std::string_view text, std::vector<std::uint32_t>& breaks) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  constexpr std::size_t kNone = std::size_t(-1);
  auto pass = [&](std::size_t from, std::size_t to) {
    thread_local std::vector<std::uint32_t> codes, starts;
    thread_local std::vector<CharInfo> infos;
    if (codes.size() < to - from) {
      codes.resize(to - from);
      infos.resize(to - from);
      starts.resize(to - from);
    }
    std::size_t n = 0;
    for (std::size_t at = from; at < to; ++n) {
      starts[n] = std::uint32_t(at);
      codes[n] = decodeGoodUtf8(bytes, at);
      infos[n] = charInfo(codes[n]);
    }
    return appendLineBreaks(std::span(codes).first(n), std::span(infos).first(n), std::span(starts).first(n), breaks);
  };
  auto ending = [](unsigned char c) { return c < 0x80 && kAsciiInfo[c].spaced == kSpacedEnding; };
  std::size_t at = 0;
  while (at < size && bytes[at] == ' ') ++at;
  std::size_t from = kNone;       // where the pending run's pass starts
  std::size_t plainLast = kNone;  // the last character of the last word that breaks only after spaces
  while (at < size) {
    const std::size_t start = at;
    // The word's spaced flags: its ASCII bytes' from a table, its other
    // characters' (rarer) looked up one by one after.
    unsigned spaced = 0;
    for (; at < size; ++at) {
      const unsigned char flags = kByteSpaced[bytes[at]];
      if (flags == kSpacedSpace) break;
      spaced |= flags;
    }
    const std::size_t end = at;
    if ((spaced & (kSpacedPastAscii | kSpacedOut)) == kSpacedPastAscii) {
      spaced &= ~unsigned(kSpacedPastAscii);
      for (std::size_t k = start; k < end && !(spaced & kSpacedOut);) {
        if (bytes[k] < 0x80)
          ++k;
        else
          spaced |= charInfo(decodeGoodUtf8(bytes, k)).spaced;
      }
    }
    const std::size_t firstEnd = start + std::size_t(g_utf8_skip[bytes[start]]);
    std::size_t last = end - 1;
    while (last > start && (bytes[last] & 0xC0) == 0x80) --last;
    bool own = (spaced & kSpacedOut) != 0;
    if (!own && (spaced & (kSpacedEnding | kSpacedPercent))) {
      // . , : ; ! ? only after the word's first character and before its
      // end or more of them, and no %%, as breaksOnlyAfterSpacesIn has them.
      for (std::size_t k = start; k < end && !own; ++k)
        own = (ending(bytes[k]) && (k == start || (k + 1 < end && !ending(bytes[k + 1])))) ||
              (bytes[k] == '%' && k + 1 < end && bytes[k + 1] == '%');
    }
    while (at < size && bytes[at] == ' ') ++at;
    if (own) {
      if (from == kNone) from = plainLast == kNone ? 0 : plainLast;
      continue;
    }
    if (from != kNone) {
      if (!pass(from, firstEnd)) return false;
      from = kNone;
    } else if (start > 0) {
      breaks.push_back(std::uint32_t(start));
    }
    plainLast = last;
  }
  return from == kNone || pass(from, size);
}

namespace {

// Whether text holds a script's characters (three bytes, lead E0, the
// second byte one ofScript tells) only in runs with a space or the text's
// end on either side, each character one takes allows (first: it starts
// its run); sets masked to text with each as three ASCII letters, at the
// same bytes.
template <typename OfScript, typename Takes>
bool inSpacedRuns(std::string_view text, std::string& masked, OfScript ofScript, Takes takes) {
  masked.assign(text);
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  bool inRun = false;
  for (std::size_t at = 0; at < size;) {
    if (bytes[at] == 0xE0 && at + 2 < size && ofScript(bytes[at + 1])) {
      const std::uint32_t c = (std::uint32_t(bytes[at + 1] & 0x3F) << 6) | (bytes[at + 2] & 0x3F);
      if ((!inRun && at > 0 && bytes[at - 1] != ' ') || !takes(c, !inRun)) return false;
      inRun = true;
      masked[at] = masked[at + 1] = masked[at + 2] = 'a';
      at += 3;
      continue;
    }
    if (inRun && bytes[at] != ' ') return false;
    inRun = false;
    at += std::size_t(g_utf8_skip[bytes[at]]);
  }
  return true;
}

}  // namespace

bool thaiInSpacedRuns(std::string_view text, std::string& masked) {
  // U+0E00 to U+0E7F: E0 B8 80 to E0 B9 BF.
  return inSpacedRuns(
      text, masked, [](unsigned char second) { return second == 0xB8 || second == 0xB9; },
      [](std::uint32_t c, bool) { return thaiLetter(c); });
}

bool devanagariInSpacedRuns(std::string_view text, std::string& masked) {
  // Each character of the block's break class, read once: 1 a letter, 2 a
  // mark (every character of a Devanagari list was asked of the tables).
  static const std::array<unsigned char, 128> kClass = [] {
    std::array<unsigned char, 128> classes{};
    for (std::uint32_t i = 0; i < 128; ++i) {
      const int breakClass = charInfo(0x900 + i).breakClass;
      classes[i] = breakClass == G_UNICODE_BREAK_ALPHABETIC       ? 1
                   : breakClass == G_UNICODE_BREAK_COMBINING_MARK ? 2
                                                                   : 0;
    }
    return classes;
  }();
  // U+0900 to U+097F: E0 A4 80 to E0 A5 BF; a run starts with a letter.
  return inSpacedRuns(
      text, masked, [](unsigned char second) { return (second & 0xFE) == 0xA4; },
      [](std::uint32_t c, bool first) {
        const unsigned char breakClass = kClass[(c - 0x900) & 0x7F];
        return breakClass == 1 || (!first && breakClass == 2);
      });
}

bool thaiRunBreaks(std::string_view run, std::vector<std::uint32_t>& breaks) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(run.data());
  if (run.empty() || run.size() % 3 != 0) return false;
  const std::size_t chars = run.size() / 3;
  thread_local std::vector<std::uint32_t> codes;
  codes.resize(chars);
  for (std::size_t k = 0; k < chars; ++k) {
    const unsigned char* p = bytes + 3 * k;
    if (p[0] != 0xE0 || (p[1] != 0xB8 && p[1] != 0xB9) || (p[2] & 0xC0) != 0x80) return false;
    codes[k] = (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  }
  // Pango's tailoring of the run alone breaks each run of Thai on its own,
  // whatever stands beyond the spaces around it, where libthai's breaker
  // ends its words and Pango's own pass lets a character break: before
  // anything but a mark. The same search here over the same dictionary.
  thread_local std::vector<std::uint32_t> words;
  words.clear();
  if (thaiDictionaryBreaks(codes, words)) {
    for (std::uint32_t k : words)
      if (!thaiMark(codes[k])) breaks.push_back(std::uint32_t(3 * k));
    return true;
  }
  thread_local std::vector<PangoLogAttr> attrs;
  attrs.assign(chars + 1, PangoLogAttr{});
  for (std::size_t k = 0; k < chars; ++k) attrs[k].is_cursor_position = attrs[k].is_char_break = !thaiMark(codes[k]);
  attrs[chars].is_cursor_position = attrs[chars].is_char_break = attrs[chars].is_line_break = 1;
  PangoAnalysis analysis{};
  analysis.script = PANGO_SCRIPT_THAI;
  analysis.language = pango_context_get_language(pangoTextContext());
  pango_tailor_break(run.data(), int(run.size()), &analysis, -1, attrs.data(), int(chars + 1));
  for (std::size_t k = 1; k < chars; ++k)
    if (attrs[k].is_line_break && !thaiMark(codes[k])) breaks.push_back(std::uint32_t(3 * k));
  return true;
}

const std::array<unsigned, 128> kAsciiSeen = [] {
  std::array<unsigned, 128> seen{};
  for (std::size_t c = 0; c < 128; ++c) seen[c] = seenOf(kAsciiInfo[c]);
  return seen;
}();

[[gnu::noinline]] bool decodeWhole(std::string_view text, std::vector<std::uint32_t>& codes, std::vector<CharInfo>& infos,
                                   std::vector<std::uint32_t>& starts, unsigned& seen) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  codes.resize(size);
  infos.resize(size);
  starts.resize(size);
  std::size_t count = 0;
  for (std::size_t at = 0; at < size; ++count) {
    starts[count] = std::uint32_t(at);
    gunichar c = bytes[at];
    if (c < 0x80) {
      ++at;
    } else if ((c & 0xF0) == 0xE0 && c != 0xE0 && c != 0xED && at + 2 < size && (bytes[at + 1] & 0xC0) == 0x80 &&
               (bytes[at + 2] & 0xC0) == 0x80) {
      // Three bytes (ideographs, kana, syllables, most symbols) whose lead
      // rules out overlong forms and surrogates: checked in one test.
      c = (gunichar(c & 0x0F) << 12) | (gunichar(bytes[at + 1] & 0x3F) << 6) | (bytes[at + 2] & 0x3F);
      at += 3;
    } else if (std::optional<gunichar> decoded = decodeUtf8(bytes, size, at)) {
      c = *decoded;
    } else {
      return false;
    }
    codes[count] = c;
    const CharInfo info = charInfo(c);
    infos[count] = info;
    if (!(info.kind & kWraps)) return false;
    seen |= seenOf(info);
  }
  codes.resize(count);
  infos.resize(count);
  starts.resize(count);
  return true;
}

}  // namespace textmeasure

std::optional<std::vector<bool>> lineBreakOpportunities(std::string_view text) {
  using namespace textmeasure;
  std::vector<std::uint32_t> codes, starts;
  std::vector<CharInfo> infos;
  unsigned spaced = 0;
  for (std::size_t at = 0; at < text.size();) {
    starts.push_back(std::uint32_t(at));
    const std::optional<gunichar> decoded = decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), at);
    if (!decoded) return std::nullopt;
    codes.push_back(*decoded);
    infos.push_back(charInfo(*decoded));
    spaced |= infos.back().spaced;
  }
  std::vector<unsigned char> breakBefore(codes.size() + 1, 0);
  if (breaksOnlyAfterSpacesIn(text, spaced)) {
    for (std::size_t i = 1; i < codes.size(); ++i) breakBefore[i] = codes[i] != ' ' && codes[i - 1] == ' ';
  } else {
    std::vector<std::uint32_t> breaks;
    if (!findLineBreaksByWords(text, breaks)) return std::nullopt;
    std::size_t i = 0;
    for (std::uint32_t at : breaks) {
      while (starts[i] < at) ++i;
      breakBefore[i] = 1;
    }
  }
  return std::vector<bool>(breakBefore.begin(), breakBefore.begin() + std::ptrdiff_t(codes.size()));
}

}  // namespace platform
