// Test images painted pixel by pixel, and their PNG bytes, for tests that
// check drawing on pixels or serve pictures from a test server.
#pragma once
#include <functional>
#include <memory>

#include "platform/ui/Image.h"

namespace zvtest {

using Paint = std::function<platform::Image::Pixel(int x, int y)>;

inline constexpr platform::Image::Pixel kRed{255, 0, 0, 255};
inline constexpr platform::Image::Pixel kBlue{0, 0, 255, 255};

std::shared_ptr<platform::Image> paintedImage(int width, int height, const Paint& paint, double scale = 1);
std::shared_ptr<platform::Image> solidImage(int width, int height, platform::Image::Pixel colour, double scale = 1);
// PNG bytes of a solid picture.
platform::Data solidPng(int width, int height, platform::Image::Pixel colour);

}  // namespace zvtest
