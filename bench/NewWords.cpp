#include "bench/NewWords.h"

#include <numeric>
#include <string_view>
#include <vector>

namespace zvbench {
namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::vector<char32_t> range(char32_t first, char32_t last, std::u32string_view leaveOut = {}) {
  std::vector<char32_t> letters;
  for (char32_t c = first; c <= last; ++c)
    if (leaveOut.find(c) == std::u32string_view::npos) letters.push_back(c);
  return letters;
}

std::vector<char32_t> of(std::u32string_view letters) { return {letters.begin(), letters.end()}; }

const std::vector<char32_t> kLatin = of(U"etaoinshrdlcumwfgypbvkjxqz");
const std::vector<char32_t> kAccents = of(U"àáâäãåçèéêëìíîïñòóôöõøùúûüýÿßæœłśźżčřšžőűğış");
const std::vector<char32_t> kCyrillic = [] {
  std::vector<char32_t> letters = range(U'а', U'я');
  for (char32_t c : std::u32string_view(U"ёіїєґ")) letters.push_back(c);
  return letters;
}();
const std::vector<char32_t> kGreek = [] {
  std::vector<char32_t> letters = range(U'α', U'ω', U"ς");
  for (char32_t c : std::u32string_view(U"άέήίόύώ")) letters.push_back(c);
  return letters;
}();
const std::vector<char32_t> kHebrew = range(0x05D0, 0x05EA);
const std::vector<char32_t> kArabic = of(U"ابتثجحخدذرزسشصضطظعغفقكلمنهويةىء");
// Consonants spell the counter in Thai and Devanagari; the signs around
// them are drawn at random.
const std::vector<char32_t> kThaiConsonants = range(0x0E01, 0x0E2E);
const std::vector<char32_t> kThaiAbove = of(U"\u0E34\u0E35\u0E36\u0E37\u0E31");
const std::vector<char32_t> kThaiBelow = of(U"\u0E38\u0E39");
const std::vector<char32_t> kThaiAfter = of(U"\u0E32\u0E33");
const std::vector<char32_t> kThaiBefore = of(U"\u0E40\u0E41\u0E42\u0E43\u0E44");
const std::vector<char32_t> kThaiTones = of(U"\u0E48\u0E49\u0E4A\u0E4B");
const std::vector<char32_t> kDevanagariConsonants = range(0x0915, 0x0939);
const std::vector<char32_t> kDevanagariSigns = of(U"\u093E\u093F\u0940\u0941\u0942\u0947\u0948\u094B\u094C");
const std::vector<char32_t> kCjk = [] {
  std::vector<char32_t> letters = range(0x4E00, 0x9FA5);
  for (char32_t c = 0x3041; c <= 0x3093; ++c) letters.push_back(c);
  for (char32_t c = 0x30A1; c <= 0x30F3; ++c) letters.push_back(c);
  return letters;
}();
const std::vector<const char*> kEmoji = {"🎉", "🎶", "👍", "❤️", "😀", "🍕", "☕", "🚢", "⚓", "🌊", "☀️", "🎂",
                                         "👨‍👩‍👧", "👍🏽", "🇬🇧", "✨", "🔥", "🙏", "⭐", "🐶", "😂", "🥳", "🌹", "💪"};

// The counter spelled in letters as so many digits, then a letter for how
// many: read from its end, a word gives its counter back, so two words of
// different counters always differ, whatever letters were drawn before
// them. The digits are of the counter moved by a bijection of their range,
// so that neighbouring words do not share their endings.
std::vector<char32_t> spelled(std::uint64_t counter, const std::vector<char32_t>& letters) {
  const std::uint64_t base = letters.size();
  std::uint64_t range = base;
  std::size_t count = 1;
  for (; range <= counter; range *= base) ++count;
  std::uint64_t step = 7919;  // a prime, coprime with the base
  while (std::gcd(step, base) != 1) step += 2;
  std::uint64_t value = (counter % range * step + 12345) % range;
  std::vector<char32_t> digits;
  for (std::size_t n = 0; n < count; ++n, value /= base) digits.push_back(letters[value % base]);
  digits.push_back(letters[count % base]);
  return digits;
}

}  // namespace

