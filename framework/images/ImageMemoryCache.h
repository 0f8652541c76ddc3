// Decoded pictures kept in memory by address, so a picture shown again (a
// row scrolled back, a header on every panel) is neither read nor decoded a
// second time. Least recently used go first once the pixels pass the cap.
// Main thread only.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace zv {

class ImageMemoryCache {
 public:
  ImageMemoryCache() = delete;

  static std::shared_ptr<platform::Image> imageForURL(const std::string& url);
  static void setImage(const std::string& url, std::shared_ptr<platform::Image> image);
  static void removeAll();
  // Bytes of decoded pixels kept at most. Each picture counts at its decoded
  // size whether it holds its pixels or only its bytes: what it holds comes
  // and goes as views draw it and let it go, and the cap bounds the most.
  static void setCapacity(std::size_t bytes);
  static std::size_t cost();
};

}  // namespace zv
