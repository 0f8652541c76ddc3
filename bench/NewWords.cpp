#include "bench/NewWords.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <numeric>
#include <sstream>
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
// Persian's alphabet: Arabic's letters but its own kaf and yeh, and پ چ ژ گ.
const std::vector<char32_t> kPersian = of(U"ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی");
// Short vowels and sukun; shadda before a vowel; tanwin at a word's end.
const std::vector<char32_t> kHarakat = of(U"\u064E\u064F\u0650\u0652");
const std::vector<char32_t> kTanwin = of(U"\u064B\u064C\u064D");
// Lam then alef, bare or with a hamza or a madda: one glyph in most fonts.
const std::vector<const char*> kLamAlef = {"لا", "لا", "لا", "لأ", "لإ", "لآ"};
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
// Sequences no single code point shows: a family, skin tones, flags.
const std::vector<const char*> kEmojiSequences = {"👨‍👩‍👧", "👍🏽", "🙋🏾‍♀️", "👩🏻‍💻", "🇬🇧", "🇫🇷", "🇹🇭", "🇯🇵", "❤️‍🔥"};

// Common Thai words, the dictionary's: a phrase of them run together breaks
// between them, where random syllables gave it almost nothing to find.
constexpr const char kThaiWords[] =
    "ที่ เป็น การ ไม่ ใน และ มี ของ ได้ จะ ให้ ว่า คน นี้ กับ ไป มา แล้ว อยู่ ความ ก็ ทำ เรา เขา ต้อง ผม ฉัน คุณ "
    "วัน ปี เวลา บ้าน เมือง ประเทศ ไทย ภาษา อาหาร น้ำ ข้าว กิน ดื่ม นอน เดิน วิ่ง รถ ถนน ทาง ร้าน ตลาด "
    "โรงเรียน โรงแรม โรงพยาบาล ห้อง ประตู หน้าต่าง โต๊ะ เก้าอี้ หนังสือ เพลง ดนตรี ภาพ รูป หนัง ข่าว งาน เงิน "
    "ราคา ถูก แพง ซื้อ ขาย จ่าย เปิด ปิด เช้า บ่าย เย็น คืน วันนี้ พรุ่งนี้ เมื่อวาน สัปดาห์ เดือน ชั่วโมง นาที "
    "ใหม่ เก่า ดี สวย ใหญ่ เล็ก มาก น้อย ร้อน หนาว ฝน ทะเล ภูเขา แม่น้ำ เกาะ เรือ ท่าเรือ สนามบิน เครื่องบิน "
    "รถไฟ สถานี ตั๋ว เด็ก ผู้ใหญ่ ครอบครัว เพื่อน พ่อ แม่ พี่ น้อง ลูก สามี ภรรยา ครู นักเรียน หมอ ตำรวจ "
    "พนักงาน บริษัท ลูกค้า สินค้า บริการ ส่ง รับ โทร โทรศัพท์ มือถือ ข้อความ ถาม ตอบ รู้ เข้าใจ คิด พูด ฟัง "
    "ดู เห็น อ่าน เขียน เรียน สอน เล่น ร้อง เต้น ชอบ รัก อยาก ต้องการ ช่วย ขอบคุณ ขอโทษ สวัสดี ยินดี "
    "ต้อนรับ เชิญ พบ กัน ทุก ทั้ง หลาย บาง อื่น เดียว แรก สุดท้าย ก่อน หลัง ระหว่าง เพราะ ถ้า แต่ หรือ "
    "เมื่อ ยัง เคย กำลัง จาก ถึง สำหรับ โดย เกี่ยวกับ เหมือน อย่าง กว่า ที่สุด ปัญหา คำถาม เรื่อง ชีวิต โลก "
    "สังคม รัฐบาล ประชาชน การเมือง เศรษฐกิจ ธุรกิจ ตลาดนัด ร้านอาหาร กาแฟ ชา ขนม ผลไม้ ผัก ไก่ หมู ปลา "
    "กุ้ง เนื้อ ไข่ นม เค้ก อร่อย เผ็ด หวาน เค็ม เปรี้ยว จาน แก้ว ขวด ถุง กล่อง เสื้อ กางเกง รองเท้า หมวก "
    "กระเป๋า ของขวัญ วันเกิด ปีใหม่ เทศกาล คอนเสิร์ต กีฬา ฟุตบอล ทีม เกม ชนะ แพ้ สนาม สวน ต้นไม้ ดอกไม้ "
    "สัตว์ หมา แมว นก ช้าง ม้า ฟ้า ดาว ดวงจันทร์ แสง สี แดง เขียว ขาว ดำ เหลือง หนึ่ง สอง สาม สี่ ห้า หก "
    "เจ็ด แปด เก้า สิบ ร้อย พัน ครั้ง คืนนี้ ตอนนี้ เร็ว ช้า ใกล้ ไกล ซ้าย ขวา บน ล่าง ข้าง นอก กลาง เหนือ "
    "ใต้ ตะวันออก ตะวันตก กรุงเทพ เชียงใหม่ ภูเก็ต สุขภาพ ออกกำลังกาย ยา ป่วย หาย เจ็บ ดีใจ เสียใจ สนุก "
    "เหนื่อย ง่าย ยาก จริง สำคัญ พิเศษ ฟรี ส่วนลด โปรโมชั่น สมาชิก จอง ที่นั่ง ล่วงหน้า ยกเลิก เลื่อน ประกาศ "
    "ผล รางวัล ผู้โชคดี ภาพถ่าย ร่วม กิจกรรม ชุมชน วัด พระ ทำบุญ ตักบาตร สงกรานต์ ลอยกระทง";

const std::vector<std::string>& thaiWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> list;
    std::istringstream in(kThaiWords);
    for (std::string word; in >> word;) list.push_back(word);
    return list;
  }();
  return words;
}

