/*
 * Builds small pictures, PNG and JPEG bytes in memory, some of them damaged on purpose, and checks
 * what decoding, drawing and encoding make of them. The helpers at the top take a function from x
 * and y to a colour, so a test can state the pixels it expects by the same rule that painted them.
 * Many tests compare two routes to one picture, such as decoding at once and decoding when needed,
 * or scaling and drawing. Lossless routes are mostly compared exactly; JPEG and half-transparent
 * pixels get a small tolerance.
 */
#include "platform/ui/Image.h"
#include "platform/ui/ImageJpeg.h"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/ui/BitmapContext.h"
#include "platform/ui/testing/LargePicture.h"
#include "testing/TempDir.h"

namespace platform {
namespace {

using Pixel = Image::Pixel;
using Paint = std::function<Pixel(int x, int y)>;

// Colours with full or no coverage survive premultiplying unchanged, so tests can compare them
// exactly after a PNG round trip.
const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kGreen{0, 255, 0, 255};
const Pixel kClear{0, 0, 0, 0};

// Writes the colours straight into a cairo surface, premultiplying each one. The image takes its
// own reference on the surface, so the one held here is dropped before returning.
std::shared_ptr<Image> paintedImage(int w, int h, const Paint& paint, double scale = 1) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Pixel p = paint(x, y);
      // Premultiplies with rounding to the nearest: 200 at alpha 128 is (25600 + 127) / 255 = 100.
      auto pm = [&](unsigned c) { return (c * p.a + 127) / 255; };
      *reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s) + x * 4) =
          (uint32_t(p.a) << 24) | (pm(p.r) << 16) | (pm(p.g) << 8) | pm(p.b);
    }
  // cairo must be told that the pixels changed behind its back, or it may go on using what it had
  // cached of the surface.
  cairo_surface_mark_dirty(s);
  auto image = Image::fromSurface(s, scale);
  cairo_surface_destroy(s);
  return image;
}

// Encodes through the image's own PNG writer. The check here reports a failed encoding at its
// source and not as a puzzling decode failure later.
Data pngBytes(int w, int h, const Paint& paint) {
  Data out = paintedImage(w, h, paint)->pngData();
  EXPECT_FALSE(out.empty());
  return out;
}

// An APP1 block holding only IFD0's orientation tag, big-endian.
std::string exifWithOrientation(int orientation) {
  const unsigned char block[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, (unsigned char)orientation, 0, 0, 0, 0, 0, 0};
  // The length is given explicitly because the block holds zero bytes, at which a plain C string
  // would end.
  return std::string(reinterpret_cast<const char*>(block), sizeof block);
}

// Encodes with libjpeg directly, so the decoding tests do not lean on jpegRepresentation. Alpha is
// ignored, a grey picture takes its level from the red channel, and an exifOrientation of 0 writes
// no EXIF block.
Data jpegBytes(int w, int h, const Paint& paint, int exifOrientation = 0, bool gray = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = gray ? 1 : 3;
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  // The same sampling for all components keeps colour at full resolution. With the usual halved
  // colour, the edge between red and blue would smear into neighbouring pixels.
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  // Extra markers must come after compression starts and before the first row is written; libjpeg
  // refuses them at any other time.
  if (exifOrientation) {
    std::string exif = exifWithOrientation(exifOrientation);
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()), exif.size());
  }
  std::vector<unsigned char> row(w * c.input_components);
  // libjpeg advances next_scanline as rows are written, so it serves as both the loop counter and
  // the y passed to paint.
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      Pixel p = paint(x, int(c.next_scanline));
      if (gray) {
        row[x] = p.r;
      } else {
        row[x * 3] = p.r, row[x * 3 + 1] = p.g, row[x * 3 + 2] = p.b;
      }
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  // Finishing writes out the last data and sets buffer and size; before this they do not describe
  // the whole file. The buffer is malloc'd by libjpeg and is the caller's to free.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Data out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

// A PNG whose header claims width x height, with valid checksums and no data.
Data pngHeaderOnly(uint32_t width, uint32_t height) {
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string{8, 6, 0, 0, 0};
  // A PNG checksum covers the chunk's type and data but not its length, so it is taken over the
  // string that starts with IHDR.
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), ihdr.size());
  // The 13 is the length of the data alone: two 4-byte sizes and 5 single bytes, without the 4
  // letters of the type.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc);
}

// Compares each channel on its own, so a failure shows which one is off; where names the spot in
// the message.
void expectNear(Pixel actual, Pixel expected, int tolerance, const std::string& where) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
  EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

// The boundary is at w / 2 in whole pixels: for 60 columns, 0 to 29 are red and 30 to 59 blue.
Paint leftRedRightBlue(int w) {
  return [w](int x, int) { return x < w / 2 ? kRed : kBlue; };
}

