// Reads the text of a QR code a picture shows (a camera frame, a file).
#pragma once
#include <optional>
#include <string>

namespace platform {

class Image;

class QrDecoder {
 public:
  // The UTF-8 text of the first QR code found in the picture (upright or
  // turned), or nullopt when it shows none that reads. Transparent pixels
  // count as white paper. Any thread.
  static std::optional<std::string> decode(const Image& image);
};

}  // namespace platform
