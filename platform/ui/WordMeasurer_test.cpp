#include "platform/ui/WordMeasurer.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/ui/LineBreakClasses.h"
#include "platform/ui/PreparedText.h"
#include "platform/ui/TextLayout.h"

namespace platform {
namespace {

// A face as the tests ask Pango and the word widths for it.
struct Face {
  const char* family;
  bool bold, italic;
  double size;
};

// Each text's width and ink as a layout of the text alone in the face gives them.
void expectExtentsOfLayouts(WordWidths& widths, const Face& face, const std::vector<std::string>& texts) {
  PangoLayout* layout = pango_layout_new(pangoTextContext());
  PangoFontDescription* description = newPangoDescription(face.family, face.bold, face.italic, face.size);
  pango_layout_set_font_description(layout, description);
  for (const std::string& text : texts) {
    SCOPED_TRACE(std::string(face.family) + " " + std::to_string(face.size) + " | " + text);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    const WordWidths::Extent extent = widths.of(text);
    EXPECT_EQ(extent.width, logical.width);
    EXPECT_EQ(extent.inkRight, ink.width > 0 ? ink.x + ink.width : 0);
  }
  pango_font_description_free(description);
  g_object_unref(layout);
}

struct WrapTitle {
  const char* text;
  bool fromWords;  // answered from word widths; otherwise Pango's
  // Right-to-left words in a slanted face: their ink passes their advance,
  // and where the line's ink ends depends on the words' order, so Pango answers.
  bool italicFromPango = false;
  // Both directions: in a face without the letters of one, a space beside
  // them may be of either face, and Pango answers.
  bool otherFacesFromPango = false;
};

// Titles in every script a list meets, each with where its lines may break:
// after spaces, after hyphens and slashes between letters, between
// ideographs and emoji, and where Pango's rules forbid a break.
const WrapTitle kWrapTitles[] = {
    {"Harbour tour number 12", true},
    {"Message 4: the harbour opens at nine; tickets at the kiosk by the gate, children under six ride free!", true},
    {"“Quoted” (in brackets) and ‘single’ quotes, it’s “fine” (really)", true},
    {"Café crème, Straße, Ærø, Łódź and Ŝtelo", true},
    {"Déjà vu à la carte: crème brûlée, smørrebrød, jalapeño señor, Dvořák's İstanbul şehir güzel", true},
    {"A  double  spaced   title with Wolf, AVAYA, T. and fly-by-night", true},
    {"Well-known drop-in self-service check-in, half-price and/or 24/7 Mon/Tue 9-5 10-12 pick-up/drop-off", true},
    {"AVA-TYPE/VAT-YAW/Tw-Ty-Vo/AV AT-AY/YA-ToVa-Wo/Yo LT-TA/AV-VA 7-Ye/Yo-7", true},
    {"T-shirts, Wi-Fi, x-ray, A-Z, e-mail, all-you-can-eat, -5 degrees, a - b, --flag, in/out / both", true},
    {"Prices: $5 + 10% = €5.50 (under-6s free)", true},
    {"Sale ends Friday 20% off all jackets, 100%wool %off and 5%.", true},
    {"Antidisestablishmentarianism is a long word", true},
    {"Doors at 8pm, don't be late! Really?! Yes: 'quoted' words; the end.", true},
    {"Odd spacing , before . punctuation ! here ?", true},
    {"Stops.Inside words,and:after;them", true},
    {"Supercalifragilisticexpialidocioussupercalifragilisticexpialidocioussupercalifragilisticexpialidocious", true},  // wider than most lines
    {"Its name: Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch station", true},
    {"See https://example.com/path/to/a/page?query=1 for more", true},
    // Words the break pass must look at among words that break only after
    // their spaces: first, last, side by side and apart.
    {"fly-by-night tours leave the harbour at 9-5 and/or 10-12 every day, walk-in 24/7", true},
    {"http://example.com/menu opens at nine ( tickets ) and “ quoted ” words [ by the gate ]", true},
    {"Sale: 50%% off all jackets, 20% off boots and 100%%", true},
    {"Prices from $ 5 to 10 % and -5 degrees on Mon/Tue, up-to-date in/out", true},
    {"Гавань открывается в девять часов, лодки отходят каждый час от восточного причала", true},
    {"Київ, Україна: їжа, ґанок; Ёлка-палка, Щи/Юг — Эхо «Ярославль»", true},
    {"Ελληνικά γράμματα", true},
    // Latin, Cyrillic and Greek words in one title, each word of one alphabet.
    {"Harbour гавань opens, λιμάνι at 9 - ночью AVA Ёлка-палка T. Το wolf", true},
    {"Tour 12гавань; Wi-Fi/ночью ώρα; x-ray и «Эхо»", false},  // quotes around a word of another alphabet
    {"слово (word) and word", false},
    {"Το λιμάνι ανοίγει στις εννέα· τα σκάφη φεύγουν κάθε ώρα; Ψ-Ω/Ξ ΐ ΰ", true},
    {"東京タワーの夜景と横浜の港を巡るツアー", true},
    {"毎日九時から営業しています。船は一時間ごとに東の桟橋から出発します、「切符」は売店で", true},
    {"港口每天开放，渔船每小时出发。儿童免费！서울 항구 매일 아홉시 개장", true},
    {"Mixed 東京 and Latin words in one title", true},
    {"Party tonight 🎉🎶 bring friends 👍", true},
    {"Family 👨‍👩‍👧 day out👍🏽 flags 🇬🇧🇫🇷 love ❤️ coffee☕ and ✨✨✨ stars", true},
    {"Stars ⭐ tonight, draw⭐ 7, anchor⚓ sun☀️ heart❤️wolf 1❤️ 🎉party 👍🏽ok ⬆️⬇️", true},
    // Emoji of a run of their own against letters, digits and punctuation,
    // on either side, and ending lines with and without spaces after them.
    {"AV⚓AV tour⚓ 1⚓2 (⚓) f⚓fi T⚓. tea☕ ☕tea y😀 😀x go🇬🇧 🇬🇧uk fam👨‍👩‍👧ily ok👍🏽 sun☀️. ❤️wolf end⚓", true},
    {"tour⚓ ⚓ east⚓  ⚓⚓ 🎉⚓ ☕😀 t❤x ⚓︎tour a☀b", true},
    {"九時12分「切符」は、東京タワー。서울항구 「 12865」 ２０２６年（令和８年）！ ー〜ぁ東", true},
    // Runs of boxes beside Latin words and digits on either side, with one
    // space, two, or none; hangul against kana; boxes of emoji (six hex
    // digits) and symbols among ideographs; characters a font has inside a run.
    {"Tokyo東京タワーTower 2026年の夜景night 12東京34  港の「切符」、毎日  Ferry", true},
    {"「東京」タワー、横浜の港。서울항구매일아홉시개장하고ツアーは毎日九時から営業", true},
    {"🎉🚢東京🎉タワー✨の港🍕 🐶🎉 東✨", true},
    {"東京☕タワー⚓港と横浜☕の夜景⚓", true},
    // Words of letters past ASCII with no space between, a line break
    // allowed at each dash: their letters kern (ÀÝ) as no box does.
    {"ÀÝ—ÝÀ—ŤÀ—«Ý»—ÀŸ—Ÿ", true},
    {"مرحبا بكم في المطعم الجديد", true, true},
    {"يفتح الميناء في التاسعة، تغادر القوارب كل ساعة من الرصيف الشرقي حتى المساء", true, true},
    {"Shalom שלום and hello", true, false, true},  // both directions in one line
    {"שלום, hello", false},  // punctuation between the directions takes its level from both
    // Digits after letters another face gives (Courier's) are of that face.
    {"שלום 12 עולם", true, false, true},
    {"הנמל נפתח בתשע, הסירות יוצאות כל שעה מהמזח המזרחי עד הערב", true, true},
    {"Wait…what? Really!", true},
    {"Line one\nline two", false},
    {"Tab\tseparated", true},
    {"Tab\tstops 12\t34 AVA\tTo", true},
    {"Tab\t after a space", false},
    {" leading and trailing spaces ", false},
    {"soft\u00adhyphen in a long word", true},
    {"Har\u00adbour tours: AVA\u00adToWo\u00adfi\u00adfly, of\u00adten and Ty\u00adpo\u00adgra\u00adphy", true},
    {"\u00adhyphen soft\u00ad", false},  // at either end of a word
    // Broken UTF-8: overlong, a surrogate, past U+10FFFF, cut short.
    {"Caf\xc3\xa9 \xc0\xaf slash \xed\xa0\x80 half \xf4\x90\x80\x80 far", false},
    {"Кафе \xe2\x82", false},
    // The same in titles starting with ideographs: a surrogate, cut short, a
    // continuation missing, overlong.
    {"東京\xed\xa0\x80港", false},
    {"東京\xe3\x81", false},
    {"東\xe3\x81" "A京", false},
    {"東\xe0\x81\xbf京", false},
    // Thai and Devanagari, which no font here has: boxes, lines broken by
    // Thai's dictionary; sara am (ำ) is two boxes; ASCII words beside them.
    {"ภาษาไทย ไม่มีช่องว่างระหว่างคำ", true},
    {"กำลังทำงานที่บ้านเกิดน้ำท่วมหนักมากจริงๆนะครับ", true},
    {"Tour 12 ภาษาไทยไม่มีช่องว่าง harbour 2026 ระหว่างคำ", true},
    {"नमस्ते दुनिया, किताब पढ़ना हिन्दी में", false},  // a comma: of the boxes' run in the title, not alone
    {"नमस्ते दुनिया किताब क्षत्रिय हिन्दी में ऊँचाई", true},
    {"Tour 12 नमस्ते दुनिया ok", true},
    {"ภาษา (ไทย)", false},
    {"ภาษา 12ไทย", false},
    {"ภาษา 12 harbour", false},  // digits after boxes are of the boxes' run
    {"12 ภาษา", false},
    {"ภาษา คำ.", false},
    {"ภาษา़คำ", false},  // a nukta composes with what it follows
    {"שלום ภาษา", false},
    {"", true},
};

// Whether a title's size was found from its words (false: left to Pango),
// checked against the size Pango lays it out in.
bool wrapsAsPangoLaysItOut(const std::string& title, const Font& font, double width, int maxLines) {
  SCOPED_TRACE(title + " | " + font.name + " | " + std::to_string(width) + " | " + std::to_string(maxLines));
  const Size pango = TextLayout(title, font, width, LineBreakMode::WordWrap, maxLines).size();
  const std::optional<Size> fromWords = measureWrappedWords(title, font, width, maxLines);
  if (!fromWords) return false;
  EXPECT_EQ(*fromWords, pango);
  return true;
}

TEST(WordMeasurer, WrapsTitlesExactlyAsPangoLaysThemOut) {
  const Font fonts[] = {Font::systemFont(10), Font::boldSystemFont(14), Font::named("Georgia-Italic", 17),
                        Font::named("Courier", 12)};
  // The narrowest hold less than one ideograph's box, or two.
  std::vector<double> widths = {4.5, 9.5, 14.5};
  for (double width = 24; width <= 420; width += 13.37) widths.push_back(width);
  for (const auto& title : kWrapTitles) {
    for (const auto& font : fonts) {
      for (double width : widths) {
        for (int maxLines : {0, 2}) {
          SCOPED_TRACE(std::string(title.text) + " | " + font.name + " | " + std::to_string(width) + " | " +
                       std::to_string(maxLines));
          Size pango = TextLayout(title.text, font, width, LineBreakMode::WordWrap, maxLines).size();
          std::optional<Size> fromWords = measureWrappedWords(title.text, font, width, maxLines);
          if (fromWords) {
            EXPECT_EQ(fromWords->width, pango.width);
            EXPECT_EQ(fromWords->height, pango.height);
          }
          // The plain titles must be answered from their words, wide enough for each word.
          if (title.fromWords && width >= 300 && !(title.italicFromPango && font.italic) &&
              !(title.otherFacesFromPango && (font.name == "Georgia-Italic" || font.name == "Courier"))) {
            EXPECT_TRUE(fromWords.has_value());
          }
          if (!title.fromWords && width >= 300 && std::string(title.text).find('\n') == std::string::npos) {
            EXPECT_FALSE(fromWords.has_value()) << "a title Pango must lay out was answered from its words";
          }
          EXPECT_EQ(measureText(title.text, font, width, LineBreakMode::WordWrap, maxLines), pango);
        }
      }
    }
  }
}

// Titles put together at random from words of every kind, joined by spaces
// or not at all, at widths to a hundredth of a point: whatever the words
// answer is what Pango lays out, and most are answered from them.
TEST(WordMeasurer, RandomTitlesOfEveryKindWrapAsPangoLaysThemOut) {
  // Each title's letters from one alphabet (Latin, Cyrillic or Greek), or
  // from all three word by word (words of two glued together are Pango's),
  // beside what any takes: ideographs, emoji, digits and punctuation.
  const std::vector<std::vector<const char*>> alphabets = {
      {"harbour", "AVA", "To", "café", "Łódź", "fly-", "by-", "night", "and/", "or", "x-ray", "T-", "Yo", "don't",
       "Really?!", "¿Qué?", "(under-6s)", "“quoted”"},
      {"гавань", "Ёлка-", "Щи/", "Юг", "«Эхо»", "причала,", "Київ"},
      {"λιμάνι", "Ψ-Ω", "ώρα;", "Ξ/ΐ", "«Σάββατο»"},
      {"harbour", "гавань", "λιμάνι", "opens,", "причала.", "ώρα;", "Wolf", "Ёлка-", "палка", "AVA", "T.", "Yo",
       "Київ", "To", "Ψ-Ω"}};
  const std::vector<const char*> anyTitle = {"東京", "タワー", "、", "。", "「切符」", "항구", "매일", "九時✨", "🎉", "👍🏽", "👨‍👩‍👧",
                                             "❤️", "⭐", "☕", "⚓", "☀️", "（８）", "ー", "24/7", "9-5", "20%",
                                             "€5.50", "—", "…", "😀", "🇬🇧", "tour⚓", "x⚓1"};
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia", 16)};
  unsigned seed = 11;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  int answered = 0, asked = 0;
  for (int n = 0; n < 1000; ++n) {
    std::string title;
    const std::size_t alphabet = next() % alphabets.size();
    const std::vector<const char*>& letters = alphabets[alphabet];
    const bool mixed = alphabet == alphabets.size() - 1;
    for (unsigned words = 2 + next() % 14; words; --words) {
      if (!title.empty() && (next() % 3 != 0 || mixed)) title += next() % 7 == 0 ? "  " : " ";
      title += next() % 3 ? letters[next() % letters.size()] : anyTitle[next() % anyTitle.size()];
    }
    const Font& font = fonts[next() % std::size(fonts)];
    const double width = 20 + double(next() % 40000) / 100;
    const int maxLines = int(next() % 4);
    ++asked;
    answered += wrapsAsPangoLaysItOut(title, font, width, maxLines);
  }
  EXPECT_GT(answered, asked * 3 / 4) << "most titles were left to Pango";
}

// Cyrillic titles in faces that lack a few letters below U+2000 another
// face has (Komi's of the Cyrillic supplement, a Canadian syllable): a
// space beside such a letter is the other face's or the title's as Pango
// itemizes it, though every other letter of the title is the face's own.
TEST(WordMeasurer, TitlesWithALetterOfAFallbackFaceBesideASpaceWrapAsPangoLaysThemOut) {
  const std::vector<const char*> words = {"гавань", "причала,", "Київ", "Ёлка", "щи", "Юг", "Ԁԁ", "ԁом", "лԁ",
                                          "Ԡ", "ᐁ", "ᐁᐃ", "жᐁ"};
  const Font fonts[] = {Font::named("Georgia", 16), Font::named("Courier", 12), Font::systemFont(14)};
  unsigned seed = 23;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  int answered = 0;
  for (int n = 0; n < 400; ++n) {
    std::string title = words[next() % words.size()];
    for (unsigned more = 1 + next() % 9; more; --more) title.append(next() % 5 ? " " : "  ").append(words[next() % words.size()]);
    answered += wrapsAsPangoLaysItOut(title, fonts[next() % std::size(fonts)], 20 + double(next() % 30000) / 100,
                                      int(next() % 3));
  }
  EXPECT_GT(answered, 0) << "every title was left to Pango";
}

// Titles of Thai phrases (syllables run together, marks above and below,
// sara am), Devanagari words (viramas, vowel signs) and ASCII words and
// numbers at random, spaced or not, in every face at widths to a hundredth
// of a point: boxes wrap at the breaks of Pango's own pass (Thai's
// dictionary) as a layout wraps them.
TEST(WordMeasurer, RandomThaiAndDevanagariTitlesWrapAsPangoLaysThemOut) {
  unsigned seed = 17;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  auto put = [](std::string& out, gunichar c) {
    char bytes[8];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  };
  auto thai = [&](std::string& out) {
    for (unsigned n = 1 + next() % 6; n; --n) {
      if (next() % 4 == 0) put(out, 0x0E40 + next() % 5);  // a vowel written before
      put(out, 0x0E01 + next() % 46);
      if (next() % 3 == 0) put(out, std::array<gunichar, 7>{0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E31, 0x0E38, 0x0E39}[next() % 7]);
      if (next() % 3 == 0) put(out, 0x0E48 + next() % 4);  // a tone mark
      if (next() % 4 == 0) put(out, next() % 2 ? 0x0E33 : 0x0E32);
    }
  };
  auto devanagari = [&](std::string& out) {
    for (unsigned n = 1 + next() % 5; n; --n) {
      put(out, 0x0915 + next() % 37);
      if (next() % 6 == 0) {
        put(out, 0x094D);  // a virama joins the next
        continue;
      }
      if (next() % 2) put(out, std::array<gunichar, 9>{0x093E, 0x093F, 0x0940, 0x0941, 0x0942, 0x0947, 0x0948, 0x094B, 0x094C}[next() % 9]);
      if (next() % 8 == 0) put(out, 0x0902);
    }
  };
  const std::vector<const char*> ascii = {"harbour", "AVA", "To", "tour", "12", "2026", "x", "Wolf"};
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia-Italic", 16),
                        Font::named("Courier-Bold", 12)};
  int answered = 0, asked = 0;
  for (int n = 0; n < 600; ++n) {
    std::string title;
    const unsigned script = next() % 3;  // Thai, Devanagari, both
    for (unsigned words = 1 + next() % 12; words; --words) {
      const unsigned kind = next() % 8;
      if (!title.empty() && (next() % 3 != 0 || kind == 0)) title += next() % 7 == 0 ? "  " : " ";
      if (kind == 0)
        title += ascii[next() % ascii.size()];
      else if (script == 0 || (script == 2 && kind % 2))
        thai(title);
      else
        devanagari(title);
    }
    const Font& font = fonts[next() % std::size(fonts)];
    const double width = 20 + double(next() % 40000) / 100;
    const int maxLines = int(next() % 4);
    ++asked;
    answered += wrapsAsPangoLaysItOut(title, font, width, maxLines);
  }
  // Left to Pango: digits after boxes. Phrases wider than a line break
  // between their characters.
  EXPECT_GT(answered, asked * 2 / 3) << "most titles were left to Pango";
}

// Thai phrases for the tests below: words of the dictionary run together,
// or syllables at random (a consonant, perhaps a vowel before it, a sign
// above or below, a tone mark, a vowel after), which it mostly has no word for.
struct ThaiPhrases {
  unsigned seed;
  unsigned next() { return seed = seed * 1103515245u + 12345u, (seed >> 8); }
  static void put(std::string& out, gunichar c) {
    char bytes[8];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  }
  void syllable(std::string& out) {
    if (next() % 4 == 0) put(out, 0x0E40 + next() % 5);
    put(out, 0x0E01 + next() % 46);
    if (next() % 3 == 0) put(out, std::array<gunichar, 7>{0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E31, 0x0E38, 0x0E39}[next() % 7]);
    if (next() % 3 == 0) put(out, 0x0E48 + next() % 4);
    if (next() % 4 == 0) put(out, next() % 2 ? 0x0E33 : 0x0E32);
  }
  void phrase(std::string& out) {
    static const char* const words[] = {"ภาษา", "ไทย", "ไม่มี", "ช่องว่าง", "ระหว่าง", "คำ", "กำลัง", "ทำงาน", "ที่", "บ้าน",
                                        "เกิด", "น้ำ", "ท่วม", "หนัก", "มาก", "จริง", "ครับ", "สวัสดี", "ร้านอาหาร", "เปิด",
                                        "ทุกวัน", "ตั้งแต่", "เช้า", "ถึง", "เย็น", "เรือ", "ออก", "จาก", "ท่าเรือ", "ทุก",
                                        "ชั่วโมง", "ตลาด", "ปลา", "สด", "ขาย", "ราคา", "ถูก", "วันนี้", "พรุ่งนี้", "อากาศ"};
    const bool dictionary = next() % 3 != 0;
    for (unsigned n = 1 + next() % 9; n; --n) {
      if (dictionary && next() % 6 != 0)
        out += words[next() % std::size(words)];
      else
        syllable(out);
    }
  }
  // Phrases one or two spaces apart, now and then an ASCII word between.
  std::string title(unsigned phrases) {
    static const char* const ascii[] = {"harbour", "AVA", "To", "tour", "12", "2026", "x", "Wolf"};
    std::string out;
    for (unsigned n = 0; n < phrases; ++n) {
      if (n) out += next() % 7 == 0 ? "  " : " ";
      if (n && next() % 6 == 0) {
        out += ascii[next() % std::size(ascii)];
        out += ' ';
      }
      phrase(out);
    }
    return out;
  }
};

// Where Pango's pass over a whole title lets a line break, as byte
// offsets; none of them adds a hyphen or takes a character away.
std::vector<std::uint32_t> pangosLineBreaks(const std::string& title) {
  const int chars = int(g_utf8_strlen(title.data(), gssize(title.size())));
  std::vector<PangoLogAttr> attrs(std::size_t(chars) + 1);
  pango_get_log_attrs(title.data(), int(title.size()), 0, pango_context_get_language(pangoTextContext()),
                      attrs.data(), chars + 1);
  std::vector<std::uint32_t> pangos;
  const char* p = g_utf8_next_char(title.data());
  for (int i = 1; i < chars; ++i, p = g_utf8_next_char(p)) {
    if (!attrs[std::size_t(i)].is_line_break) continue;
    EXPECT_FALSE(attrs[std::size_t(i)].break_inserts_hyphen || attrs[std::size_t(i)].break_removes_preceding);
    pangos.push_back(std::uint32_t(p - title.data()));
  }
  return pangos;
}

// Where lines may break in titles of Thai phrases, found by the rules
// around the phrases and by the dictionary inside them, is where Pango's
// pass over the whole title puts them, with no hyphen; Thai beside what is
// not a space, and Thai signs that Pango breaks beside in ways of its own,
// are left to Pango's pass.
TEST(WordMeasurer, LineBreaksInThaiPhrasesAreThoseOfPangosPass) {
  ThaiPhrases thai{5};
  int inside = 0;
  for (int n = 0; n < 1500; ++n) {
    const std::string title = thai.title(1 + thai.next() % 6);
    SCOPED_TRACE(title);
    std::string masked;
    ASSERT_TRUE(textmeasure::thaiInSpacedRuns(title, masked));
    std::vector<std::uint32_t> breaks;
    ASSERT_TRUE(textmeasure::findLineBreaksByWords(masked, breaks));
    for (std::size_t at = 0; at < title.size();) {
      if (static_cast<unsigned char>(title[at]) < 0x80) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < title.size() && static_cast<unsigned char>(title[end]) >= 0x80) end += 3;
      const std::size_t found = breaks.size();
      ASSERT_TRUE(textmeasure::thaiRunBreaks(std::string_view(title).substr(at, end - at), breaks));
      inside += int(breaks.size() - found);
      for (std::size_t k = found; k < breaks.size(); ++k) breaks[k] += std::uint32_t(at);
      at = end;
    }
    std::sort(breaks.begin(), breaks.end());
    ASSERT_EQ(breaks, pangosLineBreaks(title));
  }
  EXPECT_GT(inside, 1500) << "the dictionary broke few phrases: the titles test little";
  std::string masked;
  for (const char* left : {"ภาษา12", "12ภาษา", "ภาษา, ไทย", "(ภาษา)", "harbourภาษา", "ภาษาharbour", "นमस्तेภาษา",
                           "ภาษา ฯลฯ", "ไทยๆ", "ภาษา ๑๒", "฿12", "ภาษา ไทย"})
    EXPECT_FALSE(textmeasure::thaiInSpacedRuns(left, masked)) << left;
}

