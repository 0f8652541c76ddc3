// Text measured from its words with a Thai, a Devanagari, a CJK and an emoji
// font present (Loma, Lohit Devanagari, Droid Sans Fallback, Noto Color
// Emoji), as a device may have them: the fonts scripts/setup unpacks, which
// this suite's CTest test adds to the font folder fontconfig reads. Run in
// any other process, without them, the suite is skipped.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/TextLayout.h"
#include "platform/ui/WordMeasurer.h"

namespace platform {
namespace {

// The family Pango draws text's first character with in the system font.
std::string familyDrawing(const std::string& text) {
  PangoLayout* layout = pango_layout_new(pangoTextContext());
  PangoFontDescription* description = newPangoDescription(TextLayout::familyFor(Font::systemFont(14)), false, false, 14);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, text.data(), int(text.size()));
  std::string family;
  if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0); line && line->runs) {
    const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
    PangoFontDescription* drawn = pango_font_describe(run->item->analysis.font);
    family = pango_font_description_get_family(drawn);
    pango_font_description_free(drawn);
  }
  pango_font_description_free(description);
  g_object_unref(layout);
  return family;
}

class WordMeasurerScriptFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool present = familyDrawing("東") == "Droid Sans Fallback" && familyDrawing("😀") == "Noto Color Emoji" &&
                         familyDrawing("ภาษา") == "Loma" && familyDrawing("नमस्ते") == "Lohit Devanagari";
    if (present) return;
    if (const char* folder = std::getenv("ZV_SCRIPT_FONTS"))
      FAIL() << "the Thai, Devanagari, CJK and emoji fonts are not in " << folder << ": run scripts/setup";
    GTEST_SKIP() << "runs with the script fonts, in its own CTest test";
  }

  unsigned seed_ = 1;
  unsigned next() { return seed_ = seed_ * 1103515245u + 12345u, (seed_ >> 8); }
  static void put(std::string& out, gunichar c) {
    char bytes[8];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  }
  // Whether the title's size was found from its words (false: left to
  // Pango), checked against the size Pango lays it out in.
  static bool wrapsAsPangoLaysItOut(const std::string& title, const Font& font, double width, int maxLines) {
    SCOPED_TRACE(title + " | " + font.name + " | " + std::to_string(width) + " | " + std::to_string(maxLines));
    const Size pango = TextLayout(title, font, width, LineBreakMode::WordWrap, maxLines).size();
    const std::optional<Size> fromWords = measureWrappedWords(title, font, width, maxLines);
    if (!fromWords) return false;
    EXPECT_EQ(fromWords->width, pango.width);
    EXPECT_EQ(fromWords->height, pango.height);
    return true;
  }
  // This thread's table of the font, made after what the launch prepares
  // of the fallback fonts' letters was prepared on a table of its own.
  static WordWidths& afterTheLaunchsFallbackLetters(const Font& font) {
    const std::string family = TextLayout::familyFor(font);
    const double size = TextLayout::usablePointSize(font.pointSize);
    {
      WordWidths preparing(pangoTextContext(), family, font.bold, font.italic, size);
      preparing.prepareFallbackLettersForOtherThreads(family, font.bold, font.italic, size);
    }
    return wordWidthsFor(family, font.bold, font.italic, size);
  }
  const Font fonts_[4] = {Font::systemFont(14), Font::boldSystemFont(11), Font::named("Georgia-Italic", 16),
                          Font::named("Courier", 12)};
};

// Ideographs and kana run together, with the commas and full stops between
// them and now and then a Latin word or number, at widths to a hundredth of
// a point: the fallback font's glyphs no lookup touches sum as boxes do,
// and a space after one is the font's Pango gives it.
TEST_F(WordMeasurerScriptFonts, RandomCjkTitlesWrapAsPangoLaysThemOut) {
  seed_ = 29;
  const std::vector<const char*> latin = {"Tokyo", "12", "2026", "AVA", "tour"};
  int answered = 0, asked = 0;
  for (int n = 0; n < 500; ++n) {
    std::string title;
    for (unsigned length = 2 + next() % 40; length; --length) {
      const unsigned kind = next() % 20;
      if (kind == 0) {
        title += std::string(next() % 2 ? " " : "") + latin[next() % latin.size()] + (next() % 2 ? " " : "");
        continue;
      }
      put(title, kind < 14   ? 0x4E00 + next() % (0x9FA6 - 0x4E00)
                 : kind < 17 ? 0x3041 + next() % (0x3094 - 0x3041)
                             : 0x30A1 + next() % (0x30F4 - 0x30A1));
      if (next() % 12 == 0) title += next() % 2 ? "、" : "。";
    }
    if (title.front() == ' ' || title.back() == ' ') continue;
    ++asked;
    answered += wrapsAsPangoLaysItOut(title, fonts_[next() % std::size(fonts_)], 20 + double(next() % 40000) / 100,
                                      int(next() % 4));
  }
  // Left to Pango: a space after CJK punctuation, which the font's
  // lookups touch, and ideographs at widths narrower than one.
  EXPECT_GT(answered, asked * 9 / 10) << "titles of ideographs were left to Pango";
}

