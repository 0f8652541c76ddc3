// How every appointment-reservation screen talks to the content server: the
// address (app_code first, tab_id, the endpoint's own arguments, tk last,
// every value percent-encoded, always over HTTPS with the peer verified),
// the form body, the two ways of sending (foreground on the main thread, or
// background on a worker with the result handed to the main loop), the two
// ways of reading a reply, and the two failure alerts. Neither addresses
// nor bodies are ever logged: they carry tokens, e-mail addresses and
// passwords.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"

namespace zv {

class ReservationRequest {
 public:
  ReservationRequest() = delete;
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  static constexpr double kTimeoutSeconds = 10;
  static constexpr double kBillingTimeoutSeconds = 5;

  // https base + "/iphone/" + endpoint + ".php?app_code=..&tab_id=..&<own>&tk=..";
  // tabId and token are left out when not given.
  static std::string url(const std::string& endpoint, std::optional<long long> tabId, const Pairs& own,
                         std::optional<std::string> token);
  // "name=value&..." with every value encoded as a form value; trailing
  // adds the final "&" some bodies carry.
  static std::string formBody(const Pairs& fields, bool trailing = false);
  // POST when body is given, else GET; no cache, the time-out given.
  static platform::UrlRequest request(const std::string& url, std::optional<std::string> body,
                                      double timeoutSeconds = kTimeoutSeconds);

  // The reply parsed, or nullopt when no reply came (transport failure,
  // time-out, an error status). A reply that is not JSON is null. A
  // client-error status (4xx) whose body refuses with an `error` is that
  // refusal, not a lost reply: the service read the request and said no.
  static std::optional<platform::Value> send(const platform::UrlRequest& request);
  // Sends on the background queue; done runs on the main loop with the
  // result. owner is kept alive until done has run, and is released on the
  // main thread.
  static void sendInBackground(std::shared_ptr<void> owner, platform::UrlRequest request,
                               std::function<void(std::optional<platform::Value>)> done);
  // Waits until every background request has been sent and handed over
  // (their main-loop parts still have to run).
  static void waitForBackgroundRequests();

  // What a reply means to the screen that reads it.
  enum class Outcome {
    NoReply,     // the connection alert
    Unreadable,  // not an array with a dictionary first
    Expired,     // error "9" where the expiry test is made
    Refused,     // another error
    Result,
  };
  // The expiry test: "9" (as text) expires the session, any other error refuses.
  static Outcome classifyWithExpiry(const std::optional<platform::Value>& reply);
  // error read as a number: anything but 0 refuses, "9" included, and so
  // does an error given as words ("Email or password is incorrect").
  static Outcome classifyNumeric(const std::optional<platform::Value>& reply);
  // Whether a reply's first record carries an error: absent, null, false,
  // blank, an empty object or list, or a number that is 0 is none; any
  // other number, true, any text that is not a whole number, and any object
  // or list that holds something, is one.
  static bool errorRefuses(const platform::Value& first);
  // The session token a log-in or registration reply carries: a text that
  // is not empty, else none (and then no session can come from the reply).
  static std::optional<std::string> sessionToken(const platform::Value& first);
  // Element 0 when it is a dictionary, else nullptr.
  static const platform::Value* first(const std::optional<platform::Value>& reply);
  // The record that carries the reply's error: element 0, or the reply
  // itself when the service refused with an error object instead of a list.
  static const platform::Value* refusalRecord(const std::optional<platform::Value>& reply);

  static constexpr const char* kUnreadableMessage = "The salon's answer could not be read. Please try again.";
  static constexpr const char* kRefusedMessage = "The salon refused the request.";

  // "Fail" / "Connection Error" / "ok", as they stand: no reply came.
  static void showLiteralAlert();
  // "Fail" / "Connection Error" / "OK", looked up in the strings bundle.
  static void showLookedUpAlert();
  // "Fail" / kUnreadableMessage / "OK": an answer came that says nothing.
  static void showUnreadableAlert();
  // "Fail" / the service's own words, else kRefusedMessage / "OK", for a
  // screen that has no refusal words of its own.
  static void showRefusal(const std::optional<platform::Value>& reply);
};

}  // namespace zv
