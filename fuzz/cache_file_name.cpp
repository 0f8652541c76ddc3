// Cache file names from any URL text: a name is one file directly in the
// cache folder (no "/", no NUL, not "." or "..", within the file system's
// name limit), and bytes written under a URL read back under it and go
// when it is deleted.
#include <cstdint>
#include <string>

#include "framework/content/AMCache.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/AppFolders.h"

using zv::AMCache;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(zvfuzz::text(data, size));
  const std::string name = AMCache::cacheFileName(url);
  const auto path = AMCache::getCacheFilePath(url);
  if (name.empty()) {
    ZV_FUZZ_CHECK(path.empty(), url);
    ZV_FUZZ_CHECK(!AMCache::cachedDataExists(url), url);
    return 0;
  }
  ZV_FUZZ_CHECK(name.find('/') == std::string::npos, name);
  ZV_FUZZ_CHECK(name.find('\0') == std::string::npos, name);
  ZV_FUZZ_CHECK(name != "." && name != "..", name);
  ZV_FUZZ_CHECK(name.size() <= 255, name);
  ZV_FUZZ_CHECK(path.parent_path() == platform::AppFolders::caches() && path.filename() == name, path.string());

  const std::string bytes = "cached for " + url;
  AMCache::writeDataToCache(url, bytes);
  ZV_FUZZ_CHECK(AMCache::loadDataFromCache(url) == bytes, name);
  ZV_FUZZ_CHECK(AMCache::cachedDataExists(url, 60), name);
  AMCache::deleteFromCache(url);
  ZV_FUZZ_CHECK(!AMCache::cachedDataExists(url), name);
  zvfuzz::forgetLog();
  return 0;
}