// Ideographs, kana and Hangul syllables never met are read from the
// fallback font's tables, a glyph each: titles of them lay out no word,
// segment or pair.
TEST_F(WordMeasurerScriptFonts, TitlesOfLettersNeverMetLayNothingOut) {
  seed_ = 37;
  const Font font = Font::systemFont(14);
  WordWidths& widths = wordWidthsFor(TextLayout::familyFor(font), false, false, 14);
  measureWrappedWords("東京タワーのソウル항구", font, 300, 0);
  const std::size_t words = widths.wordsLaidOut(), pairs = widths.pairsLaidOut();
  for (int n = 0; n < 200; ++n) {
    std::string title;
    for (unsigned length = 2 + next() % 30; length; --length) {
      const unsigned kind = next() % 10;
      put(title, kind < 6   ? 0x4E00 + next() % (0x9FA6 - 0x4E00)
                 : kind < 8 ? 0x3041 + next() % (0x3094 - 0x3041)
                 : kind < 9 ? 0x30A1 + next() % (0x30F4 - 0x30A1)
                            : 0xAC00 + next() % (0xD7A4 - 0xAC00));
    }
    // Drawn one by one: the order of a call's arguments is the compiler's.
    // At least two ideographs wide: a line narrower holds one, and a small
    // kana after it, which may not start a line, is left to Pango.
    const double width = 30 + double(next() % 30000) / 100;
    const int lines = int(next() % 3);
    EXPECT_TRUE(wrapsAsPangoLaysItOut(title, font, width, lines)) << title << " at " << width << ", " << lines << " lines";
  }
  EXPECT_EQ(widths.wordsLaidOut(), words);
  EXPECT_EQ(widths.pairsLaidOut(), pairs);
}

// Latin words with an emoji stuck before or after one in three: pictographs
// of the emoji blocks (the font's colour glyphs, taller than a line of
// letters; unassigned ones boxes), symbols a selector makes emoji, and
// sequences (skin tones, families, flags).
TEST_F(WordMeasurerScriptFonts, RandomTitlesWithEmojiStuckToWordsWrapAsPangoLaysThemOut) {
  seed_ = 31;
  int answered = 0, asked = 0;
  const std::vector<const char*> words = {"harbour", "AVA", "To", "office", "café", "tour", "9", "(tea)", "T.", "Wolf"};
  const std::vector<const char*> sequences = {"👨‍👩‍👧", "👍🏽", "🙋🏾‍♀️", "👩🏻‍💻", "🇬🇧", "🇯🇵", "❤️‍🔥", "☀️", "❤️"};
  auto emoji = [&] {
    std::string one;
    const unsigned kind = next() % 8;
    if (kind == 0) return std::string(sequences[next() % sequences.size()]);
    if (kind == 1) {
      put(one, 0x2600 + next() % (0x27C0 - 0x2600));
      put(one, 0xFE0F);
      return one;
    }
    static const gunichar blocks[][2] = {{0x1F300, 0x1F3FA}, {0x1F400, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}};
    const auto& block = blocks[next() % std::size(blocks)];
    put(one, block[0] + next() % (block[1] - block[0] + 1));
    return one;
  };
  for (int n = 0; n < 500; ++n) {
    std::string title;
    for (unsigned count = 1 + next() % 12; count; --count) {
      if (!title.empty()) title += " ";
      std::string word = words[next() % words.size()];
      if (next() % 3 == 0) word = next() % 3 ? word + emoji() : emoji() + word;
      title += word;
    }
    ++asked;
    answered += wrapsAsPangoLaysItOut(title, fonts_[next() % std::size(fonts_)], 20 + double(next() % 40000) / 100,
                                      int(next() % 4));
  }
  // Left to Pango: a word wider than the line, a space the emoji font's run takes.
  EXPECT_GT(answered, asked * 9 / 10) << "titles with emoji were left to Pango";
}

// A pictograph stuck to letters in the colour font's run of its own, beside
// what may or may not let it sum with them: another pictograph, a skin tone
// or a mark that extends it, a no-break space, a box, joined letters,
// accented letters, digits and brackets. Whatever is summed is what Pango
// lays out, in every face; each pictograph is met first beside letters, so
// how it meets them is found from the word.
TEST_F(WordMeasurerScriptFonts, PictographsStuckToLettersBesideAnythingMeasureAsPangoLaysThemOut) {
  const std::vector<std::string> pictographs = {"😀", "🫑", "☕", "🚢", "❣"};
  const std::vector<std::string> words = {"a%b",   "%%",     "a%%b",          "%a%",  "a%\u00A0b", "a%🏽",   "a%\u0301b",
                                          "ff%fi", "é%é",    "9%9",           "(%)",  "%\U0004E000", "\U0004E000%", "T.%",
                                          "%\uFE0Fa", "a%\u200D%", "b%", "a %\uFE0F", "% %\uFE0F"};
  for (const Font& font : fonts_)
    for (const std::string& pictograph : pictographs)
      for (const std::string& pattern : words) {
        std::string word;
        for (char c : pattern) c == '%' ? word += pictograph : word += c;
        const std::string title = "tour " + word + " ok " + word + word + " " + word;
        for (double width : {40.5, 90.0, 400.0}) wrapsAsPangoLaysItOut(title, font, width, 0);
      }
  // A word and an emoji that may not start a line, the space between them
  // kept on it, measured as a segment: its layout's width and ink.
  for (const Font& font : fonts_) {
    const std::string family = TextLayout::familyFor(font);
    const double size = TextLayout::usablePointSize(font.pointSize);
    WordWidths& widths = wordWidthsFor(family, font.bold, font.italic, size);
    PangoLayout* layout = pango_layout_new(pangoTextContext());
    PangoFontDescription* description = newPangoDescription(family, font.bold, font.italic, size);
    pango_layout_set_font_description(layout, description);
    for (const std::string segment : {"kqdluko \u2763\uFE0F", "AVA \u2762\uFE0F", "\U0001F349 \u2763\uFE0F", "T. \u2763\uFE0F"}) {
      pango_layout_set_text(layout, segment.data(), int(segment.size()));
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout, &ink, &logical);
      const WordWidths::Extent measured = widths.ofWithSpaceAfter(segment, false).extent;
      EXPECT_EQ(measured.width, logical.width) << segment << " | " << font.name;
      EXPECT_EQ(measured.inkRight, ink.width > 0 ? ink.x + ink.width : 0) << segment << " | " << font.name;
    }
    pango_font_description_free(description);
    g_object_unref(layout);
  }
}

