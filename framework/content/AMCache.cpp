#include "framework/content/AMCache.h"

#include <cmath>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace zv {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

std::filesystem::path cacheFolder() { return platform::AppFolders::caches(); }

// Sets a just-written file's time from the run loop's clock, so ages follow
// the same clock as every timer (and tests can move it).
void stampNow(const std::filesystem::path& file) {
  auto now = platform::RunLoop::main().now();
  auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(now);
  std::error_code ec;
  std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(sys), ec);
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

std::filesystem::path AMCache::getCacheFilePath(const std::string& url) {
  std::string name = cacheFileName(url);
  if (name.empty()) return {};
  return cacheFolder() / name;
}

std::optional<long long> AMCache::ageOf(const std::filesystem::path& file) {
  auto modified = platform::files::modificationTime(file);
  if (!modified) return std::nullopt;
  double interval = (*modified - platform::RunLoop::main().now()).count();
  return std::llabs(static_cast<long long>(std::trunc(interval)));
}

bool AMCache::cachedDataExists(const std::string& url, unsigned long long seconds) {
  auto file = getCacheFilePath(url);
  if (file.empty() || !platform::files::exists(file)) return false;
  if (seconds == 0) return true;
  auto age = ageOf(file);
  return age && static_cast<unsigned long long>(*age) < seconds;
}

std::optional<platform::Data> AMCache::loadDataFromCache(const std::string& url) {
  auto file = getCacheFilePath(url);
  if (file.empty()) return std::nullopt;
  return platform::files::read(file);
}

void AMCache::writeDataToCache(const std::string& url, const platform::Data& bytes) {
  auto file = getCacheFilePath(url);
  if (file.empty()) return;
  // A cache can be fetched again: renamed into place whole, never flushed.
  if (platform::files::writeAtomically(file, bytes, /*durable=*/false)) stampNow(file);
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
  if (!file.empty() && platform::files::exists(file)) platform::files::remove(file);
}

void AMCache::purgeExpiredItemsFromCache(unsigned long long seconds) {
  const auto folder = cacheFolder();
  for (const auto& name : platform::files::list(folder)) {
    auto item = folder / name;
    auto age = ageOf(item);
    if (age && static_cast<unsigned long long>(*age) > seconds) platform::files::remove(item);
  }
}

}  // namespace zv
