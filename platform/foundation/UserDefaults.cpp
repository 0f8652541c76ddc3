#include "platform/foundation/UserDefaults.h"

#include <chrono>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"

namespace platform {
namespace {

std::mutex& standardMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<UserDefaults>& standardSlot() {
  static std::unique_ptr<UserDefaults> slot;
  return slot;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
  std::lock_guard lock(standardMutex());
  auto& slot = standardSlot();
  if (!slot) slot = std::make_unique<UserDefaults>(AppFolders::preferences() / "defaults.json");
  return *slot;
}

void UserDefaults::resetStandard() {
  std::lock_guard lock(standardMutex());
  standardSlot().reset();
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

UserDefaults::~UserDefaults() { synchronize(); }

void UserDefaults::load() {
  auto bytes = files::read(file_);
  if (!bytes && !files::exists(file_)) return;  // no file yet
  if (bytes) {
    auto parsed = parseJson(*bytes);
    if (parsed && parsed->is_object()) {
      stored_ = std::move(*parsed);
      return;
    }
  }
  // Keep the unreadable file for the user or a developer to look at; the
  // next synchronize() would otherwise replace it.
  auto stamp = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
  std::filesystem::path aside = file_;
  aside += ".corrupt-" + stamp;
  for (int n = 1; files::exists(aside); ++n) {
    aside = file_;
    aside += ".corrupt-" + stamp + "-" + std::to_string(n);
  }
  std::error_code ec;
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    loadError_ = Error{"UserDefaults", 1,
                       "The preferences file " + file_.string() + " could not be read, nor moved aside (" +
                           ec.message() + "); it will be replaced when preferences are saved"};
  } else {
    loadError_ = Error{"UserDefaults", 1,
                       "The preferences file " + file_.string() + " could not be read; it was moved to " +
                           aside.string()};
  }
  logError(loadError_->message);
}

Value UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = stored_.find(key); it != stored_.end()) return *it;
  if (auto it = registered_.find(key); it != registered_.end()) return *it;
  return Value();
}

bool UserDefaults::hasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return stored_.contains(key) || registered_.contains(key);
}

std::string UserDefaults::stringForKey(const std::string& key) const {
  Value v = objectForKey(key);
  return v.is_string() || v.is_number() ? stringValue(v) : std::string();
}

long long UserDefaults::integerForKey(const std::string& key) const { return intValue(objectForKey(key)); }
double UserDefaults::doubleForKey(const std::string& key) const { return doubleValue(objectForKey(key)); }
bool UserDefaults::boolForKey(const std::string& key) const { return boolValue(objectForKey(key)); }

void UserDefaults::setObject(const std::string& key, Value value, std::source_location where) {
  requireMainThread("User defaults", where);
  if (value.is_null()) {
    removeObjectForKey(key, where);
    return;
  }
  std::lock_guard lock(mutex_);
  stored_[key] = std::move(value);
  dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key, std::source_location where) {
  requireMainThread("User defaults", where);
  std::lock_guard lock(mutex_);
  if (stored_.erase(key) > 0) dirty_ = true;
}

void UserDefaults::registerDefaults(const Value& defaults, std::source_location where) {
  requireMainThread("User defaults", where);
  if (!defaults.is_object()) return;
  std::lock_guard lock(mutex_);
  for (auto it = defaults.begin(); it != defaults.end(); ++it) registered_[it.key()] = it.value();
}

bool UserDefaults::synchronize() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    // A text that is not UTF-8 would make dump() throw; it is kept with U+FFFD.
    text = stored_.dump(2, ' ', false, Value::error_handler_t::replace);
    dirty_ = false;
  }
  if (!files::writeAtomically(file_, text)) {
    logError("Could not write the preferences file " + file_.string());
    std::lock_guard lock(mutex_);
    dirty_ = true;
    return false;
  }
  return true;
}

std::optional<Error> UserDefaults::loadError() const {
  std::lock_guard lock(mutex_);
  return loadError_;
}

}  // namespace platform
