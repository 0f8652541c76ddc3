/*
 * Keeps secret values in one JSON file, keyed by service and item name. Nothing is cached: a read
 * loads the whole file, and a change loads it, edits the map and writes it all back, so separate
 * instances meet through the file. Reading leaves a damaged file where it is, while changing moves
 * it aside first and starts from an empty map. Writing goes to a temporary file that is then
 * renamed over the real one.
 */
#include "platform/services/store/SecureStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace platform {
namespace {

// The codes tell the failing step: 2 for setting a damaged file aside, 3 for the folder, 4 for
// creating the temporary file and 5 for writing or renaming it.
Error secureStoreError(int code, const std::string& message) { return Error{kSecureStoreErrorDomain, code, message}; }

// Creates each missing folder of the path with mode 0700.
bool makePrivateFolders(const fs::path& folder) {
  // An empty path ends the recursion for a relative file name. Folders that already exist keep
  // their mode.
  if (folder.empty() || files::isDirectory(folder)) return true;
  if (!makePrivateFolders(folder.parent_path())) return false;
  // EEXIST counts as success because something else may create the folder between the check and
  // this call.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Values are kept as hex so any bytes survive the JSON file.
std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned bytes keep the shift from giving a negative index: 0xFF becomes "ff" and 0x1F becomes
  // "1f".
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

// Accepts just what toHex writes, so capital digits and odd lengths are refused. "4a" gives 4 * 16
// + 10 = 74, the letter J. Empty input gives an empty string, which keeps a stored empty value
// distinct from an absent one.
std::optional<std::string> fromHex(const std::string& hex) {
  if (hex.size() % 2) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace

SecureStore SecureStore::standard() { return SecureStore(AppFolders::root() / "Library" / "Keychain" / "items.json"); }

std::optional<SecureStore::Items> SecureStore::load() const {
  Items items;
  // No file yet means an empty store, not a failure.
  if (!files::exists(file_)) return items;
  auto bytes = files::read(file_);
  if (!bytes) return std::nullopt;
  auto doc = parseJson(*bytes);
  const Value* list = doc ? find(*doc, "items") : nullptr;
  if (!list || !list->is_array()) return std::nullopt;
  for (const auto& item : *list) {
    const Value* service = find(item, "service");
    const Value* name = find(item, "name");
    const Value* value = find(item, "value");
    if (!service || !name || !value || !service->is_string() || !name->is_string() || !value->is_string()) {
      // One malformed item fails the whole load. Skipping it would let the next save drop it
      // silently.
      return std::nullopt;
    }
    auto decoded = fromHex(value->get<std::string>());
    if (!decoded) return std::nullopt;
    items[{service->get<std::string>(), name->get<std::string>()}] = std::move(*decoded);
  }
  return items;
}

std::optional<Error> SecureStore::loadForChange(Items& items) {
  auto loaded = load();
  if (loaded) {
    items = std::move(*loaded);
    return std::nullopt;
  }
  // An unreadable file is set aside rather than overwritten, so nothing in it is lost.
  fs::path aside = file_;
  // The += adds to the file name itself, giving items.json.corrupt-<seconds>, where / would start
  // a new path component.
  aside += ".corrupt-" + std::to_string(static_cast<long long>(secondsSince1970(RunLoop::main().now())));
  // If the move fails, the change stops here and the file stays in place.
  if (!files::move(file_, aside)) return secureStoreError(2, "the secure store file is unreadable and cannot be set aside");
  logError("SecureStore: unreadable store moved to " + aside.string());
  items.clear();
  return std::nullopt;
}

std::optional<Error> SecureStore::save(const Items& items) {
  if (!makePrivateFolders(file_.parent_path())) return secureStoreError(3, "cannot create the secure store folder");
  Value list = Value::array();
  for (const auto& [key, value] : items) {
    list.push_back({{"service", key.first}, {"name", key.second}, {"value", toHex(value)}});
  }
  std::string bytes = Value{{"items", list}}.dump();

  fs::path temp = file_;
  // The temporary file sits in the same folder, so the rename stays on one file system and
  // replaces the old file in a single step.
  temp += ".tmp-" + std::to_string(randomNumber());
  // Created with its final mode: the secrets are never readable by others, not even briefly.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return secureStoreError(4, std::string("cannot create the secure store file: ") + std::strerror(errno));
  std::size_t written = 0;
  bool ok = true;
  // A write may take just part of the bytes, so the loop goes on from where it stopped. An
  // interrupted call is tried again.
  while (ok && written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      ok = false;
    else
      written += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that it runs even after an earlier failure; the other order would leak
  // the descriptor.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), file_.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return secureStoreError(5, "cannot write the secure store file");
  }
  return std::nullopt;
}

std::optional<std::string> SecureStore::get(const std::string& service, const std::string& name) const {
  auto items = load();
  if (!items) {
    logError("SecureStore: " + file_.string() + " is unreadable");
    return std::nullopt;
  }
  auto it = items->find({service, name});
  if (it == items->end()) return std::nullopt;
  return it->second;
}

std::optional<Error> SecureStore::set(const std::string& service, const std::string& name, const std::string& value) {
  Items items;
  if (auto err = loadForChange(items)) return err;
  items[{service, name}] = value;
  return save(items);
}

std::optional<Error> SecureStore::remove(const std::string& service, const std::string& name) {
  Items items;
  if (auto err = loadForChange(items)) return err;
  // Nothing was removed, so the file is not rewritten.
  if (items.erase({service, name}) == 0) return std::nullopt;
  return save(items);
}

std::optional<Error> SecureStore::removeAll(const std::string& service) {
  Items items;
  if (auto err = loadForChange(items)) return err;
  std::size_t before = items.size();
  // The map key is the pair of service and name, so kv.first.first is the service.
  std::erase_if(items, [&](const auto& kv) { return kv.first.first == service; });
  if (items.size() == before) return std::nullopt;
  return save(items);
}

}  // namespace platform