// Titles of Devanagari words (conjuncts, vowel signs) among ASCII words and
// punctuation, spaced: where the words stand between spaces, the breaks
// found with each word as letters are those of Pango's pass over the title.
TEST(WordMeasurer, LineBreaksBesideDevanagariWordsAreThoseOfPangosPass) {
  unsigned seed = 41;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  auto put = [](std::string& out, gunichar c) {
    char bytes[8];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  };
  const std::vector<const char*> others = {"harbour", "12", "(", ")", "-", "a-b", "24/7", "ok.", "\"", "50%", "🎉",
                                           "東京", "।", "॥", "२०२६"};
  int masked = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string title;
    for (unsigned words = 1 + next() % 10; words; --words) {
      if (!title.empty()) title += next() % 7 == 0 ? "  " : " ";
      if (next() % 4 == 0) {
        title += others[next() % others.size()];
        continue;
      }
      for (unsigned k = 1 + next() % 5; k; --k) {
        put(title, 0x0915 + next() % 37);
        if (next() % 6 == 0) put(title, 0x094D);
        if (next() % 2) put(title, std::array<gunichar, 9>{0x093E, 0x093F, 0x0940, 0x0941, 0x0942, 0x0947, 0x0948, 0x094B, 0x094C}[next() % 9]);
        if (next() % 8 == 0) put(title, 0x0902);
      }
      // Now and then stuck to what follows, or a sign standing first.
      if (next() % 12 == 0) title += others[next() % others.size()];
      if (next() % 20 == 0) put(title, 0x093F);
    }
    SCOPED_TRACE(title);
    std::string letters;
    if (!textmeasure::devanagariInSpacedRuns(title, letters)) continue;
    ++masked;
    std::vector<std::uint32_t> breaks;
    if (!textmeasure::findLineBreaksByWords(letters, breaks)) continue;
    ASSERT_EQ(breaks, pangosLineBreaks(title));
  }
  EXPECT_GT(masked, 1000) << "few titles had their Devanagari between spaces";
  // A sign first takes the class of what stands before it ("(" here, which
  // holds the break before 12), and beside other characters a break may add
  // a hyphen: such titles take the pass over their characters.
  std::string letters;
  for (const char* left : {"(\u093F 12", "\u093F\u0915 12", "\u0915\u093F\u6771", "x\u0915", "\u0915, \u0916",
                           "\u0915\u0964 \u0916", "\u0915 \u0966"})
    EXPECT_FALSE(textmeasure::devanagariInSpacedRuns(left, letters)) << left;
}

