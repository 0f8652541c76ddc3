#include "features/community/WallPictures.h"

#include <jpeglib.h>

#include <algorithm>
#include <cairo.h>
#include <csetjmp>
#include <cstdlib>
#include <map>
#include <vector>

#include "framework/images/PhotoPicker.h"
#include "platform/foundation/Value.h"
#include "platform/services/store/Bundle.h"

namespace zv {

namespace {

struct WallJpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};

void wallJpegFailed(j_common_ptr info) {
  auto* errors = reinterpret_cast<WallJpegErrors*>(info->err);
  std::longjmp(errors->escape, 1);
}

}  // namespace

std::shared_ptr<platform::Image> WallPictures::named(const std::string& name) {
  static std::map<std::string, std::shared_ptr<platform::Image>> kept;
  auto found = kept.find(name);
  if (found != kept.end()) return found->second;
  std::string stem = name;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) stem.resize(stem.size() - 4);
  auto bundle = platform::Bundle::mainBundle();
  auto path = bundle ? bundle->pathForResource(stem, "png") : std::nullopt;
  auto picture = path ? platform::Image::fromFile(*path) : nullptr;
  if (picture) kept[name] = picture;
  return picture;
}

platform::Data WallPictures::jpegData(const platform::Image& photo, double quality) {
  auto upright = correctOrientation(photo);
  if (!upright || !upright->surface()) return {};
  cairo_surface_t* surface = upright->surface();
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  if (width <= 0 || height <= 0 || !pixels) return {};

  // Transparent parts go on white, as a photo saved from the platform would.
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  jpeg_compress_struct info{};
  WallJpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = wallJpegFailed;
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
  platform::Data bytes(reinterpret_cast<const char*>(out), outSize);
  std::free(out);
  return bytes;
}

}  // namespace zv
