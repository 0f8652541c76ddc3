// Registration for remote notifications. Delivers this installation's
// device token (32 random bytes made once and kept under the data root) to
// the delegate on the main loop, or a failure when pushes are switched off
// (by a test or a runner flag).
#pragma once
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/ValueFwd.h"

namespace platform {

enum RemoteNotificationType {
  kRemoteNotificationBadge = 1,
  kRemoteNotificationSound = 2,
  kRemoteNotificationAlert = 4
};

inline const char* const kPushErrorDomain = "PushRegistry";

class PushRegistryDelegate {
 public:
  virtual ~PushRegistryDelegate() = default;
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(const Data& token) = 0;
  virtual void didFailToRegisterForRemoteNotificationsWithError(const Error&) {}
};

class PushRegistry {
 public:
  static PushRegistry& shared();
  // Also waits for the token file being written (see waitForTokenWrites).
  void reset();
  // A new token is kept on disk by a background write; this blocks until
  // those asked so far have landed (tests, before their data root goes).
  void waitForTokenWrites();

  // Exactly one callback follows, on the main loop. A mask without any of
  // the three types fails.
  void registerForRemoteNotificationTypes(int typeMask, std::weak_ptr<PushRegistryDelegate> delegate);
  void unregisterForRemoteNotifications() { enabledTypes_ = 0; }
  int enabledRemoteNotificationTypes() const { return enabledTypes_; }

  // With an error set, every registration fails with it.
  void setRegistrationError(std::optional<Error> error) { failure_ = std::move(error); }
  void setEnabled(bool enabled);

  // The token as the platform writes a byte string: lower-case hex in groups
  // of four bytes, one blank between groups, in angle brackets.
  static std::string tokenDescription(const Data& token);

 private:
  PushRegistry() = default;
  bool deviceToken(Data& token);
  int enabledTypes_ = 0;
  std::optional<Error> failure_;
};

}  // namespace platform
