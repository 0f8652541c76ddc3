// The app's secrets (social sign-in records, session tokens) by service and
// item name, in one file under the data root that only the user can read
// (created 0600 in a 0700 folder). Values are never logged.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Error.h"

namespace platform {

inline const char* const kSecureStoreErrorDomain = "SecureStore";

class SecureStore {
 public:
  // The store of the current data root: <root>/Library/Keychain/items.json.
  static SecureStore standard();
  explicit SecureStore(std::filesystem::path file) : file_(std::move(file)) {}

  // nullopt when absent (or when the file cannot be read).
  std::optional<std::string> get(const std::string& service, const std::string& name) const;
  // Replaces the value and writes the file through at once.
  std::optional<Error> set(const std::string& service, const std::string& name, const std::string& value);
  // Removing an absent item is no error.
  std::optional<Error> remove(const std::string& service, const std::string& name);
  std::optional<Error> removeAll(const std::string& service);

  const std::filesystem::path& file() const { return file_; }

 private:
  using Items = std::map<std::pair<std::string, std::string>, std::string>;
  // nullopt when the file exists but is unreadable or malformed.
  std::optional<Items> load() const;
  std::optional<Error> loadForChange(Items& items);
  std::optional<Error> save(const Items& items);
  std::filesystem::path file_;
};

}  // namespace platform
