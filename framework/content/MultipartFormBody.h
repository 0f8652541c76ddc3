// The one multipart/form-data body the app sends (wall posts, event photos):
// text parts in a fixed order, then the "image" file part ("zemphoto.jpg",
// image/jpeg) holding JPEG bytes or nothing, under a fixed boundary. Every
// line ends in CR LF; text is sent as typed, in UTF-8. Stateless.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/ValueFwd.h"

namespace zv {

class MultipartFormBody {
 public:
  MultipartFormBody() = delete;
  static constexpr const char* kBoundary = "---------------------------ZEMBRAAPP-MULTIPARTFORM";
  static constexpr const char* kFileField = "image";
  static constexpr const char* kFileName = "zemphoto.jpg";

  // "multipart/form-data; boundary=<kBoundary>", the request's Content-Type.
  static std::string contentType();
  // textFields in order, then the file part with jpeg (possibly empty).
  static platform::Data build(const std::vector<std::pair<std::string, std::string>>& textFields,
                              const platform::Data& jpeg);
};

}  // namespace zv
