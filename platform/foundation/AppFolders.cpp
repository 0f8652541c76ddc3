#include "platform/foundation/AppFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Random.h"

namespace platform {
namespace {

std::mutex& rootMutex() {
  static std::mutex m;
  return m;
}
// The root and the folders under it, made together: the cache's every
// lookup names a file in Library/Caches, and joining the parts again each
// time (a copy of the root under the lock, two appends that split the path
// into its components) cost more than the rest of the lookup.
struct Folders {
  fs::path root, documents, caches, preferences, tmp;
  unsigned long long setting = 0;
  bool cachesMadeEmpty = false;
};
Folders& rootPath() {
  static Folders f;
  return f;
}
std::atomic<unsigned long long> settingCount{0};

// A folder under the root, the default root first made when none was set.
fs::path folder(fs::path Folders::*which) {
  {
    std::lock_guard lock(rootMutex());
    if (!rootPath().root.empty()) return rootPath().*which;
  }
  AppFolders::setRoot(AppFolders::defaultRoot());
  std::lock_guard lock(rootMutex());
  return rootPath().*which;
}

fs::path normalised(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  fs::path canon = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : canon;
}

}  // namespace

fs::path AppFolders::defaultRoot() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "zembravaru";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "zembravaru";
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  return (ec ? fs::path("/tmp") : tmp) / "zembravaru";
}

