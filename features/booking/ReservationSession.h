// The app user's reservation session: the logged-in flag and the account
// record in user defaults, the session token in the secure store (never in
// user defaults, never logged), and the reminder choice. Main thread only.
#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace zv {

class ReservationSession {
 public:
  ReservationSession() = delete;
  static constexpr const char* kLoginKey = "reservation_login";
  static constexpr const char* kSessionKey = "reservation_session";
  static constexpr const char* kReminderKey = "reservation_reminder";
  static constexpr const char* kSecureService = "reservation";
  static constexpr const char* kTokenItem = "reservation_session_token";

  static bool isLoggedIn();
  // The account record (element 0 of the last log-in reply, without its token); null when none.
  static platform::Value record();
  // user_info's value for key ("u", "f", "l", "c"), "" when absent.
  static std::string userInfo(const std::string& key);
  // The token: the secure store first; a record written before the token was
  // kept apart gives its "token" once, which then moves to the secure store.
  static std::string token();

  // A successful log-in or registration: the record (its token moved to the
  // secure store) and the flag.
  static void logIn(const platform::Value& reply);
  // Log-out and an expired session: the flag goes and so does the token;
  // the record stays, so its e-mail address still prefills the log-in form.
  static void logOut();
  // A successful account update replaces user_info alone.
  static void replaceUserInfo(const platform::Value& userInfo);

  static bool reminder();
  static void setReminder(bool on);
};

}  // namespace zv
