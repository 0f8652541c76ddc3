// A preferences file holding any bytes: loading never fails the app. An
// unreadable file is moved aside whole and the preferences start empty; a
// readable one saves back to a file that loads to the same values.
#include <cstdint>
#include <string>

#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"

using platform::UserDefaults;
using platform::Value;
namespace fs = std::filesystem;

namespace {

std::string textOf(const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::replace); }

// The one file set aside, with its bytes; empty when there is none or more.
std::optional<platform::Data> setAside(const fs::path& folder) {
  std::optional<platform::Data> found;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("defaults.json.corrupt-")) {
      ++count;
      found = platform::files::read(entry.path());
    }
  }
  return count == 1 ? found : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::Data bytes(zvfuzz::text(data, size));
  const fs::path folder = platform::AppFolders::preferences();
  const fs::path file = folder / "defaults.json";
  platform::files::removeContents(folder);
  ZV_FUZZ_CHECK(platform::files::writeAtomically(file, bytes), file.string());

  {
    UserDefaults loaded(file);
    if (loaded.loadError()) {
      ZV_FUZZ_CHECK(!platform::files::exists(file), "an unreadable file was left in place");
      ZV_FUZZ_CHECK(setAside(folder) == bytes, "the file set aside is not the one that was there");
      ZV_FUZZ_CHECK(!loaded.hasKey("settings") && loaded.objectForKey("tabs").is_null(), "values from an unreadable file");
    } else {
      const auto parsed = platform::parseJson(bytes);
      ZV_FUZZ_CHECK(parsed && parsed->is_object(), "a file that is not a JSON object loaded");
      loaded.setInteger("fuzzGeneration", 1);
      ZV_FUZZ_CHECK(loaded.synchronize(), "save failed");
      UserDefaults again(file);
      ZV_FUZZ_CHECK(!again.loadError(), again.loadError()->message);
      for (const auto& [key, value] : parsed->items())
        ZV_FUZZ_CHECK(textOf(again.objectForKey(key)) == textOf(loaded.objectForKey(key)), key);
      ZV_FUZZ_CHECK(again.integerForKey("fuzzGeneration") == 1, "the new value was not saved");
    }
  }
  zvfuzz::forgetLog();
  return 0;
}
