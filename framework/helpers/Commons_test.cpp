/*
 * Checks the Commons helpers for colours, images and title labels against values worked out by
 * hand. Source images are painted pixel by pixel, passed through a helper, and the result is
 * probed at chosen pixels, with a small tolerance where blending or smoothing takes part. The main
 * screen's scale is shared state: the tests whose results hang on it set it before calling the
 * helper, so they do not depend on what an earlier test left there.
 */
#include "framework/helpers/Commons.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/testing/PaintedImage.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

using platform::Color;
using zv::Commons;

namespace {
// Each channel is divided by 255 and rounded to single precision before it becomes a double again.
// The tests compare colours with EXPECT_EQ, so dropping the float step would shift values such as
// 78/255 in their last digits. Alpha passes through unrounded.
Color bytes(int r, int g, int b, double a = 1) {
  auto c = [](int v) { return static_cast<double>(static_cast<float>(v / 255.0)); };
  return Color::rgba(c(r), c(g), c(b), a);
}
}  // namespace

TEST(Commons, ColorWithHexStringReadsAsThePlatformScanner) {
  struct Case {
    const char* text;
    Color expected;
  } cases[] = {
      {"FF0000", bytes(255, 0, 0)},
      {"0x00FF00", bytes(0, 255, 0)},
      {"  0X0000ff", bytes(0, 0, 255)},
      {"#FF0000", Color::black()},          // the number sign stops the reading at once
      {"80FF0000", bytes(255, 0, 0)},       // only the low 24 bits count
      {"1F4E79zz", bytes(0x1F, 0x4E, 0x79)},
      {"FFFFFFFFFF", bytes(255, 255, 255)}, // too big for 32 bits: all bits set
      {"0xZZZZ", Color::black()},
      {"FFFFF", bytes(0x0F, 0xFF, 0xFF)},
      {"FFF", Color::black()},
      {"FFFF", Color::black()},
      {"", Color::black()},
  };
  // Texts under five characters are black whatever their digits, so "FFFF" does not become
  // 0x00FFFF. Five digits are read as a plain number: "FFFFF" is 0x0FFFFF, hence red 0x0F with
  // green and blue full.
  for (const auto& c : cases) EXPECT_EQ(Commons::colorWithHexString(c.text), c.expected) << c.text;
}

// With an alpha the result is optional, so a short text gives nullopt here where the form without
// alpha gives black. The boundary is the same: four characters fail, five pass.
TEST(Commons, ColorWithHexStringAndAlphaGivesNothingForShortTexts) {
  EXPECT_FALSE(Commons::colorWithHexString("FFFF", 0.5).has_value());
  EXPECT_FALSE(Commons::colorWithHexString("", 0.5).has_value());
  EXPECT_EQ(Commons::colorWithHexString("FFFFF", 0.5), bytes(0x0F, 0xFF, 0xFF, 0.5));
  EXPECT_EQ(Commons::colorWithHexString("0A1F33", 0.5), bytes(0x0A, 0x1F, 0x33, 0.5));
}

namespace {

using Pixel = platform::Image::Pixel;
using zvtest::kBlue;
using zvtest::kRed;
const Pixel kClear{0, 0, 0, 0};

// The tolerance counts levels out of 255 and is inclusive, per channel and for alpha as well, so
// 126 to 130 all match 128.
bool near(Pixel a, Pixel b, int tolerance = 2) {
  auto close = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

std::string show(Pixel p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

}  // namespace

TEST(Commons, TintColoursWhereTheImageHasCoverageAtTheScreensScale) {
  // At scale 2 the 8 by 8 point result has 16 by 16 pixels, so a probe at (12, 2) looks at source
  // pixel (6, 1), the half-transparent green.
  platform::Screen::main().scale = 2;
  // Left half opaque red, top right half-transparent green, bottom right clear.
  auto icon = zvtest::paintedImage(8, 8, [](int x, int y) {
    if (x < 4) return kRed;
    return y < 4 ? Pixel{0, 255, 0, 128} : kClear;
  });
  auto tinted = Commons::imageWithOverlayColor(Color::rgba(0, 0, 1), icon);
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->size(), (platform::Size{8, 8}));
  EXPECT_EQ(tinted->pixelWidth(), 16);
  // Probed away from the region edges, which smoothing blends.
  struct Probe {
    int x, y;
    Pixel expected;
  } probes[] = {{0, 0, kBlue}, {3, 12, kBlue}, {12, 2, {0, 0, 255, 128}}, {14, 5, {0, 0, 255, 128}},
                {11, 11, kClear}, {15, 15, kClear}};
  for (const auto& p : probes)
    EXPECT_TRUE(near(tinted->pixelAt(p.x, p.y), p.expected)) << p.x << "," << p.y << " " << show(tinted->pixelAt(p.x, p.y));

  // An image with no coverage must stay wholly clear at its own size; a tint that filled the whole
  // rectangle would show up here as non-zero alpha.
  auto clear = Commons::imageWithOverlayColor(Color::red(), zvtest::solidImage(5, 3, kClear));
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->size(), (platform::Size{5, 3}));
  for (int y = 0; y < clear->pixelHeight(); ++y)
    for (int x = 0; x < clear->pixelWidth(); ++x) EXPECT_EQ(clear->pixelAt(x, y).a, 0);
}

