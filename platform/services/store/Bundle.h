// A folder of resources: the app's own (the project's resources/ folder) or
// an unpacked strings bundle. Finds files by name and type, answers info
// values, and looks texts up in its strings tables, caching each table.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

class Bundle {
 public:
  // The app's resources: the folder given to setMainBundlePath, else
  // $ZV_RESOURCES, else the first "resources" folder beside the executable
  // or up to three folders above it, else <prefix>/share/zembravaru's, else
  // the source tree's the build came from. Says on stderr when there is none.
  static std::shared_ptr<Bundle> mainBundle();
  static void setMainBundlePath(const std::filesystem::path& folder);
  // The bundle for a folder, shared per path; nullptr when it is no folder.
  static std::shared_ptr<Bundle> bundleWithPath(const std::filesystem::path& folder);
  // Forgets every bundle, its tables and the main bundle's path and info overrides.
  static void reset();

  const std::filesystem::path& bundlePath() const { return path_; }

  // "name.type" (or "name" when type is empty) in the bundle's folder, then
  // in its localisation folders ("<language>.lproj" in preference order).
  std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type) const;

  // Info.json of the bundle over built-in values (CFBundleName,
  // CFBundleVersion, CFBundleShortVersionString, CFBundleIdentifier).
  Value infoDictionary() const;
  Value objectForInfoDictionaryKey(const std::string& key) const;
  // Overrides one info value of this bundle (runner flags, tests).
  void setInfoValue(const std::string& key, Value value);

  // The translation of key in table ("Localizable" when empty), else value
  // when it is not empty, else the key. An empty key gives "".
  std::string localizedString(const std::string& key, const std::string& value = "",
                              const std::string& table = "") const;

 private:
  explicit Bundle(std::filesystem::path path);
  const std::map<std::string, std::string>* tableAt(const std::filesystem::path& file) const;
  std::vector<std::filesystem::path> searchFolders(const std::vector<std::string>& languages) const;

  std::filesystem::path path_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::optional<std::map<std::string, std::string>>> tables_;
  // Per table file, the tables a lookup tries in order, as found for the
  // preferred languages kept beside them: every text of every screen is
  // looked up on each use, and finding the folders again each time was most
  // of a lookup.
  struct Chain {
    std::vector<std::string> languages;
    std::vector<const std::map<std::string, std::string>*> tables;
  };
  mutable std::map<std::string, Chain> chains_;
  Value infoOverrides_ = Value::object();
};

}  // namespace platform
