/*
 * Encodes a Cairo image as JPEG bytes in memory with libjpeg, one scanline at a time: each
 * premultiplied pixel is laid over white, packed as RGB and handed to the encoder. A libjpeg error
 * jumps back into the encoding function, which cleans up and returns empty data; a missing surface
 * or missing pixels give the same result.
 */
#include "features/events/EventPhotoJpeg.h"

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ui/Image.h"

namespace zv {

namespace {

struct EventJpegErrors {
  // Must stay the first member: the handler gets a pointer to manager and casts it to the whole
  // struct.
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};

[[noreturn]] void eventJpegFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<EventJpegErrors*>(info->err)->escape, 1);
}

}  // namespace

platform::Data eventPhotoJpeg(const platform::Image& photo, double quality) {
  cairo_surface_t* surface = photo.surface();
  if (!surface) return {};
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  if (width <= 0 || height <= 0 || !pixels) return {};

  // Built before setjmp, so a jump back never skips this vector's destructor.
  std::vector<unsigned char> line(static_cast<std::size_t>(width) * 3);
  jpeg_compress_struct info{};
  EventJpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = eventJpegFailed;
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
  // Reads in_color_space, so that field is set first; it also resets the quality, so
  // jpeg_set_quality comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(static_cast<int>(quality * 100 + 0.5), 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < height; ++y) {
    // Cairo may pad its rows, so each starts at y * stride, not y * width * 4.
    const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // ARGB32 is premultiplied: over white a channel becomes c + (255 - a).
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      // Half-transparent red, 0x80800000, has a = 128: red becomes 128 + 127 = 255, green and blue
      // 127.
      line[x * 3] = static_cast<unsigned char>(std::min(255u, ((p >> 16) & 0xffu) + 255 - a));
      line[x * 3 + 1] = static_cast<unsigned char>(std::min(255u, ((p >> 8) & 0xffu) + 255 - a));
      line[x * 3 + 2] = static_cast<unsigned char>(std::min(255u, (p & 0xffu) + 255 - a));
    }
    JSAMPROW rows[] = {line.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  platform::Data bytes(reinterpret_cast<const char*>(out), outSize);
  std::free(out);
  return bytes;
}

}  // namespace zv
