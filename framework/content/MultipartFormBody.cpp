/*
 * Lays out a form post in memory, text fields first and the picture last, with a boundary line
 * before each part. The boundary has to be chosen before the body is built, and the same string
 * must go to contentType and build, because a receiver splits the body by the one named in the
 * header.
 */
#include "framework/content/MultipartFormBody.h"

#include <algorithm>

namespace zv {

std::string MultipartFormBody::unusedBoundary(const std::string& base, const std::vector<std::string_view>& parts) {
  auto heldBy = [&](const std::string& boundary) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view part) { return part.find(boundary) != std::string_view::npos; });
  };
  std::string boundary = base;
  // Each number a part holds needs its own copy of the base, so this ends.
  for (unsigned long n = 1; heldBy(boundary); ++n) boundary = base + "-" + std::to_string(n);
  return boundary;
}

std::string MultipartFormBody::boundaryFor(const TextFields& textFields, const platform::Data& jpeg) {
  std::vector<std::string_view> parts{jpeg};
  // Binding by reference matters: the views point into the caller's strings, not into copies that
  // would die with each turn.
  for (const auto& [name, value] : textFields) parts.push_back(value);
  return unusedBoundary(kBoundary, parts);
}

std::string MultipartFormBody::contentType(const std::string& boundary) {
  return "multipart/form-data; boundary=" + boundary;
}

platform::Data MultipartFormBody::build(const TextFields& textFields, const platform::Data& jpeg,
                                        const std::string& boundary) {
  platform::Data body;
  for (const auto& [name, value] : textFields)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  body += "--" + boundary + "\r\n";
  body += std::string("Content-Disposition: form-data; name=\"") + kFileField + "\"; filename=\"" + kFileName +
          "\"\r\nContent-Type: image/jpeg\r\n\r\n";
  body += jpeg;
  // This CR LF belongs to the delimiter that follows, not to the picture, so the JPEG bytes stay
  // unchanged.
  body += "\r\n";
  body += "--" + boundary + "--\r\n";
  return body;
}

}  // namespace zv
