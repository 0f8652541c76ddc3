#include "framework/testing/PaintedImage.h"

#include <cairo.h>

namespace zvtest {

std::shared_ptr<platform::Image> paintedImage(int width, int height, const Paint& paint, double scale) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      platform::Image::Pixel p = paint(x, y);
      auto pm = [&](unsigned c) { return (c * p.a + 127) / 255; };
      *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) =
          (uint32_t(p.a) << 24) | (pm(p.r) << 16) | (pm(p.g) << 8) | pm(p.b);
    }
  cairo_surface_mark_dirty(s);
  auto image = platform::Image::fromSurface(s, scale);
  cairo_surface_destroy(s);
  return image;
}

std::shared_ptr<platform::Image> solidImage(int width, int height, platform::Image::Pixel colour, double scale) {
  return paintedImage(width, height, [colour](int, int) { return colour; }, scale);
}

platform::Data solidPng(int width, int height, platform::Image::Pixel colour) {
  return solidImage(width, height, colour)->pngData();
}

}  // namespace zvtest
