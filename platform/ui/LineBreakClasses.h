// Line breaking without Pango's pass: each character's break class, kind
// and flags, looked up once per code point, and the Unicode line-breaking
// rules as Pango applies them over a title, or over only the words that
// need them.
#pragma once
#include <glib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::textmeasure {

// What wrapping asks of a character: its break class and how it wraps.
// Four bytes, copied whole: three were copied a byte and a pair at a time,
// and read back at once stalled every character of every title.
struct alignas(4) CharInfo {
  signed char breakClass;
  unsigned char kind;  // the bits below
  unsigned char word;  // WordFlags
  unsigned char spaced = 0;  // SpacedFlags
};
static_assert(sizeof(CharInfo) == 4);
// Pango adds a hyphen where a line breaks inside a word: after a letter or
// a mark, before a letter, mark, digit or modifier, outside the scripts
// written without spaces (Han, kana, and Hangul after a letter). A mark
// carries on the word of what it marks, whatever follows it.
enum WordFlags : unsigned char {
  kWordMark = 1,      // a mark: a break after it is inside a word before any of kWordAfterAny
  kWordBefore = 2,    // a letter a break after may be inside a word
  kWordAfterAny = 4,  // a letter, mark, digit, connector or modifier
  kWordAfter = 8,     // the same outside Han and kana
};

// What a character is to text whose lines break only after its spaces
// (breaksOnlyAfterSpacesIn): ORed over a text's characters, kSpacedOut rules it out.
enum SpacedFlags : unsigned char {
  kSpacedOut = 1,     // anything but a space, letter or digit, ' or %, Arabic's harakat and the marks below
  kSpacedEnding = 2,  // . , : ; ! ? (after a word, before a space or the end)
  kSpacedPercent = 4, // % (a line may break between two)
};
enum : unsigned char {
  kWraps = 1,             // wrapsWordByWord
  kRightToLeft = 2,       // a Hebrew or Arabic character
  kLeftToRightLetter = 4, // a letter of a left-to-right script
  kLatinLetters = 8,
  kGreekLetters = 16,
  kCyrillicLetters = 32,
  kBoxScript = 64,  // WordWidths::inBoxScript: a box where no font has it
  kDictionary = 128,  // Thai: Pango's pass breaks its words by a dictionary
};

// The same, each looked up once. Every character of every title asks, so
// the look-up of one already met is a couple of loads inline: ASCII from a
// table made once, the alphabets' blocks (below kPagedInfo) from this
// thread's pages of 256 made as first met, through a plain pointer (no
// thread-local wrapper), and the rest (ideographs, syllables, emoji: a few
// characters from each of many blocks, a fresh page of memory each as
// pages) kept by key, the last one met per slot.
constexpr gunichar kPagedInfo = 0x3000;
constexpr signed char kNotLookedUp = -2;
extern const std::array<CharInfo, 128> kAsciiInfo;  // charInfoOf of each
struct KeyedInfo {
  gunichar code;  // 0: none (only characters from kPagedInfo on are kept here)
  CharInfo info;
};
constexpr std::size_t kKeyedInfoBits = 10;
inline thread_local CharInfo** infoPages = nullptr;
inline thread_local KeyedInfo* keyedInfo = nullptr;
// Behind the keyed ones, the same from kPagedInfo on by plane of 65,536
// and page of 256, made as first met: a list of ideographs meets
// thousands, more than the slots hold. An index of every page at once was
// 34 KB a fresh process's first list of emoji wrote (nine fresh pages of
// memory, each a fault dearer than a title).
inline thread_local CharInfo*** farInfoPlanes = nullptr;

// The blocks of ideographs whose every character is alike to Unicode: each
// a letter of the Han script breaking as an ideograph. Where glib knows a
// block whole (its last character assigned: the blocks were filled from
// their start), a character of it is looked up as its first: a list of
// ideographs meets thousands, each a look-up in glib's tables and a place
// kept for it.
struct AlikeBlock {
  gunichar first, last;
};
inline constexpr AlikeBlock kAlikeIdeographs[] = {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}};
// The index in kAlikeIdeographs of the block c is in, where glib knows it
// whole; -1 for any other character.
int alikeIdeographBlock(gunichar c);

// The info of each block of kAlikeIdeographs glib knows whole (null where
// not), by block, once this thread met one of its characters: a list of
// ideographs meets thousands new to it, each a slot kept.
inline thread_local const CharInfo* const* alikeInfos = nullptr;

inline std::size_t keyedInfoSlot(gunichar c) { return std::size_t(c) & ((std::size_t(1) << kKeyedInfoBits) - 1); }
// Looked up and kept, for charInfo.
CharInfo charInfoSlow(gunichar c);

