#include "framework/testing/PaintedImage.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zvtest {

namespace {

// Cairo's ARGB32 word: premultiplied by alpha.
uint32_t surfaceWord(platform::Image::Pixel p) {
  auto pm = [&](unsigned c) { return (c * p.a + 127) / 255; };
  return (uint32_t(p.a) << 24) | (pm(p.r) << 16) | (pm(p.g) << 8) | pm(p.b);
}

template <class Fill>
std::shared_ptr<platform::Image> imageFilledBy(int width, int height, double scale, Fill fill) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(s);
  fill(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
  cairo_surface_mark_dirty(s);
  auto image = platform::Image::fromSurface(s, scale);
  cairo_surface_destroy(s);
  return image;
}

}  // namespace

std::shared_ptr<platform::Image> paintedImage(int width, int height, const Paint& paint, double scale) {
  return imageFilledBy(width, height, scale, [&](unsigned char* data, int stride) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = surfaceWord(paint(x, y));
  });
}

// One row filled and copied down: the photo tests' pictures run to millions
// of pixels, and a call per pixel, unoptimised under the sanitizers, was
// most of their suites' time.
std::shared_ptr<platform::Image> solidImage(int width, int height, platform::Image::Pixel colour, double scale) {
  return imageFilledBy(width, height, scale, [&](unsigned char* data, int stride) {
    if (width <= 0 || height <= 0) return;
    std::fill_n(reinterpret_cast<uint32_t*>(data), width, surfaceWord(colour));
    for (int y = 1; y < height; ++y) std::memcpy(data + y * stride, data, size_t(width) * 4);
  });
}

platform::Data solidPng(int width, int height, platform::Image::Pixel colour) {
  return solidImage(width, height, colour)->pngData();
}

}  // namespace zvtest
