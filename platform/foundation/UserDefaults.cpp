#include "platform/foundation/UserDefaults.h"

#include <chrono>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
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

// The file's top-level object read one member at a time: each value is
// parsed on its own, so a value that cannot be read (nested too deep, say)
// costs only its key, and a file cut short keeps the members before the cut.
struct Members {
  Value readable = Value::object();
  std::vector<std::string> lost;  // keys whose value could not be read
  bool complete = false;          // the object was well formed to its end
};

class MemberReader {
 public:
  explicit MemberReader(std::string_view text) : text_(text) {}

  Members read() {
    Members out;
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a byte-order mark, as the parser allows
    skipSpace();
    if (!take('{')) return out;
    skipSpace();
    if (take('}')) return finish(out);
    while (true) {
      skipSpace();
      std::size_t keyStart = pos_;
      if (!skipString()) return out;
      auto key = parseJson(text_.substr(keyStart, pos_ - keyStart));
      if (!key || !key->is_string()) return out;
      skipSpace();
      if (!take(':')) return out;
      skipSpace();
      std::size_t valueStart = pos_;
      if (!skipValue()) return out;
      auto value = parseJson(text_.substr(valueStart, pos_ - valueStart));
      if (value)
        out.readable[key->get<std::string>()] = std::move(*value);
      else
        out.lost.push_back(key->get<std::string>());
      skipSpace();
      if (take(',')) continue;
      if (take('}')) return finish(out);
      return out;
    }
  }

 private:
  Members& finish(Members& out) {
    skipSpace();
    out.complete = pos_ == text_.size();
    return out;
  }
  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  bool take(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  // Past a text starting at pos_, quotes included.
  bool skipString() {
    if (!take('"')) return false;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '\\')
        ++pos_;
      else if (c == '"')
        return true;
    }
    return false;
  }
  // Past one value starting at pos_; only its extent is found here.
  bool skipValue() {
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '"') return skipString();
    if (c == '[' || c == '{') {
      std::size_t depth = 0;
      while (pos_ < text_.size()) {
        char d = text_[pos_];
        if (d == '"') {
          if (!skipString()) return false;
          continue;
        }
        ++pos_;
        if (d == '[' || d == '{') ++depth;
        else if ((d == ']' || d == '}') && --depth == 0) return true;
      }
      return false;
    }
    std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && text_[pos_] != ' ' &&
           text_[pos_] != '\t' && text_[pos_] != '\n' && text_[pos_] != '\r')
      ++pos_;
    return pos_ > start;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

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
  Members members;
  if (bytes) {
    members = MemberReader(*bytes).read();
    stored_ = std::move(members.readable);
    if (members.complete && members.lost.empty()) return;
  }
  // Keep the file for the user or a developer to look at; the next
  // synchronize() would otherwise replace it.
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
  std::string problem = "The preferences file " + file_.string() + " could not be read";
  if (!members.lost.empty()) {
    problem = "Values in the preferences file " + file_.string() + " could not be read (";
    for (std::size_t i = 0; i < members.lost.size(); ++i) problem += (i ? ", " : "") + members.lost[i];
    problem += "); the other " + std::to_string(stored_.size()) + " were kept";
  } else if (!stored_.empty()) {
    problem += " past its first " + std::to_string(stored_.size()) + " values, which were kept";
  }
  if (ec) {
    loadError_ = Error{"UserDefaults", 1,
                       problem + "; it could not be moved aside (" + ec.message() +
                           ") and will be replaced when preferences are saved"};
  } else {
    loadError_ = Error{"UserDefaults", 1, problem + "; the file was moved to " + aside.string()};
  }
  // What was kept goes back into a readable file at the next save.
  if (!stored_.empty()) dirty_ = true;
  logError(loadError_->message);
}

Value UserDefaults::objectForKey(const std::string& key, platform::SourceLocation where) const {
  requireMainThread("User defaults", where);
  std::lock_guard lock(mutex_);
  if (auto it = stored_.find(key); it != stored_.end()) return *it;
  if (auto it = registered_.find(key); it != registered_.end()) return *it;
  return Value();
}

bool UserDefaults::hasKey(const std::string& key, platform::SourceLocation where) const {
  requireMainThread("User defaults", where);
  std::lock_guard lock(mutex_);
  return stored_.contains(key) || registered_.contains(key);
}

