// The app's folders under one data root: Documents/, Library/Caches/,
// Library/Preferences/ and tmp/. Every write and delete the system makes
// stays inside this root.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ValueFwd.h"

namespace platform {

namespace fs = std::filesystem;

class AppFolders {
 public:
  // $XDG_DATA_HOME/zembravaru, else ~/.local/share/zembravaru.
  static fs::path defaultRoot();
  // Sets the root and creates the four folders.
  static void setRoot(const fs::path& root);
  static fs::path root();
  static fs::path documents();
  static fs::path caches();
  static fs::path preferences();
  static fs::path tmp();
  // The caches folder as the last setRoot left it: which setRoot that was
  // (a count), and whether it made the folder, which was then empty.
  struct CachesSetting {
    fs::path folder;
    unsigned long long setting = 0;
    bool madeEmpty = false;
  };
  static CachesSetting cachesSetting();
  // cachesSetting().setting without the copy of the path (any thread).
  static unsigned long long cachesSettingCount();
  // True when p lies inside the root (after resolving "." and "..").
  static bool contains(const fs::path& p);
};

// File operations on the app's folders. Removal refuses paths outside the
// data root.
namespace files {
bool exists(const fs::path& p);
bool isDirectory(const fs::path& p);
std::optional<Data> read(const fs::path& p);
// Writes to a temporary file beside p, flushes it to disk and renames it over p.
// Without durable the flush is left out: a reader still sees the old file or
// the whole new one, but a power cut may lose the write (right for caches).
bool writeAtomically(const fs::path& p, const Data& bytes, bool durable = true);
// Runs a durable write on the one background queue for such writes, after
// those asked before it, so the main thread never waits on the disk's flush.
void writeLater(std::function<void()> write);
// Blocks until the writes asked for so far have landed.
void waitForLaterWrites();
// Copies a file into place whole or not at all, as the user's own (0600):
// through a temporary file beside `to`, flushed, then renamed over it.
bool copy(const fs::path& from, const fs::path& to);
// Whether a file name is that of a temporary file writeAtomically (or the
// secure store) makes beside its target: "<target>.tmp-<digits>".
bool isLeftoverTemporaryName(std::string_view name);
// Removes such files directly in folder (none of its subfolders); setRoot
// does it for the folders whose writes a kill can cut short.
void removeLeftoverTemporaries(const fs::path& folder);
bool move(const fs::path& from, const fs::path& to);
bool remove(const fs::path& p);              // file or folder, recursively
bool removeContents(const fs::path& folder); // empties a folder, keeps it
std::vector<std::string> list(const fs::path& folder);  // names, sorted
std::optional<TimePoint> modificationTime(const fs::path& p);
bool createDirectories(const fs::path& p);
}  // namespace files

}  // namespace platform
