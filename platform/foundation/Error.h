// An error as a value: domain, code and a message for people.
#pragma once
#include <string>

namespace platform {

struct Error {
  std::string domain;
  int code = 0;
  std::string message;
  // What the layer underneath said, for logs and developers; people see
  // the message.
  std::string detail = {};
};

inline const char* const kUrlErrorDomain = "URLError";
// Codes of kUrlErrorDomain, as the platform numbers them.
enum UrlErrorCode {
  kUrlErrorUnknown = -1,
  kUrlErrorCancelled = -999,
  kUrlErrorBadURL = -1000,
  kUrlErrorTimedOut = -1001,
  kUrlErrorUnsupportedURL = -1002,
  kUrlErrorCannotFindHost = -1003,
  kUrlErrorCannotConnectToHost = -1004,
  kUrlErrorNetworkConnectionLost = -1005,
  kUrlErrorHTTPTooManyRedirects = -1007,
  kUrlErrorNotConnectedToInternet = -1009,
  kUrlErrorBadServerResponse = -1011,
  kUrlErrorCannotDecodeContentData = -1016,
  kUrlErrorSecureConnectionFailed = -1200,
  kUrlErrorServerCertificateUntrusted = -1202,
};

}  // namespace platform
