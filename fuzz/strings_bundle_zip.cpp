// A strings bundle archive with any bytes, unpacked as the download does
// into the app's tmp/ folder: either every entry lands under it or the
// folder stays as it was, nothing is written elsewhere, and a bundle that
// unpacked answers lookups from its strings table.
#include <cstdint>
#include <set>
#include <string>

#include "app/StringsBundleDownload.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Zip.h"
#include "platform/services/store/Bundle.h"

namespace fs = std::filesystem;

namespace {

// Every path under the data root but tmp/'s contents.
std::set<fs::path> outsideTmp() {
  std::set<fs::path> paths;
  const fs::path tmp = platform::AppFolders::tmp();
  for (auto it = fs::recursive_directory_iterator(platform::AppFolders::root()); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path() == tmp) {
      it.disable_recursion_pending();
      continue;
    }
    paths.insert(it->path());
  }
  return paths;
}

bool isEmptyFolder(const fs::path& folder) { return fs::is_directory(folder) && fs::is_empty(folder); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path tmp = platform::AppFolders::tmp();
  platform::files::removeContents(tmp);
  const auto before = outsideTmp();

  const auto result =
      platform::unzipData(platform::Data(zvfuzz::text(data, size)), tmp, zv::StringsBundleDownload::kMaxUnpackedBytes,
                          zv::StringsBundleDownload::kMaxEntries);
  ZV_FUZZ_CHECK(outsideTmp() == before, "the archive wrote outside tmp/");
  if (result.error) {
    ZV_FUZZ_CHECK(isEmptyFolder(tmp), "a failed unpack left files: " + result.error->message);
  } else {
    for (const auto& name : result.files) {
      const fs::path written = tmp / name;
      ZV_FUZZ_CHECK(platform::AppFolders::contains(written) && written.lexically_normal().string().starts_with(tmp.string()),
                    name);
      ZV_FUZZ_CHECK(fs::exists(fs::symlink_status(written)), name);
    }
    for (const auto& entry : fs::recursive_directory_iterator(tmp))
      ZV_FUZZ_CHECK(!fs::is_symlink(entry.symlink_status()), entry.path().string());

    const fs::path bundle = tmp / "en.bundle";
    if (fs::is_directory(bundle)) {
      platform::Bundle::reset();
      zv::ObjectStore::objectStore().setObject(bundle.string(), zv::kMyBundlePath);
      for (const char* key : {"Offers", "Back", "%@ says %@"}) (void)zv::localizedString(key);
      zv::ObjectStore::objectStore().reset();
    }
  }
  platform::files::removeContents(tmp);
  zvfuzz::forgetLog();
  return 0;
}