// Every character the colour emoji font has, alone and with the selector
// that asks for an emoji, and sequences (skin tones, families, flags, keycaps),
// in every face: a run of the emoji font measured without a layout (the
// glyph's width, and its ink from the bitmap's metrics, which passes the
// advance a little) is what a layout of it alone gives, to the Pango unit.
TEST_F(WordMeasurerScriptFonts, EveryEmojiMeasuresAsItsLayoutAlone) {
  std::vector<std::string> clusters = {"👨‍👩‍👧", "👍🏽", "🙋🏾‍♀️", "👩🏻‍💻", "🇬🇧", "🇯🇵", "❤️‍🔥", "1️⃣", "🏳️‍🌈", "🏴‍☠️"};
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Color Emoji"));
  FcObjectSet* asked = FcObjectSetBuild(FC_CHARSET, nullptr);
  FcFontSet* found = FcFontList(nullptr, pattern, asked);
  FcCharSet* chars = nullptr;
  ASSERT_TRUE(found && found->nfont > 0 && FcPatternGetCharSet(found->fonts[0], FC_CHARSET, 0, &chars) == FcResultMatch);
  FcChar32 map[FC_CHARSET_MAP_SIZE], next = 0;
  for (FcChar32 base = FcCharSetFirstPage(chars, map, &next); base != FC_CHARSET_DONE;
       base = FcCharSetNextPage(chars, map, &next))
    for (FcChar32 c = base; c < base + 256; ++c)
      if (c >= 0x80 && (map[(c & 0xFF) >> 5] & (1u << (c & 31))) && g_unichar_get_script(c) == G_UNICODE_SCRIPT_COMMON) {
        std::string one;
        put(one, c);
        clusters.push_back(one);
        put(one, 0xFE0F);
        clusters.push_back(one);
      }
  FcFontSetDestroy(found);
  FcObjectSetDestroy(asked);
  FcPatternDestroy(pattern);
  ASSERT_GT(clusters.size(), 2000u);
  for (const Font& font : fonts_) {
    const std::string family = TextLayout::familyFor(font);
    const double size = TextLayout::usablePointSize(font.pointSize);
    // A table of its own: every cluster is new to it.
    WordWidths widths(family, font.bold, font.italic, size);
    PangoLayout* layout = pango_layout_new(pangoTextContext());
    PangoFontDescription* description = newPangoDescription(family, font.bold, font.italic, size);
    pango_layout_set_font_description(layout, description);
    for (const std::string& cluster : clusters) {
      pango_layout_set_text(layout, cluster.data(), int(cluster.size()));
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout, &ink, &logical);
      const WordWidths::Extent measured = widths.of(cluster);
      EXPECT_EQ(measured.width, logical.width) << cluster << " | " << font.name;
      EXPECT_EQ(measured.inkRight, ink.width > 0 ? ink.x + ink.width : 0) << cluster << " | " << font.name;
    }
    // Most were the emoji font's run, not laid out (the rest: symbols the
    // face itself draws as text, which it measures as its letters).
    EXPECT_GT(widths.runsShapedAlone(), clusters.size() / 2) << font.name;
    pango_font_description_free(description);
    g_object_unref(layout);
  }
}

// What the launch prepares of the emoji font off the main thread (each
// pictograph alone, the symbols with their selector, how they meet words
// across a space) is what a table made later on the same font map starts
// from: titles of emoji stuck to new words measure as their layouts, with
// no emoji shaped or itemized again.
TEST_F(WordMeasurerScriptFonts, EmojiPreparedOffTheThreadMeasureAsTheirLayouts) {
  std::thread([this] {
    const Font titles = Font::systemFont(14);
    const std::string family = TextLayout::familyFor(titles);
    const double size = TextLayout::usablePointSize(titles.pointSize);
    {
      WordWidths preparing(pangoTextContext(), family, titles.bold, titles.italic, size);
      preparing.prepareEmojiForOtherThreads(family, titles.bold, titles.italic, size);
    }
    WordWidths& widths = wordWidthsFor(family, titles.bold, titles.italic, size);
    seed_ = 47;
    const std::vector<gunichar> emoji = {0x1F600, 0x1F680, 0x1F9C0, 0x1F333, 0x1F44D, 0x1F3C6, 0x2615, 0x1FA90};
    for (int n = 0; n < 200; ++n) {
      std::string title;
      for (unsigned words = 1 + next() % 10; words; --words) {
        std::string word;
        // No letters the font joins (fi, fl), which a layout measures.
        static const char kLetters[] = "abcdeghjkmnopqrsuvwxyz";
        for (unsigned letters = 2 + next() % 7; letters; --letters) word += kLetters[next() % (sizeof kLetters - 1)];
        if (next() % 2) {
          std::string one;
          put(one, emoji[next() % emoji.size()]);
          if (next() % 4 == 0) one = "\u2600\uFE0F";  // a symbol shown as text by default, with its selector
          word = next() % 2 ? word + one : one + word;
        }
        title += (title.empty() ? "" : " ") + word;
      }
      wrapsAsPangoLaysItOut(title, titles, 60 + double(next() % 30000) / 100, 0);
    }
    EXPECT_EQ(widths.runsShapedAlone(), 0u) << "prepared emoji were shaped again";
    EXPECT_EQ(widths.wordsLaidOut(), 0u) << "prepared emoji were laid out";
  }).join();
}