const char* nameOf(WordKind kind) {
  switch (kind) {
    case WordKind::Cyrillic: return "Cyrillic";
    case WordKind::Greek: return "Greek";
    case WordKind::Hebrew: return "Hebrew";
    case WordKind::Arabic: return "Arabic";
    case WordKind::Thai: return "Thai";
    case WordKind::Devanagari: return "Devanagari";
    case WordKind::SoftHyphens: return "SoftHyphens";
    case WordKind::Tabs: return "Tabs";
    case WordKind::LongWords: return "LongWords";
    case WordKind::LatinAndCyrillic: return "LatinAndCyrillic";
    case WordKind::HebrewAndLatin: return "HebrewAndLatin";
    case WordKind::Accented: return "Accented";
    case WordKind::Cjk: return "Cjk";
    case WordKind::EmojiStuck: return "EmojiStuck";
    case WordKind::HyphensAndSlashes: return "HyphensAndSlashes";
  }
  return "?";
}

NewWords::NewWords(unsigned process) : counter_(0), random_(0x5EED0000u + process) {}

std::string NewWords::word(Alphabet alphabet) {
  const std::uint64_t counter = ++counter_;
  std::string word;
  auto put = [&word](char32_t c) { appendUtf8(word, c); };
  auto pick = [this](const std::vector<char32_t>& letters) { return letters[draw(unsigned(letters.size()))]; };
  const unsigned drawn = 1 + draw(5);
  switch (alphabet) {
    case Alphabet::Latin:
    case Alphabet::Accented:
    case Alphabet::Cyrillic:
    case Alphabet::Greek:
    case Alphabet::Hebrew:
    case Alphabet::Arabic:
    case Alphabet::Cjk: {
      const std::vector<char32_t>& letters = alphabet == Alphabet::Cyrillic ? kCyrillic
                                             : alphabet == Alphabet::Greek  ? kGreek
                                             : alphabet == Alphabet::Hebrew ? kHebrew
                                             : alphabet == Alphabet::Arabic ? kArabic
                                             : alphabet == Alphabet::Cjk    ? kCjk
                                                                            : kLatin;
      std::vector<char32_t> chars;
      for (unsigned n = alphabet == Alphabet::Cjk ? draw(2) : drawn; n; --n) chars.push_back(pick(letters));
      for (char32_t c : spelled(counter, letters)) chars.push_back(c);
      // An accent in a letter drawn, so the counter still reads back.
      if (alphabet == Alphabet::Accented) chars[draw(drawn)] = pick(kAccents);
      if (alphabet == Alphabet::Greek && chars.back() == U'σ') chars.back() = U'ς';
      // One word in five capitalised, where the alphabet has capitals.
      const char32_t first = chars[0];
      if (draw(5) == 0 && ((first >= U'a' && first <= U'z') || (first >= U'а' && first <= U'я') ||
                           (first >= U'α' && first <= U'ω' && first != U'ς')))
        chars[0] = first - 0x20;
      for (char32_t c : chars) put(c);
      break;
    }
    case Alphabet::Thai: {
      // Syllables: a consonant, perhaps a vowel before it, a sign above or
      // below, a vowel after and a tone mark.
      auto syllable = [&](char32_t consonant) {
        if (draw(4) == 0) put(pick(kThaiBefore));
        put(consonant);
        const unsigned sign = draw(4);
        if (sign == 0) put(pick(kThaiAbove));
        if (sign == 1) put(pick(kThaiBelow));
        if (draw(3) == 0) put(pick(kThaiTones));
        if (sign == 2) put(pick(kThaiAfter));
      };
      for (unsigned n = drawn; n; --n) syllable(pick(kThaiConsonants));
      for (char32_t c : spelled(counter, kThaiConsonants)) syllable(c);
      break;
    }
    case Alphabet::Devanagari: {
      // Syllables: a consonant, now and then joined to the next by a
      // virama, then a vowel sign or none.
      const std::vector<char32_t> digits = spelled(counter, kDevanagariConsonants);
      std::vector<char32_t> consonants;
      for (unsigned n = drawn; n; --n) consonants.push_back(pick(kDevanagariConsonants));
      consonants.insert(consonants.end(), digits.begin(), digits.end());
      for (std::size_t i = 0; i < consonants.size(); ++i) {
        put(consonants[i]);
        if (i + 1 < consonants.size() && draw(6) == 0) {
          put(0x094D);
          continue;
        }
        if (draw(3) != 0) put(pick(kDevanagariSigns));
        if (draw(10) == 0) put(0x0902);
      }
      break;
    }
  }
  return word;
}