// Titles of Thai phrases, most wider than a line, each at widths close
// together across the width of a few boxes and at random ones, in every
// face: lines end inside phrases at the dictionary's breaks, or between
// characters where a piece between them is wider than the line, exactly
// where Pango ends them.
TEST(WordMeasurer, ThaiPhrasesWrapAsPangoLaysThemOutWhereverTheirLinesEnd) {
  ThaiPhrases thai{23};
  // Whether the face's own file comes with fonts-dejavu-core, which every
  // machine the app runs on has. Elsewhere (the italic) the face is the
  // extra package's, or the upright one slanted where that is missing, and
  // which titles the words answer moves with it: the share is of the faces
  // that are the same everywhere, the exactness of all.
  struct Face {
    Font font;
    bool onEveryMachine;
  };
  const Face faces[] = {{Font::systemFont(14), true},
                        {Font::boldSystemFont(11), true},
                        {Font::named("Georgia-Italic", 16), false},
                        {Font::named("Courier-Bold", 12), true}};
  int answered = 0, asked = 0;
  for (int n = 0; n < 160; ++n) {
    const std::string title = thai.title(1 + thai.next() % 5);
    const Face& face = faces[thai.next() % std::size(faces)];
    const double start = 20 + double(thai.next() % 30000) / 100;
    std::vector<double> widths;
    for (int step = 0; step < 12; ++step) widths.push_back(start + step * 1.37);
    widths.push_back(4 + double(thai.next() % 2000) / 100);  // a few boxes a line
    for (double width : widths) {
      const int maxLines = int(thai.next() % 4);
      const bool fromWords = wrapsAsPangoLaysItOut(title, face.font, width, maxLines);
      if (!face.onEveryMachine) continue;
      ++asked;
      answered += fromWords;
    }
  }
  EXPECT_GT(answered, asked * 9 / 10) << "titles of Thai phrases were left to Pango";
}

// Titles of Thai phrases and ASCII words, at widths of a few boxes to a
// row's, said to fill so many lines from their words' widths alone: Pango
// lays each out in at least that many, and most long ones are answered.
TEST(WordMeasurer, TitlesSaidToFillLinesFillThemAsPangoLaysThemOut) {
  ThaiPhrases thai{31};
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Courier-Bold", 12)};
  int said = 0, asked = 0;
  const char* const ascii[] = {"harbour", "AVA", "To", "tour", "Wolf", "fly", "x", "Tw", "Pier9", "LTA", "office"};
  for (int n = 0; n < 400; ++n) {
    // One title in four of ASCII words, kerned pairs among them, and one
    // Thai phrase somewhere.
    std::string title = thai.next() % 4 ? thai.title(1 + thai.next() % 12) : "";
    if (title.empty()) {
      const unsigned words = 4 + thai.next() % 60, phraseAt = thai.next() % words;
      for (unsigned w = 0; w < words; ++w) {
        if (w) title += thai.next() % 7 ? " " : "  ";
        if (w == phraseAt)
          thai.phrase(title);
        else
          title += ascii[thai.next() % std::size(ascii)];
      }
    }
    const Font& font = fonts[thai.next() % std::size(fonts)];
    // Narrow ones hold less than a letter with the marks on it.
    const double width = thai.next() % 4 == 0 ? 4 + double(thai.next() % 3000) / 100 : 40 + double(thai.next() % 30000) / 100;
    const int lines = 1 + int(thai.next() % 10);
    SCOPED_TRACE(title + " | " + font.name + " | " + std::to_string(width) + " | " + std::to_string(lines));
    if (!fillsLines(title, font, width, lines)) continue;
    ++said;
    const double laidOut = TextLayout(title, font, width, LineBreakMode::WordWrap, 0).size().height;
    EXPECT_GE(laidOut, lines * TextLayout::lineHeightOf(font) - 0.01);
    EXPECT_EQ(measureText(title, font, width, LineBreakMode::WordWrap, lines).height,
              TextLayout(title, font, width, LineBreakMode::WordWrap, lines).size().height);
    ++asked;
  }
  EXPECT_GT(said, 100) << "few titles were said to fill their lines";
  // Only where the words tell: not beside punctuation or digits first, not
  // Devanagari (a break inside its words adds a hyphen), not a word wider
  // than the line.
  std::string longWord(200, 'w');
  for (const char* title : {"ภาษาไทย, ภาษาไทย", "ภาษาไทย 12", "नमस्ते दुनिया", "ภาษา harbour-tour", "ภาษา\tไทย"})
    EXPECT_FALSE(fillsLines(std::string(title) + " " + title + " " + title, Font::systemFont(14), 10, 2)) << title;
  EXPECT_FALSE(fillsLines(longWord + " tours", Font::systemFont(14), 100, 1));
  EXPECT_TRUE(fillsLines("\u0E20\u0E32\u0E29\u0E32 tours tours tours", Font::systemFont(14), 50, 2));
}

// Titles of ASCII words with one word of 15 to 90 letters among them, in
// every face at widths to a hundredth of a point: the word wider than a
// line breaks between its letters, with a hyphen, exactly where Pango
// breaks it, its pieces as wide as Pango lays them out, and the rest of
// the title after it; most such titles are answered from their words.
TEST(WordMeasurer, RandomTitlesWithAWordWiderThanTheLineWrapAsPangoLaysThemOut) {
  unsigned seed = 29;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  const std::vector<const char*> words = {"harbour", "AVA", "To", "tour", "12", "Wolf", "fly", "x", "Tw", "ff"};
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia-Italic", 16),
                        Font::named("Courier", 12), Font::named("Helvetica-Oblique", 13)};
  int answered = 0, asked = 0;
  for (int n = 0; n < 800; ++n) {
    std::string title;
    const unsigned count = 1 + next() % 10, longOne = next() % count;
    for (unsigned w = 0; w < count; ++w) {
      if (w) title += next() % 7 == 0 ? "  " : " ";
      if (w != longOne) {
        title += words[next() % words.size()];
        continue;
      }
      // Kerned pairs (AV, Ty, Wo) and joined ones (fi, ffl) among them.
      for (unsigned letters = 15 + next() % 76; letters; --letters)
        title += next() % 5 ? char((next() % 6 ? 'a' : 'A') + next() % 26) : "AVTyWofifflrv"[next() % 13];
    }
    const Font& font = fonts[next() % std::size(fonts)];
    const double width = 4 + double(next() % 30000) / 100;
    const int maxLines = int(next() % 4);
    ++asked;
    answered += wrapsAsPangoLaysItOut(title, font, width, maxLines);
  }
  EXPECT_GT(answered, asked * 3 / 4) << "most titles were left to Pango";
  // Widths three hundredths of a point apart over a word of kerned pairs:
  // breaks land beside the kerning and a line's end, where Pango's choice
  // and its shaping of the piece with the hyphen must both be met (a piece
  // ending too close to the line's end to tell is Pango's).
  // Then a word of letters joined in one glyph (fi, ffl), whose breaks
  // inside the glyph take the shares of it Pango gives each letter.
  const std::string kerned = "AVAVTyTyWoWoAVATeTaYoVaLTAVkerningYAWAVyTo";
  const std::string joined = "officeffluffyaffixfiflffifflbafflingfjordsfifty";
  for (const Font& font : {fonts[0], fonts[2]}) {
    for (const std::string& word : {kerned, joined}) {
      int fromWordsCount = 0;
      for (int hundredths = 2000; hundredths < 8000; hundredths += 3) {
        const double width = hundredths / 100.0;
        SCOPED_TRACE(word + " | " + font.name + " | " + std::to_string(width));
        const Size pango = TextLayout(word, font, width, LineBreakMode::WordWrap, 0).size();
        const std::optional<Size> fromWords = measureWrappedWords(word, font, width, 0);
        if (!fromWords) continue;
        ++fromWordsCount;
        ASSERT_EQ(*fromWords, pango);
      }
      // Nearly every width: a break beside a kerning or inside a joined glyph is the words' too.
      EXPECT_GT(fromWordsCount, 1900);
    }
  }
}

// Titles of ASCII words with tabs between some of them, in every face at
// widths to a hundredth of a point: what follows a tab starts where Pango
// puts it (its stops eight spaces apart, a space or more past the word
// before), lines break after tabs as after spaces, and most such titles
// are answered from their words.
TEST(WordMeasurer, RandomTitlesWithTabsWrapAsPangoLaysThemOut) {
  unsigned seed = 31;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  const std::vector<const char*> words = {"harbour", "AVA", "To", "tour", "12", "Wolf", "fly", "x", "Tw", "office",
                                          "i", "Mm", "WWWWWW", "don't", "end."};
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia-Italic", 16),
                        Font::named("Courier", 12), Font::named("Helvetica-Oblique", 13)};
  int answered = 0, asked = 0;
  for (int n = 0; n < 1500; ++n) {
    std::string title;
    for (unsigned count = 2 + next() % 14; count; --count) {
      if (!title.empty()) title += next() % 3 == 0 ? "\t" : next() % 7 == 0 ? "  " : " ";
      title += words[next() % words.size()];
    }
    const Font& font = fonts[next() % std::size(fonts)];
    const double width = 20 + double(next() % 40000) / 100;
    const int maxLines = int(next() % 4);
    ++asked;
    answered += wrapsAsPangoLaysItOut(title, font, width, maxLines);
  }
  EXPECT_GT(answered, asked / 2) << "most titles were left to Pango";
  // Widths three hundredths of a point apart: the tab's stop meets the
  // line's end, and lines break after the tab or before the word it ends.
  for (const Font& font : {fonts[0], fonts[2]}) {
    int fromWordsCount = 0;
    for (int hundredths = 2000; hundredths < 20000; hundredths += 3) {
      const std::string title = "Harbour AVA\tTo Wolf x\t12 office";
      const double width = hundredths / 100.0;
      SCOPED_TRACE(font.name + " | " + std::to_string(width));
      const Size pango = TextLayout(title, font, width, LineBreakMode::WordWrap, 0).size();
      const std::optional<Size> fromWords = measureWrappedWords(title, font, width, 0);
      if (!fromWords) continue;
      ++fromWordsCount;
      ASSERT_EQ(*fromWords, pango);
    }
    EXPECT_GT(fromWordsCount, 3000);
  }
}