// Covers an opaque, a half-transparent and a clear pixel, then the same bytes at scale 2, where
// the 4 x 3 pixels stay and the size halves to 2 x 1.5 points.
TEST(Image, DecodesPngPixelsAndSizeInPoints) {
  Data bytes = pngBytes(4, 3, [](int x, int y) {
    if (x == 1 && y == 0) return Pixel{0, 255, 0, 128};
    if (x == 2 && y == 2) return kClear;
    return kRed;
  });
  auto image = Image::fromData(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (Size{4, 3}));
  EXPECT_EQ(image->pixelAt(0, 0), kRed);
  // Alpha 128 is stored premultiplied and divided out again when read, and each step may round,
  // hence the tolerance.
  expectNear(image->pixelAt(1, 0), Pixel{0, 255, 0, 128}, 2, "half-transparent green");
  EXPECT_EQ(image->pixelAt(2, 2), kClear);
  EXPECT_EQ(image->pixelAt(4, 0), kClear) << "outside the bitmap";

  auto doubled = Image::fromData(bytes, 2);
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->size(), (Size{2, 1.5}));
  EXPECT_EQ(doubled->pixelWidth(), 4);
}

// A PNG of the given libpng format (its colour type and channels), w x h of
// the one pixel, written by libpng itself.
Data pngOfFormat(png_uint_32 format, int w, int h, const std::vector<uint8_t>& pixel) {
  // Goes round the image's own writer, which starts from ARGB32 surfaces, so that the decoder
  // meets grey and plain RGB files too.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
  png_alloc_size_t size = 0;
  // With no buffer given, libpng only reports how many bytes the file needs; the second call
  // writes them.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  Data out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  // The second call sets size to the bytes really written, so the string is trimmed to that.
  out.resize(size);
  return out;
}

// Every colour type comes out with its channels in their places and its
// alpha premultiplied as the surface holds it (the splash art is an opaque
// RGB file).
TEST(Image, PngColourTypesDecodeToTheirPixels) {
  // Each case fills a 3 x 2 picture with one colour. The channels differ within the RGB cases, so
  // swapped channels would show, and grey is expected to spread over all three.
  struct Case {
    const char* what;
    png_uint_32 format;
    std::vector<uint8_t> bytes;
    Pixel expected;
  } cases[] = {
      {"opaque rgb", PNG_FORMAT_RGB, {10, 120, 230}, Pixel{10, 120, 230, 255}},
      {"rgba, opaque", PNG_FORMAT_RGBA, {200, 30, 90, 255}, Pixel{200, 30, 90, 255}},
      {"rgba, half transparent", PNG_FORMAT_RGBA, {200, 30, 90, 128}, Pixel{200, 30, 90, 128}},
      {"rgba, clear", PNG_FORMAT_RGBA, {200, 30, 90, 0}, kClear},
      {"grey", PNG_FORMAT_GRAY, {77}, Pixel{77, 77, 77, 255}},
      {"grey with alpha", PNG_FORMAT_GA, {77, 64}, Pixel{77, 77, 77, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = Image::fromData(pngOfFormat(c.format, 3, 2, c.bytes));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{3, 2}));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        expectNear(image->pixelAt(x, y), c.expected, 2, std::to_string(x) + "," + std::to_string(y));
    // What a view draws is the premultiplied word itself.
    const uint32_t word = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image->surface()) +
                                                             cairo_image_surface_get_stride(image->surface()) + 8);
    // The word read above is the pixel at x 2 in row 1: one stride down, then 8 bytes along at 4
    // bytes a pixel. For red 200 at alpha 128 its red byte should be about 100, not 200.
    const unsigned a = word >> 24;
    EXPECT_EQ(a, c.expected.a);
    EXPECT_NEAR((word >> 16) & 0xFF, (c.expected.r * a + 127) / 255, 2);
    EXPECT_NEAR(word & 0xFF, (c.expected.b * a + 127) / 255, 2);
  }
}

// Both files hold the same 60 x 40 pixels, so the difference in scale and size can come only from
// the name. At scale 2 that is 30 x 20 points.
TEST(Image, FileNamedAt2xLoadsAtScaleTwo) {
  zvtest::TempDir dir;
  Data bytes = pngBytes(60, 40, leftRedRightBlue(60));
  for (const char* name : {"icon.png", "icon@2x.png"}) std::ofstream(dir.path() / name, std::ios::binary) << bytes;

  auto plain = Image::fromFile(dir.path() / "icon.png");
  auto retina = Image::fromFile(dir.path() / "icon@2x.png");
  ASSERT_TRUE(plain && retina);
  EXPECT_EQ(plain->scale(), 1);
  EXPECT_EQ(plain->size(), (Size{60, 40}));
  EXPECT_EQ(retina->scale(), 2);
  EXPECT_EQ(retina->size(), (Size{30, 20}));
  EXPECT_FALSE(Image::fromFile(dir.path() / "missing.png"));
}