Value UserDefaults::scalarForKey(const std::string& key, platform::SourceLocation where) const {
  requireMainThread("User defaults", where);
  std::lock_guard lock(mutex_);
  if (auto it = stored_.find(key); it != stored_.end()) {
    if (!it->is_structured()) return *it;
    // A list or a record where one value is read can never answer: kept, it
    // would hide the registered default at every launch. It goes at the next
    // save.
    logWarning("Dropping \"" + key + "\" from the preferences: it holds " + (it->is_array() ? "a list" : "a record") +
               " where one value is read");
    stored_.erase(it);
    dirty_ = true;
  }
  if (auto it = registered_.find(key); it != registered_.end()) return *it;
  return Value();
}

std::string UserDefaults::stringForKey(const std::string& key, platform::SourceLocation where) const {
  Value v = scalarForKey(key, where);
  return v.is_string() || v.is_number() ? stringValue(v) : std::string();
}

long long UserDefaults::integerForKey(const std::string& key, platform::SourceLocation where) const {
  return intValue(scalarForKey(key, where));
}
double UserDefaults::doubleForKey(const std::string& key, platform::SourceLocation where) const {
  return doubleValue(scalarForKey(key, where));
}
bool UserDefaults::boolForKey(const std::string& key, platform::SourceLocation where) const {
  return boolValue(scalarForKey(key, where));
}

void UserDefaults::setObject(const std::string& key, Value value, platform::SourceLocation where) {
  requireMainThread("User defaults", where);
  if (value.is_null()) {
    removeObjectForKey(key, where);
    return;
  }
  // A value the file could not give back would be lost at the next launch.
  if (nestingDepth(value) > kMaxJsonDepth) {
    logError("Not storing \"" + key + "\" in the preferences: it nests deeper than " +
             std::to_string(kMaxJsonDepth) + " levels");
    return;
  }
  std::lock_guard lock(mutex_);
  stored_[key] = std::move(value);
  dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key, platform::SourceLocation where) {
  requireMainThread("User defaults", where);
  std::lock_guard lock(mutex_);
  if (stored_.erase(key) > 0) dirty_ = true;
}

void UserDefaults::registerDefaults(const Value& defaults, platform::SourceLocation where) {
  requireMainThread("User defaults", where);
  if (!defaults.is_object()) return;
  std::lock_guard lock(mutex_);
  for (auto it = defaults.begin(); it != defaults.end(); ++it) registered_[it.key()] = it.value();
}

bool UserDefaults::synchronize() {
  waitForSaves();
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    // A text that is not UTF-8 would make dump() throw; it is kept with U+FFFD.
    text = stored_.dump(2, ' ', false, Value::error_handler_t::replace);
    dirty_ = false;
  }
  return write(text);
}

bool UserDefaults::write(const std::string& text) {
  if (files::writeAtomically(file_, text)) return true;
  logError("Could not write the preferences file " + file_.string());
  std::lock_guard lock(mutex_);
  dirty_ = true;
  return false;
}

// The main thread copies the values (a copy costs far less than the text
// and the durable write, which took milliseconds between the configuration
// replies of a cold start); the queue writes them.
void UserDefaults::saveInBackground() {
  auto values = std::make_shared<Value>();
  {
    std::lock_guard lock(mutex_);
    if (!dirty_) return;
    *values = stored_;
    dirty_ = false;
  }
  files::writeLater([this, values] {
    write(values->dump(2, ' ', false, Value::error_handler_t::replace));
  });
}

void UserDefaults::waitForSaves() { files::waitForLaterWrites(); }

void UserDefaults::setNeedsSave() {
  std::shared_ptr<void> pending;
  {
    std::lock_guard lock(mutex_);
    if (!pendingSave_.expired()) return;  // this turn's save is already queued
    pending = std::make_shared<int>(0);
    pendingSave_ = pending;
  }
  // A loop reset may drop the task unrun; the token goes with it, so the
  // next request queues a new save.
  std::weak_ptr<int> alive = alive_;
  RunLoop::main().post([this, alive, pending] {
    if (alive.expired()) return;  // gone, and saved on its way out
    saveInBackground();
  });
}

std::optional<Error> UserDefaults::loadError() const {
  std::lock_guard lock(mutex_);
  return loadError_;
}

}  // namespace platform
