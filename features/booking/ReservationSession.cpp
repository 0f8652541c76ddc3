/*
 * Keeps the login flag, account record and reminder in user defaults and the token in the secure
 * store. Reads of the account go through record(), which filters out anything that isn't an
 * object. logIn and logOut change both stores, so they are the places to keep flag and token in
 * step.
 */
#include "features/booking/ReservationSession.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/SecureStore.h"

namespace zv {

using platform::Value;

namespace {

platform::UserDefaults& sessionDefaults() { return platform::UserDefaults::standard(); }

}  // namespace

bool ReservationSession::isLoggedIn() { return sessionDefaults().boolForKey(kLoginKey); }

// A stored value of another type is treated as no record, so callers need only test for an object.
Value ReservationSession::record() {
  Value stored = sessionDefaults().objectForKey(kSessionKey);
  return stored.is_object() ? stored : Value();
}

std::string ReservationSession::userInfo(const std::string& key) {
  Value stored = record();
  const Value* info = stored.is_object() ? platform::find(stored, "user_info") : nullptr;
  return info && info->is_object() ? platform::stringValue(*info, key) : "";
}

// The secure store wins whenever it has a token; the record is looked at only when it has none.
// The result is "" when neither holds one.
std::string ReservationSession::token() {
  auto store = platform::SecureStore::standard();
  if (auto kept = store.get(kSecureService, kTokenItem)) return *kept;
  Value stored = record();
  const Value* old = stored.is_object() ? platform::find(stored, "token") : nullptr;
  if (!old || old->is_null()) return "";
  std::string moved = platform::stringValue(*old);
  // Only a token safely in the secure store leaves the record.
  if (!store.set(kSecureService, kTokenItem, moved)) {
    stored.erase("token");
    sessionDefaults().setObject(kSessionKey, stored);
  }
  return moved;
}

void ReservationSession::logIn(const Value& reply) {
  Value stored = reply.is_object() ? reply : Value::object();
  auto store = platform::SecureStore::standard();
  // A reply without a token, or with a null one, removes the kept token, so an earlier account's
  // token can't be used with the new record.
  if (const Value* given = platform::find(stored, "token"); given && !given->is_null())
    store.set(kSecureService, kTokenItem, platform::stringValue(*given));
  else
    store.remove(kSecureService, kTokenItem);
  // Erased before the record is written, so the token doesn't reach user defaults from here.
  stored.erase("token");
  sessionDefaults().setObject(kSessionKey, stored);
  sessionDefaults().setBool(kLoginKey, true);
  sessionDefaults().synchronize();
}

void ReservationSession::logOut() {
  sessionDefaults().setBool(kLoginKey, false);
  platform::SecureStore::standard().remove(kSecureService, kTokenItem);
  // A token still waiting in an old record goes too.
  Value stored = record();
  if (stored.is_object() && stored.contains("token")) {
    stored.erase("token");
    sessionDefaults().setObject(kSessionKey, stored);
  }
  sessionDefaults().synchronize();
}

void ReservationSession::replaceUserInfo(const Value& userInfo) {
  Value stored = record();
  // With no usable record, a new one is started that holds user_info alone; the flag and the token
  // aren't touched.
  if (!stored.is_object()) stored = Value::object();
  stored["user_info"] = userInfo;
  sessionDefaults().setObject(kSessionKey, stored);
  sessionDefaults().synchronize();
}

bool ReservationSession::reminder() { return sessionDefaults().boolForKey(kReminderKey); }

void ReservationSession::setReminder(bool on) {
  sessionDefaults().setBool(kReminderKey, on);
  sessionDefaults().synchronize();
}

}  // namespace zv
