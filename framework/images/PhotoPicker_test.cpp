/*
 * Checks the upright redraw pixel by pixel for all eight orientations, then the formatter against
 * exact expected strings. The photo test stores one picture whose pixels all differ in colour,
 * relabels it with each orientation, and compares every stored pixel with the place where it
 * should land.
 */
#include "framework/images/PhotoPicker.h"

#include <gtest/gtest.h>

#include "framework/testing/PaintedImage.h"
#include "platform/ui/Image.h"

using platform::Image;
using platform::ImageOrientation;

namespace {

// A distinct colour for every stored pixel of a 3 x 2 photo.
Image::Pixel colourAt(int x, int y) {
  // Red is 40, 100 or 160 by column and green 200 or 110 by row, so a pixel in the wrong place
  // shows.
  return Image::Pixel{static_cast<uint8_t>(40 + 60 * x), static_cast<uint8_t>(200 - 90 * y), 77, 255};
}

}  // namespace

TEST(PhotoPicker, CorrectOrientationTurnsEveryOrientationUpright) {
  const int w = 3, h = 2;
  // Where stored pixel (x, y) stands once the photo is upright.
  struct Case {
    ImageOrientation orientation;
    bool turned;
    // A plain function pointer suffices: the lambdas capture nothing, as w and h are constants.
    std::pair<int, int> (*upright)(int x, int y);
  } cases[] = {
      {ImageOrientation::Up, false, [](int x, int y) { return std::pair{x, y}; }},
      {ImageOrientation::Down, false, [](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; }},
      {ImageOrientation::Left, true, [](int x, int y) { return std::pair{y, w - 1 - x}; }},
      {ImageOrientation::Right, true, [](int x, int y) { return std::pair{h - 1 - y, x}; }},
      {ImageOrientation::UpMirrored, false, [](int x, int y) { return std::pair{w - 1 - x, y}; }},
      {ImageOrientation::DownMirrored, false, [](int x, int y) { return std::pair{x, h - 1 - y}; }},
      {ImageOrientation::LeftMirrored, true, [](int x, int y) { return std::pair{y, x}; }},
      {ImageOrientation::RightMirrored, true, [](int x, int y) { return std::pair{h - 1 - y, w - 1 - x}; }},
  };
  auto stored = zvtest::paintedImage(w, h, colourAt, 2);
  for (const auto& c : cases) {
    // Scale 2 going in and scale 1 expected below show that the result is sized in pixels, not in
    // points.
    auto photo = stored->withScale(2, c.orientation);
    auto upright = zv::correctOrientation(*photo);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->orientation(), ImageOrientation::Up);
    EXPECT_EQ(upright->scale(), 1);
    EXPECT_EQ(upright->pixelWidth(), c.turned ? h : w) << int(c.orientation);
    EXPECT_EQ(upright->pixelHeight(), c.turned ? w : h) << int(c.orientation);
    // Even an Up photo is redrawn into a bitmap of its own.
    EXPECT_NE(upright->surface(), stored->surface());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // For Left, stored (0, 0) lands at (0, 2), the bottom left of the 2 x 3 result; for Right
        // it lands at (1, 0), the top right.
        auto [ux, uy] = c.upright(x, y);
        EXPECT_EQ(upright->pixelAt(ux, uy), colourAt(x, y)) << int(c.orientation) << " at " << x << "," << y;
      }
  }
}

TEST(PhotoPicker, Utf8DataWithFormatFillsPlaceholdersInOrder) {
  // The last argument ends in a percent sign: argument text is copied out and never read as
  // format.
  EXPECT_EQ(zv::utf8DataWithFormat("--%@\r\nContent-Disposition: form-data; name=\"%@\"\r\n\r\n%@\r\n",
                                   std::string("Bound"), "comment", std::string("Caf\xC3\xA9 100%")),
            "--Bound\r\nContent-Disposition: form-data; name=\"comment\"\r\n\r\nCaf\xC3\xA9 100%\r\n");
  // With one argument for two placeholders the second leaves nothing behind, and the unknown
  // conversions come out as typed. The zero byte case gives its lengths, 3 and 5, because a string
  // made from a bare literal would stop at the zero.
  struct Case {
    const char* label;
    std::string got, expected;
  } cases[] = {
      {"numbers", zv::utf8DataWithFormat("%d/%i/%u/%ld/%03d", -4, 7, 8u, 123456789012LL, 5), "-4/7/8/123456789012/005"},
      {"reals", zv::utf8DataWithFormat("%f|%.2f|%@", 1.5, 2.345, 0.25), "1.500000|2.35|0.25"},
      {"number as object", zv::utf8DataWithFormat("id=%@", 42), "id=42"},
      {"percent", zv::utf8DataWithFormat("100%% of %s", "it"), "100% of it"},
      {"missing argument", zv::utf8DataWithFormat("a%@b%@c", "x"), "axbc"},
      {"unknown conversion stays", zv::utf8DataWithFormat("50%n %p %", 1), "50%n %p %"},
      {"embedded zero kept", zv::utf8DataWithFormat("[%@]", std::string("a\0b", 3)), std::string("[a\0b]", 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.label;
}
