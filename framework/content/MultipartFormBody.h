// The one multipart/form-data body the app sends (wall posts, event photos):
// text parts in a fixed order, then the "image" file part ("zemphoto.jpg",
// image/jpeg) holding JPEG bytes or nothing, under a fixed boundary. A text
// that holds that boundary would end its part early and could add parts of
// its own, so such a body gets another one (boundaryFor). Every line ends
// in CR LF; text is sent as typed, in UTF-8. Stateless.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/ValueFwd.h"

namespace zv {

class MultipartFormBody {
 public:
  MultipartFormBody() = delete;
  using TextFields = std::vector<std::pair<std::string, std::string>>;
  static constexpr const char* kBoundary = "---------------------------ZEMBRAAPP-MULTIPARTFORM";
  static constexpr const char* kFileField = "image";
  static constexpr const char* kFileName = "zemphoto.jpg";

  // kBoundary, unless a text or the picture holds it: then unusedBoundary.
  static std::string boundaryFor(const TextFields& textFields, const platform::Data& jpeg);
  // base when no part holds it, else base + "-" + the lowest number that none holds.
  static std::string unusedBoundary(const std::string& base, const std::vector<std::string_view>& parts);
  // "multipart/form-data; boundary=<boundary>", the request's Content-Type.
  static std::string contentType(const std::string& boundary = kBoundary);
  // textFields in order, then the file part with jpeg (possibly empty).
  static platform::Data build(const TextFields& textFields, const platform::Data& jpeg,
                              const std::string& boundary = kBoundary);
};

}  // namespace zv