// Titles of ASCII words with soft hyphens in some of them, in every face
// at widths to a hundredth of a point: a word breaks at the last soft
// hyphen whose piece, with the hyphen the break adds, fits, as Pango
// breaks it, and is as wide as Pango draws it; most such titles are
// answered from their words.
TEST(WordMeasurer, RandomTitlesWithSoftHyphensWrapAsPangoLaysThemOut) {
  unsigned seed = 37;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  const std::vector<const char*> words = {"harbour", "AVA", "To", "tour", "12", "Wolf", "fly", "x", "office", "end."};
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia-Italic", 16),
                        Font::named("Courier", 12), Font::named("Helvetica-Oblique", 13)};
  auto title = [&] {
    std::string out;
    for (unsigned count = 1 + next() % 12; count; --count) {
      if (!out.empty()) out += next() % 7 == 0 ? "  " : " ";
      if (next() % 2) {
        out += words[next() % words.size()];
        continue;
      }
      // Kerned pairs (AV, Ty, Wo) and joined ones (fi, ff) across the hyphens too.
      for (unsigned pieces = 2 + next() % 4, first = pieces; pieces; --pieces) {
        if (pieces != first) out += "\u00ad";
        for (unsigned letters = 1 + next() % 5; letters; --letters)
          out += next() % 4 ? char((next() % 6 ? 'a' : 'A') + next() % 26) : "AVTyWofifflrv"[next() % 13];
      }
    }
    return out;
  };
  int answered = 0, asked = 0;
  for (int n = 0; n < 1500; ++n) {
    const std::string text = title();
    const Font& font = fonts[next() % std::size(fonts)];
    const double width = 10 + double(next() % 30000) / 100;
    const int maxLines = int(next() % 4);
    SCOPED_TRACE(text + " | " + font.name + " | " + std::to_string(width) + " | " + std::to_string(maxLines));
    const Size pango = TextLayout(text, font, width, LineBreakMode::WordWrap, maxLines).size();
    const std::optional<Size> fromWords = measureWrappedWords(text, font, width, maxLines);
    ++asked;
    if (!fromWords) continue;
    ++answered;
    EXPECT_EQ(*fromWords, pango);
  }
  EXPECT_GT(answered, asked / 2) << "most titles were left to Pango";
  // Widths three hundredths of a point apart: each soft hyphen's piece
  // meets the line's end, with and without room for its hyphen.
  for (const Font& font : {fonts[0], fonts[2]}) {
    int fromWordsCount = 0;
    for (int hundredths = 1000; hundredths < 16000; hundredths += 3) {
      // Tow-l-i: pieces narrower than the hyphen, so a word that fits
      // whole may not fit broken at its last soft hyphen; of-fi-cial:
      // letters joined in one glyph across the breaks.
      const std::string text =
          "Har\u00adbour AVA\u00adToWo\u00adfly\u00adrv tour Tow\u00adl\u00adi Ty\u00adpo\u00adgra\u00adphy il\u00adl\u00adi "
          "of\u00adfi\u00adcial";
      const double width = hundredths / 100.0;
      SCOPED_TRACE(font.name + " | " + std::to_string(width));
      const Size pango = TextLayout(text, font, width, LineBreakMode::WordWrap, 0).size();
      const std::optional<Size> fromWords = measureWrappedWords(text, font, width, 0);
      if (!fromWords) continue;
      ++fromWordsCount;
      ASSERT_EQ(*fromWords, pango);
    }
    EXPECT_GT(fromWordsCount, 2500);
  }
}

// Titles of Hebrew and Arabic words with Latin words among them, one to
// three spaces apart, in every face at widths to a hundredth of a point:
// a line of both directions, drawn in the order the bidirectional rules
// give, is as wide as Pango lays it out, and most such titles are answered
// from their words. Words with digits or punctuation beside the other
// direction, and words after letters another face gives, are left to Pango.
TEST(WordMeasurer, RandomTitlesOfBothDirectionsWrapAsPangoLaysThemOut) {
  unsigned seed = 23;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  auto put = [](std::string& out, gunichar c) {
    char bytes[8];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  };
  const std::vector<const char*> others = {"12", "tour,", "(שלום)", "AVA", "Wolf", "fly", "To", "x"};
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia-Italic", 16),
                        Font::named("Courier", 12), Font::named("Helvetica-Oblique", 13)};
  int answered = 0, asked = 0;
  for (int n = 0; n < 800; ++n) {
    std::string title;
    const bool arabic = next() % 3 == 0;
    for (unsigned words = 2 + next() % 14; words; --words) {
      if (!title.empty()) title += std::string(1 + (next() % 9 == 0) + (next() % 17 == 0), ' ');
      const unsigned kind = next() % 20;
      if (kind < 12) {
        for (unsigned letters = 1 + next() % 8; letters; --letters)
          put(title, arabic ? 0x621 + next() % 42 : 0x5D0 + next() % 27);
      } else if (kind < 19) {
        for (unsigned letters = 1 + next() % 9; letters; --letters)
          title += char((next() % 4 ? 'a' : 'A') + next() % 26);
      } else {
        title += others[next() % others.size()];
      }
    }
    const Font& font = fonts[next() % std::size(fonts)];
    const double width = 20 + double(next() % 40000) / 100;
    const int maxLines = int(next() % 4);
    SCOPED_TRACE(title + " | " + font.name + " | " + std::to_string(width) + " | " + std::to_string(maxLines));
    const Size pango = TextLayout(title, font, width, LineBreakMode::WordWrap, maxLines).size();
    const std::optional<Size> fromWords = measureWrappedWords(title, font, width, maxLines);
    // Slanted faces, Courier's and Georgia's take Hebrew and Arabic from another.
    const bool bothInFace = !font.italic && font.name != "Courier" && font.name != "Georgia-Italic";
    asked += bothInFace;
    if (!fromWords) continue;
    answered += bothInFace;
    EXPECT_EQ(*fromWords, pango);
  }
  EXPECT_GT(answered, asked / 2) << "most titles in faces with both directions' letters were left to Pango";
}

// Empty where the line breaks found in text are where Pango's break pass
// puts them, or where they are left to Pango (found then false); otherwise
// where they differ.
std::string breaksUnlikePangos(const std::string& text, bool& found) {
  const std::optional<std::vector<bool>> breaks = lineBreakOpportunities(text);
  found = breaks.has_value();
  if (!breaks) return "";
  const int chars = int(g_utf8_strlen(text.data(), gssize(text.size())));
  if (int(breaks->size()) != chars) return "[" + text + "] has " + std::to_string(breaks->size()) + " characters";
  std::vector<PangoLogAttr> attrs(std::size_t(chars) + 1);
  pango_default_break(text.data(), int(text.size()), nullptr, attrs.data(), chars + 1);
  for (int i = 0; i < chars; ++i) {
    const PangoLogAttr& at = attrs[std::size_t(i)];
    if ((*breaks)[std::size_t(i)] != bool(at.is_line_break) ||
        (at.is_line_break && i > 0 && (at.break_inserts_hyphen || at.break_removes_preceding)))
      return "[" + text + "] before character " + std::to_string(i);
  }
  return "";
}

// Where lines may break, found without Pango's break pass, is where that
// pass puts them, in text of every kind of character a title holds mixed
// at random, spaces included; a break Pango would hyphenate is left to it.
TEST(WordMeasurer, LineBreaksAreThoseOfPangosBreakPass) {
  std::vector<std::string> alphabet;
  for (char c = 0x20; c < 0x7F; ++c) alphabet.push_back(std::string(1, c));
  for (const char* other :
       {"é", "ß", "Ł", "ж", "Ё", "λ", "Ω", "ש", "ם", "ع", "ب", "東", "京", "タ", "ー", "ぁ", "ッ", "の", "、", "。", "「",
        "」", "（", "）", "２", "Ａ", "！", "？", "항", "구", "서", "ᄀ", "ᅡ", "ᆨ", "🎉", "👍", "🏽", "\u200d", "\ufe0f", "❤",
        "☕", "⭐", "✨", "☀", "⚓", "🇬", "🇧", "“", "”", "‘", "’", "«", "»", "—", "–", "…", "€", "£", "§", "°", "×", "·",
        "‐", "\u0301", "\u05b8", "\u064e", "\u0651", "\u064b", "\u0670", "・", "〜", "々", "〃", "¿", "¡", "№", "™", "©", "→", "★", "•", "‰", "′", "″",
        "‹", "›", "¢", "±", "½", "²", "ｰ", "ʹ", "ª", "\u00a0", "\u00ad", "\u200b", "\u2060", "ภ", "\t",
        // Ideographs whose codes end as those of 、 and 。 do: met in turn,
        // each takes the other's place in the characters' table.
        "㐁", "㐂"})
    alphabet.push_back(other);
  unsigned seed = 3;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  int found = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (unsigned length = 1 + next() % 16; length; --length)
      text += next() % 5 == 0 ? std::string(next() % 3 ? " " : "  ") : alphabet[next() % alphabet.size()];
    bool answered = false;
    ASSERT_EQ(breaksUnlikePangos(text, answered), "");
    found += answered;
  }
  EXPECT_GT(found, 20000 / 2) << "most texts were left to Pango's pass";
  // A line may break between two per cent signs, in ASCII titles and
  // others: where Pango's pass breaks ('|' before a character).
  for (const auto& [title, breaks] : std::vector<std::pair<const char*, const char*>>{
           {"50%% off", "...|.|.."}, {"a%%%b", "..||."}, {"%%", ".|"}, {"Café 50%% off", ".....|..|.|.."}}) {
    const std::optional<std::vector<bool>> found = lineBreakOpportunities(title);
    ASSERT_TRUE(found.has_value()) << title;
    std::string shown;
    for (bool at : *found) shown += at ? '|' : '.';
    EXPECT_EQ(shown, breaks) << title;
  }
  // Characters whose breaks steer or change the text are left to Pango.
  for (const char* left : {"a\u00adb", "a\u200bb", "a\u00a0b", "ภาษา", "a\tb", "a\nb", "Z구", "A\U0001F3FD"})
    EXPECT_FALSE(lineBreakOpportunities(left).has_value()) << left;
}

// Words with an emoji or other characters stuck to one end, among plain
// words, as messages write them: breaks as Pango's pass puts them, also
// where two such words follow each other or start or end the title.
TEST(WordMeasurer, LineBreaksAroundCharactersStuckToWordsAreThoseOfPangosBreakPass) {
  const std::vector<std::string> stuck = {
      "🎉", "🎶", "👍", "❤️", "😀", "☕", "⚓", "☀️", "👨‍👩‍👧", "👍🏽", "🇬🇧", "✨", "⭐", "❤", "♥",
      "東京", "タ", "、", "。", "（", "）", "「", "」", "«", "»", "—", "–", "…", "“", "”", "’", "€",
      "é", "жи", "λ", "ש", "ع", "\u0301", "\u00a0", "\u00ad", "\u200b", "\u2060", "ภา", "№", "©", "→", "½", "²"};
  unsigned seed = 11;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  int found = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (unsigned words = 1 + next() % 6; words; --words) {
      if (!text.empty()) text += next() % 4 ? " " : "  ";
      std::string word;
      for (unsigned letters = 1 + next() % 5; letters; --letters) word += char((next() % 2 ? 'a' : 'A') + next() % 26);
      if (next() % 2) {
        const std::string& piece = stuck[next() % stuck.size()];
        word = next() % 3 ? word + piece : piece + word;
      }
      text += word;
    }
    bool answered = false;
    ASSERT_EQ(breaksUnlikePangos(text, answered), "");
    found += answered;
  }
  EXPECT_GT(found, 20000 / 2) << "most texts were left to Pango's pass";
}

