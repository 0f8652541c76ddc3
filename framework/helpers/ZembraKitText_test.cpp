#include "framework/helpers/ZembraKitText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/helpers/VerticallyAlignedLabel.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"

namespace zv {
namespace {

// Rows of the rendered image that hold dark pixels, as [first, last] in points; first > last when none.
struct InkRows {
  int first = 1 << 30;
  int last = -1;
  int pixels = 0;
};

InkRows inkOf(const platform::Image& image) {
  InkRows ink;
  for (int y = 0; y < image.pixelHeight(); ++y)
    for (int x = 0; x < image.pixelWidth(); ++x) {
      auto p = image.pixelAt(x, y);
      if (p.r + p.g + p.b > 3 * 160) continue;
      ++ink.pixels;
      ink.first = std::min(ink.first, y);
      ink.last = std::max(ink.last, y);
    }
  return ink;
}

// Black text on white in a label of the given height, the text at the top.
std::shared_ptr<platform::Image> drawText(const std::string& text, double width, double height, double fontSize) {
  auto label = VerticallyAlignedLabel::fromInterfaceFile(platform::Rect(0, 0, width, height));
  label->text = text;
  label->font = platform::Font::systemFont(fontSize);
  label->numberOfLines = 0;
  label->lineBreakMode = platform::LineBreakMode::WordWrap;
  label->backgroundColor = platform::Color::whiteColor();
  return platform::Renderer(1).render(*label);
}

TEST(ZembraKitText, MeasuredHeightHoldsEveryLineTheRendererDraws) {
  struct Case {
    const char* text;
    double width;
    double fontSize;
  };
  const Case cases[] = {
      {"Open today", 200, 10},
      {"We open at seven every morning from Monday, with fresh bread from the bakery next door.", 150, 14},
      {"Thank you for a wonderful first year! Every guest who shows this message at the counter gets a slice of "
       "cake with their coffee.",
       310, 14},
      {"First line\nSecond line\n\nFourth after an empty one", 220, 12},
      {"Antidisestablishmentarianism", 60, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    platform::Size size = ZembraKitText::calcTextHeight(std::string(c.text), c.width, c.fontSize);
    double lineHeight = platform::Font::systemFont(c.fontSize).lineHeight();
    EXPECT_GT(size.height, 0);
    EXPECT_LE(size.width, c.width);
    EXPECT_DOUBLE_EQ(std::fmod(size.height, lineHeight), 0) << "whole lines only";

    // Drawn with room to spare, the text ends within the measured height...
    InkRows roomy = inkOf(*drawText(c.text, c.width, size.height + 4 * lineHeight, c.fontSize));
    ASSERT_GT(roomy.pixels, 0);
    EXPECT_LT(roomy.last, size.height);
    // ...its last line is in the last measured line, so no line is counted twice...
    EXPECT_GE(roomy.last, size.height - lineHeight);
    // ...and a box of exactly the measured height shows all of it.
    InkRows exact = inkOf(*drawText(c.text, c.width, size.height, c.fontSize));
    EXPECT_EQ(exact.pixels, roomy.pixels);
  }
}

TEST(ZembraKitText, DefaultsToTenPointsAndMeasuresNoTextAsNothing) {
  EXPECT_EQ(ZembraKitText::calcTextHeight(std::nullopt, 200).width, 0);
  EXPECT_EQ(ZembraKitText::calcTextHeight(std::nullopt, 200).height, 0);
  EXPECT_EQ(ZembraKitText::calcTextHeight(std::string("Hello"), 200).height,
            platform::Font::systemFont(10).lineHeight());
}

TEST(ZembraKitText, StopsAtTheHeightLimitOnAWholeLine) {
  std::string tall;
  double lineHeight = platform::Font::systemFont(10).lineHeight();
  int lines = static_cast<int>(ZembraKitText::kHeightLimit / lineHeight) + 50;
  for (int i = 0; i < lines; ++i) tall += "line\n";
  platform::Size size = ZembraKitText::calcTextHeight(tall, 200);
  EXPECT_LE(size.height, ZembraKitText::kHeightLimit);
  EXPECT_GT(size.height, ZembraKitText::kHeightLimit - lineHeight);
}

}  // namespace
}  // namespace zv