// A file decoded when needed is the picture fromFile gives: its size, scale
// and name at once, no pixels of its own until something asks for them.
TEST(Image, FileDecodedWhenNeededIsThePictureFromFile) {
  // The directory object must outlive the loads below, which read files from it.
  zvtest::TempDir dir;
  const Data png = pngBytes(60, 40, leftRedRightBlue(60));
  struct Case {
    const char* name;
    Data bytes;
  } cases[] = {
      {"splash.png", png},
      {"splash@2x.png", png},
      {"photo.png", jpegBytes(30, 20, leftRedRightBlue(30))},  // a JPEG, whatever its name
      {"large.png", zvtest::largeFlatPng(3000, 3000)},          // over the limit: decoded scaled down
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir.path() / c.name, std::ios::binary) << c.bytes;
    auto expected = Image::fromFile(dir.path() / c.name);
    auto whenNeeded = Image::fromFileDecodedWhenNeeded(dir.path() / c.name);
    ASSERT_TRUE(expected && whenNeeded);
    // Checked before anything asks for pixels. The pixel reads further down are what make them,
    // and the same call must then answer true.
    EXPECT_FALSE(whenNeeded->holdsPixels());
    EXPECT_EQ(whenNeeded->size(), expected->size());
    EXPECT_EQ(whenNeeded->scale(), expected->scale());
    EXPECT_EQ(whenNeeded->name(), expected->name());
    ASSERT_EQ(whenNeeded->pixelWidth(), expected->pixelWidth());
    // Takes the two ends of row 1 and the last column of its left half. For 60 columns these are
    // 0, 29 and 59, so a shifted boundary would show.
    for (int x : {0, expected->pixelWidth() / 2 - 1, expected->pixelWidth() - 1})
      EXPECT_EQ(whenNeeded->pixelAt(x, 1), expected->pixelAt(x, 1)) << x;
    EXPECT_TRUE(whenNeeded->holdsPixels());
  }
  EXPECT_FALSE(Image::fromFileDecodedWhenNeeded(dir.path() / "missing.png"));

  // Damaged past a sound header: refused at once, as fromFile refuses it.
  std::ofstream(dir.path() / "damaged.png", std::ios::binary) << png.substr(0, 40) + std::string(png.size() - 40, '\x55');
  // The 40 bytes kept include the 8-byte signature and the 25-byte header chunk, 33 in all, so the
  // header still reads well and the damage lies behind it.
  EXPECT_FALSE(Image::fromFile(dir.path() / "damaged.png"));
  EXPECT_FALSE(Image::fromFileDecodedWhenNeeded(dir.path() / "damaged.png"));
}

// The 16 columns change colour at x 8, which is also the edge of an 8 x 8 JPEG block. The samples
// at 2 and 13 sit inside blocks of one colour, so little is lost to compression.
TEST(Image, DecodesColourAndGreyJpeg) {
  auto colour = Image::fromData(jpegBytes(16, 8, leftRedRightBlue(16)));
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->size(), (Size{16, 8}));
  EXPECT_EQ(colour->orientation(), ImageOrientation::Up);
  expectNear(colour->pixelAt(2, 4), kRed, 6, "left half");
  expectNear(colour->pixelAt(13, 4), kBlue, 6, "right half");

  // The 0 leaves out the EXIF block and true asks for a single-channel file, whose level must come
  // back in all three colour channels.
  auto grey = Image::fromData(jpegBytes(8, 8, [](int, int) { return Pixel{100, 100, 100, 255}; }, 0, true));
  ASSERT_TRUE(grey);
  expectNear(grey->pixelAt(3, 3), Pixel{100, 100, 100, 255}, 2, "grey");
}

// The left half is opaque red and the right half is never painted, so one picture shows both that
// colour survives and that missing coverage turns white.
TEST(Image, EncodesJpegThatDecodesToItsPixelsWithTransparencyOnWhite) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 8);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_rectangle(cr, 0, 0, 8, 8);
  cairo_fill(cr);  // the right half stays transparent
  cairo_destroy(cr);
  auto picture = Image::fromSurface(surface);
  cairo_surface_destroy(surface);
  ASSERT_TRUE(picture);

  // A quality of 0.85 reaches libjpeg as 85, which is lossy; the pixels below are therefore
  // compared with a tolerance of 8.
  Data bytes = jpegRepresentation(*picture, 0.85);
  // Must stop the test when the encoding is empty, since the next lines index the first two bytes.
  ASSERT_GT(bytes.size(), 2u);
  // Every JPEG starts with the marker bytes FF D8.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
  auto decoded = Image::fromData(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), (Size{16, 8}));
  expectNear(decoded->pixelAt(2, 4), kRed, 8, "opaque half");
  // An unpainted pixel is stored as 0, and over white each channel becomes 0 + 255 - 0 = 255.
  expectNear(decoded->pixelAt(13, 4), Pixel{255, 255, 255, 255}, 8, "transparent half");
}

