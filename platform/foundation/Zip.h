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
#include "platform/foundation/ValueFwd.h"

namespace platform {

inline const char* const kZipErrorDomain = "Zip";
enum ZipErrorCode {
  kZipErrorUnreadable = 1,   // not a zip, or damaged
  kZipErrorUnsafeEntry = 2,  // a name that leaves the destination, or an encrypted entry
  kZipErrorTooLarge = 3,     // entries add up to more than the cap
  kZipErrorWriteFailed = 4,
};

struct UnzipResult {
  std::vector<std::string> files;  // relative paths written
  std::optional<Error> error;      // nothing is left half-written when set
};

// Entries land in a staging folder beside destination and move in only when
// the whole archive unpacked, so on error the destination is as it was.
UnzipResult unzipFile(const std::filesystem::path& zip, const std::filesystem::path& destination,
                      std::uint64_t maxTotalBytes = 64ull * 1024 * 1024);
UnzipResult unzipData(const Data& zipBytes, const std::filesystem::path& destination,
                      std::uint64_t maxTotalBytes = 64ull * 1024 * 1024);

// Writes a zip of name -> bytes (stored uncompressed unless compress); used to
// build fixtures and by tests.
Data makeZip(const std::vector<std::pair<std::string, Data>>& entries, bool compress = true);

}  // namespace platform
