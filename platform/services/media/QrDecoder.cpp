#include "platform/services/media/QrDecoder.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "platform/ui/Image.h"

namespace platform {

std::optional<std::string> QrDecoder::decode(const Image& image) {
  cairo_surface_t* surface = image.surface();
  if (!surface) return std::nullopt;
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  if (!pixels || width <= 0 || height <= 0) return std::nullopt;

  // Premultiplied pixels put a transparent background to black, the colour
  // of the modules; laid over white the code keeps its contrast.
  std::vector<uint8_t> grey(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const unsigned uncovered = 255 - (p >> 24);
      const unsigned r = ((p >> 16) & 0xff) + uncovered;
      const unsigned g = ((p >> 8) & 0xff) + uncovered;
      const unsigned b = (p & 0xff) + uncovered;
      grey[static_cast<std::size_t>(y) * width + x] = ZXing::RGBToLum(r, g, b);
    }
  }

  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  ZXing::Result result =
      ZXing::ReadBarcode(ZXing::ImageView(grey.data(), width, height, ZXing::ImageFormat::Lum), hints);
  if (!result.isValid()) {
    // Codes printed light on dark (a white code on a black sign) read only
    // with the frame's brightness turned over.
    for (auto& value : grey) value = static_cast<uint8_t>(255 - value);
    result = ZXing::ReadBarcode(ZXing::ImageView(grey.data(), width, height, ZXing::ImageFormat::Lum), hints);
  }
  if (!result.isValid()) return std::nullopt;
  return result.text();
}

}  // namespace platform