// Decoding only tags the picture with its orientation; the stored pixels stay 16 x 8 while the
// size reads 8 x 16. Encoding to PNG applies the turn, so the second decode must come out Up with
// the turned pixels.
TEST(Image, JpegKeepsExifOrientationAndEncodesUpright) {
  // Stored 16 x 8, left red and right blue; orientation 6 turns it a quarter
  // clockwise to stand upright, so red ends on top.
  auto image = Image::fromData(jpegBytes(16, 8, leftRedRightBlue(16), 6));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->orientation(), ImageOrientation::Right);
  EXPECT_EQ(image->size(), (Size{8, 16}));

  auto upright = Image::fromData(image->pngData());
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->orientation(), ImageOrientation::Up);
  EXPECT_EQ(upright->size(), (Size{8, 16}));
  // Rows 2 and 13 of 16 lie well inside the two halves, away from the boundary at row 8.
  expectNear(upright->pixelAt(4, 2), kRed, 8, "top");
  expectNear(upright->pixelAt(4, 13), kBlue, 8, "bottom");

  // Orientation 8 is the opposite quarter turn, so a decoder that mixed up 6 and 8 would put red
  // at the wrong end.
  auto left = Image::fromData(jpegBytes(16, 8, leftRedRightBlue(16), 8));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->orientation(), ImageOrientation::Left);
  auto leftUpright = Image::fromData(left->pngData());
  expectNear(leftUpright->pixelAt(4, 13), kRed, 8, "a quarter anticlockwise puts red at the bottom");
}

// A JPEG whose frame header claims rows rows: the data holds what it held.
Data jpegClaimingRows(Data jpeg, uint16_t rows) {
  // Searches for the FF C0 marker of a baseline frame header, starting after the two bytes of the
  // start marker. The bound i + 9 keeps the bytes changed below inside the data; without such a
  // header the result is empty.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
      // The row count follows the 2-byte marker, a 2-byte length and a 1-byte precision, so it
      // starts at offset 5, high byte first. 40000 is written as 9C 40.
      jpeg[i + 5] = char(rows >> 8);
      jpeg[i + 6] = char(rows & 0xFF);
      return jpeg;
    }
  return {};
}

// A PNG's bytes up to the end of its first image data chunk; empty when it
// has only one.
Data cutAfterFirstDataChunk(const Data& png) {
  auto be32 = [&](std::size_t at) {
    uint32_t v = 0;
    // The cast to unsigned matters: a plain char above 127 could be negative and would set the
    // higher bits of v.
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  std::size_t firstEnd = 0;
  // Walks the chunks after the 8-byte signature. Each takes 12 bytes besides its data: length,
  // type and checksum at 4 bytes apiece. The condition makes sure those 12 can be read before be32
  // looks at them.
  for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + be32(at)) {
    if (png.compare(at + 4, 4, "IDAT") != 0) continue;
    // Reached only at a second data chunk, which proves that cutting at the end of the first one
    // loses data.
    if (firstEnd) return png.substr(0, firstEnd);
    firstEnd = at + 12 + be32(at);
  }
  return {};
}

// Each case goes through both ways of loading, so the check made without decoding must refuse
// whatever the decoder refuses. The cases range from bytes that are no picture to sound headers
// with missing, damaged or oversized content.
TEST(Image, BytesThatDoNotDecodeGiveNoImage) {
  Data png = pngBytes(32, 32, leftRedRightBlue(32));
  Data jpeg = jpegBytes(32, 32, leftRedRightBlue(32));
  // Noise compresses badly, so 120 x 120 of it should fill more than one data chunk. A flat
  // picture would fit in one and leave nothing to cut between.
  Data cutBetweenChunks = cutAfterFirstDataChunk(pngBytes(120, 120, [](int x, int y) {
    return Pixel{static_cast<unsigned char>(x * 7919 + y * 104729), static_cast<unsigned char>(x * y),
                 static_cast<unsigned char>(x ^ y), 255};
  }));
  ASSERT_FALSE(cutBetweenChunks.empty()) << "the noise fits one data chunk";
  struct Case {
    const char* what;
    Data bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "<html>not found</html>"},
      {"png signature only", png.substr(0, 8)},
      {"png cut in half", png.substr(0, png.size() / 2)},
      {"png cut inside its last data", png.substr(0, png.size() - 20)},
      {"png with a corrupted body", png.substr(0, 40) + std::string(png.size() - 40, '\x55')},
      {"png claiming 40000 x 40000", pngHeaderOnly(40000, 40000)},
      {"png claiming zero width", pngHeaderOnly(0, 10)},
      {"png claiming 6300 x 6300 with no rows", pngHeaderOnly(6300, 6300)},
      {"large png cut short", zvtest::largeFlatPng(3000, 3000).substr(0, 200)},
      {"jpeg marker only", "\xFF\xD8\xFF"},
      {"jpeg header only", jpeg.substr(0, 200)},
      {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2)},
      {"jpeg start then garbage", std::string("\xFF\xD8\xFF", 3) + std::string(500, '\x13')},
      {"jpeg claiming 40000 rows", jpegClaimingRows(jpeg, 40000)},
      {"jpeg without its end marker", jpeg.substr(0, jpeg.size() - 2)},
      {"png cut between two of its data chunks", cutBetweenChunks},
      {"png with a byte of its data changed", [&] {
         Data damaged = png;
         // Flips one bit 20 bytes from the end. The last 12 bytes are the end chunk and the 4
         // before them the data's checksum, so the change falls in the data and the checksum no
         // longer matches.
         damaged[damaged.size() - 20] ^= 0x40;
         return damaged;
       }()},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Image::fromData(c.bytes)) << c.what;
    EXPECT_FALSE(Image::fromDataDecodedWhenNeeded(c.bytes)) << c.what << ", decoded when needed";
  }
}