// Titles of Thai phrases (common words of the dictionary run together, or
// random syllables with vowels before, marks above and below, tone marks),
// one or two spaces apart, now and then an ASCII word between them, in
// every face at widths to a hundredth of a point: with a Thai font Thai is
// no box, and each run is its cells shaped alone in Loma (its tone marks
// lowered or moved left by the letter under them, yo ying's tail dropped
// above a vowel below), the spaces after it Loma's, lines breaking at the
// dictionary's word ends; what it can't tell is left to Pango.
TEST_F(WordMeasurerScriptFonts, ThaiTitlesWrapAsPangoLaysThemOut) {
  for (const Font& font : fonts_)
    EXPECT_FALSE(wordWidthsFor(TextLayout::familyFor(font), font.bold, font.italic,
                               TextLayout::usablePointSize(font.pointSize))
                     .thaiLettersAreBoxes())
        << font.name << ": Loma has Thai";
  seed_ = 53;
  static const char* const words[] = {"ภาษา", "ไทย", "ไม่มี", "ระหว่าง", "กำลัง", "ทำงาน", "ที่", "บ้าน", "น้ำ", "ร้านอาหาร",
                                      "ทุกวัน", "ตั้งแต่", "ท่าเรือ", "ชั่วโมง", "พรุ่งนี้", "โรงพยาบาล", "สงกรานต์", "ผู้ใหญ่"};
  const std::vector<const char*> latin = {"harbour", "AVA", "To", "12", "Wolf"};
  int answered = 0, asked = 0, filling = 0;
  for (int n = 0; n < 400; ++n) {
    std::string title;
    for (unsigned phrases = 1 + next() % 8; phrases; --phrases) {
      if (!title.empty()) title += next() % 7 == 0 ? "  " : " ";
      if (next() % 8 == 0) {
        title += latin[next() % latin.size()];
        continue;
      }
      const bool real = next() % 3 != 0;
      for (unsigned parts = 1 + next() % 6; parts; --parts) {
        if (real) {
          title += words[next() % std::size(words)];
          continue;
        }
        if (next() % 4 == 0) put(title, 0x0E40 + next() % 5);
        put(title, 0x0E01 + next() % 46);
        if (next() % 3 == 0) put(title, std::array<gunichar, 7>{0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E31, 0x0E38, 0x0E39}[next() % 7]);
        if (next() % 3 == 0) put(title, 0x0E48 + next() % 4);
        if (next() % 4 == 0) put(title, next() % 2 ? 0x0E33 : 0x0E32);
      }
    }
    const double width = 20 + double(next() % 38000) / 100;
    const Font& font = fonts_[next() % std::size(fonts_)];
    const int maxLines = int(next() % 5);
    // Asked first, as a list's rows are: a title that does not fill its
    // lines is then wrapped from the runs it measured.
    const bool fills = maxLines > 0 && fillsLines(title, font, width, maxLines);
    const bool answer = wrapsAsPangoLaysItOut(title, font, width, maxLines);
    // Narrower, a word wider than its line breaks inside, as Pango breaks it.
    if (width >= 120) {
      ++asked;
      answered += answer;
    }
    // A title said to fill its lines from its words alone does.
    if (fills) {
      ++filling;
      EXPECT_GE(TextLayout(title, font, width, LineBreakMode::WordWrap, 0).size().height,
                maxLines * TextLayout::lineHeightOf(font) - 0.01)
          << title << " | " << font.name << " | " << width << " | " << maxLines;
    }
  }
  EXPECT_GT(answered, asked * 9 / 10) << "Thai titles were left to Pango";
  EXPECT_GT(filling, 20) << "few Thai titles were said to fill their lines";
}

// A title's Thai runs measured in one face to tell whether it fills its
// lines are not taken for another face's, nor for another title's.
TEST_F(WordMeasurerScriptFonts, ThaiRunsMeasuredForOneTitleAndFaceServeNoOther) {
  const std::string title = "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E17\u0E33\u0E07\u0E32\u0E19 "
                            "\u0E1A\u0E49\u0E32\u0E19\u0E19\u0E49\u0E33";  // ภาษาไทย ทำงาน บ้านน้ำ
  EXPECT_FALSE(fillsLines(title, fonts_[1], 300, 3));
  EXPECT_TRUE(wrapsAsPangoLaysItOut(title, fonts_[2], 300, 3));
  // Runs where the last title's lay, of as many characters: กกก กกก, ญญญ ญญญ.
  EXPECT_FALSE(fillsLines("\u0E01\u0E01\u0E01 \u0E01\u0E01\u0E01", fonts_[2], 300, 3));
  EXPECT_TRUE(wrapsAsPangoLaysItOut("\u0E0D\u0E0D\u0E0D \u0E0D\u0E0D\u0E0D", fonts_[2], 300, 3));
}