// A pictograph or symbol with a mark on it (an emoji's variation
// selector, a keycap, an accent) then a letter, digit, ideograph or
// another emoji: Pango breaks between them without a hyphen, and so does
// the pass without it, for every such character in the planes titles use.
TEST(WordMeasurer, LineBreaksAfterMarksOnPictographsAreThoseOfPangosBreakPass) {
  const std::vector<std::string> marks = {"\ufe0f", "\u0301", "\ufe0f\u20e3", "\ufe0e"};
  const std::vector<std::string> after = {"b", "Ж", "א", "가", "タ", "東", "1", "🎉", "(", "-"};
  int symbols = 0, found = 0;
  for (gunichar c = 0x80; c < 0x30000; ++c) {
    const textmeasure::CharInfo info = textmeasure::charInfo(c);
    if (info.word != 0 || (info.breakClass != G_UNICODE_BREAK_IDEOGRAPHIC && info.breakClass != G_UNICODE_BREAK_EMOJI_BASE &&
                           info.breakClass != G_UNICODE_BREAK_EMOJI_MODIFIER))
      continue;
    ++symbols;
    char bytes[8];
    const std::string symbol(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
    for (const std::string& mark : marks)
      for (const std::string& next : after) {
        bool answered = false;
        ASSERT_EQ(breaksUnlikePangos("a " + symbol + mark + next, answered), "");
        found += answered;
      }
  }
  EXPECT_GT(symbols, 1000);
  EXPECT_GT(found, symbols * int(marks.size() * after.size()) / 2) << "most were left to Pango's pass";
}

// Titles of words that break only after their spaces, among which a few
// need the rules of the break pass, some of them across spaces: what those
// few give their neighbours (and these them) is what Pango's pass over the
// whole title gives.
TEST(WordMeasurer, LineBreaksAroundWordsOfPunctuationAreThoseOfPangosBreakPass) {
  for (const char* title : {
           "fly-by-night tours and/or walk-in 24/7", "tours at 9-5 or 10-12", "x-ray", "open 24/7",
           "http://example.com/menu for the menu", "menu at http://example.com/menu", "see /menu/ or a/ or /b",
           "( harbour tour )", "harbour (", "( harbour", "tour ) and", "a (b) c [ d ] e { f } g", "x ( y",
           "say \"  (hello) ' (there)", "don' (t)", "\" quoted \" and ' single '", "“ curly ” ‘ quotes ’ « Эхо »",
           "-5 degrees", "a -5 b", "a - b", "--flag and -x", "$ 5 and $5 and 5 $", "5 % and 5% and %5 and 50%% off",
           "%% and a%%b and %%%", "x , y . z ! w ? v : u ;", "1,000.50 or 12:30 to 1/2 or 3-4", "(12) and 12) and (12",
           "+ 5 + and 5 + 5", "Really?! ¿Qué? Wait…what", "a / b", "a b c-d e f g-h i j", "a-b c d-e", "-a b -c",
           "a-", "-a", "a -", "- a", "(", ")", "a ( ) b", "tour – pier", "Café-crème à la carte/menu",
           "гавань Ёлка-палка Щи/Юг причала", "שלום-עולם a/b", "東京 tour-bus", "🎉-party a/b"}) {
    bool found = false;
    EXPECT_EQ(breaksUnlikePangos(title, found), "");
    EXPECT_TRUE(found) << title << " was left to Pango's pass";
  }
  // A character left to Pango's pass anywhere leaves the whole title to it.
  for (const char* left : {"a\u00a0b c-d", "x-y tab\there", "tour — pier", "ภาษา a-b", "a-b c d e a\u200bb"})
    EXPECT_FALSE(lineBreakOpportunities(left).has_value()) << left;
  // At random: words of both sorts, one to three spaces apart, at either
  // end of the title too.
  const std::vector<const char*> words = {
      "harbour", "a", "9", "don't", "20%", "nine.", "up,", "Café", "гавань", "λιμάνι", "שלום", "Really?!", "x",
      "fly-by-night", "and/or", "24/7", "9-5", "-5", "(", ")", "(under-6s)", "[x]", "“quoted”", "«Эхо»", "\"", "'",
      "$", "$5", "10%%", "http://example.com/menu", "--flag", "/", "a/", "-a", ",", "...", "x.y", "東京", "🎉", "—",
      "1,000.50", "(12)", "12)", "+", "-", "}", "{", "!", "¿Qué?", "‘", "’", "ー", "、", "\u0301a"};
  unsigned seed = 9;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  int found = 0;
  for (int n = 0; n < 5000; ++n) {
    std::string title;
    for (unsigned count = 1 + next() % 24; count; --count) {
      if (!title.empty() || next() % 8 == 0) title += std::string(1 + (next() % 6 == 0) + (next() % 12 == 0), ' ');
      title += words[next() % words.size()];
    }
    if (next() % 8 == 0) title += " ";
    bool answered = false;
    ASSERT_EQ(breaksUnlikePangos(title, answered), "");
    found += answered;
  }
  EXPECT_GT(found, 5000 / 2) << "most titles were left to Pango's pass";
}

TEST(WordMeasurer, BreaksAtTheLastWordThatFitsToThePangoUnit) {
  // The line exactly as wide as two words and a space holds them; a hair
  // narrower sends the second to the next line. Ideographs and kana (boxes
  // here) break between any two: their line ends inside the second word.
  struct Fit {
    const char* text;
    const char* first;
    const char* second;
  };
  const Fit fits[] = {{"harbour opens wide", "harbour", "opens"},
                      {"港の 夜景です", "港の", "夜景"},
                      {"🎉✨ 🚢🎉🍕", "🎉✨", "🚢🎉"}};
  const Font font = Font::systemFont(15);
  WordWidths& widths = wordWidthsFor(TextLayout::familyFor(font), false, false, 15);
  for (const Fit& fit : fits) {
    const int both = widths.of(fit.first).width + widths.spaceWidth() + widths.of(fit.second).width;
    for (int delta : {0, -1, 1, -PANGO_SCALE / 2}) {
      double width = double(both + delta) / PANGO_SCALE;
      SCOPED_TRACE(std::string(fit.text) + " | " + std::to_string(delta));
      Size pango = TextLayout(fit.text, font, width, LineBreakMode::WordWrap).size();
      std::optional<Size> fromWords = measureWrappedWords(fit.text, font, width, 0);
      ASSERT_TRUE(fromWords.has_value());
      EXPECT_EQ(*fromWords, pango);
    }
  }
}

TEST(WordMeasurer, WordWidthsAreWhatALayoutOfTheWordGives) {
  WordWidths& widths = wordWidthsFor("DejaVu Serif", true, false, 13);
  for (const char* word : {"Harbour", "Wolf", "ffi", "東京", "🎉", "\xff\xfe broken"}) {
    PangoLayout* layout = pango_layout_new(pangoTextContext());
    PangoFontDescription* description = newPangoDescription("DejaVu Serif", true, false, 13);
    pango_layout_set_font_description(layout, description);
    gchar* valid = g_utf8_make_valid(word, -1);
    pango_layout_set_text(layout, valid, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    EXPECT_EQ(widths.of(word).width, logical.width) << word;
    EXPECT_EQ(widths.of(word).width, logical.width) << word << " (from the table)";
    g_free(valid);
    pango_font_description_free(description);
    g_object_unref(layout);
  }
}

// Words summed from their letters, their pairs and their joined pieces
// (fi, ffl) measure exactly what a layout of the whole word measures, ink
// included, in every face and at odd sizes; only joined pieces are laid out.
TEST(WordMeasurer, WordsSummedFromLettersAreWhatALayoutOfTheWordGives) {
  std::vector<std::string> words = {"office", "fluffy", "ffl", "baffling", "Wolf", "AVAYA", "T.", "Yo,", "L'Ty",
                                    "fjord", "Straße", "Ærø", "Łódź", "€5.50", "a—b", "x\u00a0y", "soft\u00adhyphen",
                                    // Emoji sequences and pictographs before, after and between letters, digits
                                    // and punctuation, and what is not a run of its own (text presentation,
                                    // a lone skin tone or flag letter, a mark, joiner or space beside it, and
                                    // invisible characters of no script that letters kern across).
                                    "tour⚓", "⚓tour", "AV⚓AV", "f⚓fi", "T⚓.", "(⚓)", "1⚓2", "é⚓ß", "tea☕", "☕Yo",
                                    "x😀y", "market👍🏽", "👍🏽ok", "tea❤️", "❤️wolf", "1❤️", "a☀️b", "fam👨‍👩‍👧ily",
                                    "go🇬🇧", "🇬🇧uk", "x🇬🇧🇫🇷y", "tour⚓ ", "⚓ tour", "x\u00a0⚓", "t❤x", "a☀b",
                                    "⚓︎tour", "1️⃣a", "a\u0301⚓", "⚓\u0301a", "a🏽", "🇬a", "a\u200d⚓", "⚓⚓", "🎉⚓",
                                    "⚓🎉", "a⚓☕b", "A\u00adV", "A\u2060V", "T\u200bo", "A\u200fV", "A\u3000V",
                                    // Letters joined in one glyph (fi, ffl) beside boxes.
                                    "fi⭐", "⭐fi", "xffl✨y", "office東京", "東fi", "🎶fiord", "Tfi✨AV"};
  // Random words over the Latin letters and punctuation a title holds.
  std::vector<std::string> letters;
  for (char32_t c = 0x21; c < 0x7F; ++c) letters.push_back(std::string(1, char(c)));
  for (const char* other : {"é", "ß", "Æ", "ø", "Ł", "ő", "ŝ", "ǅ", "–", "’", "“", "€", "ﬁ"}) letters.push_back(other);
  unsigned seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (int n = 0; n < 400; ++n) {
    std::string word;
    for (unsigned length = 1 + next() % 9; length; --length) word += letters[next() % letters.size()];
    words.push_back(word);
  }
  const Face faces[] = {{"DejaVu Sans", false, false, 15}, {"DejaVu Sans", true, true, 10.5},
                        {"DejaVu Serif", false, true, 17}, {"DejaVu Serif", true, false, 13},
                        {"DejaVu Sans Mono", false, false, 12}, {"DejaVu Sans", false, false, 33.3},
                        // Kerning past what the pairs' table holds.
                        {"DejaVu Serif", true, false, 640}};
  for (const Face& face : faces)
    expectExtentsOfLayouts(wordWidthsFor(face.family, face.bold, face.italic, face.size), face, words);
  // Once the letters and pairs are known, a title of words never seen lays
  // out nothing but its joined pieces, which repeat.
  WordWidths& widths = wordWidthsFor("DejaVu Sans", false, false, 15);
  for (const char* warm : {"abcdefghijklmnopqrstuvwxyz", "zyxwvutsrqponmlkjihgfedcba", "office fly"}) widths.of(warm);
  const std::size_t before = widths.wordsLaidOut();
  for (const char* fresh : {"zebra", "quixotic", "jukebox", "Office", "waffles", "flight", "Fjords"}) widths.of(fresh);
  EXPECT_LE(widths.wordsLaidOut() - before, 2u) << "new words were laid out whole";
  // Beside a box, too.
  const std::size_t known = widths.wordsLaidOut();
  for (const char* fresh : {"✨office", "fly✨", "Waffles東", "東flight✨"}) widths.of(fresh);
  EXPECT_EQ(widths.wordsLaidOut(), known) << "words of known pieces beside boxes were laid out whole";
}

// Words of Latin letters with accents never met before, beside ASCII
// letters, digits and punctuation (and boxes), measure with the space after them
// exactly what a layout of the word, and of it and a space, gives, in every
// face and at a size whose kerning passes what the tables hold; titles of
// them wrap as Pango lays them out.
TEST(WordMeasurer, AccentedWordsWithTheSpaceAfterThemAreWhatALayoutGives) {
  std::vector<std::string> letters;
  for (char c = 0x21; c < 0x7F; ++c) letters.push_back(std::string(1, c));
  for (const char* accented : {"à", "á", "â", "ä", "ã", "å", "ç", "è", "é", "ê", "ë", "ì", "í", "ï", "ñ", "ò", "ö", "õ",
                               "ø", "ù", "ú", "ü", "ý", "ÿ", "ß", "æ", "œ", "ł", "ś", "ź", "ż", "č", "ř", "š", "ž", "ő",
                               "ű", "ğ", "ı", "ş", "À", "É", "Î", "Õ", "Ü", "Ÿ", "Ł", "Œ", "Ž", "Ŧ", "ǅ", "ș", "ț", "ɏ",
                               "¡", "¿", "«", "»", "\u00a0"})
    for (int weight = 0; weight < 3; ++weight) letters.push_back(accented);
  // Latin's punctuation and currency past them, and boxes no font has.
  for (const char* other : {"…", "–", "‘", "€", "⭐", "✨", "🎶", "東", "タ"}) letters.push_back(other);
  unsigned seed = 29;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  // Letters the font joins (fi, ffl) beside accents, boxes and emoji.
  std::vector<std::string> words = {"office", "fiancé", "Éffi", "ffl", "offi…", "fi⭐", "waffle€", "ﬁ", "fi⚓", "⚓fi"};
  for (int n = 0; n < 300; ++n) {
    std::string word;
    for (unsigned length = 1 + next() % 9; length; --length) word += letters[next() % letters.size()];
    words.push_back(word);
  }
  const Face faces[] = {{"DejaVu Sans", false, false, 14}, {"DejaVu Sans", true, true, 10.5},
                        {"DejaVu Serif", false, true, 17}, {"DejaVu Sans Mono", false, false, 12},
                        {"DejaVu Serif", true, false, 640}};
  for (const Face& face : faces) {
    WordWidths widths(face.family, face.bold, face.italic, face.size);
    PangoLayout* layout = pango_layout_new(pangoTextContext());
    PangoFontDescription* description = newPangoDescription(face.family, face.bold, face.italic, face.size);
    pango_layout_set_font_description(layout, description);
    auto laidOut = [&](const std::string& text) {
      pango_layout_set_text(layout, text.data(), int(text.size()));
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout, &ink, &logical);
      return WordWidths::Extent{logical.width, ink.width > 0 ? ink.x + ink.width : 0};
    };
    // Twice: the second round from what the first kept.
    for (int round = 0; round < 2; ++round)
      for (const std::string& word : words) {
        SCOPED_TRACE(std::string(face.family) + " " + std::to_string(face.size) + " | " + word);
        const WordWidths::Spaced spaced = widths.ofWithSpaceAfter(word, true);
        const WordWidths::Extent alone = laidOut(word);
        EXPECT_EQ(spaced.extent.width, alone.width);
        EXPECT_EQ(spaced.extent.inkRight, alone.inkRight);
        EXPECT_EQ(spaced.extent.width + spaced.spaceAfter, laidOut(word + " ").width);
      }
    pango_font_description_free(description);
    g_object_unref(layout);
  }
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia-Italic", 16)};
  for (int n = 0; n < 300; ++n) {
    std::string title;
    for (unsigned count = 2 + next() % 14; count; --count)
      title += (title.empty() ? "" : " ") + words[next() % words.size()];
    const Font& font = fonts[next() % std::size(fonts)];
    const double width = 20 + double(next() % 40000) / 100;
    SCOPED_TRACE(title + " | " + font.name + " | " + std::to_string(width));
    const std::optional<Size> fromWords = measureWrappedWords(title, font, width, 0);
    if (fromWords) { EXPECT_EQ(*fromWords, TextLayout(title, font, width, LineBreakMode::WordWrap, 0).size()); }
  }
}

// Letters the font joins (fi, ffl) between letters of every sort, a word
// never met before each, measure exactly what a layout of the word gives in
// every face: the pairs of a joined glyph and a letter beside it, found
// together for many letters at once, are those of a layout of the pair.
TEST(WordMeasurer, JoinedLettersBetweenNewLettersAreWhatALayoutGives) {
  const std::vector<std::string> groups = {"fi", "ff", "fl", "ffi", "ffl", "ﬁ"};
  std::vector<std::string> letters;
  for (char c = 0x21; c < 0x7F; ++c) letters.push_back(std::string(1, c));
  for (const char* accented : {"é", "ö", "ß", "ł", "Å"}) letters.push_back(accented);
  unsigned seed = 41;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  std::vector<std::string> words = {"afib", "bffc", "offa", "Tfl", "'fi'", "-ffl.", "ffiffl", "fifi", "if", "lfl"};
  for (int n = 0; n < 400; ++n) {
    std::string word;
    for (unsigned length = 1 + next() % 6; length; --length)
      word += next() % 2 ? groups[next() % groups.size()] : letters[next() % letters.size()];
    words.push_back(word);
  }
  const Face faces[] = {{"DejaVu Sans", false, false, 14}, {"DejaVu Sans", true, true, 10.5},
                        {"DejaVu Serif", false, true, 17}, {"DejaVu Sans Mono", false, false, 12},
                        {"DejaVu Serif", true, false, 640}};
  for (const Face& face : faces) {
    WordWidths widths(face.family, face.bold, face.italic, face.size);
    expectExtentsOfLayouts(widths, face, words);
  }
}

// Words of Cyrillic, Greek, Hebrew and Arabic never met before, with their
// marks, digits, punctuation and the space after them, measure exactly what
// a layout of each gives, ink included, in every face (Arabic and Hebrew
// joining and reordering; faces without those letters taking another font);
// in a face that has the letters, no word is laid out.
TEST(WordMeasurer, WordsOfOtherAlphabetsAreWhatALayoutOfTheWordGives) {
  const std::vector<std::vector<const char*>> alphabets = {
      {"а", "б", "в", "ж", "Ё", "Щ", "ї", "ґ", "Ъ", "я", "ю", "й", "\u0301", ",", "-", "«", "»", "1", "…", ".", "("},
      {"α", "β", "γ", "ς", "σ", "Ω", "ά", "ΐ", "ώ", "Ψ", "ξ", "ῆ", "ἀ", ";", "—", "2", "’", ")", "!"},
      {"א", "ב", "ג", "ש", "ם", "ת", "ך", "ו", "י", "\u05b8", "\u05bc", "\u05b4", ",", ".", "(", "!"},
      {"ا", "ب", "ت", "ل", "م", "ع", "ة", "ى", "ء", "ي", "ك", "\u064e", "\u0651", "\u0650", "لا", ","}};
  unsigned seed = 17;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  std::vector<std::string> words = {"гавань", "Ёлка-палка", "«Эхо»", "λιμάνι", "ώρα;", "שלום", "הנמל", "مرحبا",
                                    "الميناء", "لا", "а\u0301", "гавань ", "שלום ", "مرحبا ", "\u0301а", "Σ1"};
  for (int n = 0; n < 240; ++n) {
    const std::vector<const char*>& letters = alphabets[next() % alphabets.size()];
    std::string word;
    for (unsigned length = 1 + next() % 10; length; --length) word += letters[next() % letters.size()];
    if (next() % 4 == 0) word += " ";
    words.push_back(word);
  }
  const Face faces[] = {{"DejaVu Sans", false, false, 15}, {"DejaVu Sans", true, true, 10.5},
                        {"DejaVu Serif", false, true, 17}, {"DejaVu Sans Mono", true, false, 12},
                        {"DejaVu Sans", false, false, 33.3}};
  for (const Face& face : faces)
    expectExtentsOfLayouts(wordWidthsFor(face.family, face.bold, face.italic, face.size), face, words);
  WordWidths& widths = wordWidthsFor("DejaVu Sans", false, false, 14.5);
  widths.of("warm");
  const std::size_t before = widths.wordsLaidOut();
  for (const char* fresh : {"причал", "Ξενοδοχείο", "ירושלים", "השער, ", "القوارب", "Ёж, ", "ساعة "}) widths.of(fresh);
  EXPECT_EQ(widths.wordsLaidOut(), before) << "words of other alphabets were laid out whole";
}

// A random Arabic word: letters of every joining type (hamza joining
// nothing, alef and waw only the letter before, the rest both; the tatweel),
// Persian's and Urdu's letters, lam before alef and alef with hamza or
// madda (one glyph of the two), now and then harakat (one or two on a
// letter, on lam-alef's lam or alef), punctuation and a space after it.
std::string randomArabicWord(const std::function<unsigned()>& next, bool marks, bool persian = true) {
  auto put = [](std::string& out, gunichar c) {
    char bytes[8];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  };
  std::string word;
  for (unsigned letters = 1 + next() % 12; letters; --letters) {
    const unsigned kind = next() % 60;
    constexpr gunichar kMarks[] = {0x64B, 0x64C, 0x64D, 0x64E, 0x64F, 0x650, 0x651, 0x652, 0x653, 0x654, 0x655, 0x670};
    if (kind < 2) {
      constexpr gunichar kAlefs[] = {0x627, 0x623, 0x625, 0x622};
      word += "ل";
      if (marks && next() % 2 == 0) put(word, kMarks[next() % 8]);
      put(word, kAlefs[next() % 4]);
    } else if (kind < 4 && marks && !word.empty()) {
      put(word, kMarks[next() % std::size(kMarks)]);
      if (next() % 4 == 0) put(word, kMarks[next() % 8]);
    } else if (kind < 8 && persian) {
      constexpr gunichar kBeyond[] = {0x671, 0x679, 0x67E, 0x686, 0x688, 0x691, 0x698,
                                      0x6A9, 0x6AF, 0x6BA, 0x6BE, 0x6C1, 0x6CC};
      put(word, kBeyond[next() % std::size(kBeyond)]);
    } else if (kind < 9) {
      word += "().,!:"[next() % 6];
    } else {
      // Hamza to yeh, the tatweel among them (not the Keheh and Yeh variants
      // from U+063B, which no font here has).
      const gunichar c = 0x621 + next() % 42;
      put(word, c >= 0x63B && c <= 0x63F ? c - 0x10 : c);
    }
  }
  if (next() % 4 == 0) word += " ";
  return word;
}

// Arabic words never met before, summed from their letters' forms (each
// letter's glyph as its neighbours' joining gives it) and their pairs, or
// shaped whole where a mark, the tatweel or a ligature is in them, measure
// what a layout of each gives, ink included; in faces whose Arabic is
// another font's, as that font gives it. Words of letters alone are summed.
TEST(WordMeasurer, ArabicWordsOfEveryFormAreWhatALayoutOfTheWordGives) {
  unsigned seed = 31;
  const std::function<unsigned()> next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  std::vector<std::string> words = {"بيت", "ءبء", "لا", "ـبـ", "بب", "ببب", "دبد", "(مرحبا)", "ة.", "ى", "ئ", "سلام "};
  std::vector<std::string> persian = words;
  for (int n = 0; n < 600; ++n) {
    words.push_back(randomArabicWord(next, n % 3 == 0, false));
    persian.push_back(randomArabicWord(next, n % 3 == 0));
  }
  const Face faces[] = {{"DejaVu Sans", false, false, 15}, {"DejaVu Sans", true, false, 11},
                        {"DejaVu Sans Mono", false, false, 12}, {"DejaVu Sans", false, false, 33.3},
                        {"DejaVu Sans", false, true, 10.5}, {"DejaVu Serif", false, false, 17}};
  // Persian's letters in every face but the monospaced, which lacks them.
  for (const Face& face : faces)
    expectExtentsOfLayouts(wordWidthsFor(face.family, face.bold, face.italic, face.size), face,
                           std::string_view(face.family) == "DejaVu Sans Mono" ? words : persian);
  WordWidths& widths = wordWidthsFor("DejaVu Sans", false, false, 14.5);
  widths.of("بيت");
  const std::size_t laidOut = widths.wordsLaidOut();
  // Letters alone, harakat on them, lam-alef, Persian's letters.
  for (const char* fresh : {"القوارب", "ساعة", "يغادرون,", "ءامن", "مكتبة)", "ظضغث", "كيفيةء", "ىيئؤ", "مَدْرَسَةٌ",
                            "كِتَّابٌ", "سَلَامٌ", "لا", "الإسلام", "كلامُ", "لأنّ", "پژوهش", "چگونه", "کتابی", "گلها"}) {
    const std::size_t before = widths.wordsShapedWhole();
    widths.of(fresh);
    EXPECT_EQ(widths.wordsShapedWhole(), before) << fresh << " was shaped whole";
  }
  EXPECT_EQ(widths.wordsLaidOut(), laidOut);
}

// Titles of random Arabic words at widths where a line ends just before,
// at and just after a word (each prefix of words as wide as Pango lays it
// out, a hundredth of a point either side): the words' widths and the
// spaces after them, summed from the letters' forms, break lines where
// Pango breaks them.
TEST(WordMeasurer, RandomArabicTitlesWrapAsPangoLaysThemOutAtEachLinesEnd) {
  unsigned seed = 37;
  const std::function<unsigned()> next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(11), Font::systemFont(17.5),
                        Font::named("Georgia-Italic", 16)};
  int answered = 0, asked = 0;
  for (int n = 0; n < 120; ++n) {
    std::vector<std::string> words;
    for (unsigned count = 2 + next() % 9; count; --count) {
      std::string word = randomArabicWord(next, n % 2 == 0);
      while (!word.empty() && word.back() == ' ') word.pop_back();
      if (!word.empty()) words.push_back(word);
    }
    const Font& font = fonts[next() % std::size(fonts)];
    std::string title, prefix;
    for (const std::string& word : words) title += (title.empty() ? "" : " ") + word;
    for (const std::string& word : words) {
      prefix += (prefix.empty() ? "" : " ") + word;
      const double end = TextLayout(prefix, font, 100000, LineBreakMode::WordWrap, 0).size().width;
      for (double width : {end - 0.01, end, end + 0.01}) {
        if (width <= 0) continue;
        SCOPED_TRACE(title + " | " + font.name + " | " + std::to_string(width));
        const Size pango = TextLayout(title, font, width, LineBreakMode::WordWrap, 0).size();
        const std::optional<Size> fromWords = measureWrappedWords(title, font, width, 0);
        ++asked;
        if (!fromWords) continue;
        ++answered;
        EXPECT_EQ(*fromWords, pango);
      }
    }
  }
  // Left to Pango: a first word wider than the line, a word whose ink passes its advance.
  EXPECT_GT(answered, asked / 2) << "most titles were left to Pango";
}