// A picture kept as its bytes is checked without being decoded, and comes
// with the size, scale and orientation decoding gives, and with its pixels
// once drawn; a JPEG whose data ends before the rows it claims shows, as
// decoded, with the rest filled.
TEST(Image, DecodedWhenNeededIsWhatDecodingGives) {
  // Used twice below: as it is, and with its 32 rows claimed to be 64.
  Data jpeg = jpegBytes(32, 32, leftRedRightBlue(32));
  struct Case {
    const char* what;
    Data bytes;
    double scale;
    long long maxPixels;
  } cases[] = {
      {"png at 2x", pngBytes(40, 20, leftRedRightBlue(40)), 2, Image::kMaxDecodedPixels},
      {"grey png with alpha", pngOfFormat(PNG_FORMAT_GA, 3, 2, {77, 64}), 1, Image::kMaxDecodedPixels},
      {"png past the limit", zvtest::largeFlatPng(3000, 3000, 0x80), 1, Image::kMaxDecodedPixels},
      {"png past a tile's limit", pngBytes(1024, 1024, leftRedRightBlue(1024)), 1, 512 * 512},
      {"jpeg", jpeg, 1, Image::kMaxDecodedPixels},
      {"jpeg turned by its exif", jpegBytes(16, 8, leftRedRightBlue(16), 6), 1, Image::kMaxDecodedPixels},
      {"jpeg past the limit", jpegBytes(2600, 1000, leftRedRightBlue(2600)), 1, Image::kMaxDecodedPixels},
      {"jpeg claiming more rows than it holds", jpegClaimingRows(jpeg, 64), 1, Image::kMaxDecodedPixels},
      // Decoded to be checked: its data may be whole.
      {"png without its end chunk", [] {
         Data png = pngBytes(32, 32, leftRedRightBlue(32));
         // The 12 bytes cut off are the whole end chunk, which carries no data: length, type and
         // checksum. The picture's own data stays complete.
         return png.substr(0, png.size() - 12);
       }(), 1, Image::kMaxDecodedPixels},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both calls get the same bytes, scale and limit, so any difference below comes from when the
    // decoding happens.
    auto decoded = Image::fromData(c.bytes, c.scale, c.maxPixels);
    auto kept = Image::fromDataDecodedWhenNeeded(c.bytes, c.scale, c.maxPixels);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(kept);
    // Must come before the name is compared, as that needs the pixels.
    EXPECT_FALSE(kept->holdsPixels());
    EXPECT_EQ(kept->pixelWidth(), decoded->pixelWidth());
    EXPECT_EQ(kept->pixelHeight(), decoded->pixelHeight());
    EXPECT_DOUBLE_EQ(kept->scale(), decoded->scale());
    EXPECT_EQ(kept->orientation(), decoded->orientation());
    // These pictures come from no file, so the name is a hash of pixels and size, and equal names
    // stand for equal pixels.
    EXPECT_EQ(kept->name(), decoded->name()) << "the same pixels where drawn";
  }
}

