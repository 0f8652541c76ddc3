// Unpacking zip archives (minizip, zip64 included). Entries that would land
// outside the destination (absolute paths, "..") are refused, as is an
// archive whose entries add up to more than the size cap or that holds more
// entries than the entry cap.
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
  kZipErrorTooManyEntries = 5,  // more entries than the cap
};

inline constexpr std::uint64_t kDefaultZipMaxTotalBytes = 64ull * 1024 * 1024;
inline constexpr std::size_t kDefaultZipMaxEntries = 10000;

struct UnzipResult {
  std::vector<std::string> files;  // relative paths written
  std::optional<Error> error;      // nothing is left half-written when set
};

// Entries land in a staging folder beside destination
// ("<destination>.unzipping-<n>") and move in only when the whole archive
// unpacked, so on error the destination is as it was.
UnzipResult unzipFile(const std::filesystem::path& zip, const std::filesystem::path& destination,
                      std::uint64_t maxTotalBytes = kDefaultZipMaxTotalBytes,
                      std::size_t maxEntries = kDefaultZipMaxEntries);
// With staging removed later, the staging folder a successful unpack
// emptied is removed on the background queue of files::writeLater: on a
// busy disk that rmdir waited for the journal, on the caller's thread.
UnzipResult unzipData(const Data& zipBytes, const std::filesystem::path& destination,
                      std::uint64_t maxTotalBytes = kDefaultZipMaxTotalBytes,
                      std::size_t maxEntries = kDefaultZipMaxEntries, bool stagingRemovedLater = false);

// Removes the staging folders an unpack into destination left behind when
// the process died during it. Call before any unpack into it runs.
void removeUnzipLeftovers(const std::filesystem::path& destination);

// Writes a zip of name -> bytes (stored uncompressed unless compress; with
// zip64 records for every entry when zip64); used to build fixtures and by tests.
Data makeZip(const std::vector<std::pair<std::string, Data>>& entries, bool compress = true, bool zip64 = false);

}  // namespace platform