// Every emoji of a single code point that the machine's emoji fonts (colour
// fonts, or families named so) have, those shown as text by default with
// the variation selector that asks for an emoji; with no such font, every
// assigned pictograph of the emoji blocks (each a box), and the sequences
// above either way.
std::vector<std::string> emojiOfTheFonts() {
  FcCharSet* emoji = FcCharSetCreate();
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    FcPattern* any = FcPatternCreate();
    FcObjectSet* asked = FcObjectSetBuild(FC_FAMILY, FC_COLOR, FC_CHARSET, nullptr);
    if (FcFontSet* fonts = FcFontList(config, any, asked)) {
      for (int i = 0; i < fonts->nfont; ++i) {
        FcBool color = FcFalse;
        FcChar8* family = nullptr;
        FcCharSet* chars = nullptr;
        const bool named = FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
                           std::string_view(reinterpret_cast<const char*>(family)).find("Emoji") != std::string_view::npos;
        if (((FcPatternGetBool(fonts->fonts[i], FC_COLOR, 0, &color) == FcResultMatch && color) || named) &&
            FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch)
          FcCharSetMerge(emoji, chars, nullptr);
      }
      FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(asked);
    FcPatternDestroy(any);
    FcConfigDestroy(config);
  }
  const bool fonts = FcCharSetCount(emoji) != 0;
  std::vector<std::string> list;
  auto take = [&](char32_t first, char32_t last, bool selector) {
    for (char32_t c = first; c <= last; ++c) {
      if (fonts ? !FcCharSetHasChar(emoji, c) : g_unichar_type(c) == G_UNICODE_UNASSIGNED) continue;
      std::string one;
      appendUtf8(one, c);
      if (selector) appendUtf8(one, 0xFE0F);
      list.push_back(one);
    }
  };
  take(0x1F300, 0x1F3FA, false);  // the skin tones (U+1F3FB to U+1F3FF) modify the one before
  take(0x1F400, 0x1F64F, false);
  take(0x1F680, 0x1F6FF, false);
  take(0x1F900, 0x1F9FF, false);
  take(0x1FA70, 0x1FAFF, false);
  if (fonts) {
    take(0x2600, 0x27BF, true);  // symbols a selector makes emoji
  }
  FcCharSetDestroy(emoji);
  for (const char* sequence : kEmojiSequences) list.push_back(sequence);
  return list;
}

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
    case WordKind::ArabicWithHarakat: return "ArabicWithHarakat";
    case WordKind::LamAlef: return "LamAlef";
    case WordKind::Persian: return "Persian";
    case WordKind::ThaiWords: return "ThaiWords";
  }
  return "?";
}

const char* wordsOf(WordKind kind) {
  switch (kind) {
    case WordKind::ArabicWithHarakat: return "Arabic with harakat";
    case WordKind::LamAlef: return "lam-alef";
    case WordKind::ThaiWords: return "Thai words";
    default: return nameOf(kind);
  }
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
    case Alphabet::Persian:
    case Alphabet::Cjk: {
      const std::vector<char32_t>& letters = alphabet == Alphabet::Cyrillic ? kCyrillic
                                             : alphabet == Alphabet::Greek  ? kGreek
                                             : alphabet == Alphabet::Hebrew ? kHebrew
                                             : alphabet == Alphabet::Arabic ? kArabic
                                             : alphabet == Alphabet::Persian ? kPersian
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

// An Arabic word with a haraka on most letters: a short vowel or sukun,
// now and then a shadda before the vowel, tanwin at the end now and then.
std::string NewWords::arabicWithHarakat() {
  std::string plain = word(Alphabet::Arabic), voweled;
  const char* p = plain.data();
  const char* const end = p + plain.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char(p);
    p = g_utf8_next_char(p);
    appendUtf8(voweled, c);
    if (p == end && draw(4) == 0) {
      appendUtf8(voweled, kTanwin[draw(unsigned(kTanwin.size()))]);
    } else if (draw(3) != 0) {
      if (draw(8) == 0) appendUtf8(voweled, 0x0651);
      appendUtf8(voweled, kHarakat[draw(unsigned(kHarakat.size()))]);
    }
  }
  return voweled;
}

// The word with lam-alef put between two of its letters, or before or after them.
std::string NewWords::withLamAlef(std::string word) {
  const std::size_t at = 2 * draw(unsigned(word.size() / 2) + 1);  // letters of two bytes each
  word.insert(at, kLamAlef[draw(unsigned(kLamAlef.size()))]);
  return word;
}

// A phrase of one to four of the common words, run together.
std::string NewWords::thaiPhrase() {
  const std::vector<std::string>& words = thaiWords();
  std::string phrase;
  for (unsigned n = 1 + draw(4); n; --n) phrase += words[draw(unsigned(words.size()))];
  return phrase;
}

const std::string& NewWords::emoji() {
  static const std::vector<std::string> emoji = emojiOfTheFonts();
  return emoji[draw(unsigned(emoji.size()))];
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
        if (draw(3) == 0) next = draw(3) ? next + emoji() : emoji() + next;
        break;
      case WordKind::HyphensAndSlashes:
        next = word(Alphabet::Latin);
        if (w && w == (special ? special : 1)) separator = draw(2) ? "-" : "/";
        break;
      case WordKind::ArabicWithHarakat: next = arabicWithHarakat(); break;
      case WordKind::LamAlef: next = withLamAlef(word(Alphabet::Arabic)); break;
      case WordKind::Persian: next = word(Alphabet::Persian); break;
      case WordKind::ThaiWords:
        // Phrases of real words, spaced now and then.
        next = thaiPhrase();
        if (w && draw(3) != 0) separator.clear();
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
