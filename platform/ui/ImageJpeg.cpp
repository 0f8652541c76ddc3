/*
 * Turns a picture's premultiplied ARGB32 pixels into JPEG bytes in memory, one row at a time: each
 * row is laid over white in an RGB buffer and handed to libjpeg. libjpeg reports a fatal error
 * through a callback that must not return, so that callback jumps back into the encoder. The
 * encoder then gives empty data instead of ending the process.
 */
#include "platform/ui/ImageJpeg.h"

#include <jpeglib.h>

#include <algorithm>
#include <cairo.h>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

namespace platform {

namespace {

// manager must stay the first member: libjpeg holds a pointer to it, and the handler casts that
// pointer back to the whole struct.
struct JpegWriterErrors {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};

[[noreturn]] void jpegWriterFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegWriterErrors*>(info->err)->escape, 1);
}

}  // namespace

Data jpegRepresentation(const Image& picture, double quality) {
  cairo_surface_t* surface = picture.surface();
  if (!surface) return {};
  // Finishes any pending cairo drawing before the pixels are read straight from memory.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  if (width <= 0 || height <= 0 || !pixels) return {};

  // Transparent parts go on white, as a photo saved from the platform would.
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  jpeg_compress_struct info{};
  JpegWriterErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegWriterFailed;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  if (setjmp(errors.escape)) {
    jpeg_destroy_compress(&info);
    std::free(out);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Rounded to the nearest whole step and held to 1..100: 0.85 gives 85, and 0 gives 1.
  jpeg_set_quality(&info, std::clamp(static_cast<int>(quality * 100 + 0.5), 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < height; ++y) {
    const auto* source = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = source[x];
      unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // Premultiplied: over white the channel is c + (255 - a).
      row[x * 3] = static_cast<unsigned char>(std::min(255u, r + 255 - a));
      row[x * 3 + 1] = static_cast<unsigned char>(std::min(255u, g + 255 - a));
      row[x * 3 + 2] = static_cast<unsigned char>(std::min(255u, b + 255 - a));
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Copied only after compression has finished, which is when libjpeg sets the final buffer and
  // size.
  Data bytes(reinterpret_cast<const char*>(out), outSize);
  std::free(out);
  return bytes;
}

}  // namespace platform