// A word with an emoji sequence or pictograph attached sums from its
// pieces: each cluster laid out once, alone, and every new pairing with a
// word, in the word or across a line break opportunity, then lays nothing
// out, in a regular and a bold face, and measures what Pango lays out.
TEST(WordMeasurer, WordsWithEmojiAttachedSumFromTheirPiecesLayingOutNothingNew) {
  const std::vector<std::string> clusters = {"⚓", "☕", "😀", "🇬🇧", "❤️", "☀️", "👍🏽", "👨‍👩‍👧"};
  const std::vector<std::string> words = {"harbour", "AVA", "office", "Łódź", "9", "(tea)", "T."};
  for (const Font& font : {Font::systemFont(14), Font::boldSystemFont(11)}) {
    SCOPED_TRACE(font.name + (font.bold ? " bold" : ""));
    WordWidths& widths = wordWidthsFor(TextLayout::familyFor(font), font.bold, false, font.pointSize);
    // Each cluster alone, with a space after it and with a first word on
    // either side; the words' own joined letters (ffi).
    std::string known = "office";
    for (const std::string& cluster : clusters) known += " " + cluster + " a" + cluster + "a";
    measureWrappedWords(known, font, 300, 0);
    const std::size_t before = widths.wordsLaidOut();
    std::vector<std::string> titles;
    for (const std::string& cluster : clusters)
      for (const std::string& word : words)
        titles.push_back(word + cluster + " " + cluster + word + " " + word + cluster + word + " ok");
    for (const std::string& title : titles) {
      SCOPED_TRACE(title);
      for (double width : {150.5, 201.0, 300.0}) {
        const std::optional<Size> fromWords = measureWrappedWords(title, font, width, 0);
        ASSERT_TRUE(fromWords.has_value());
        EXPECT_EQ(*fromWords, TextLayout(title, font, width, LineBreakMode::WordWrap, 0).size());
      }
    }
    EXPECT_EQ(widths.wordsLaidOut(), before) << "words pairing known emoji with letters were laid out";
  }
}

