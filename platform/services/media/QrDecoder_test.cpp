/*
 * Exercises the QR decoder with real codes: a helper writes a code as a PNG and loads it, and the
 * tests hand it to the decoder as it is, recoloured, turned inside a larger frame or cut in half.
 * The recolouring helper works on raw pixels, which gives exact control over alpha and brightness.
 * Helper failures are reported as expectations, so each test asserts its picture before
 * dereferencing it.
 */
#include "platform/services/media/QrDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/foundation/AppFolders.h"
#include "platform/services/testing/QrCodePicture.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Image.h"

namespace platform {
namespace {

// The dot size sets how large the code's modules are drawn; some tests pass 3 for a smaller
// picture than the default 4.
std::shared_ptr<Image> qrPicture(const std::string& text, int dotSize = 4) {
  auto file = AppFolders::tmp() / "code.png";
  EXPECT_TRUE(writeQrCodePng(file, text, dotSize)) << "is qrencode installed? (scripts/setup)";
  auto image = Image::fromFile(file);
  EXPECT_TRUE(image);
  return image;
}

// The code painted anew pixel by pixel: its dark dots in dark, the rest in
// light (premultiplied ARGB).
std::shared_ptr<Image> qrRepainted(const Image& code, uint32_t dark, uint32_t light) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, code.pixelWidth(), code.pixelHeight());
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < code.pixelHeight(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    // The source is plain dark on light, so its red channel alone, split at 128, tells a module
    // from the background.
    for (int x = 0; x < code.pixelWidth(); ++x) row[x] = code.pixelAt(x, y).r > 128 ? light : dark;
  }
  // The pixels were written behind cairo's back; it must be told before the surface is used again.
  cairo_surface_mark_dirty(s);
  auto repainted = Image::fromSurface(s);
  cairo_surface_destroy(s);
  return repainted;
}

struct Scanned {
  const char* name;
  std::string text;
};

class QrDecoderReads : public ::testing::TestWithParam<Scanned> {};

TEST_P(QrDecoderReads, TheTextTheCodeHolds) {
  auto image = qrPicture(GetParam().text);
  ASSERT_TRUE(image);
  EXPECT_EQ(QrDecoder::decode(*image), GetParam().text);
}

// The Utf8 literal is split before the 5 because a hex escape takes every hex digit that follows
// it. Long holds 603 characters, which calls for a much denser code than the others.
const Scanned kTexts[] = {
    {"Address", "https://example.com/menu?table=4&seat=2"},
    {"PlainText", "Hello"},
    {"Utf8", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC" "5"},
    {"Markup", "<b>bold</b> & <script>x()</script>"},
    {"Long", std::string(600, 'q') + "end"},
    {"LeadingDash", "-not an option"},
};
INSTANTIATE_TEST_SUITE_P(Texts, QrDecoderReads, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QrDecoder, ReadsACodeOnATransparentBackgroundAsOnPaper) {
  auto code = qrPicture("clear", 3);
  ASSERT_TRUE(code);
  // White turned transparent: premultiplied, the background reads black.
  auto clear = qrRepainted(*code, 0xff000000u, 0u);
  ASSERT_TRUE(clear);
  // The decoder adds 255 minus alpha to each channel: a clear pixel becomes 0 + 255 = 255, white,
  // while an opaque black one stays 0.
  EXPECT_EQ(QrDecoder::decode(*clear), "clear");
}

TEST(QrDecoder, ReadsACodePrintedWhiteOnBlack) {
  auto code = qrPicture("https://example.com/night", 3);
  ASSERT_TRUE(code);
  // Dark modules become white and the rest black, which sends the decoder to its second,
  // brightness-reversed attempt.
  auto inverted = qrRepainted(*code, 0xffffffffu, 0xff000000u);
  ASSERT_TRUE(inverted);
  EXPECT_EQ(QrDecoder::decode(*inverted), "https://example.com/night");
}

TEST(QrDecoder, ReadsACodeTurnedAndSmallInALargerFrame) {
  auto code = qrPicture("turned", 3);
  ASSERT_TRUE(code);
  BitmapContext frame(Size{480, 360});
  frame.fillRect(Rect(0, 0, 480, 360), Color::gray());
  cairo_t* cr = frame.cairo();
  // Cairo applies the last transform first: the code's centre moves to the origin, is turned a
  // quarter there, then goes to the frame's centre at 240, 180. Without the final shift it would
  // turn about its corner.
  cairo_translate(cr, 240, 180);
  cairo_rotate(cr, M_PI / 2);
  cairo_translate(cr, -code->size().width / 2, -code->size().height / 2);
  frame.drawImage(*code, Point{0, 0});
  auto image = frame.image();
  ASSERT_TRUE(image);
  EXPECT_EQ(QrDecoder::decode(*image), "turned");
}

TEST(QrDecoder, APictureWithoutACodeReadsNothing) {
  BitmapContext blank(Size{200, 200});
  blank.fillRect(Rect(0, 0, 200, 200), Color::whiteColor());
  EXPECT_EQ(QrDecoder::decode(*blank.image()), std::nullopt);

  // Half a code is no code.
  auto code = qrPicture("half");
  ASSERT_TRUE(code);
  BitmapContext cut(Size{code->size().width, code->size().height / 2});
  cut.drawImage(*code, Point{0, 0});
  EXPECT_EQ(QrDecoder::decode(*cut.image()), std::nullopt);
}

}  // namespace
}  // namespace platform