std::string NewWords::title(WordKind kind) {
  const unsigned words = 4 + draw(24);
  const unsigned special = draw(words);  // the title's one word of another sort, where the kind has one
  std::string title;
  for (unsigned w = 0; w < words; ++w) {
    std::string separator = w ? " " : "";
    std::string next;
    switch (kind) {
      case WordKind::Cyrillic: next = word(Alphabet::Cyrillic); break;
      case WordKind::Greek: next = word(Alphabet::Greek); break;
      case WordKind::Hebrew: next = word(Alphabet::Hebrew); break;
      case WordKind::Arabic: next = word(Alphabet::Arabic); break;
      case WordKind::Thai:
        // Words run together within a phrase; phrases are spaced.
        next = word(Alphabet::Thai);
        if (w && draw(3) != 0) separator.clear();
        break;
      case WordKind::Devanagari: next = word(Alphabet::Devanagari); break;
      case WordKind::SoftHyphens:
        next = word(Alphabet::Latin);
        if (draw(2) == 0 && next.size() >= 4) next.insert(1 + draw(unsigned(next.size()) - 2), "\u00AD");
        break;
      case WordKind::Tabs:
        next = word(Alphabet::Latin);
        if (w && w == (special ? special : 1)) separator = "\t";
        break;
      case WordKind::LongWords:
        next = word(Alphabet::Latin);
        if (w == special)
          for (unsigned n = 40 + draw(30); n; --n) next.insert(next.begin(), char(kLatin[draw(26)]));
        break;
      case WordKind::LatinAndCyrillic: next = word(draw(2) ? Alphabet::Latin : Alphabet::Cyrillic); break;
      case WordKind::HebrewAndLatin: next = word(w == special ? Alphabet::Latin : Alphabet::Hebrew); break;
      case WordKind::Accented: next = word(draw(3) ? Alphabet::Accented : Alphabet::Latin); break;
      case WordKind::Cjk:
        next = word(Alphabet::Cjk);
        separator = w && draw(8) == 0 ? (draw(2) ? "、" : "。") : "";
        break;
      case WordKind::EmojiStuck:
        next = word(Alphabet::Latin);
        if (draw(3) == 0) next = draw(3) ? next + kEmoji[draw(unsigned(kEmoji.size()))] : kEmoji[draw(unsigned(kEmoji.size()))] + next;
        break;
      case WordKind::HyphensAndSlashes:
        next = word(Alphabet::Latin);
        if (w && w == (special ? special : 1)) separator = draw(2) ? "-" : "/";
        break;
    }
    if (w && draw(10) == 0 && (kind == WordKind::Cyrillic || kind == WordKind::Greek || kind == WordKind::Hebrew ||
                               kind == WordKind::LatinAndCyrillic || kind == WordKind::Accented))
      title += ",";
    title += separator + next;
  }
  return title;
}

}  // namespace zvbench