// A picture whose header claims more pixels than a phone needs is decoded
// scaled down to the limit, keeping its size in points (so a page or a row
// lays out as before) and its colours, left and right where they were.
TEST(Image, LargePicturesDecodeScaledDownToThePixelLimit) {
  // maxPixels is the limit asked for, points the size that must survive, and left and right the
  // colours expected near the two edges. An absent colour skips that check.
  struct Case {
    const char* what;
    Data bytes;
    long long maxPixels;
    Size points;
    std::optional<Pixel> left, right;
  } cases[] = {
      {"flat grey png of 6300 x 6300 (small to download)", zvtest::largeFlatPng(6300, 6300, 0x80),
       Image::kMaxDecodedPixels, {6300, 6300}, Pixel{0x80, 0x80, 0x80, 255}, Pixel{0x80, 0x80, 0x80, 255}},
      {"png with alpha, just past the limit", pngBytes(1800, 1200, leftRedRightBlue(1800)),
       Image::kMaxDecodedPixels, {1800, 1200}, kRed, kBlue},
      {"jpeg past the limit", jpegBytes(2600, 1000, leftRedRightBlue(2600)), Image::kMaxDecodedPixels,
       {2600, 1000}, kRed, kBlue},
      {"tile-sized limit", pngBytes(1024, 1024, leftRedRightBlue(1024)), 512 * 512, {1024, 1024}, kRed, kBlue},
      {"a limit asked above the phone's is not granted", zvtest::largeFlatPng(4000, 1000),
       Image::kMaxDecodedPixels * 4, {4000, 1000}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = Image::fromData(c.bytes, 1, c.maxPixels);
    ASSERT_TRUE(image);
    // Widened before multiplying, so that the product has the same type as the limits it is
    // compared with.
    const long long pixels = static_cast<long long>(image->pixelWidth()) * image->pixelHeight();
    // The limit that counts is the smaller of the two. Asking for four times kMaxDecodedPixels
    // must still give at most 2097152 pixels.
    EXPECT_LE(pixels, std::min(c.maxPixels, Image::kMaxDecodedPixels));
    // The lower bound catches a picture shrunk further than needed. For the limit of 512 * 512 =
    // 262144 at least 196608 pixels must remain.
    EXPECT_GE(pixels, std::min(c.maxPixels, Image::kMaxDecodedPixels) * 3 / 4);
    // Pixel counts are whole numbers, so the size in points may drift slightly when the scale is
    // lowered; one percent is allowed, 63 points for 6300.
    EXPECT_NEAR(image->size().width, c.points.width, c.points.width / 100);
    EXPECT_NEAR(image->size().height, c.points.height, c.points.height / 100);
    // Sampled one pixel in from the edge at half height, with a tolerance because scaling down
    // blends neighbouring pixels.
    if (c.left) expectNear(image->pixelAt(1, image->pixelHeight() / 2), *c.left, 12, "left");
    if (c.right) expectNear(image->pixelAt(image->pixelWidth() - 2, image->pixelHeight() / 2), *c.right, 12, "right");
  }
  // Within the limit nothing changes.
  auto small = Image::fromData(pngBytes(40, 20, leftRedRightBlue(40)), 2);
  ASSERT_TRUE(small);
  // 800 pixels are far below the limit, so both the width and the scale of 2 must come through
  // untouched.
  EXPECT_EQ(small->pixelWidth(), 40);
  EXPECT_EQ(small->scale(), 2);
}

// The scale is passed again when decoding, and both pictures are then 2.5 x 2.5 points. All pixels
// are opaque, so premultiplying rounds nothing and they can be compared exactly.
TEST(Image, PngRoundTripKeepsPixelsAndScale) {
  auto original = paintedImage(5, 5, [](int x, int y) { return Pixel{uint8_t(x * 50), uint8_t(y * 50), 7, 255}; }, 2);
  auto back = Image::fromData(original->pngData(), 2);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), original->size());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back->pixelAt(x, y), original->pixelAt(x, y)) << x << "," << y;
}

// The icon has a black opaque cell, a white half-covered one and a clear one. Both covered cells
// must take the same tint, which shows that only the icon's alpha counts and not its colour.
TEST(Image, TintColoursCoverageAndKeepsTransparency) {
  auto icon = paintedImage(3, 1, [](int x, int) {
    Pixel cells[] = {Pixel{0, 0, 0, 255}, Pixel{255, 255, 255, 128}, kClear};
    return cells[x];
  });
  auto tinted = icon->tinted(Color::rgba(1, 0.5, 0));
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->size(), icon->size());
  // A green of 0.5 is 127.5 in bytes, so it may come out as 127 or 128.
  expectNear(tinted->pixelAt(0, 0), Pixel{255, 128, 0, 255}, 1, "opaque");
  expectNear(tinted->pixelAt(1, 0), Pixel{255, 128, 0, 128}, 2, "half covered");
  EXPECT_EQ(tinted->pixelAt(2, 0), kClear);

  // With no coverage anywhere, tinting must add nothing, not even at the edges.
  auto empty = paintedImage(4, 4, [](int, int) { return kClear; })->tinted(Color::red());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(empty->pixelAt(x, y), kClear);

  // Scale 2 redraws the same 3 x 1 points with twice the pixels each way, so the width becomes 6
  // pixels.
  auto atTwo = icon->tinted(Color::red(), 2);
  EXPECT_EQ(atTwo->size(), icon->size());
  EXPECT_EQ(atTwo->pixelWidth(), 6);
}