// How many of the lines Pango wraps title into start with a sara am: a
// line broke before it, inside its cell.
int linesStartingWithSaraAm(const std::string& title, const Font& font, double width) {
  PangoLayout* layout = pango_layout_new(pangoTextContext());
  PangoFontDescription* description = newPangoDescription(TextLayout::familyFor(font), font.bold, font.italic,
                                                          TextLayout::usablePointSize(font.pointSize));
  pango_layout_set_font_description(layout, description);
  pango_layout_set_auto_dir(layout, FALSE);
  pango_layout_set_text(layout, title.data(), int(title.size()));
  pango_layout_set_width(layout, int(width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  int count = 0;
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next)
    count += title.compare(std::size_t(static_cast<PangoLayoutLine*>(line->data)->start_index), 3, "\u0E33") == 0;
  pango_font_description_free(description);
  g_object_unref(layout);
  return count;
}

// Runs of Thai syllables the dictionary finds few words in, wider than
// their lines (a vowel before now and then, signs above and below, tone
// marks, sara aa and sara am after), in every face at narrow widths: each
// breaks where Pango breaks it, between cells or before a sara am inside
// its cell, its pieces and the rest after them as wide as Pango lays them
// out.
TEST_F(WordMeasurerScriptFonts, ThaiRunsWiderThanTheirLinesBreakAsPangoBreaksThem) {
  seed_ = 59;
  auto pick = [this](std::initializer_list<gunichar> from) { return *(from.begin() + next() % from.size()); };
  int answered = 0, asked = 0, beforeSaraAm = 0;
  for (int n = 0; n < 600; ++n) {
    std::string title;
    for (unsigned runs = 1 + next() % 4; runs; --runs) {
      if (!title.empty()) title += " ";
      for (unsigned syllables = 3 + next() % 12; syllables; --syllables) {
        if (next() % 4 == 0) put(title, pick({0x0E40, 0x0E41, 0x0E42, 0x0E43, 0x0E44}));
        put(title, 0x0E01 + next() % 46);
        const unsigned sign = next() % 4;
        if (sign == 0) put(title, pick({0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E31}));
        if (sign == 1) put(title, pick({0x0E38, 0x0E39}));
        if (next() % 3 == 0) put(title, 0x0E48 + next() % 4);
        if (sign == 2) put(title, next() % 3 ? 0x0E33 : 0x0E32);
      }
    }
    const Font& font = fonts_[next() % std::size(fonts_)];
    const double width = 25 + double(next() % 12000) / 100;
    const int maxLines = int(next() % 8);
    ++asked;
    answered += wrapsAsPangoLaysItOut(title, font, width, maxLines);
    beforeSaraAm += linesStartingWithSaraAm(title, font, width) > 0;
  }
  EXPECT_GT(beforeSaraAm, asked / 5) << "few runs broke before a sara am";
  EXPECT_GT(answered, asked * 99 / 100) << "Thai runs wider than their lines were left to Pango";
}

// Where Pango breaks a run before a sara am, it shapes the two halves again
// each alone: the line before ends with the cell's start shaped as a cell
// of its own (a tone mark on it takes the form it has with nothing above,
// and the line is not the share of the cell's cluster Pango counts for the
// characters before the break), and the line after starts with the sara
// am's nikhahit on no glyph. Each title breaks so once or more, at least
// once after a tone mark, which Pango's cluster of the cell holds with the
// sara am.
TEST_F(WordMeasurerScriptFonts, ThaiRunsBrokenBeforeASaraAmMeasureAsTheirHalvesShapedAlone) {
  const Font font = Font::systemFont(14);
  const struct {
    const char* title;
    double width;
  } cases[] = {
      {"\u0E01\u0E02\u0E01\u0E48\u0E33\u0E02\u0E04", 30},                    // กขก่ำขค
      {"\u0E1B\u0E48\u0E33\u0E01\u0E33\u0E02\u0E34\u0E49\u0E33 \u0E01\u0E32", 12},  // ป่ำกำขิ้ำ กา, a cell a line
      {"\u0E40\u0E01\u0E49\u0E33\u0E02\u0E32\u0E04\u0E33\u0E0D\u0E48\u0E33\u0E07", 29},  // เก้ำขาคำญ่ำง
      {"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 \u0E01\u0E02\u0E01\u0E48\u0E33\u0E02", 30},  // สวัสดี กขก่ำข
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_GT(linesStartingWithSaraAm(c.title, font, c.width), 0) << "Pango breaks elsewhere";
    EXPECT_TRUE(wrapsAsPangoLaysItOut(c.title, font, c.width, 0)) << "left to Pango";
  }
}

// A word of Devanagari syllables: consonants (now and then with a nukta,
// or joined to the next by a virama: half forms, conjuncts the font makes
// one glyph of, ra's reph and its form below), vowel signs (the i before
// its consonant), independent vowels, the marks above, and now and then a
// danda or Devanagari digits after it.
std::string devanagariWord(const std::function<unsigned()>& next) {
  std::string out;
  auto put = [&out](gunichar c) {
    char bytes[8];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  };
  static constexpr gunichar kSigns[] = {0x093E, 0x093F, 0x0940, 0x0941, 0x0942, 0x0943,
                                        0x0947, 0x0948, 0x094B, 0x094C, 0x0945};
  static constexpr gunichar kAbove[] = {0x0902, 0x0901, 0x0903, 0x0900};
  for (unsigned n = 1 + next() % 5; n; --n) {
    const unsigned kind = next() % 12;
    if (kind == 0) {
      put(0x0905 + next() % 16);  // an independent vowel
    } else {
      // ra is one consonant in four: its reph above, its form below.
      put(kind < 4 ? 0x0930 : 0x0915 + next() % 37);
      if (next() % 10 == 0) put(0x093C);
      if (next() % 4 == 0) {
        put(0x094D);
        if (n == 1) put(0x0915 + next() % 37);
        continue;
      }
      if (next() % 3 != 0) put(kSigns[next() % std::size(kSigns)]);
    }
    if (next() % 6 == 0) put(kAbove[next() % std::size(kAbove)]);
  }
  if (next() % 12 == 0) put(0x0964);
  if (next() % 15 == 0)
    for (unsigned n = 1 + next() % 3; n; --n) put(0x0966 + next() % 10);
  return out;
}

// Devanagari words one or two spaces apart, now and then a Latin word
// between them, in every face at widths to a hundredth of a point: each
// word is its syllables shaped in the Devanagari font, the spaces after it
// that font's, and lines break and end where a layout breaks and ends them.
TEST_F(WordMeasurerScriptFonts, RandomDevanagariTitlesWrapAsPangoLaysThemOut) {
  seed_ = 41;
  const std::function<unsigned()> next = [this] { return this->next(); };
  const std::vector<const char*> latin = {"harbour", "AVA", "To", "tour", "Wolf", "x"};
  int answered = 0, asked = 0;
  for (int n = 0; n < 1500; ++n) {
    std::string title;
    for (unsigned words = 1 + next() % 16; words; --words) {
      if (!title.empty()) title += next() % 8 == 0 ? "  " : " ";
      title += next() % 7 == 0 ? latin[next() % latin.size()] : devanagariWord(next);
    }
    const unsigned face = next() % std::size(fonts_);
    const bool answer = wrapsAsPangoLaysItOut(title, fonts_[face], 40 + double(next() % 38000) / 100, int(next() % 5));
    // The system font's: the app's own face, whatever others the machine has.
    if (face == 0) {
      ++asked;
      answered += answer;
    }
  }
  // Left to Pango: a word wider than its line, breaking inside it.
  EXPECT_GT(answered, asked * 9 / 10) << "Devanagari titles were left to Pango";
}

// A list of new Devanagari words made of syllables met before shapes
// nothing again: each syllable is shaped once.
TEST_F(WordMeasurerScriptFonts, KnownDevanagariSyllablesInNewWordsAreNotShapedAgain) {
  WordWidths& widths = wordWidthsFor(TextLayout::familyFor(Font::systemFont(14)), false, false, 14);
  WordWidths::Extent extent;
  ASSERT_TRUE(widths.ofDevanagari("नमस्ते", extent));
  ASSERT_TRUE(widths.ofDevanagari("दुनिया", extent));
  const std::size_t shaped = widths.devanagariShapings();
  ASSERT_TRUE(widths.ofDevanagari("दुनमस्ते", extent));
  EXPECT_EQ(widths.devanagariShapings(), shaped);
  EXPECT_TRUE(wrapsAsPangoLaysItOut("दुनमस्ते नियाते", Font::systemFont(14), 300, 0));
}

// Measures on a thread of its own, whose table of Devanagari syllables
// holds none met by other tests: only the single letter it starts with.
void onAFreshTable(const std::function<void(WordWidths&)>& test) {
  std::thread([&test] {
    const Font titles = Font::systemFont(14);
    WordWidths& widths = wordWidthsFor(TextLayout::familyFor(titles), titles.bold, titles.italic,
                                       TextLayout::usablePointSize(titles.pointSize));
    WordWidths::Extent extent;
    ASSERT_TRUE(widths.ofDevanagari("\u0915", extent));
    test(widths);
  }).join();
}

// A title's syllables met for the first time are shaped in one go, whichever
// of its words they stand in and however often, and each word sums from
// them as a layout lays it out; a word ending in a virama is shaped apart,
// its virama joining no other word's letter.
TEST_F(WordMeasurerScriptFonts, ATitlesNewDevanagariSyllablesAreShapedTogether) {
  onAFreshTable([](WordWidths& widths) {
    const Font font = Font::systemFont(14);
    std::size_t shaped = widths.devanagariShapings();
    // क्ष्मा ट्ठ्यौ क्ष्मा ञ्ज्झे: three conjuncts, one twice.
    EXPECT_TRUE(wrapsAsPangoLaysItOut("\u0915\u094D\u0937\u094D\u092E\u093E \u091F\u094D\u0920\u094D\u092F\u094C "
                                      "\u0915\u094D\u0937\u094D\u092E\u093E \u091E\u094D\u091C\u094D\u091D\u0947",
                                      font, 300, 0));
    EXPECT_EQ(widths.devanagariShapings(), shaped + 1);
    shaped = widths.devanagariShapings();
    // ख्ङ्ग् ष्ठ्वै, then ष्ठ्वै with the first word again.
    EXPECT_TRUE(wrapsAsPangoLaysItOut("\u0916\u094D\u0919\u094D\u0917\u094D \u0937\u094D\u0920\u094D\u0935\u0948",
                                      font, 300, 0));
    EXPECT_EQ(widths.devanagariShapings(), shaped + 2);
    EXPECT_TRUE(wrapsAsPangoLaysItOut("\u0937\u094D\u0920\u094D\u0935\u0948 \u0916\u094D\u0919\u094D\u0917\u094D",
                                      font, 40, 0));
    EXPECT_EQ(widths.devanagariShapings(), shaped + 2);
  });
}

// A list's titles readied together before any is measured: the syllables
// new to them are shaped on workers and kept, each under its own
// characters, so every title then measures as a layout lays it out with
// none shaped again (a syllable lost would be shaped, one kept under
// another's characters would give a wrong size).
TEST_F(WordMeasurerScriptFonts, AListsNewDevanagariSyllablesShapedOnWorkersMeasureAsALayout) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no workers to shape on";
  onAFreshTable([this](WordWidths& widths) {
    seed_ = 47;
    // Consonants joined by viramas (no ra, whose reph and form below lead
    // a syllable with a mark that goes on the one before), then a vowel
    // sign, a mark above or neither: no word ends in a virama.
    static constexpr gunichar kSigns[] = {0, 0x093E, 0x093F, 0x0940, 0x0941, 0x0943, 0x0947, 0x094C, 0x0902};
    auto consonant = [this] {
      const gunichar c = 0x0915 + next() % 36;
      return c >= 0x0930 ? c + 1 : c;
    };
    std::vector<std::string> titles;
    for (int n = 0; n < 500; ++n) {
      std::string title;
      for (unsigned words = 1 + next() % 8; words; --words) {
        if (!title.empty()) title += ' ';
        for (unsigned syllables = 1 + next() % 3; syllables; --syllables) {
          put(title, consonant());
          for (unsigned joined = next() % 3; joined; --joined) {
            put(title, 0x094D);
            put(title, consonant());
          }
          if (const gunichar sign = kSigns[next() % std::size(kSigns)]) put(title, sign);
        }
      }
      titles.push_back(std::move(title));
    }
    const std::vector<std::string_view> list(titles.begin(), titles.end());
    const std::size_t before = widths.devanagariShapings();
    const std::size_t readied = widths.prepareDevanagariTitles(list);
    ASSERT_GE(readied, 1000u) << "the list's new syllables were left to each title";
    EXPECT_LE(widths.devanagariShapings() - before, readied / 8) << "shaped one by one";
    const std::size_t shaped = widths.devanagariShapings();
    const Font font = Font::systemFont(14);
    int answered = 0;
    for (const std::string& title : titles)
      answered += wrapsAsPangoLaysItOut(title, font, 40 + double(next() % 38000) / 100, int(next() % 5));
    EXPECT_GT(answered, 400);
    EXPECT_EQ(widths.devanagariShapings(), shaped) << "syllables shaped on the workers were shaped again";
    // Readied again, nothing is new.
    EXPECT_EQ(widths.prepareDevanagariTitles(list), 0u);
  });
}

