/*
 * Compares two pictures pixel by pixel and puts a mismatch into words. The path form loads both
 * files and hands the decoded pictures to the image form, which holds the only rule for what
 * counts as a match.
 */
#include "platform/ui/testing/GoldenPicture.h"

#include <algorithm>
#include <cstdlib>

namespace zvtest {

std::string differenceFromGolden(const platform::Image& picture, const platform::Image& golden) {
  if (picture.pixelWidth() != golden.pixelWidth() || picture.pixelHeight() != golden.pixelHeight())
    return std::to_string(picture.pixelWidth()) + "x" + std::to_string(picture.pixelHeight()) + " pixels, the golden " +
           std::to_string(golden.pixelWidth()) + "x" + std::to_string(golden.pixelHeight());
  long off = 0;
  for (int y = 0; y < picture.pixelHeight(); ++y)
    for (int x = 0; x < picture.pixelWidth(); ++x) {
      // Sizes are equal by now, so x and y are valid in both.
      auto a = picture.pixelAt(x, y), b = golden.pixelAt(x, y);
      // The worst channel decides, so a pixel counts once however many channels are off.
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      if (d > 48) ++off;
    }
  // The division rounds down: 100 x 50 pixels allow 25, and fewer than 200 pixels allow none.
  long allowed = static_cast<long>(picture.pixelWidth()) * picture.pixelHeight() / 200;
  if (off <= allowed) return {};
  return std::to_string(off) + " pixels differ (at most " + std::to_string(allowed) + " may)";
}

std::string differenceFromGolden(const std::filesystem::path& picture, const std::filesystem::path& golden) {
  auto shot = platform::Image::fromFile(picture);
  if (!shot) return "no picture " + picture.string();
  auto kept = platform::Image::fromFile(golden);
  if (!kept) return "no golden picture " + golden.string();
  return differenceFromGolden(*shot, *kept);
}

}  // namespace zvtest
