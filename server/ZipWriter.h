// Builds a zip archive in memory (minizip with in-memory file functions), so
// the strings bundle can be zipped per request without temporary files.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zvserver {

class ZipWriter {
 public:
  // entries: archive path -> bytes, deflated. nullopt when minizip fails.
  static std::optional<std::string> zip(const std::vector<std::pair<std::string, std::string>>& entries);
};

}  // namespace zvserver