// A word whose syllables don't sum (a conjunct with ra in its middle gives
// a syllable led by a mark that goes on the glyph before) is its glyphs
// shaped whole: such words are answered, as a layout lays them out.
TEST_F(WordMeasurerScriptFonts, DevanagariWordsOfSyllablesThatDoNotSumAreShapedWhole) {
  const Font font = Font::systemFont(14);
  // दांञ्र्ङ दां, चफीथानुञ्र्ङु सान्ळ्खुभञ्र्त्ऴङं, च्नाञर्र्न्षिछ्ङ दां
  for (const char* title : {"\u0926\u093E\u0902\u091E\u094D\u0930\u094D\u0919 \u0926\u093E\u0902",
                            "\u091A\u092B\u0940\u0925\u093E\u0928\u0941\u091E\u094D\u0930\u094D\u0919\u0941 "
                            "\u0938\u093E\u0928\u094D\u0933\u094D\u0916\u0941\u092D\u091E\u094D\u0930\u094D\u0924"
                            "\u094D\u0934\u0919\u0902",
                            "\u091A\u094D\u0928\u093E\u091E\u0930\u094D\u0930\u094D\u0928\u094D\u0937\u093F\u091B"
                            "\u094D\u0919 \u0926\u093E\u0902"})
    for (double width : {120.0, 300.0}) EXPECT_TRUE(wrapsAsPangoLaysItOut(title, font, width, 0)) << width;
}