TEST(Commons, MergeDrawsTheOverlayAtItsOwnSizeCutToTheBase) {
  auto base = zvtest::solidImage(4, 4, kRed);
  // Two columns: an opaque blue top, a half-transparent white middle, taller than the base.
  auto overlay = zvtest::paintedImage(2, 8, [](int, int y) {
    if (y < 2) return kBlue;
    return y < 3 ? Pixel{255, 255, 255, 128} : kClear;
  });
  auto merged = Commons::mergeImage(base, overlay);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->size(), (platform::Size{4, 4}));
  // At (0, 2) white of alpha 128 lies over opaque red: red stays 255, while green and blue rise
  // from 0 to about 255 * 128 / 255 = 128. (2, 0) is right of the two-column overlay and (1, 3) is
  // under its clear part, so both keep the base's red.
  struct Probe {
    int x, y;
    Pixel expected;
  } probes[] = {{0, 0, kBlue}, {1, 1, kBlue}, {2, 0, kRed}, {0, 2, {255, 128, 128, 255}}, {1, 3, kRed}, {3, 3, kRed}};
  for (const auto& p : probes)
    EXPECT_TRUE(near(merged->pixelAt(p.x, p.y), p.expected)) << p.x << "," << p.y << " " << show(merged->pixelAt(p.x, p.y));
}

TEST(Commons, TabIconsAreThirtyPointsAndKeepTheirPixelsOnScaleTwo) {
  // At scale 2 the pixels are kept and only the point size is halved, so 40 by 20 becomes 20 by 10
  // points. At scales 1 and 3 the image is redrawn to 30 by 30 pixels, which stretches 40 by 20
  // into a square.
  struct Case {
    double screenScale;
    int width, height;
    platform::Size points;
    int pixelWidth;
    bool samePixels;
  } cases[] = {
      {2, 60, 60, {30, 30}, 60, true},
      {1, 60, 60, {30, 30}, 30, false},
      {1, 40, 20, {30, 30}, 30, false},
      {2, 40, 20, {20, 10}, 40, true},
      {3, 60, 60, {30, 30}, 30, false},
  };
  for (const auto& c : cases) {
    platform::Screen::main().scale = c.screenScale;
    auto image = zvtest::solidImage(c.width, c.height, kRed);
    auto icon = Commons::scaleImageForDevice(image);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), c.points) << c.screenScale << " " << c.width;
    EXPECT_EQ(icon->pixelWidth(), c.pixelWidth) << c.screenScale << " " << c.width;
    // Comparing surfaces tells a shared pixel store from a redrawn one, which equal colours could
    // not.
    EXPECT_EQ(icon->surface() == image->surface(), c.samePixels);
    // The far corner is red only if the drawing reaches the last row and column.
    EXPECT_EQ(icon->pixelAt(icon->pixelWidth() - 1, icon->pixelHeight() - 1), kRed);
  }
}

TEST(Commons, ScaleImageStretchesAtScaleOne) {
  // A screen scale of 2 shows that scaleImage ignores it: the result is still 30 pixels wide at
  // scale 1.
  platform::Screen::main().scale = 2;
  auto halves = zvtest::paintedImage(40, 20, [](int x, int) { return x < 20 ? kRed : kBlue; });
  auto scaled = Commons::scaleImage(halves, {30, 30});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->scale(), 1);
  EXPECT_EQ(scaled->pixelWidth(), 30);
  EXPECT_EQ(scaled->pixelHeight(), 30);
  // The halves meet at 20 of 40 source columns, so at 15 of 30 here. Columns 5 and 25 lie well
  // clear of that edge, and rows 29 and 0 show that the stretch fills the full height.
  EXPECT_EQ(scaled->pixelAt(5, 29), kRed);
  EXPECT_EQ(scaled->pixelAt(25, 0), kBlue);
}

TEST(Commons, TitleLabelShowsTheTitleOfTheMomentInTheGivenColours) {
  platform::ViewController screen;
  screen.setTitle("Events");
  Commons::setTitleTextColor(screen, Color::red(), Color::black());
  auto label = std::dynamic_pointer_cast<platform::Label>(screen.navigationItem()->titleView);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "Events");
  EXPECT_EQ(label->frame(), platform::Rect(0, 0, 200, 44));
  EXPECT_EQ(label->textColor, Color::red());
  EXPECT_EQ(label->shadowColor, Color::black());
  EXPECT_EQ(label->shadowOffset, (platform::Size{0, 1}));
  EXPECT_EQ(label->font, platform::Font::boldSystemFont(20));
  EXPECT_EQ(label->textAlignment, platform::TextAlignment::Center);
  EXPECT_EQ(label->backgroundColor, Color::clear());
  // The label took the title's text when it was made, so a later title does not reach it until
  // setTitleTextColor is called again.
  screen.setTitle("Later");
  EXPECT_EQ(label->text, "Events");

  Commons::setTitleTextColor(screen, std::nullopt, Color::black());
  auto plain = std::dynamic_pointer_cast<platform::Label>(screen.navigationItem()->titleView);
  ASSERT_TRUE(plain);
  // Without a text colour the label keeps the one a fresh Label starts with.
  EXPECT_EQ(plain->textColor, platform::Label().textColor);
  EXPECT_EQ(plain->text, "Later");
}
