// What the text of a process shares across its threads: this thread's
// Pango context, the font map a launch prepares off the main thread and
// hands to it, and the ASCII letters and pairs of a list's titles measured
// there for the main thread's tables.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace platform::textmeasure {

// The ASCII letters and pairs measured off the main thread, by font: a new
// table of the same font starts from them. Only data, no font or layout:
// the values are what the table would measure itself (the same font map,
// a context set up alike).
struct PreparedAscii {
  const void* fonts = nullptr;  // the font map they were measured with; only compared
  std::string family;
  bool bold = false, italic = false;
  double size = 0;
  std::vector<std::int16_t> pairs;
  std::vector<char> swept;
  std::vector<std::array<int, 2>> advancesAndInk;  // by letter, for those known and single
  std::vector<char> single;
  // The groups the common letters join into (fi, ffl): their pairs with
  // the lowercase letters as the table keeps them ("a\0b"), the groups so
  // swept, and each group's extent (width, ink's right) laid out alone.
  std::unordered_map<std::string, int> joins;
  std::unordered_set<std::string> joinsSwept;
  std::vector<std::pair<std::string, std::array<int, 2>>> joinedGroups;
  // The accented letters, their pairs with the lowercase letters, in the
  // table's own types (opaque here).
  std::shared_ptr<void> latin;
};
std::mutex& preparedAsciiLock();
std::vector<PreparedAscii>& preparedAscii();  // under preparedAsciiLock

// Emoji measured off the main thread for a list's titles' font, where an
// emoji font of colour bitmaps draws them: each of its pictographs alone,
// its symbols with the selector that asks for an emoji, and what Pango's
// itemizing told of them beside letters and spaces, in the tables a table
// of the font keeps them in (its own type, opaque here). Under
// preparedAsciiLock; the first table of the same font takes them.
struct PreparedEmoji {
  const void* fonts = nullptr;
  std::string family;
  bool bold = false, italic = false;
  double size = 0;
  std::shared_ptr<void> tables;
};
std::vector<PreparedEmoji>& preparedEmoji();
// The ideographs, kana and Hangul syllables of the fonts they fall back to,
// read off the main thread for a list's titles' font, held as the emoji
// are (their tables opaque here). Under preparedAsciiLock; every table of
// the same font starts from them, which nothing changes once prepared.
std::vector<PreparedEmoji>& preparedFallbackLetters();

// Whether no font fontconfig lists has c (a box in any font); false where
// their sets could not be read. Read once per process, on the first call,
// which a launch makes off the main thread when it shows a list.
bool noInstalledFontHas(std::uint32_t c);

}  // namespace platform::textmeasure
