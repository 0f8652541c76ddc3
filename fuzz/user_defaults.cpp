// A preferences file holding any bytes: loading never fails the app. A file
// that is one JSON object loads whole; any other is moved aside as it was,
// keeping the values that could be read. Whatever loaded saves back to a
// file that loads to the same values.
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
    const auto parsed = platform::parseJson(bytes);
    const bool whole = parsed && parsed->is_object();
    if (loaded.loadError()) {
      ZV_FUZZ_CHECK(!whole, "a JSON object was refused: " + loaded.loadError()->message);
      ZV_FUZZ_CHECK(!platform::files::exists(file), "an unreadable file was left in place");
      ZV_FUZZ_CHECK(setAside(folder) == bytes, "the file set aside is not the one that was there");
    }
    loaded.setInteger("fuzzGeneration", 1);
    ZV_FUZZ_CHECK(loaded.synchronize(), "save failed");
    UserDefaults again(file);
    ZV_FUZZ_CHECK(!again.loadError(), again.loadError()->message);
    if (whole)
      for (const auto& [key, value] : parsed->items())
        ZV_FUZZ_CHECK(textOf(again.objectForKey(key)) == textOf(value), key);
    for (const char* key : {"settings", "tabs", "appCode"})
      ZV_FUZZ_CHECK(textOf(again.objectForKey(key)) == textOf(loaded.objectForKey(key)), key);
    ZV_FUZZ_CHECK(again.integerForKey("fuzzGeneration") == 1, "the new value was not saved");
  }
  zvfuzz::forgetLog();
  return 0;
}