// The 2 x 2 overlay placed at 3,3 would reach to 5,5, but the base ends at 4,4. Only the pixel 3,3
// turns red and the result does not grow.
TEST(Image, MergeDrawsOverlayAtPointWithinBase) {
  auto base = paintedImage(4, 4, [](int, int) { return kBlue; });
  auto overlay = paintedImage(2, 2, [](int, int) { return kRed; });
  auto merged = base->merged(*overlay, Point{3, 3});
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->size(), (Size{4, 4}));
  EXPECT_EQ(merged->pixelAt(3, 3), kRed);
  EXPECT_EQ(merged->pixelAt(2, 2), kBlue);
  EXPECT_EQ(merged->pixelAt(3, 2), kBlue);

  auto halfOverlay = paintedImage(4, 4, [](int x, int) { return x < 2 ? kRed : kClear; });
  // Without a point the overlay starts at 0,0, and its clear right half must leave the blue
  // beneath it alone.
  auto over = base->merged(*halfOverlay);
  EXPECT_EQ(over->pixelAt(0, 0), kRed);
  EXPECT_EQ(over->pixelAt(3, 0), kBlue) << "transparent overlay shows the base";
}

TEST(Image, ScalingStretchesAndRetaggingKeepsPixels) {
  auto image = paintedImage(40, 20, leftRedRightBlue(40));
  // Stretches 40 x 20 into a square without keeping the proportions. The colours then meet at x
  // 15, and the samples at 5 and 25 lie well clear of that.
  auto square = image->scaledTo(Size{30, 30});
  ASSERT_TRUE(square);
  EXPECT_EQ(square->size(), (Size{30, 30}));
  EXPECT_EQ(square->scale(), 1);
  EXPECT_EQ(square->pixelAt(5, 29), kRed);
  EXPECT_EQ(square->pixelAt(25, 0), kBlue);
  // A size with a zero side has no bitmap, so the result is null and not an empty picture.
  EXPECT_FALSE(image->scaledTo(Size{0, 30}));

  auto retagged = image->withScale(2);
  EXPECT_EQ(retagged->size(), (Size{20, 10}));
  // The very same surface, not an equal copy: changing the scale neither redraws nor duplicates
  // pixels.
  EXPECT_EQ(retagged->surface(), image->surface());
}

// Scaling to the size a picture already has must give what drawing it on a
// clear bitmap of that size gives, byte for byte and by name, whichever way
// the result is made: half-transparent edges, another scale, a turned
// picture, a stretchable one and a size that differs by a point.
TEST(Image, ScalingToItsOwnSizeGivesWhatDrawingGives) {
  // Alpha runs through many values, for example 37 at 1,0 and 11 at 0,1, so a needless second
  // round of premultiplying would show in the bytes. x * 8 stays below 256 for the 30 columns
  // used.
  auto soft = [](int x, int y) {
    return Pixel{static_cast<unsigned char>(x * 8), static_cast<unsigned char>(y * 8), 200,
                 static_cast<unsigned char>((x * 37 + y * 11) % 256)};
  };
  struct Case {
    const char* name;
    std::shared_ptr<Image> image;
    Size size;
    double scale;
    std::shared_ptr<Image> drawnAs;  // what is drawn for the comparison, when not the image
  };
  // 30 pixels at scale 2 are 15 points, the size this picture is asked for in two cases: once at
  // its own scale and once at half the pixels.
  auto atTwo = paintedImage(30, 30, soft, 2);
  // Tagged as turned but stored unturned, so scaling it has to redraw the pixels even though the
  // size already matches.
  auto turned = paintedImage(30, 30, soft)->withScale(1, ImageOrientation::Left);
  const Case cases[] = {
      {"its own size", paintedImage(30, 30, soft), Size{30, 30}, 1, nullptr},
      {"its own size at 2x", atTwo, Size{15, 15}, 2, nullptr},
      {"2x pixels asked at 1x", atTwo, Size{15, 15}, 1, nullptr},
      {"turned", turned, turned->size(), 1, nullptr},
      // Scaled whole, caps and all.
      {"stretchable", paintedImage(30, 30, soft)->stretchable(10, 10), Size{30, 30}, 1, paintedImage(30, 30, soft)},
      {"a point wider", paintedImage(30, 30, soft), Size{31, 30}, 1, nullptr},
      {"from a PNG file's bytes", Image::fromData(pngBytes(30, 30, soft)), Size{30, 30}, 1, nullptr},
      {"decoded when needed", Image::fromDataDecodedWhenNeeded(pngBytes(30, 30, soft)), Size{30, 30}, 1, nullptr},
      {"decoded when needed, a point wider", Image::fromDataDecodedWhenNeeded(pngBytes(30, 30, soft)),
       Size{31, 30}, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.image);
    // Noted before scaling, since some cases start without pixels and the later drawing and
    // encoding will make them.
    const bool decodedBefore = c.image->holdsPixels();
    auto scaled = c.image->scaledTo(c.size, c.scale);
    // A picture not decoded yet is not decoded to be scaled to its own size.
    if (!decodedBefore && c.size == c.image->size()) {
      // Neither the source nor the result may have been decoded by the scaling; this has to be
      // checked before drawImage below needs the source's pixels.
      EXPECT_FALSE(c.image->holdsPixels());
      EXPECT_FALSE(scaled->holdsPixels());
    }
    BitmapContext drawn(c.size, c.scale);
    // The reference picture: drawn over a clear bitmap of the target size. The stretchable case
    // draws a plain copy instead, because drawing the stretchable one would keep its caps while
    // scaledTo stretches it whole.
    drawn.drawImage(c.drawnAs ? *c.drawnAs : *c.image, Rect(0, 0, c.size.width, c.size.height));
    auto expected = drawn.image();
    ASSERT_TRUE(scaled);
    ASSERT_TRUE(expected);
    EXPECT_EQ(scaled->size(), expected->size());
    EXPECT_EQ(scaled->scale(), expected->scale());
    EXPECT_EQ(scaled->orientation(), ImageOrientation::Up);
    EXPECT_FALSE(scaled->isStretchable());
    // Compares the encoded bytes, so a difference in a single pixel fails; the name then compares
    // the hash and size as a tree dump would show them.
    EXPECT_EQ(scaled->pngData(), expected->pngData());
    EXPECT_EQ(scaled->name(), expected->name());
  }
}

