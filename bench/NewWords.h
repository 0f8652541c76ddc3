// Titles whose every word is new to the process, in the kinds of writing a
// list of other people's messages holds: each word's letters drawn at random
// from its alphabet and a counter spelled in them after, so no word comes
// twice in a process, whatever the rounds; each process of a run draws its
// letters from a sequence of its own. A fixed vocabulary was measured in
// the first round and answered from the tables ever after. Thai words are
// the exception: real ones, so that its dictionary finds them, each title
// new in the phrases they make.
#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace zvbench {

enum class WordKind {
  Cyrillic,
  Greek,
  Hebrew,
  Arabic,
  Thai,            // no spaces inside a phrase: breaks found by dictionary
  Devanagari,      // clusters of consonants, vowel signs and viramas
  SoftHyphens,     // Latin, a soft hyphen inside one word in two
  Tabs,            // Latin, a tab between two of the words
  LongWords,       // Latin, one word a title wider than a row
  LatinAndCyrillic,
  HebrewAndLatin,  // Hebrew, one Latin word a title
  Accented,        // Latin, an accented letter in most words
  Cjk,             // ideographs and kana, no spaces
  EmojiStuck,      // Latin, an emoji stuck to one word in three
  HyphensAndSlashes,  // Latin, two words a title joined by a hyphen or a slash
  ArabicWithHarakat,  // Arabic, short vowels, tanwin, shadda and sukun on most letters
  LamAlef,            // Arabic, lam then alef (or alef with a hamza or madda) in every word
  Persian,            // Persian's alphabet (پ چ ژ گ ک ی), lam-alef where met
  ThaiWords,          // Thai phrases of real words run together: the dictionary finds them
};
inline constexpr WordKind kWordKinds[] = {
    WordKind::Cyrillic,    WordKind::Greek,     WordKind::Hebrew,           WordKind::Arabic,
    WordKind::Thai,        WordKind::Devanagari, WordKind::SoftHyphens,     WordKind::Tabs,
    WordKind::LongWords,   WordKind::LatinAndCyrillic, WordKind::HebrewAndLatin, WordKind::Accented,
    WordKind::Cjk,         WordKind::EmojiStuck, WordKind::HyphensAndSlashes, WordKind::ArabicWithHarakat,
    WordKind::LamAlef,     WordKind::Persian,    WordKind::ThaiWords};

// The kind's name in a benchmark's name ("Cyrillic", "ArabicWithHarakat").
const char* nameOf(WordKind kind);
// The kind as its aim names it ("Cyrillic", "Arabic with harakat").
const char* wordsOf(WordKind kind);

class NewWords {
 public:
  // process: this process's number among those of a run (0 for the one
  // running the benchmarks in process), which picks its letters' sequence.
  explicit NewWords(unsigned process = 0);
  // A title of 4 to 27 words of the kind, every one new.
  std::string title(WordKind kind);

 private:
  enum class Alphabet { Latin, Accented, Cyrillic, Greek, Hebrew, Arabic, Thai, Devanagari, Cjk, Persian };
  std::string word(Alphabet alphabet);
  std::string arabicWithHarakat();
  std::string withLamAlef(std::string word);
  std::string thaiPhrase();
  const std::string& emoji();
  unsigned draw(unsigned below) { return unsigned(random_() % below); }
  std::uint64_t counter_;
  std::mt19937_64 random_;
};

}  // namespace zvbench