// Syllables kept past the table's first room (it grows, its syllables
// moved to a larger one) are still found, and measure as before.
TEST_F(WordMeasurerScriptFonts, DevanagariSyllablesKeptAsTheirTableGrowsAreFoundAgain) {
  onAFreshTable([](WordWidths& widths) {
    const Font font = Font::systemFont(14);
    auto conjunct = [](unsigned n) {
      std::string word;
      for (gunichar c : {gunichar(0x0915 + n % 37), gunichar(0x094D), gunichar(0x0915 + n / 37 % 37), gunichar(0x094D),
                         gunichar(0x0915 + n / (37 * 37) % 37)})
        put(word, c);
      return word;
    };
    auto title = [&](unsigned first) {
      std::string text;
      for (unsigned n = first; n < first + 20; ++n) text += (text.empty() ? "" : " ") + conjunct(n);
      return text;
    };
    const std::string early = title(0);
    ASSERT_TRUE(wrapsAsPangoLaysItOut(early, font, 300, 0));
    for (unsigned first = 20; first < 40000; first += 20) measureWrappedWords(title(first), font, 300, 0);
    const std::size_t shaped = widths.devanagariShapings();
    EXPECT_TRUE(wrapsAsPangoLaysItOut(early, font, 300, 0));
    EXPECT_TRUE(wrapsAsPangoLaysItOut(title(20000), font, 300, 0));
    EXPECT_EQ(widths.devanagariShapings(), shaped) << "syllables kept were lost as the table grew";
  });
}

// The same for Thai's cells: a word of cells met before shapes nothing.
TEST_F(WordMeasurerScriptFonts, KnownThaiCellsInNewWordsAreNotShapedAgain) {
  WordWidths& widths = wordWidthsFor(TextLayout::familyFor(Font::systemFont(14)), false, false, 14);
  WordWidths::Extent extent;
  ASSERT_TRUE(widths.ofThaiInItsFont("ภาษา", extent));
  ASSERT_TRUE(widths.ofThaiInItsFont("ผู้ใหญ่", extent));
  const std::size_t shaped = widths.thaiShapings();
  ASSERT_TRUE(widths.ofThaiInItsFont("ษาผู้ภา", extent));
  EXPECT_EQ(widths.thaiShapings(), shaped);
  EXPECT_TRUE(wrapsAsPangoLaysItOut("ษาผู้ภา ใหญ่ษา", Font::systemFont(14), 300, 0));
  // A mark with no letter before it is left to a layout.
  EXPECT_FALSE(widths.ofThaiInItsFont("\u0E49\u0E01", extent));
}

