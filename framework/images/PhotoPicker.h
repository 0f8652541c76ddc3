// Helpers for photos the user picks and sends: upright pixels for a camera
// photo, and form bodies as UTF-8 bytes for the multipart uploads of the
// community screens. Stateless; the drawing runs on the main thread.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/ValueFwd.h"

namespace platform {
class Image;
}

namespace zv {

// A new image of the photo's pixels turned upright (orientation up), at
// scale 1: a left or right photo of w x h pixels becomes h x w.
std::shared_ptr<platform::Image> correctOrientation(const platform::Image& photo);

namespace format_detail {

struct Arg {
  enum class Kind { Text, Signed, Unsigned, Real } kind = Kind::Text;
  std::string text;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
};

template <typename T>
Arg arg(const T& v) {
  Arg a;
  if constexpr (std::is_same_v<T, bool>) {
    a.kind = Arg::Kind::Signed;
    a.i = v ? 1 : 0;
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    a.kind = Arg::Kind::Signed;
    a.i = v;
  } else if constexpr (std::is_integral_v<T>) {
    a.kind = Arg::Kind::Unsigned;
    a.u = v;
  } else if constexpr (std::is_floating_point_v<T>) {
    a.kind = Arg::Kind::Real;
    a.d = v;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    a.text = std::string(std::string_view(v));
  } else {
    static_assert(std::is_convertible_v<const T&, std::string_view>, "a text or a number");
  }
  return a;
}

std::string format(std::string_view format, const std::vector<Arg>& args);

}  // namespace format_detail

// printf-style formatting where "%@" takes any argument as its text; "%%"
// is a percent sign. A placeholder without an argument gives nothing and
// unknown conversions stand as written, so a stray "%" in outside text is
// harmless.
template <typename... Args>
platform::Data utf8DataWithFormat(std::string_view format, const Args&... args) {
  return format_detail::format(format, {format_detail::arg(args)...});
}

}  // namespace zv
