// The classes of an HTTP reply's status code, for clients that decide success
// from the response they were given. Class operations only.
#pragma once
#include "platform/foundation/UrlConnection.h"

namespace zv {

class StatusCodes {
 public:
  // Exactly 200.
  static bool is200OK(const platform::UrlResponse& response);
  // 200 to 299.
  static bool isOK(const platform::UrlResponse& response);
  // 300 to 399.
  static bool isRedirect(const platform::UrlResponse& response);
  // 400 to 499.
  static bool isClientError(const platform::UrlResponse& response);
  // 500 to 599.
  static bool isServerError(const platform::UrlResponse& response);
};

}  // namespace zv