// What the launch prepares of the Devanagari and Thai fonts off the main
// thread (their tables, which font each character is taken from, their
// commonest syllables and cells) is what a table made later on the same
// font map starts from: it measures as a layout lays out, shaping none of
// those syllables or cells again.
TEST_F(WordMeasurerScriptFonts, DevanagariAndThaiPreparedOffTheThreadMeasureAsALayout) {
  // On a thread of its own, whose font map no other table has used.
  std::thread([this] {
    const Font titles = Font::systemFont(14);
    const std::string family = TextLayout::familyFor(titles);
    const double size = TextLayout::usablePointSize(titles.pointSize);
    {
      WordWidths preparing(pangoTextContext(), family, titles.bold, titles.italic, size);
      preparing.prepareDevanagariForOtherThreads();
      preparing.prepareThaiForOtherThreads();
    }
    WordWidths& widths = wordWidthsFor(family, titles.bold, titles.italic, size);
    WordWidths::Extent extent;
    ASSERT_TRUE(widths.ofDevanagari("\u0915\u093F\u0930\u093E\u092F\u093E", extent));  // किराया
    EXPECT_EQ(widths.devanagariShapings(), 0u) << "the prepared syllables were shaped again";
    // Thai's too: consonants alone, with a vowel above or below and a tone mark.
    ASSERT_TRUE(widths.ofThaiInItsFont("กินน้ำที่บ้าน", extent));
    EXPECT_EQ(widths.thaiShapings(), 0u) << "the prepared cells were shaped again";
    EXPECT_TRUE(wrapsAsPangoLaysItOut("กินน้ำที่บ้าน ผู้ใหญ่", titles, 80, 0));
    seed_ = 43;
    const std::function<unsigned()> next = [this] { return this->next(); };
    for (int n = 0; n < 200; ++n) {
      std::string title;
      for (unsigned words = 1 + next() % 10; words; --words) title += (title.empty() ? "" : " ") + devanagariWord(next);
      wrapsAsPangoLaysItOut(title, titles, 60 + double(next() % 30000) / 100, 0);
    }
  }).join();
}

// The launch loads the fonts ideographs, kana and syllables fall back to
// and reads their letters off the main thread; a table made later on the
// same font map measures titles of them as layouts lay them out, laying
// none of their letters out and reading few from the font again.
TEST_F(WordMeasurerScriptFonts, FallbackFontsPreparedOffTheThreadMeasureAsALayout) {
  // On a thread of its own, whose font map no other table has used.
  std::thread([this] {
    const Font titles = Font::systemFont(14);
    WordWidths& widths = afterTheLaunchsFallbackLetters(titles);
    seed_ = 47;
    std::size_t letters = 0;
    for (int n = 0; n < 100; ++n) {
      std::string title;
      for (unsigned length = 2 + next() % 30; length; --length, ++letters)
        put(title, n % 4 == 3 ? 0xAC00 + next() % (0xD7A4 - 0xAC00)
                   : next() % 3 ? 0x4E00 + next() % (0x9FA6 - 0x4E00)
                                : 0x30A1 + next() % (0x30F4 - 0x30A1));
      const double width = 30 + double(next() % 30000) / 100;
      EXPECT_TRUE(wrapsAsPangoLaysItOut(title, titles, width, 0)) << title << " at " << width;
    }
    EXPECT_EQ(widths.wordsLaidOut(), 0u);
    EXPECT_EQ(widths.pairsLaidOut(), 0u);
    // Read again: only the few whose ink comes near their advance, which
    // the renderer's box of the glyph tells.
    EXPECT_LT(widths.fallbackLettersRead() * 50, letters) << "letters the launch read were read again";
  }).join();
}

// Every letter of the fallback fonts' blocks, as the launch's reading of
// them sorted it (or left it to be read when met), in titles of twenty
// wrapped a few letters a line: a letter whose advance the reading got
// wrong moves a line's width or its breaks.
TEST_F(WordMeasurerScriptFonts, EveryFallbackLetterPreparedOffTheThreadMeasuresAsALayout) {
  // On a thread of its own, whose font map no other table has used.
  std::thread([] {
    const Font titles = Font::systemFont(14);
    afterTheLaunchsFallbackLetters(titles);
    struct Block {
      gunichar first, last;
    };
    // Kana, ideographs, syllables and half-width katakana (of an advance of
    // their own).
    const Block blocks[] = {{0x3041, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xFF66, 0xFF9D}};
    int asked = 0, answered = 0;
    for (const Block& block : blocks) {
      std::string title;
      int letters = 0;
      // Every letter of the small blocks, one in five of the large.
      const gunichar step = block.last - block.first < 0x1000 ? 1 : 5;
      for (gunichar c = block.first; c <= block.last; c += step) {
        if (!g_unichar_isdefined(c) || g_unichar_ismark(c)) continue;
        put(title, c);
        if (++letters < 20 && c + step <= block.last) continue;
        ++asked;
        answered += wrapsAsPangoLaysItOut(title, titles, 40 + (c % 7) * 10, 0);
        title.clear();
        letters = 0;
      }
    }
    EXPECT_GT(answered, asked * 9 / 10) << "titles of ideographs were left to Pango";
  }).join();
}

}  // namespace
}  // namespace platform
