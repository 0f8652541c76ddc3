/*
 * Checks the alignment twice over: in the rectangle the label reports and in the pixels the
 * renderer draws. It also covers the two starting alignments and the line limit.
 */
#include "framework/helpers/VerticallyAlignedLabel.h"

#include <gtest/gtest.h>

#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"

namespace zv {
namespace {

// The first and last rows (points, at 1x) holding dark pixels.
std::pair<int, int> inkedRows(const platform::Image& image) {
  // -1 marks that no dark pixel was found; callers must check first before using the rows.
  int first = -1, last = -1;
  for (int y = 0; y < image.pixelHeight(); ++y)
    for (int x = 0; x < image.pixelWidth(); ++x) {
      auto p = image.pixelAt(x, y);
      // A pixel whose channels average above 160 counts as background, which leaves out white and
      // the faint edges of smoothed letters.
      if (p.r + p.g + p.b > 3 * 160) continue;
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

TEST(VerticallyAlignedLabel, DrawsItsLineAtTheTopMiddleOrBottom) {
  platform::Font font = platform::Font::systemFont(17);
  double line = font.lineHeight();
  struct Case {
    int alignment;
    double textTop;
  };
  // The 7 stands for any unknown value and must land in the middle. Expected tops come from the
  // font's own line height, so they hold whatever that height is.
  const Case cases[] = {
      {VerticallyAlignedLabel::kAlignTop, 0},
      {VerticallyAlignedLabel::kAlignMiddle, (100 - line) / 2},
      {VerticallyAlignedLabel::kAlignBottom, 100 - line},
      {7, (100 - line) / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    auto label = std::make_shared<VerticallyAlignedLabel>(platform::Rect(0, 0, 200, 100));
    label->text = "Fresh bread";
    label->font = font;
    label->backgroundColor = platform::Color::whiteColor();
    label->setVerticalAlignment(c.alignment);

    platform::Rect rect = label->textRectForBounds(label->bounds(), label->numberOfLines);
    EXPECT_DOUBLE_EQ(rect.y(), c.textTop);
    EXPECT_DOUBLE_EQ(rect.height(), line);

    auto [first, last] = inkedRows(*platform::Renderer(1).render(*label));
    // Without this, a label that drew nothing would give -1 for last and pass the final check.
    ASSERT_GE(first, 0);
    // The text may start at a fraction of a row: with a top of 39.5, ink in row 39 is right, so
    // the top is cut to a whole number.
    EXPECT_GE(first, static_cast<int>(c.textTop));
    EXPECT_LT(last, c.textTop + line);
  }
}

TEST(VerticallyAlignedLabel, StartsInTheMiddleInCodeAndAtTheTopFromAnInterfaceFile) {
  EXPECT_EQ(VerticallyAlignedLabel().verticalAlignment(), VerticallyAlignedLabel::kAlignMiddle);
  EXPECT_EQ(VerticallyAlignedLabel::fromInterfaceFile({0, 0, 100, 40})->verticalAlignment(),
            VerticallyAlignedLabel::kAlignTop);
}

TEST(VerticallyAlignedLabel, KeepsTheLineLimitOfAPlainLabel) {
  auto label = std::make_shared<VerticallyAlignedLabel>(platform::Rect(0, 0, 80, 200));
  label->text = "A text long enough to wrap over a good many lines in a narrow label";
  label->lineBreakMode = platform::LineBreakMode::WordWrap;
  label->setVerticalAlignment(VerticallyAlignedLabel::kAlignBottom);
  // The text needs more than two lines at this width, so a height of exactly two lines shows the
  // limit at work. The bottom edge at 200 shows that the alignment uses the limited height, not
  // the full one.
  platform::Rect two = label->textRectForBounds(label->bounds(), 2);
  EXPECT_DOUBLE_EQ(two.height(), 2 * label->font.lineHeight());
  EXPECT_DOUBLE_EQ(two.maxY(), 200);
}

}  // namespace
}  // namespace zv