// A pictograph stuck to letters (the face's own, and one no font has),
// beside what may or may not let it sum with them: another pictograph, a
// skin tone or a mark that extends it, a no-break space, a box, joined,
// accented letters, digits and brackets. Whatever is summed is what Pango
// lays out.
TEST(WordMeasurer, PictographsStuckToLettersBesideAnythingMeasureAsPangoLaysThemOut) {
  const std::vector<std::string> pictographs = {"😀", "⚓", "🎉", "❣"};
  const std::vector<std::string> patterns = {"a%b",   "%%",  "a%%b", "%a%", "a%\u00A0b", "a%🏽", "a%\u0301b", "ff%fi",
                                             "é%é",   "9%9", "(%)",  "T.%", "%\U0004E000", "\U0004E000%", "b%",
                                             "a %\uFE0F"};
  for (const Font& font : {Font::systemFont(14), Font::boldSystemFont(11)})
    for (const std::string& pictograph : pictographs)
      for (const std::string& pattern : patterns) {
        std::string word;
        for (char c : pattern) c == '%' ? word += pictograph : word += c;
        const std::string title = "tour " + word + " ok " + word + word + " " + word;
        SCOPED_TRACE(title);
        for (double width : {40.5, 90.0, 400.0}) {
          const std::optional<Size> fromWords = measureWrappedWords(title, font, width, 0);
          if (fromWords) {
            EXPECT_EQ(*fromWords, TextLayout(title, font, width, LineBreakMode::WordWrap, 0).size()) << width;
          }
        }
      }
}

// With the fonts the app installs, ideographs, kana and most emoji
// are boxes no font kerns: once each is known, titles of them in any new
// order, beside any word, lay nothing out.
TEST(WordMeasurer, TitlesOfKnownIdeographsAndEmojiInNewOrdersLayNothingOut) {
  const Font font = Font::systemFont(14);
  WordWidths& widths = wordWidthsFor(TextLayout::familyFor(font), false, false, 14);
  const std::vector<std::string> pieces = {"東", "京", "タ", "ワー", "の", "「", "」", "、", "。", "🎉", "🚢", "✨"};
  const std::vector<std::string> words = {"harbour", "tour", "draw", "9", "12"};
  std::string known;
  for (const auto& piece : pieces) known += piece + " ";
  for (const auto& word : words) known += word + " ";
  measureWrappedWords(known, font, 300, 0);
  // Each piece once after each word and each ideograph, as the titles below meet them.
  for (const auto& word : words)
    for (const auto& piece : pieces) measureWrappedWords(word + piece + " " + piece + word, font, 300, 0);
  unsigned seed = 5;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  const std::size_t before = widths.wordsLaidOut();
  for (int n = 0; n < 200; ++n) {
    // Words between spaces, pieces beside whatever comes.
    std::string title;
    bool word = false;
    for (unsigned count = 3 + next() % 20; count; --count) {
      const bool nextIsWord = next() % 4 == 0;
      if (word && nextIsWord) title += " ";
      title += nextIsWord ? words[next() % words.size()] : pieces[next() % pieces.size()];
      word = nextIsWord;
    }
    SCOPED_TRACE(title);
    const std::optional<Size> fromWords = measureWrappedWords(title, font, 200, 0);
    ASSERT_TRUE(fromWords.has_value());
    EXPECT_EQ(*fromWords, TextLayout(title, font, 200, LineBreakMode::WordWrap, 0).size());
  }
  EXPECT_EQ(widths.wordsLaidOut(), before) << "titles of known pieces were laid out";
}

// Characters no installed font has are boxes of their code in hex: after
// the first of each kind is laid out, the rest are answered as wide as it,
// which must be what a layout of each alone gives, in every face; those
// some font has, and those Pango draws otherwise (spaces, fillers, format
// and private characters), stay what their own layout gives.
TEST(WordMeasurer, CharactersNoFontHasMeasureAsALayoutOfEachAlone) {
  const std::vector<std::string> characters = {
      // Ideographs, kana, syllables and emoji of four hex digits and of five.
      "東", "京", "一", "龍", "㐀", "の", "タ", "ー", "「", "。", "항", "구", "가", "힣", "✨", "⭐", "🎉", "🍕", "🐶",
      "🚢", "🧿", "🇬", "𠀀", "𠀁", "𪚥", "𐀀",
      // Had by a font here, beside boxes of their kind.
      "☕", "⚓", "😀", "❤", "ж", "é", "Ω", "ש", "ع", "é", "ł", "ẞ", "Ǆ",
      // Drawn otherwise than a box of their digits.
      "\u3164", "\uffa0", "\u3000", "\u2060", "\ue000", "\U000F0000", "\u0378", "\ufe0f", "\U0001F3FD"};
  for (const Face& face : {Face{"DejaVu Sans", false, false, 14}, Face{"DejaVu Serif", true, true, 19.5},
                           Face{"DejaVu Sans Mono", false, false, 12}}) {
    WordWidths widths(face.family, face.bold, face.italic, face.size);
    // The second round answers every box from the first of its kind.
    for (int round = 0; round < 2; ++round) expectExtentsOfLayouts(widths, face, characters);
  }
}

// Which characters no font has, read once from every font's set, is what
// asking each font fontconfig lists gives, character by character, over
// the planes titles draw from.
TEST(WordMeasurer, CharactersNoFontHasAreThoseNoListedFontHas) {
  pangoTextContext();  // the app's fonts configured
  std::vector<const FcCharSet*> sets;
  FcConfig* config = FcConfigReference(nullptr);
  ASSERT_NE(config, nullptr);
  for (FcSetName which : {FcSetSystem, FcSetApplication}) {
    const FcFontSet* fonts = FcConfigGetFonts(config, which);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcCharSet* set = nullptr;
      ASSERT_EQ(FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &set), FcResultMatch);
      sets.push_back(set);
    }
  }
  ASSERT_FALSE(sets.empty());
  int wrong = 0, none = 0;
  auto check = [&](FcChar32 c) {
    bool some = false;
    for (const FcCharSet* set : sets) some = some || FcCharSetHasChar(set, c);
    none += !some;
    if (textmeasure::noInstalledFontHas(c) == !some || ++wrong > 10) return;
    ADD_FAILURE() << "U+" << std::hex << c << (some ? " is had by a font" : " is had by no font");
  };
  for (FcChar32 c = 0; c < 0x30000; ++c) check(c);
  for (FcChar32 c = 0xE0000; c < 0xE0200; ++c) check(c);
  check(0x10FFFF);
  EXPECT_GT(none, 1000) << "no character was a box";
  FcConfigDestroy(config);
}