void AppFolders::setRoot(const fs::path& root) {
  // The app's data belongs to the user alone, as in a sandbox: whatever the
  // process creates from now on (files, record stores, caches, unpacked
  // archives) is 0600, its folders 0700, and the root shuts out other users
  // from what an earlier version left more open.
  ::umask(077);
  fs::path r = normalised(root);
  unsigned long long setting = 0;
  {
    Folders made{r, r / "Documents", r / "Library" / "Caches", r / "Library" / "Preferences", r / "tmp"};
    std::lock_guard lock(rootMutex());
    made.setting = rootPath().setting + 1;
    rootPath() = std::move(made);
    setting = rootPath().setting;
    settingCount.store(setting);
  }
  bool cachesMade = false;
  for (auto sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) {
    std::error_code ec;
    bool made = fs::create_directories(r / sub, ec);
    if (ec) logError("Cannot create " + (r / sub).string() + ": " + ec.message());
    if (std::string_view(sub) == "Library/Caches") cachesMade = made && !ec;
  }
  if (cachesMade) {
    std::lock_guard lock(rootMutex());
    if (rootPath().setting == setting) rootPath().cachesMadeEmpty = true;
  }
  for (const fs::path& folder : {r, r / "Documents", r / "Library", r / "Library/Caches", r / "Library/Preferences",
                                 r / "tmp"}) {
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  // What a process killed in the middle of writing the preferences or the
  // secure store left beside them would stay there for good (the secure
  // store's holding secrets); nothing writes them yet at a launch.
  for (const fs::path& folder : {r / "Library/Preferences", r / "Library/Keychain"})
    files::removeLeftoverTemporaries(folder);
}

fs::path AppFolders::root() { return folder(&Folders::root); }
fs::path AppFolders::documents() { return folder(&Folders::documents); }
fs::path AppFolders::caches() { return folder(&Folders::caches); }
fs::path AppFolders::preferences() { return folder(&Folders::preferences); }
fs::path AppFolders::tmp() { return folder(&Folders::tmp); }

unsigned long long AppFolders::cachesSettingCount() {
  if (auto count = settingCount.load()) return count;
  return cachesSetting().setting;  // the default root, when none was set
}

AppFolders::CachesSetting AppFolders::cachesSetting() {
  folder(&Folders::caches);  // the default root, when none was set
  std::lock_guard lock(rootMutex());
  return {rootPath().caches, rootPath().setting, rootPath().cachesMadeEmpty};
}

bool AppFolders::contains(const fs::path& p) {
  fs::path r = root();
  fs::path n = normalised(p);
  auto rel = n.lexically_relative(r);
  if (rel.empty()) return false;
  auto first = *rel.begin();
  return first != ".." && !rel.is_absolute();
}

namespace files {

bool exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

bool isDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::optional<Data> read(const fs::path& p) {
  // Plain system calls: the library's streams throw from inside a read that
  // fails (a folder, an unreadable or vanished file), and nothing above a
  // file helper expects an exception.
  // Non-blocking so a named pipe put where a file belongs is refused, not waited on.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::optional<Data> bytes;
  try {
    bytes.emplace();
    bytes->reserve(static_cast<std::size_t>(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        bytes.reset();
        break;
      }
      if (n == 0) break;
      bytes->append(chunk, static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    bytes.reset();
  }
  ::close(fd);
  return bytes;
}

namespace {
OperationQueue& laterWrites() {
  static auto& queue = OperationQueue::lasting("Durable writes", 1);
  return queue;
}
}  // namespace

void writeLater(std::function<void()> write) { laterWrites().addOperationWithBlock(std::move(write)); }

void waitForLaterWrites() { laterWrites().waitUntilAllOperationsAreFinished(); }

bool writeAtomically(const fs::path& p, const Data& bytes, bool durable) {
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  // A short temporary name, so a target near the file-name limit still works.
  fs::path temp = p.parent_path() / (".tmp-" + std::to_string(randomNumber()));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      fs::remove(temp, ec);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  bool ok = !durable || ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) {
    fs::rename(temp, p, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

bool isLeftoverTemporaryName(std::string_view name) {
  const std::size_t mark = name.rfind(".tmp-");
  if (mark == std::string_view::npos || mark + 5 == name.size()) return false;
  for (char c : name.substr(mark + 5))
    if (c < '0' || c > '9') return false;
  return true;
}

void removeLeftoverTemporaries(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isLeftoverTemporaryName(it->path().filename().string())) continue;
    std::error_code kind;
    if (it->is_directory(kind)) continue;  // none of ours
    std::error_code removed;
    if (fs::remove(it->path(), removed)) logInfo("Removed the leftover " + it->path().string());
  }
}

bool copy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // A fixed name, so the leftover of a copy cut short is written over by the
  // next one rather than piling up. Made 0600 whatever the source's mode: a
  // plain file copy would hand a bundled file's 0644 to the user's data.
  fs::path temp = to;
  temp += ".copying";
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = ::fchmod(out, 0600) == 0;
  char chunk[64 * 1024];
  while (ok) {
    ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, chunk + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) ok = false;
      else done += w;
    }
  }
  ::close(in);
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  if (ok) {
    fs::rename(temp, to, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

bool move(const fs::path& from, const fs::path& to) {
  if (!AppFolders::contains(from)) {
    logError("Refusing to move from outside the data root: " + from.string());
    return false;
  }
  std::error_code ec;
  if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
  fs::rename(from, to, ec);
  return !ec;
}

bool remove(const fs::path& p) {
  if (!AppFolders::contains(p)) {
    logError("Refusing to delete outside the data root: " + p.string());
    return false;
  }
  std::error_code ec;
  fs::remove_all(p, ec);
  return !ec;
}

bool removeContents(const fs::path& folder) {
  if (!AppFolders::contains(folder)) {
    logError("Refusing to empty a folder outside the data root: " + folder.string());
    return false;
  }
  std::error_code ec;
  bool ok = true;
  // Stepped with an error code: the range-for's increment throws.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code rec;
    fs::remove_all(it->path(), rec);
    if (rec) ok = false;
  }
  return ok && !ec;
}

std::vector<std::string> list(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<TimePoint> modificationTime(const fs::path& p) {
  std::error_code ec;
  auto t = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::time_point_cast<Duration>(sys);
}

bool createDirectories(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  return !ec;
}

}  // namespace files
}  // namespace platform
