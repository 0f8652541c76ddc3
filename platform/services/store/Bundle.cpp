#include "platform/services/store/Bundle.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/services/system/Device.h"
#include "platform/services/store/SourceTree.h"
#include "platform/services/store/StringsTable.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

struct Registry {
  std::mutex mutex;
  std::map<fs::path, std::shared_ptr<Bundle>> bundles;
  std::optional<fs::path> mainPath;
  std::shared_ptr<Bundle> main;
};
Registry& registry() {
  static Registry r;
  return r;
}

fs::path executableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path findResourcesFolder() {
  if (const char* env = std::getenv("ZV_RESOURCES"); env && *env) return fs::path(env);
  fs::path exe = executableFolder();
  fs::path dir = exe;
  for (int up = 0; up <= 3 && !dir.empty(); ++up) {
    if (files::isDirectory(dir / "resources")) return dir / "resources";
    if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  // An installed runner (<prefix>/bin beside <prefix>/share), then the
  // source tree the build came from, wherever its build folder lies.
  if (!exe.empty() && files::isDirectory(exe.parent_path() / "share" / "zembravaru" / "resources"))
    return exe.parent_path() / "share" / "zembravaru" / "resources";
  if (files::isDirectory(sourceTreeResourcesFolder())) return fs::path(sourceTreeResourcesFolder());
  return {};
}

// Without its resources the app still runs, but with no pictures or
// sounds: a black splash, blank buttons. That must not pass unseen.
void warnNoResources(const fs::path& asked) {
  std::string where = asked.empty() ? std::string("no resources folder beside ") + executableFolder().string() +
                                          ", above it, in ../share/zembravaru or at " + sourceTreeResourcesFolder()
                                    : asked.string() + " is not a folder";
  logError("Bundle: the app's resources cannot be found (" + where +
           "); pictures and sounds will be missing. Set ZV_RESOURCES to the resources folder.");
}

}  // namespace

Bundle::Bundle(fs::path path) : path_(std::move(path)) {}

std::shared_ptr<Bundle> Bundle::mainBundle() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.main) {
    fs::path p = r.mainPath ? *r.mainPath : findResourcesFolder();
    // A missing resources folder still gives a bundle: lookups fall back to keys.
    r.main = std::shared_ptr<Bundle>(new Bundle(p));
    if (!p.empty() && files::isDirectory(p)) r.bundles[p] = r.main;
    else warnNoResources(p);
  }
  return r.main;
}

void Bundle::setMainBundlePath(const fs::path& folder) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.mainPath = folder;
  r.main.reset();
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const fs::path& folder) {
  if (folder.empty()) return nullptr;
  auto& r = registry();
  // A folder removed after it was found keeps its bundle and the tables it
  // read. A folder found once is answered from memory: every text a screen shows
  // asks for the strings bundle's, and a look at the disk each time was
  // most of a lookup. A bundle is installed in a folder of its own, so a
  // new one is a path not asked for yet, and is looked for on disk.
  {
    std::lock_guard lock(r.mutex);
    auto it = r.bundles.find(folder);
    if (it != r.bundles.end()) return it->second;
  }
  if (!files::isDirectory(folder)) return nullptr;
  std::lock_guard lock(r.mutex);
  auto it = r.bundles.find(folder);
  if (it != r.bundles.end()) return it->second;
  auto b = std::shared_ptr<Bundle>(new Bundle(folder));
  r.bundles[folder] = b;
  return b;
}

void Bundle::reset() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.bundles.clear();
  r.main.reset();
  r.mainPath.reset();
}

std::vector<fs::path> Bundle::searchFolders(const std::vector<std::string>& languages) const {
  std::vector<fs::path> out{path_};
  auto addLanguage = [&](const std::string& lang) {
    fs::path p = path_ / (lang + ".lproj");
    for (const auto& existing : out) {
      if (existing == p) return;
    }
    out.push_back(p);
  };
  for (const auto& lang : languages) {
    addLanguage(lang);
    // "pt-PT" falls back to "pt".
    auto dash = lang.find_first_of("-_");
    if (dash != std::string::npos) addLanguage(lang.substr(0, dash));
  }
  addLanguage("en");
  addLanguage("Base");
  return out;
}

std::optional<fs::path> Bundle::pathForResource(const std::string& name, const std::string& type) const {
  if (path_.empty() || name.empty()) return std::nullopt;
  std::string file = type.empty() ? name : name + "." + type;
  // A name that climbs out of the bundle is not a resource of it.
  if (fs::path(file).is_absolute() || file.find("..") != std::string::npos) return std::nullopt;
  for (const auto& folder : searchFolders(Device::preferredLanguages())) {
    fs::path p = folder / file;
    if (files::exists(p) && !files::isDirectory(p)) return p;
  }
  return std::nullopt;
}

Value Bundle::infoDictionary() const {
  Value info = {
      {"CFBundleName", "ZembraVaru"},
      {"CFBundleVersion", "1.0"},
      {"CFBundleShortVersionString", "1.0"},
      {"CFBundleIdentifier", "com.zembravaru.app"},
  };
  if (!path_.empty()) {
    if (auto bytes = files::read(path_ / "Info.json")) {
      auto parsed = parseJson(*bytes);
      if (parsed && parsed->is_object()) {
        info.update(*parsed);
      } else {
        logWarning("Bundle: " + (path_ / "Info.json").string() + " is not a JSON object; using built-in info");
      }
    }
  }
  std::lock_guard lock(mutex_);
  info.update(infoOverrides_);
  return info;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  Value info = infoDictionary();
  const Value* v = find(info, key);
  return v ? *v : Value();
}

void Bundle::setInfoValue(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  infoOverrides_[key] = std::move(value);
}

const std::map<std::string, std::string>* Bundle::tableAt(const fs::path& file) const {
  auto it = tables_.find(file.string());
  if (it == tables_.end()) {
    std::optional<std::map<std::string, std::string>> loaded;
    if (auto bytes = files::read(file)) {
      StringsTable t = StringsTable::parse(*bytes);
      if (t.error) logWarning("Bundle: " + file.string() + ": " + t.error->message);
      loaded = std::move(t.entries);
    }
    it = tables_.emplace(file.string(), std::move(loaded)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::string Bundle::localizedString(const std::string& key, const std::string& value, const std::string& table) const {
  if (key.empty()) return value;
  std::string file = (table.empty() ? std::string("Localizable") : table) + ".strings";
  if (!path_.empty()) {
    auto languages = Device::preferredLanguages();
    std::lock_guard lock(mutex_);
    auto [chain, added] = chains_.try_emplace(file);
    if (added || chain->second.languages != languages) {
      chain->second.tables.clear();
      for (const auto& folder : searchFolders(languages))
        if (const auto* entries = tableAt(folder / file)) chain->second.tables.push_back(entries);
      chain->second.languages = std::move(languages);
    }
    for (const auto* entries : chain->second.tables) {
      auto hit = entries->find(key);
      if (hit != entries->end()) return hit->second;
    }
  }
  return value.empty() ? key : value;
}

}  // namespace platform
