#include "features/news/TwitterAuthInfo.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/SecureStore.h"

namespace zv {

bool TwitterAuthInfo::loadAuthData() {
  auto store = platform::SecureStore::standard();
  if (auto stored = store.get(kSecureService, kAuthDataKey)) {
    authData = *stored;
    return true;
  }
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.hasKey(kAuthDataKey)) return false;
  authData = defaults.stringForKey(kAuthDataKey);
  // A secret does not stay in plain defaults: move it, and drop the plain
  // copy only once the secure store holds it.
  if (!store.set(kSecureService, kAuthDataKey, authData)) {
    defaults.removeObjectForKey(kAuthDataKey);
    defaults.synchronize();
  } else {
    platform::logError("The Twitter sign-in could not be moved to the secure store");
  }
  return true;
}

bool TwitterAuthInfo::saveAuthData() {
  auto failed = platform::SecureStore::standard().set(kSecureService, kAuthDataKey, authData);
  if (failed) platform::logError("The Twitter sign-in could not be kept: " + failed->message);
  return !failed;
}

}  // namespace zv
