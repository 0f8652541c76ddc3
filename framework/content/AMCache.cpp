#include "framework/content/AMCache.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace zv {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

std::filesystem::path cacheFolder() { return platform::AppFolders::caches(); }

// Sets a just-written file's time from the run loop's clock (taken when the
// write was asked for), so ages follow the same clock as every timer (and
// tests can move it).
void stamp(const std::filesystem::path& file, platform::TimePoint when) {
  auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(when);
  std::error_code ec;
  std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(sys), ec);
}

// Cache files are written on one background queue, in the order asked, so
// the main thread never waits on the disk; until a write has landed its
// bytes are served from here.
struct PendingWrites {
  struct Entry {
    std::shared_ptr<const platform::Data> bytes;  // null: a removal
    platform::TimePoint written;
    unsigned long long generation = 0;
  };
  std::mutex mutex;
  std::map<std::filesystem::path, Entry> byFile;
  unsigned long long generation = 0;
  platform::OperationQueue queue;

  // The files of a cache folder that the data root's setting made, empty:
  // only this cache writes there, so what its writes and removals left is
  // what the disk holds, and a lookup need not ask. (Asking for a name the
  // system has not seen waits for the folder's lock while the writer renames
  // a file into it: a first start's picture views waited so, each.) Any
  // other folder, or this one once something unforeseen touched it: asked.
  struct Known {
    unsigned long long setting = 0;
    std::filesystem::path folder;
    bool complete = false;
    std::unordered_set<std::string> files;
  } known;

  PendingWrites() { queue.setMaxConcurrentOperationCount(1); }

  // Called with the lock held; the path is copied only when the setting changed.
  void follow(unsigned long long setting) {
    if (setting == known.setting) return;
    auto now = platform::AppFolders::cachesSetting();
    known.setting = now.setting;
    known.folder = now.folder;
    known.complete = now.madeEmpty;
    known.files.clear();
  }

  // Whether file lies directly in the followed folder, compared without
  // making its parent's path.
  bool inFolder(const std::filesystem::path& file) const {
    const std::string& f = file.native();
    const std::string& d = known.folder.native();
    return f.size() > d.size() + 1 && f.compare(0, d.size(), d) == 0 && f[d.size()] == '/' &&
           f.find('/', d.size() + 1) == std::string::npos;
  }

  // Called with the lock held: a file of the folder landed or went.
  void landed(const std::filesystem::path& file, unsigned long long setting, bool present) {
    if (!inFolder(file)) return;
    if (setting != known.setting) {
      known.complete = false;
      return;
    }
    if (present) known.files.insert(file.native());
    else known.files.erase(file.native());
  }

  struct Lookup {
    std::optional<Entry> pending;
    std::optional<bool> present;  // known without the disk
  };
  Lookup find(const std::filesystem::path& file) {
    auto now = platform::AppFolders::cachesSettingCount();
    std::lock_guard lock(mutex);
    Lookup found;
    if (auto it = byFile.find(file); it != byFile.end()) found.pending = it->second;
    follow(now);
    if (known.complete && inFolder(file)) found.present = known.files.count(file.native()) > 0;
    return found;
  }

  void enqueue(const std::filesystem::path& file, std::shared_ptr<const platform::Data> bytes) {
    Entry entry{std::move(bytes), platform::RunLoop::main().now()};
    auto now = platform::AppFolders::cachesSettingCount();
    unsigned long long setting = 0;
    {
      std::lock_guard lock(mutex);
      entry.generation = ++generation;
      byFile[file] = entry;
      follow(now);
      setting = known.setting;
    }
    queue.addOperationWithBlock([this, file, entry, setting] {
      bool wrote = false, removed = false;
      if (entry.bytes) {
        // A cache can be fetched again: renamed into place whole, never flushed.
        wrote = platform::files::writeAtomically(file, *entry.bytes, /*durable=*/false);
        if (wrote) stamp(file, entry.written);
      } else {
        removed = !platform::files::exists(file) || platform::files::remove(file);
      }
      std::lock_guard lock(mutex);
      if (wrote || removed) landed(file, setting, wrote);
      auto it = byFile.find(file);
      if (it != byFile.end() && it->second.generation == entry.generation) byFile.erase(it);
    });
  }
};

PendingWrites& pendingWrites() {
  static auto* writes = [] {
    auto* made = new PendingWrites();  // outlives every caller at exit
    // Queued writes land at exit before the statics they use (the data
    // root's path, made before the first write) are destroyed.
    std::atexit([] { pendingWrites().queue.waitUntilAllOperationsAreFinished(); });
    return made;
  }();
  return *writes;
}

}  // namespace

