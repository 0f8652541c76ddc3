/*
 * Checks which face a font name gives and how large text measures, with expected heights taken
 * from Font::lineHeight instead of fixed numbers. Later tests hold measureText against something
 * independent: inkOutside draws the text into a bitmap and counts pixels beyond the measured box,
 * and the last test compares thousands of answers with the size of a newly built TextLayout.
 */
#include "platform/ui/Font.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/BitmapContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

namespace platform {
namespace {

// Family and style are separate results: Helvetica-BoldOblique sets both flags, while an unknown
// or empty name falls back to plain DejaVu Sans.
TEST(Font, NamesMapOntoDejaVuFacesWithStyle) {
  struct Case {
    const char* name;
    const char* family;
    bool bold, italic;
  } cases[] = {
      {"Helvetica", "DejaVu Sans", false, false},
      {"Helvetica-Bold", "DejaVu Sans", true, false},
      {"Helvetica-Oblique", "DejaVu Sans", false, true},
      {"Helvetica-BoldOblique", "DejaVu Sans", true, true},
      {"ArialMT", "DejaVu Sans", false, false},
      {"Arial-BoldMT", "DejaVu Sans", true, false},
      {"Arial-BoldItalicMT", "DejaVu Sans", true, true},
      {"Georgia", "DejaVu Serif", false, false},
      {"Georgia-Italic", "DejaVu Serif", false, true},
      {"TimesNewRomanPS-BoldMT", "DejaVu Serif", true, false},
      {"Times New Roman", "DejaVu Serif", false, false},
      {"Courier", "DejaVu Sans Mono", false, false},
      {"CourierNewPS-BoldMT", "DejaVu Sans Mono", true, false},
      {"MarkerFelt-Thin", "DejaVu Sans", false, false},
      {"NoSuchFont", "DejaVu Sans", false, false},
      {"", "DejaVu Sans", false, false},
  };
  for (const auto& c : cases) {
    Font f = Font::named(c.name, 12);
    // The name stays as it was asked for; the DejaVu family comes only from TextLayout::familyFor.
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.pointSize, 12);
    EXPECT_EQ(TextLayout::familyFor(f), c.family) << c.name;
    EXPECT_EQ(f.bold, c.bold) << c.name;
    EXPECT_EQ(f.italic, c.italic) << c.name;
  }
}

TEST(Font, LineHeightIsWholePointsAndGrowsWithSize) {
  double small = Font::systemFont(10).lineHeight(), large = Font::systemFont(20).lineHeight();
  EXPECT_GT(small, 10);
  // Short of a full doubling because whole-point heights need not scale exactly: a small line of
  // 12 asks for more than 21.6, so 23 would pass.
  EXPECT_GT(large, small * 1.8);
  EXPECT_EQ(large, std::floor(large));
  EXPECT_EQ(measureText("Ag", Font::systemFont(20)).height, large);
}

TEST(Font, MeasuresOneLineUnlessWrapped) {
  Font font = Font::systemFont(17);
  double line = font.lineHeight();
  Size oneWord = measureText("Hello", font);
  Size sentence = measureText("Hello there, this is a longer sentence", font);
  EXPECT_GT(oneWord.width, 20);
  EXPECT_EQ(oneWord.height, line);
  // The sentence has 38 characters against 5, so four times the width is a loose bound that
  // doesn't depend on exact glyph widths.
  EXPECT_GT(sentence.width, oneWord.width * 4);
  EXPECT_EQ(sentence.height, line) << "no width means no wrapping";
  EXPECT_GT(measureText("Hello", Font::boldSystemFont(17)).width, oneWord.width);
  // Empty text has no height either, so a caller that wants to reserve a line must use lineHeight.
  EXPECT_EQ(measureText("", font), (Size{0, 0}));
  EXPECT_EQ(measureText("one\ntwo", font).height, 2 * line);

  Size wrapped = measureText("Hello there, this is a longer sentence", font, 120);
  EXPECT_LE(wrapped.width, 120);
  EXPECT_GE(wrapped.height, 3 * line);
  // An exact remainder of zero can be asked for because the line height is a whole number.
  EXPECT_EQ(std::fmod(wrapped.height, line), 0);
  // The same text needed at least three lines above, so two lines here show the limit at work.
  EXPECT_EQ(measureText("Hello there, this is a longer sentence", font, 120, LineBreakMode::WordWrap, 2).height,
            2 * line);
}

TEST(Font, TruncatingModesKeepOneLineWithinWidth) {
  Font font = Font::systemFont(15);
  const char* text = "A caption far too long to fit into the width it has";
  for (LineBreakMode mode : {LineBreakMode::TruncateTail, LineBreakMode::TruncateHead, LineBreakMode::TruncateMiddle,
                             LineBreakMode::Clip}) {
    Size s = measureText(text, font, 100, mode, 1);
    EXPECT_LE(s.width, 100) << int(mode);
    // The lower bound catches a mode that meets the limit by dropping nearly all the text.
    EXPECT_GT(s.width, 50) << int(mode);
    EXPECT_EQ(s.height, font.lineHeight()) << int(mode);
  }
  // A truncating mode doesn't mean a single line: the line limit decides, and both lines are used.
  Size twoLines = measureText(text, font, 100, LineBreakMode::TruncateTail, 2);
  EXPECT_EQ(twoLines.height, 2 * font.lineHeight());
  EXPECT_LE(twoLines.width, 100);
}

TEST(Font, BrokenUtf8AndOddSizesStillMeasure) {
  // 0xC3 opens a two-byte sequence that the space cannot complete, and 0xFF never occurs in UTF-8.
  EXPECT_GT(measureText("caf\xC3 \xFF", Font::systemFont(12)).width, 0);
  EXPECT_GT(measureText("x", Font::systemFont(0)).height, 0);
  EXPECT_GT(measureText("x", Font::systemFont(-3), -5).height, 0);
}

// Ink that falls outside the measured box, drawn at the box's origin.
int inkOutside(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode, int lines,
               TextAlignment alignment, double scale) {
  Size s = measureText(text, font, maxWidth, mode, lines);
  // Stray ink needs room to land in, since whatever falls beyond the bitmap is cut off and not
  // counted.
  const double margin = 20;
  BitmapContext context(Size{s.width + 2 * margin, s.height + 2 * margin}, scale);
  // Laid out at the measured width, not at maxWidth: a width measured too small would wrap the
  // text again and push ink below the box.
  TextLayout(text, font, s.width, mode, lines)
      .draw(context.cairo(), Rect(margin, margin, s.width, s.height), alignment, Color::black(), false);
  auto image = context.image();
  Rect box(margin, margin, s.width, s.height);
  int outside = 0, inside = 0;
  for (int y = 0; y < image->pixelHeight(); ++y)
    for (int x = 0; x < image->pixelWidth(); ++x) {
      // Even the faintest antialiased edge counts as ink.
      if (image->pixelAt(x, y).a == 0) continue;
      // Pixel centres are turned back into points: at scale 2, column 39 is 19.75, outside a box
      // that starts at 20, and column 40 is 20.25, inside it.
      Point p{(x + 0.5) / scale, (y + 0.5) / scale};
      (box.contains(p) ? inside : outside)++;
    }
  // Without this, text that drew nothing would pass with no ink outside.
  EXPECT_GT(inside, 0) << text;
  return outside;
}

TEST(Font, DrawnTextStaysInsideItsMeasuredSize) {
  struct Case {
    const char* text;
    Font font;
    double maxWidth;
    LineBreakMode mode;
    int lines;
    TextAlignment alignment;
  } cases[] = {
      {"Quick brown fox, jumping!", Font::systemFont(17), 0, LineBreakMode::WordWrap, 0, TextAlignment::Left},
      {"Quick brown fox jumps over the lazy dog. gjpqy", Font::systemFont(13), 90, LineBreakMode::WordWrap, 0,
       TextAlignment::Center},
      {"Ågård Çelik — déjà vu", Font::named("Georgia-Bold", 19), 0, LineBreakMode::WordWrap, 0, TextAlignment::Right},
      {"Truncated at the end of one line", Font::named("Arial-BoldMT", 14), 80, LineBreakMode::TruncateTail, 1,
       TextAlignment::Left},
      {"Courier lines\nsecond line here", Font::named("Courier", 12), 0, LineBreakMode::WordWrap, 0,
       TextAlignment::Left},
  };
  // A pixel is a whole point at 1x and half a point at 2x, so the same glyph edges meet the pixel
  // grid differently.
  for (double scale : {1.0, 2.0})
    for (const auto& c : cases)
      EXPECT_EQ(inkOutside(c.text, c.font, c.maxWidth, c.mode, c.lines, c.alignment, scale), 0)
          << c.text << " at " << scale << "x";
}

// What measureText keeps is what it answered for that very question, as
// its table grows and after it starts afresh at its bound: texts, widths
// and fonts that differ by a little are never taken for one another.
TEST(Font, KeptSizesAnswerTheirOwnQuestionAcrossGrowthAndTheBound) {
  const Font fonts[] = {Font::systemFont(14), Font::boldSystemFont(14)};
  // Adds none to six letters, so neighbouring numbers differ in width too: 5 gives "Title 5wwwww",
  // 7 gives "Title 7".
  auto question = [](int i) { return "Title " + std::to_string(i) + std::string(std::size_t(i % 7), 'w'); };
  auto expected = [&](int i, const Font& font, double width) {
    return TextLayout(question(i), font, width, LineBreakMode::WordWrap, 0).size();
  };
  // Past the bound of 8,192 questions: every answer asked again at points of the way.
  for (int i = 0; i < 9000; ++i) {
    const Font& font = fonts[i % 2];
    // Font and width follow from i alone, so an earlier question can be rebuilt from its number:
    // 997 is the bold face at width 41.
    const double width = 40 + (i % 3);
    ASSERT_EQ(measureText(question(i), font, width, LineBreakMode::WordWrap), expected(i, font, width)) << i;
    // Looks back over at most 300 questions: at 997 it asks 697, 734 and so on up to 993 again.
    if (i % 997 == 0)
      for (int j = std::max(0, i - 300); j <= i; j += 37) {
        ASSERT_EQ(measureText(question(j), fonts[j % 2], 40 + (j % 3), LineBreakMode::WordWrap),
                  expected(j, fonts[j % 2], 40 + (j % 3)))
            << j << " asked again at " << i;
        // The main loop never asks this pairing, so the size kept for the other weight must not be
        // given as the answer.
        ASSERT_EQ(measureText(question(j), fonts[(j + 1) % 2], 40 + (j % 3), LineBreakMode::WordWrap),
                  expected(j, fonts[(j + 1) % 2], 40 + (j % 3)))
            << j << " in the other face";
      }
  }
}

}  // namespace
}  // namespace platform
