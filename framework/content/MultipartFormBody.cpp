#include "framework/content/MultipartFormBody.h"

namespace zv {

std::string MultipartFormBody::contentType() { return std::string("multipart/form-data; boundary=") + kBoundary; }

platform::Data MultipartFormBody::build(const std::vector<std::pair<std::string, std::string>>& textFields,
                                        const platform::Data& jpeg) {
  const std::string boundary = kBoundary;
  platform::Data body;
  for (const auto& [name, value] : textFields)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  body += "--" + boundary + "\r\n";
  body += std::string("Content-Disposition: form-data; name=\"") + kFileField + "\"; filename=\"" + kFileName +
          "\"\r\nContent-Type: image/jpeg\r\n\r\n";
  body += jpeg;
  body += "\r\n";
  body += "--" + boundary + "--\r\n";
  return body;
}

}  // namespace zv