// Every ideograph of the blocks looked up as their first (no font has
// them here, so each is its block's box) breaks where Pango's pass breaks
// it and measures as a layout of it alone, to each block's last character
// and beside what borders the blocks.
TEST(WordMeasurer, EveryIdeographOfTheBlocksAlikeBreaksAndMeasuresAsPangoSays) {
  auto utf8 = [](gunichar c) {
    char bytes[8];
    return std::string(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  };
  const Face face{"DejaVu Sans", false, false, 14};
  WordWidths widths(face.family, face.bold, face.italic, face.size);
  std::vector<std::string> alone;
  int blocks = 0;
  for (const textmeasure::AlikeBlock& block : textmeasure::kAlikeIdeographs) {
    blocks += textmeasure::alikeIdeographBlock(block.last) >= 0;
    std::string text = utf8(block.first - 1);
    for (gunichar c = block.first; c <= block.last; ++c) {
      text += utf8(c);
      if (c % 97 == 0) text += c % 2 ? "、" : " ";
      if (c % 31 == 0 || c == block.last) alone.push_back(utf8(c));
      if (text.size() > 3000 || c == block.last) {
        if (c == block.last) text += utf8(c + 1);
        bool answered = false;
        ASSERT_EQ(breaksUnlikePangos(text, answered), "");
        EXPECT_TRUE(answered);
        text.clear();
      }
    }
    alone.push_back(utf8(block.first - 1));
    alone.push_back(utf8(block.last + 1));
  }
  EXPECT_EQ(blocks, int(std::size(textmeasure::kAlikeIdeographs))) << "glib knows a block in part";
  // Twice: the second round finds each as its block's.
  for (int round = 0; round < 2; ++round) expectExtentsOfLayouts(widths, face, alone);
}

// Titles of thousands of ideographs and kana, more than a list keeps at
// hand, each met in a title before or new, wrap as Pango lays them out.
TEST(WordMeasurer, TitlesOfThousandsOfIdeographsWrapAsPangoLaysThemOut) {
  unsigned seed = 23;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  std::vector<std::string> titles;
  for (int n = 0; n < 240; ++n) {
    std::string title;
    for (unsigned length = 4 + next() % 40; length; --length) {
      const unsigned kind = next() % 10;
      const gunichar c = kind < 7   ? 0x4E00 + next() % (0x9FA6 - 0x4E00)
                         : kind < 9 ? 0x3041 + next() % (0x3094 - 0x3041)
                                    : 0x30A1 + next() % (0x30F4 - 0x30A1);
      char bytes[8];
      title.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
      if (next() % 12 == 0) title += next() % 2 ? "、" : "。";
    }
    titles.push_back(title);
  }
  const Font font = Font::systemFont(14);
  int answered = 0;
  for (int round = 0; round < 2; ++round)
    for (std::size_t n = 0; n < titles.size(); ++n) {
      const double width = 20 + double(next() % 30000) / 100;
      SCOPED_TRACE(titles[n] + " | " + std::to_string(width));
      const int maxLines = int(next() % 3);
      const std::optional<Size> fromWords = measureWrappedWords(titles[n], font, width, maxLines);
      if (!fromWords) continue;  // a box wider than the line
      ++answered;
      EXPECT_EQ(*fromWords, TextLayout(titles[n], font, width, LineBreakMode::WordWrap, maxLines).size());
    }
  EXPECT_GT(answered, int(titles.size()) * 2 * 9 / 10) << "titles were left to Pango";
}

// A font's letter pairs, measured in one layout per letter, are exactly what
// a layout of the pair alone gives, for every pair of printable ASCII
// letters; only pairs the font joins (fi, ff) are laid out one by one.
TEST(WordMeasurer, EveryPairOfLettersMeasuresAsALayoutOfThePairAlone) {
  std::string letters;
  for (char c = 0x21; c < 0x7F; ++c) letters.push_back(c);
  for (auto [family, bold, italic, size] : {std::tuple{"DejaVu Sans", false, false, 14.5},
                                            std::tuple{"DejaVu Serif", true, true, 19.0}}) {
    SCOPED_TRACE(std::string(family) + " " + std::to_string(size));
    WordWidths widths(family, bold, italic, size);
    widths.of(letters);  // every letter known, no pair yet
    PangoLayout* layout = pango_layout_new(pangoTextContext());
    PangoFontDescription* description = newPangoDescription(family, bold, italic, size);
    pango_layout_set_font_description(layout, description);
    int wrong = 0;
    for (char a : letters)
      for (char b : letters) {
        const char pair[] = {a, b};
        pango_layout_set_text(layout, pair, 2);
        PangoRectangle ink, logical;
        pango_layout_get_extents(layout, &ink, &logical);
        const WordWidths::Extent extent = widths.of(std::string_view(pair, 2));
        if (extent.width != logical.width || extent.inkRight != (ink.width > 0 ? ink.x + ink.width : 0))
          ADD_FAILURE() << "pair \"" << a << b << "\": " << extent.width << " against " << logical.width
                        << (++wrong > 20 ? " (and more)" : "");
        if (wrong > 20) break;
      }
    EXPECT_LT(widths.pairsLaidOut(), 20u) << "pairs were laid out one by one";
    pango_font_description_free(description);
    g_object_unref(layout);
  }
}

// The same for the letters of Cyrillic, Greek and Hebrew with the digits
// and punctuation their words hold, and each with the space after a word:
// their pairs are found by shaping a letter between all those known, and
// each pair, and random words of them, measure as a layout gives them.
TEST(WordMeasurer, EveryPairOfLettersOfOtherAlphabetsMeasuresAsALayoutOfThePairAlone) {
  auto lettersOf = [](gunichar from, gunichar to, const char* others, bool digits) {
    std::vector<std::string> letters;
    char bytes[8];
    for (gunichar c = from; c <= to; ++c)
      if (g_unichar_isalpha(c)) letters.emplace_back(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
    for (const char* c = others; *c; ++c) letters.emplace_back(1, *c);
    if (digits)
      for (char c : {'0', '1', '7'}) letters.emplace_back(1, c);
    return letters;
  };
  std::vector<std::vector<std::string>> alphabets = {lettersOf(0x400, 0x45F, ",-.()!?", true),
                                                      lettersOf(0x386, 0x3CE, ";-.()", true),
                                                      lettersOf(0x5D0, 0x5EA, ",.()!", false)};
  alphabets[0].insert(alphabets[0].begin(), {"ґ", "Ґ"});
  unsigned seed = 29;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (const Face& face : {Face{"DejaVu Sans", false, false, 14.5}, Face{"DejaVu Serif", true, true, 19.0}}) {
    SCOPED_TRACE(std::string(face.family) + " " + std::to_string(face.size));
    WordWidths widths(face.family, face.bold, face.italic, face.size);
    PangoLayout* layout = pango_layout_new(pangoTextContext());
    PangoFontDescription* description = newPangoDescription(face.family, face.bold, face.italic, face.size);
    pango_layout_set_font_description(layout, description);
    int wrong = 0;
    std::size_t pairs = 0, capitals = 0;  // two capitals are left to be shaped alone
    auto expectLaidOut = [&](const std::string& text) {
      pango_layout_set_text(layout, text.data(), int(text.size()));
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout, &ink, &logical);
      const WordWidths::Extent extent = widths.of(text);
      if (extent.width != logical.width || extent.inkRight != (ink.width > 0 ? ink.x + ink.width : 0))
        ADD_FAILURE() << "\"" << text << "\": " << extent.width << " against " << logical.width
                      << (++wrong > 20 ? " (and more)" : "");
    };
    for (const std::vector<std::string>& letters : alphabets) {
      // Every letter known, no pair yet: a word of one letter alone.
      for (const std::string& letter : letters) widths.ofWithSpaceAfter(letter, false);
      for (const std::string& a : letters) {
        // Words start with a letter of their alphabet.
        if (static_cast<unsigned char>(a[0]) < 0x80) continue;
        expectLaidOut(a + " ");
        for (const std::string& b : letters) {
          if (wrong <= 20) expectLaidOut(a + b);
          const bool twoCapitals =
              g_unichar_isupper(g_utf8_get_char(a.c_str())) && g_unichar_isupper(g_utf8_get_char(b.c_str()));
          ++(twoCapitals ? capitals : pairs);
        }
      }
      for (int n = 0; n < 150 && wrong <= 20; ++n) {
        std::string word = letters[next() % 20];  // a letter of the alphabet first
        for (unsigned length = 1 + next() % 8; length; --length) word += letters[next() % letters.size()];
        if (next() % 3 == 0) word += " ";
        expectLaidOut(word);
      }
    }
    // A few letters a lookup of the font ties to more than a neighbour pair alone.
    EXPECT_LT(widths.scriptPairsShapedAlone(), capitals + pairs / 10) << "pairs were shaped one by one";
    pango_font_description_free(description);
    g_object_unref(layout);
  }
}

// The fonts prepared off the thread that asked go to that thread once
// ready, and it measures and draws exactly what fonts of its own give.
TEST(WordMeasurer, FontsPreparedOffTheThreadMeasureAndDrawAsItsOwn) {
  struct Seen {
    bool prepared = false;
    Size size, listSize;
    std::vector<unsigned char> pixels;
  };
  auto onThreadOfItsOwn = [](bool prepare) {
    Seen seen;
    std::thread([&] {
      if (prepare) prepareTextOffTheMainThread({.list = true, .page = true}).wait();
      seen.prepared = pango_context_get_font_map(pangoTextContext()) != pango_cairo_font_map_get_default();
      // Boxes too: characters no font here has, whose first one is drawn
      // with what the preparation made.
      const std::string text = "Harbour tours, café and “fjords” at 9:30 — every hour 東京✨";
      seen.size = TextLayout(text, Font::named("Georgia-Italic", 17), 150).size();
      seen.listSize = TextLayout(text, Font::systemFont(14), 150).size();
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 120);
      cairo_t* cr = cairo_create(surface);
      cairo_scale(cr, 2, 2);
      TextLayout(text, Font::boldSystemFont(13), 150).draw(cr, Rect(3, 5, 150, 50), TextAlignment::Left,
                                                          Color::black());
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      seen.pixels.assign(data, data + cairo_image_surface_get_stride(surface) * 120);
      cairo_surface_destroy(surface);
    }).join();
    return seen;
  };
  const Seen prepared = onThreadOfItsOwn(true);
  const Seen own = onThreadOfItsOwn(false);
  EXPECT_TRUE(prepared.prepared) << "the thread that asked did not get the prepared fonts";
  EXPECT_FALSE(own.prepared) << "another thread got them";
  EXPECT_EQ(prepared.size, own.size);
  EXPECT_EQ(prepared.listSize, own.listSize);
  EXPECT_TRUE(prepared.pixels == own.pixels);
}

// ASCII letters and pairs measured for other tables of a font map (the
// launch's preparation does it for the thread it hands its fonts to): a
// table made later starts from them, and measures every letter and pair as
// a table measuring them itself: all the common letters (a list's titles),
// or only a known text's (an alert's), the rest measured where met.
TEST(WordMeasurer, AsciiPreparedOffTheThreadMeasuresAsItsOwn) {
  const std::pair<Font, std::string> cases[] = {{Font::systemFont(14), ""},
                                                {Font::boldSystemFont(18), "Would you like to join our mailing list?"}};
  for (const auto& [font, letters] : cases) {
    SCOPED_TRACE(letters);
    // On a thread of its own, whose font map no other table has used.
    std::thread([&font = font, &letters = letters] {
      const Font titles = font;
      const std::string family = TextLayout::familyFor(titles);
      const double size = TextLayout::usablePointSize(titles.pointSize);
      {
        WordWidths preparing(pangoTextContext(), family, titles.bold, titles.italic, size);
        preparing.prepareAsciiForOtherThreads(family, titles.bold, titles.italic, size, letters);
      }
      WordWidths prepared(family, titles.bold, titles.italic, size);
      WordWidths own(pangoTextContext(), family, titles.bold, titles.italic, size);
      for (char a = 0x20; a < 0x7F; ++a) {
        const auto got = prepared.of(std::string(1, a)), expected = own.of(std::string(1, a));
        EXPECT_EQ(got.width, expected.width) << a;
        EXPECT_EQ(got.inkRight, expected.inkRight) << a;
        for (char b = 0x20; b < 0x7F; ++b) {
          const std::string pair{a, b};
          EXPECT_EQ(prepared.of(pair).width, own.of(pair).width) << pair;
        }
      }
      // A known text's letters alone: the rest is measured where met, as
      // checked above.
      if (!letters.empty()) return;
      // Taken from what was prepared, not measured again (a few letters'
      // pairs are swept as met either way: only all of them show in the count).
      EXPECT_LT(prepared.pairsLaidOut(), own.pairsLaidOut());
      // Words whose letters join (fi, ffl), beside lowercase letters: their
      // groups and pairs come prepared, none laid out.
      const std::size_t laidOut = prepared.wordsLaidOut();
      for (const char* word : {"office", "waffle,", "fluffier", "affix", "shelf-life"}) {
        const auto got = prepared.of(word), expected = own.of(word);
        EXPECT_EQ(got.width, expected.width) << word;
        EXPECT_EQ(got.inkRight, expected.inkRight) << word;
      }
      EXPECT_EQ(prepared.wordsLaidOut(), laidOut) << "a joined group laid out again";
      // Accented words and letters, beside capitals, marks, joined letters and
      // each other.
      for (const char* word : {"Affix", "caf\u00e9s", "\u00c9cole", "na\u00efve", "\u0142\u00f3d\u017a", "\u00e6\u0153\u00df.",
                               "Stra\u00dfe", "fi\u00e9"}) {
        const auto got = prepared.of(word), expected = own.of(word);
        EXPECT_EQ(got.width, expected.width) << word;
        EXPECT_EQ(got.inkRight, expected.inkRight) << word;
      }
      for (std::uint32_t a = 0xC0; a < 0x180; ++a) {
        char accented[8];
        const std::string letter(accented, std::size_t(g_unichar_to_utf8(a, accented)));
        EXPECT_EQ(prepared.of(letter).width, own.of(letter).width) << std::hex << a;
        for (const char* other : {"a", "f", "T", "'", "\u00e9"}) {
          EXPECT_EQ(prepared.of(letter + other).width, own.of(letter + other).width) << std::hex << a << other;
          EXPECT_EQ(prepared.of(other + letter).width, own.of(other + letter).width) << other << std::hex << a;
        }
      }
    }).join();
  }
}

// A word drawn from its stored glyphs, baseline at the point, has exactly
// the pixels of the word's layout drawn with its baseline there, at 2x
// and at an odd offset; words needing more than one run are left to a layout.
TEST(WordMeasurer, StoredGlyphsDrawWhatTheWordsLayoutDraws) {
  struct GlyphWord {
    const char* text;
    bool stored;
  };
  const GlyphWord words[] = {{"Harbour", true}, {"office", true}, {"Café,", true}, {"שלום", true},
                             {"Ελληνικά", true}, {"東京", true},     {"A東", false},   {"\xff\xfe", true}};
  WordWidths& widths = wordWidthsFor("DejaVu Sans", false, true, 15);
  auto surfaceOf = [](auto draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 60);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.7);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
  };
  for (const auto& word : words) {
    SCOPED_TRACE(word.text);
    const WordWidths::Glyphs* glyphs = widths.glyphsOf(word.text);
    ASSERT_EQ(glyphs != nullptr, word.stored);
    if (!glyphs) continue;
    EXPECT_EQ(widths.glyphsOf(word.text), glyphs) << "shaped again";
    cairo_surface_t* stored = surfaceOf([&](cairo_t* cr) {
      cairo_move_to(cr, 7, 21);
      pango_cairo_show_glyph_string(cr, glyphs->font, glyphs->glyphs);
    });
    cairo_surface_t* laidOut = surfaceOf([&](cairo_t* cr) {
      PangoLayout* layout = pango_layout_new(pangoTextContext());
      PangoFontDescription* description = newPangoDescription("DejaVu Sans", false, true, 15);
      pango_layout_set_font_description(layout, description);
      gchar* valid = g_utf8_make_valid(word.text, -1);
      pango_layout_set_text(layout, valid, -1);
      cairo_move_to(cr, 7, 21 - double(pango_layout_get_baseline(layout)) / PANGO_SCALE);
      pango_cairo_show_layout(cr, layout);
      g_free(valid);
      pango_font_description_free(description);
      g_object_unref(layout);
    });
    const int bytes = cairo_image_surface_get_stride(stored) * cairo_image_surface_get_height(stored);
    EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(stored), cairo_image_surface_get_data(laidOut),
                             std::size_t(bytes)));
    bool inked = false;
    for (int i = 0; i < bytes; ++i) inked = inked || cairo_image_surface_get_data(stored)[i] != 0;
    EXPECT_TRUE(inked);
    cairo_surface_destroy(stored);
    cairo_surface_destroy(laidOut);
  }
}

}  // namespace
}  // namespace platform