inline CharInfo charInfo(gunichar c) {
  if (c < 0x80) return kAsciiInfo[c];
  if (c < kPagedInfo) {
    if (CharInfo** pages = infoPages) {
      if (const CharInfo* page = pages[c >> 8]) {
        const CharInfo info = page[c & 0xFF];
        if (info.breakClass != kNotLookedUp) return info;
      }
    }
  } else {
    if (const CharInfo* const* alike = alikeInfos)
      for (std::size_t i = 0; i < std::size(kAlikeIdeographs); ++i)
        if (c - kAlikeIdeographs[i].first <= kAlikeIdeographs[i].last - kAlikeIdeographs[i].first && alike[i])
          return *alike[i];
    const KeyedInfo* keyed = keyedInfo;
    if (!keyed) return charInfoSlow(c);
    if (const KeyedInfo& slot = keyed[keyedInfoSlot(c)]; slot.code == c) return slot.info;
    if (CharInfo*** planes = farInfoPlanes; planes && c <= 0x10FFFF) {
      if (const CharInfo* page = planes[c >> 16] ? planes[c >> 16][(c >> 8) & 0xFF] : nullptr) {
        const CharInfo info = page[c & 0xFF];
        if (info.breakClass != kNotLookedUp) return info;
      }
    }
  }
  return charInfoSlow(c);
}

// Whether text (printable ASCII words, spaces and the marks that end a
// word) breaks only after its runs of spaces.
bool breaksOnlyAfterSpaces(const std::string& text);
// The same for text of letters and digits of any script; spaced: its
// characters' spaced flags ORed.
bool breaksOnlyAfterSpacesIn(std::string_view text, unsigned spaced);
// The break pass over decoded characters (codes, their infos, starts their
// byte offsets): where a line may break, as byte offsets, appended to
// breaks; false where a class is left to Pango.
bool appendLineBreaks(std::span<const std::uint32_t> codes, std::span<const CharInfo> infos,
                      std::span<const std::uint32_t> starts, std::vector<std::uint32_t>& breaks);
// The pass over text (good UTF-8) where its words need it: the byte
// offsets of the characters a line may break before, ascending; false as
// appendLineBreaks.
bool findLineBreaksByWords(std::string_view text, std::vector<std::uint32_t>& breaks);

// Thai runs its words together: Pango's pass breaks its lines where the
// dictionary of its own tailoring ends a word. A title whose Thai stands in
// runs with a space or the title's end on either side, as phrases do, needs
// that dictionary only inside a run a line's end falls in: to the rules
// above a run is a word of letters (its marks carried on), breaking before
// and after its spaces as any word does.
// Whether text (good UTF-8) holds Thai only in such runs, of the letters,
// vowels and marks the dictionary breaks between (not the repetition and
// abbreviation signs, digits or other signs, which Pango breaks beside in
// ways of its own); sets masked to text with each Thai character as three
// ASCII letters, at the same bytes, for findLineBreaksByWords.
bool thaiInSpacedRuns(std::string_view text, std::string& masked);
// The Thai letters, vowels and marks the dictionary breaks between.
constexpr bool thaiLetter(std::uint32_t c) {
  return ((c >= 0xE01 && c <= 0xE3A) || (c >= 0xE40 && c <= 0xE4E)) && c != 0xE2F && c != 0xE46;
}
// Whether text (valid UTF-8) is all Thai: in a title thaiInSpacedRuns
// passed, one of its runs or a piece of one.
inline bool thaiLetters(std::string_view text) {
  if (text.empty() || text.size() % 3 != 0) return false;
  for (std::size_t at = 0; at < text.size(); at += 3)
    if (static_cast<unsigned char>(text[at]) != 0xE0 || (static_cast<unsigned char>(text[at + 1]) & 0xFE) != 0xB8)
      return false;
  return true;
}
// Devanagari breaks as its words' letters and vowel signs let any script
// break: only beside what is not a letter or a mark. Whether text (good
// UTF-8) holds Devanagari only in runs of letters, each run starting with
// one and carrying marks after them, with a space or the title's end on
// either side; sets masked as thaiInSpacedRuns does. Such a run is a word
// of letters to the rules: the pass over masked finds a title's breaks
// without a pass over each word's letters and marks.
bool devanagariInSpacedRuns(std::string_view text, std::string& masked);
// A Thai mark (a vowel above or below, a tone mark): a line never breaks
// before it, even for want of room.
constexpr bool thaiMark(std::uint32_t c) { return c == 0xE31 || (c >= 0xE34 && c <= 0xE3A) || (c >= 0xE47 && c <= 0xE4E); }
// Where Pango's pass lets a line break inside run (one of the runs above,
// all Thai): byte offsets from its start, ascending, none at its start.
// Pango's tailoring breaks the run where libthai's breaker ends its words
// (thaiDictionaryBreaks finds them as it does) and not before a mark.
// False where the dictionary can't be asked. No hyphen is added at them.
bool thaiRunBreaks(std::string_view run, std::vector<std::uint32_t>& breaks);

// What measureWrappedWords' first pass ORs of each character: its kinds,
// its spaced flags, and whether it wraps word by word at all.
constexpr unsigned kSeenUnwrapped = 1u << 16;
inline unsigned seenOf(CharInfo info) { return info.kind | unsigned(info.spaced) << 8 | (info.kind & kWraps ? 0 : kSeenUnwrapped); }
extern const std::array<unsigned, 128> kAsciiSeen;  // seenOf each ASCII character

// The characters of text, their infos and where each starts, the infos
// ORed into seen as seenOf has them; false for broken UTF-8 or a character
// that does not wrap word by word. A function of its own: a second
// charInfo in measureWrappedWords left the one of its first pass out of
// line, a call for every character of every title.
bool decodeWhole(std::string_view text, std::vector<std::uint32_t>& codes, std::vector<CharInfo>& infos,
                 std::vector<std::uint32_t>& starts, unsigned& seen);

}  // namespace platform::textmeasure
