// Downloaded content and images kept as files, one per URL, directly in the
// app's Library/Caches/ folder. Class operations only; an entry's age is the
// time since its file was last written, read on the main run loop's clock.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/ValueFwd.h"

namespace zv {

class AMCache {
 public:
  // Cache folder + cache file name; touches no file. Empty when the URL does
  // not parse.
  static std::filesystem::path getCacheFilePath(const std::string& url);
  // host + path with "/" as "_" + "_" + query. A "/" or NUL in the query is
  // escaped so a name never leaves the folder; a name longer than the file
  // system allows is shortened with an md5 of the whole name.
  static std::string cacheFileName(const std::string& url);

  // The file exists and, unless seconds is 0, is younger than seconds.
  static bool cachedDataExists(const std::string& url, unsigned long long seconds = 0);
  static std::optional<platform::Data> loadDataFromCache(const std::string& url);
  // Safe on any thread: the path comes from getCacheFilePath on the main
  // thread, so a worker can read (and decode) what the cache holds.
  static std::optional<platform::Data> loadDataFromCacheFile(const std::filesystem::path& file);

  // Writes and removals happen on a background queue in the order asked;
  // the reads above see them at once. Write failures leave the cache as it
  // was and are not reported.
  static void writeDataToCache(const std::string& url, const platform::Data& bytes);
  static void writeDataToCacheUsingString(const std::string& url, const std::string& text);
  static void writeDataToCacheUsingArray(const std::string& url, const platform::Value& array);
  // Stored as a one-element array so it reads back like a detail reply.
  static void writeDataToCacheUsingDictionary(const std::string& url, const platform::Value& dictionary);
  static void deleteFromCache(const std::string& url);
  // Blocks until every queued write and removal is on disk (tests, the end of a run).
  static void waitForWrites();
  // Removes every top-level item of Library/Caches/ older than seconds.
  static void purgeExpiredItemsFromCache(unsigned long long seconds);

  // Whole seconds since the file was written (absolute, truncated), or
  // nullopt when there is no file.
  static std::optional<long long> ageOf(const std::filesystem::path& file);
};

}  // namespace zv