TEST(Image, StretchableKeepsCapsAndStretchesMiddle) {
  // 25 wide: 12 red, one green column, 12 blue.
  auto image = paintedImage(25, 10, [](int x, int) { return x < 12 ? kRed : x == 12 ? kGreen : kBlue; });
  // A left cap of 12 and a middle of one point leave 25 - 12 - 1 = 12 for the right cap. The top
  // cap of 0 means that the height stretches as a whole.
  auto stretchy = image->stretchable(12, 0);
  EXPECT_TRUE(stretchy->isStretchable());
  EXPECT_EQ(stretchy->leftCapWidth(), 12);
  EXPECT_EQ(stretchy->topCapHeight(), 0);
  EXPECT_EQ(stretchy->size(), image->size());

  // At 100 points wide the caps keep their 12 at each end, and the green column fills the 76
  // between them, x 12 to 87.
  BitmapContext context(Size{100, 20});
  context.drawImage(*stretchy, Rect(0, 0, 100, 20));
  auto drawn = context.image();
  // Row 15 lies beyond the picture's own 10 rows, so finding colour there also shows the vertical
  // stretch.
  for (int x : {0, 11}) EXPECT_EQ(drawn->pixelAt(x, 15), kRed) << x;
  // Stays one pixel inside the middle at both ends, leaving out 12 and 87, where scaling may blend
  // green with a cap.
  for (int x : {13, 50, 86}) EXPECT_EQ(drawn->pixelAt(x, 15), kGreen) << x;
  for (int x : {88, 99}) EXPECT_EQ(drawn->pixelAt(x, 15), kBlue) << x;
}

TEST(BitmapContext, DrawsFillsImagesAndTextAtScale) {
  // 40 x 30 points at scale 2 make a bitmap of 80 x 60 pixels. Drawing calls below take points,
  // while pixelAt takes pixels.
  BitmapContext context(Size{40, 30}, 2);
  ASSERT_TRUE(context.isValid());
  context.fillRect(Rect(0, 0, 40, 30), Color::whiteColor());
  // Placed at 1,1 and 4 points wide, it covers pixels 2 to 9 each way, so 9,9 is the last red one
  // and 10,10 is white again.
  context.drawImage(*paintedImage(4, 4, [](int, int) { return kRed; }), Point{1, 1});
  context.drawText("Hi", Rect(10, 5, 30, 20), Font::systemFont(14), Color::black());
  auto image = context.image();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (Size{40, 30}));
  EXPECT_EQ(image->pixelWidth(), 80);
  EXPECT_EQ(image->pixelAt(2, 2), kRed);
  EXPECT_EQ(image->pixelAt(9, 9), kRed) << "4 points are 8 pixels";
  EXPECT_EQ(image->pixelAt(10, 10), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(image->pixelAt(79, 59), (Pixel{255, 255, 255, 255}));
  // Counts pixels with a red channel below 128 within the text's rectangle: 10,5 and 30 x 20
  // points are pixels 20 to 79 across and 10 to 49 down. White and red both have 255 there, so
  // only the black text counts.
  int dark = 0;
  for (int y = 10; y < 50; ++y)
    for (int x = 20; x < 80; ++x) dark += image->pixelAt(x, y).r < 128;
  // A loose bound, as the exact shapes depend on the font that is found.
  EXPECT_GT(dark, 20) << "text drew ink";

  // A context with a zero side can still be constructed; it reports itself invalid and gives no
  // image.
  EXPECT_FALSE(BitmapContext(Size{0, 10}).isValid());
  EXPECT_FALSE(BitmapContext(Size{0, 10}).image());
}

}  // namespace
}  // namespace platform
