#include "platform/services/system/PushRegistry.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

constexpr std::size_t kTokenSize = 32;

fs::path tokenFile() { return AppFolders::root() / "Library" / "push-device-token"; }

// New tokens on their way to their files. The write is durable, and its
// flush took milliseconds of the launch turn, in which nothing needs the
// file: until it lands, a registration gets the token from here, so a
// device keeps one token.
struct TokenWrites {
  std::mutex mutex;
  std::map<fs::path, Data> pending;
};

TokenWrites& tokenWrites() {
  static auto* writes = new TokenWrites();  // parked workers may outlive the statics at exit
  return *writes;
}

// The kernel's generator, which OpenSSL's own seeds from: OpenSSL set up a
// generator for the calling thread at its first use, on the way to the
// first launch's settings request.
bool fillFromSystemRandom(Data& bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PushRegistry& PushRegistry::shared() {
  static PushRegistry registry;
  return registry;
}

void PushRegistry::reset() {
  enabledTypes_ = 0;
  failure_.reset();
  waitForTokenWrites();
}

void PushRegistry::waitForTokenWrites() { files::waitForLaterWrites(); }

void PushRegistry::setEnabled(bool enabled) {
  if (enabled) {
    failure_.reset();
  } else {
    failure_ = Error{kPushErrorDomain, 3010, "remote notifications are not available"};
  }
}

bool PushRegistry::deviceToken(Data& token) {
  fs::path file = tokenFile();
  auto& writes = tokenWrites();
  {
    std::lock_guard lock(writes.mutex);
    if (auto it = writes.pending.find(file); it != writes.pending.end()) {
      token = it->second;
      return true;
    }
  }
  token = files::read(file).value_or(Data());
  if (token.size() == kTokenSize) return true;
  token.assign(kTokenSize, '\0');
  if (!fillFromSystemRandom(token)) return false;
  {
    std::lock_guard lock(writes.mutex);
    writes.pending[file] = token;
  }
  files::writeLater([&writes, file, token] {
    if (!files::writeAtomically(file, token))
      logWarning("PushRegistry: could not keep the device token in " + file.string());
    std::lock_guard lock(writes.mutex);
    writes.pending.erase(file);
  });
  return true;
}

void PushRegistry::registerForRemoteNotificationTypes(int typeMask, std::weak_ptr<PushRegistryDelegate> delegate) {
  std::optional<Error> error = failure_;
  Data token;
  int types = typeMask & (kRemoteNotificationBadge | kRemoteNotificationSound | kRemoteNotificationAlert);
  if (!error && types == 0) error = Error{kPushErrorDomain, 1, "no notification types requested"};
  if (!error) {
    if (!deviceToken(token)) error = Error{kPushErrorDomain, 2, "no random source for the device token"};
  }
  if (!error) enabledTypes_ = types;
  RunLoop::main().post([delegate, error, token] {
    auto d = delegate.lock();
    if (!d) return;
    if (error) {
      d->didFailToRegisterForRemoteNotificationsWithError(*error);
    } else {
      d->didRegisterForRemoteNotificationsWithDeviceToken(token);
    }
  });
}

std::string PushRegistry::tokenDescription(const Data& token) {
  static const char* hex = "0123456789abcdef";
  std::string out = "<";
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    auto b = static_cast<unsigned char>(token[i]);
    out += hex[b >> 4];
    out += hex[b & 0xF];
  }
  out += '>';
  return out;
}

}  // namespace platform