std::string AMCache::cacheFileName(const std::string& url) {
  auto parsed = platform::Url::parse(url);
  if (!parsed) return "";
  std::string path = parsed->path;
  for (char& c : path)
    if (c == '/') c = '_';
  std::string query;
  for (char c : parsed->query) {
    if (c == '/') query += "%2F";
    else if (c == '\0') query += "%00";
    else query += c;
  }
  std::string name = parsed->host + path + "_" + query;
  if (name == "." || name == "..") name += "_";
  if (name.size() > kMaxNameBytes) {
    std::string digest = platform::md5Hex(name);
    name = name.substr(0, kMaxNameBytes - digest.size() - 1) + "-" + digest;
  }
  return name;
}

namespace {

// Addresses asked again and their files, for the cache folder they were
// made in: a start looks each tab icon up twice (the tab bar, then the
// icon's view), and parsing the address and joining the folder again was
// most of each lookup. Bounded; any thread.
struct CachePaths {
  std::mutex mutex;
  unsigned long long setting = 0;  // the data root's setting the files lie under
  std::unordered_map<std::string, std::filesystem::path> byAddress;
};
CachePaths& cachePaths() {
  static auto* paths = new CachePaths();  // outlives every caller at exit
  return *paths;
}

}  // namespace

std::filesystem::path AMCache::getCacheFilePath(const std::string& url) {
  CachePaths& known = cachePaths();
  {
    const auto now = platform::AppFolders::cachesSettingCount();
    std::lock_guard lock(known.mutex);
    if (known.setting == now)
      if (auto it = known.byAddress.find(url); it != known.byAddress.end()) return it->second;
  }
  std::string name = cacheFileName(url);
  if (name.empty()) return {};
  // The folder and its setting read together: a file is kept under the setting it lies in.
  const auto caches = platform::AppFolders::cachesSetting();
  std::filesystem::path file = caches.folder / name;
  std::lock_guard lock(known.mutex);
  if (known.setting != caches.setting || known.byAddress.size() >= 512) {
    known.byAddress.clear();
    known.setting = caches.setting;
  }
  known.byAddress.emplace(url, file);
  return file;
}

std::optional<long long> AMCache::ageOf(const std::filesystem::path& file) {
  auto modified = platform::files::modificationTime(file);
  if (!modified) return std::nullopt;
  double interval = (*modified - platform::RunLoop::main().now()).count();
  return std::llabs(static_cast<long long>(std::trunc(interval)));
}

bool AMCache::cachedDataExists(const std::string& url, unsigned long long seconds) {
  auto file = getCacheFilePath(url);
  if (file.empty()) return false;
  auto found = pendingWrites().find(file);
  if (auto& pending = found.pending) {
    if (!pending->bytes) return false;
    if (seconds == 0) return true;
    double interval = (pending->written - platform::RunLoop::main().now()).count();
    return static_cast<unsigned long long>(std::llabs(static_cast<long long>(std::trunc(interval)))) < seconds;
  }
  if (found.present ? !*found.present : !platform::files::exists(file)) return false;
  if (seconds == 0) return true;
  auto age = ageOf(file);
  return age && static_cast<unsigned long long>(*age) < seconds;
}

std::optional<platform::Data> AMCache::loadDataFromCache(const std::string& url) {
  return loadDataFromCacheFile(getCacheFilePath(url));
}

std::optional<platform::Data> AMCache::loadDataFromCacheFile(const std::filesystem::path& file) {
  if (file.empty()) return std::nullopt;
  if (auto pending = pendingWrites().find(file).pending) {
    if (!pending->bytes) return std::nullopt;
    return *pending->bytes;
  }
  return platform::files::read(file);
}

void AMCache::writeDataToCache(const std::string& url, const platform::Data& bytes) {
  auto file = getCacheFilePath(url);
  if (file.empty()) return;
  pendingWrites().enqueue(file, std::make_shared<const platform::Data>(bytes));
}

void AMCache::writeDataToCacheUsingString(const std::string& url, const std::string& text) {
  writeDataToCache(url, text);
}

void AMCache::writeDataToCacheUsingArray(const std::string& url, const platform::Value& array) {
  writeDataToCache(url, array.dump());
}

void AMCache::writeDataToCacheUsingDictionary(const std::string& url, const platform::Value& dictionary) {
  writeDataToCache(url, platform::Value::array({dictionary}).dump());
}

void AMCache::deleteFromCache(const std::string& url) {
  auto file = getCacheFilePath(url);
  if (!file.empty()) pendingWrites().enqueue(file, nullptr);
}

void AMCache::waitForWrites() { pendingWrites().queue.waitUntilAllOperationsAreFinished(); }

void AMCache::purgeExpiredItemsFromCache(unsigned long long seconds) {
  // A write still queued would land after the purge and bring its file back.
  waitForWrites();
  const auto folder = cacheFolder();
  for (const auto& name : platform::files::list(folder)) {
    auto item = folder / name;
    auto age = ageOf(item);
    if (age && static_cast<unsigned long long>(*age) > seconds && platform::files::remove(item)) {
      auto& writes = pendingWrites();
      std::lock_guard lock(writes.mutex);
      writes.landed(item, writes.known.setting, false);
    }
  }
}

}  // namespace zv
