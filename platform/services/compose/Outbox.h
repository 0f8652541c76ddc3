// Documents/Outbox/: where composers leave what the user sent (mail as
// RFC 5322 .eml files, text messages as .txt), so a person or a test can
// read exactly what went out.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {

class Outbox {
 public:
  static std::filesystem::path folder();
  struct WriteResult {
    std::filesystem::path file;
    std::optional<Error> error;
  };
  // A new file named by the clock's time and a counter ("20260101-120000-1.eml").
  static WriteResult write(const std::string& contents, const std::string& extension);
  // File names, oldest first.
  static std::vector<std::string> list();
};

}  // namespace platform
