// Unpacking zip archives (minizip). Entries that would land outside the
// destination (absolute paths, "..") are refused, as is an archive whose
// entries add up to more than the size cap.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

struct UnzipResult {
  std::vector<std::string> files;  // relative paths written
  std::optional<Error> error;      // nothing is left half-written when set
};

UnzipResult unzipFile(const std::filesystem::path& zip, const std::filesystem::path& destination,
                      std::uint64_t maxTotalBytes = 64ull * 1024 * 1024);
UnzipResult unzipData(const Data& zipBytes, const std::filesystem::path& destination,
                      std::uint64_t maxTotalBytes = 64ull * 1024 * 1024);

// Writes a zip of name -> bytes (stored uncompressed unless compress); used to
// build fixtures and by tests.
Data makeZip(const std::vector<std::pair<std::string, Data>>& entries, bool compress = true);

}  // namespace platform
