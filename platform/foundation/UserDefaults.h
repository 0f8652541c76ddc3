// The user's preferences: one JSON object in Library/Preferences/, written
// atomically on synchronize() and at exit. Registered defaults answer where
// nothing is stored. Main-thread only, reads as well as writes: a worker
// is handed what it needs of them when it starts.
#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include "platform/foundation/MainThread.h"
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

class UserDefaults {
 public:
  // Backed by <data root>/Library/Preferences/defaults.json.
  static UserDefaults& standard();
  // Re-reads the standard file (after the data root changes, or in tests).
  static void resetStandard();

  explicit UserDefaults(std::filesystem::path file);
  ~UserDefaults();

  // A stored value, else a registered one, else null.
  // Builds with thread checks (the default) check every read and write and
  // name the caller.
  Value objectForKey(const std::string& key, platform::SourceLocation where = platform::SourceLocation::current()) const;
  // What read(value) returns for the value objectForKey would give, read in
  // place: a tab list or a settings record is costly to copy for one field.
  // read must not use the defaults.
  template <class Read>
  auto read(const std::string& key, Read&& read,
            platform::SourceLocation where = platform::SourceLocation::current()) const {
    requireMainThread("User defaults", where);
    std::lock_guard lock(mutex_);
    if (auto it = stored_.find(key); it != stored_.end()) return read(static_cast<const Value&>(*it));
    if (auto it = registered_.find(key); it != registered_.end()) return read(static_cast<const Value&>(*it));
    static const Value none;
    return read(none);
  }
  bool hasKey(const std::string& key, platform::SourceLocation where = platform::SourceLocation::current()) const;  // stored or registered
  // The typed reads. A stored list or record, which none of them can read,
  // is dropped (and the registered default answers), not kept for good.
  // "" unless a text (or number)
  std::string stringForKey(const std::string& key, platform::SourceLocation where = platform::SourceLocation::current()) const;
  long long integerForKey(const std::string& key, platform::SourceLocation where = platform::SourceLocation::current()) const;
  double doubleForKey(const std::string& key, platform::SourceLocation where = platform::SourceLocation::current()) const;
  bool boolForKey(const std::string& key, platform::SourceLocation where = platform::SourceLocation::current()) const;

  void setObject(const std::string& key, Value value, platform::SourceLocation where = platform::SourceLocation::current());  // null removes
  void setString(const std::string& key, const std::string& v, platform::SourceLocation where = platform::SourceLocation::current()) { setObject(key, v, where); }
  void setInteger(const std::string& key, long long v, platform::SourceLocation where = platform::SourceLocation::current()) { setObject(key, v, where); }
  void setBool(const std::string& key, bool v, platform::SourceLocation where = platform::SourceLocation::current()) { setObject(key, v, where); }
  void removeObjectForKey(const std::string& key, platform::SourceLocation where = platform::SourceLocation::current());
  // Merges into the registered defaults (never written to the file).
  void registerDefaults(const Value& defaults, platform::SourceLocation where = platform::SourceLocation::current());

  // Writes the file when something changed, after the saves queued before
  // it have landed; false (and logged) on failure.
  bool synchronize();
  // Saves what is stored at the end of the main run loop's current turn:
  // however many ask during one turn, the file is written (atomically and
  // durably) once. The write goes to a background queue, in the order asked,
  // so the main thread never waits on the disk.
  void setNeedsSave();
  // Blocks until the saves queued so far have landed.
  void waitForSaves();
  // Set when the file was unreadable at load: it was moved aside to
  // "<file>.corrupt-<time>" and the defaults started empty.
  std::optional<Error> loadError() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  // The stored value, else the registered one, for a read of one value.
  Value scalarForKey(const std::string& key, platform::SourceLocation where) const;
  void saveInBackground();
  // Writes text as the file; on failure logs and leaves the values to save again.
  bool write(const std::string& text);
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  // Mutable: a typed read drops a value it can never read.
  mutable Value stored_ = Value::object();
  Value registered_ = Value::object();
  mutable bool dirty_ = false;
  // Held by the pending save task; its going (run or dropped) clears it.
  std::weak_ptr<void> pendingSave_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::optional<Error> loadError_;
};

}  // namespace platform
