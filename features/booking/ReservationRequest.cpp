/*
 * Builds the reservation requests, sends them and sorts the replies into outcomes. A caller makes
 * an address with url, optionally a body with formBody, passes both through request, and sends the
 * result with send or sendInBackground. The parsed reply then goes to one of the two classify
 * functions, which differ in how they read the "error" entry. A missing optional means that no
 * usable reply came, while a null Value means that one came but could not be parsed. The alert
 * functions at the end tell the user about the failures.
 */
#include "features/booking/ReservationRequest.h"

#include <cctype>

#include "framework/settings/BuildSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"

namespace zv {

using platform::Value;

namespace {

// One queue serves all background requests, so waitForBackgroundRequests can wait for them
// together.
platform::OperationQueue& reservationQueue() {
  static platform::OperationQueue queue;
  return queue;
}

std::string reservationBase() {
  std::string secure = BuildSettings::current().contentServerSecureURL;
  return secure.empty() ? ContentRequest::baseAddress() : secure;
}

}  // namespace

// The parameters come in a fixed order: app_code, tab_id, the caller's own pairs, tk. The log-in
// call gives ".../iphone/appuser_action.php?app_code=...&action=2". Values are percent-encoded but
// names are not, so names must already be fit for a query.
std::string ReservationRequest::url(const std::string& endpoint, std::optional<long long> tabId, const Pairs& own,
                                    std::optional<std::string> token) {
  Pairs args{{"app_code", platform::UserDefaults::standard().stringForKey("appCode")}};
  if (tabId) args.emplace_back("tab_id", std::to_string(*tabId));
  args.insert(args.end(), own.begin(), own.end());
  if (token) args.emplace_back("tk", *token);
  std::string text = reservationBase() + "/iphone/" + endpoint + ".php";
  char separator = '?';
  for (const auto& [name, value] : args) {
    text += separator + name + "=" + platform::percentEncodeQueryComponent(value);
    separator = '&';
  }
  return text;
}

// The pairs u=a and p=b give "u=a&p=b", or "u=a&p=b&" with trailing set. Values are encoded here,
// so callers pass them raw.
std::string ReservationRequest::formBody(const Pairs& fields, bool trailing) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += name + "=" + platform::formEncode(value);
  }
  if (trailing) body += '&';
  return body;
}

platform::UrlRequest ReservationRequest::request(const std::string& url, std::optional<std::string> body,
                                                 double timeoutSeconds) {
  platform::UrlRequest request;
  request.url = url;
  request.timeout = platform::Duration(timeoutSeconds);
  request.maxBodyBytes = ContentRequest::kMaxFeedBytes;
  // The presence of a body decides on POST, so an empty string still makes one; without a body,
  // the request keeps its default method.
  if (body) {
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    request.body = std::move(*body);
  }
  return request;
}

// Blocks the calling thread until the reply, an error or the timeout. A 403 whose record refuses
// is returned as a reply, while a 500 with the same content gives nullopt.
std::optional<Value> ReservationRequest::send(const platform::UrlRequest& request) {
  auto result = platform::UrlConnection::sendSynchronousRequest(request, request.timeout);
  if (result.error || !result.response) return std::nullopt;
  const int status = result.response->statusCode;
  auto parsed = ContentRequest::parseReply(result.data);
  // A refusal told with a client-error status is still the service's
  // answer; any other error page is no reply the server meant.
  if (status >= 400 && status <= 499 && parsed) {
    const Value* record = ContentRequest::answerRecord(*parsed);
    if (record && errorRefuses(*record)) return *parsed;
  }
  if (status < 200 || status > 299) return std::nullopt;
  // A success status with unreadable content becomes a null Value, which the classify functions
  // report as Unreadable and not as NoReply.
  return parsed ? *parsed : Value();
}

// Sends on the queue and runs done on the main run loop. owner is held until done has returned, so
// a screen passed here outlives its own request.
void ReservationRequest::sendInBackground(std::shared_ptr<void> owner, platform::UrlRequest request,
                                          std::function<void(std::optional<Value>)> done) {
  struct Pending {
    std::shared_ptr<void> owner;
    platform::UrlRequest request;
    std::function<void(std::optional<Value>)> done;
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(owner), std::move(request), std::move(done)});
  reservationQueue().addOperationWithBlock([pending] {
    auto reply = send(pending->request);
    // The worker lets go of everything here, so the screen is released on
    // the main thread, after its result has been handled.
    platform::RunLoop::main().post([owner = std::move(pending->owner), done = std::move(pending->done),
                                    reply = std::move(reply)]() mutable {
      done(std::move(reply));
      // done is cleared before owner is released, so whatever the callback captured goes while the
      // owner still exists.
      done = nullptr;
      owner.reset();
    });
  });
}

// Waits for the sending only. The done callbacks are posted to the main run loop and may still be
// waiting there when this returns.
void ReservationRequest::waitForBackgroundRequests() { reservationQueue().waitUntilAllOperationsAreFinished(); }

// The returned pointer points into reply, so it is valid only while that object lives and stays
// unchanged. An empty list, or a first element that is no object, gives null.
const Value* ReservationRequest::first(const std::optional<Value>& reply) {
  if (!reply || !reply->is_array() || reply->empty() || !(*reply)[0].is_object()) return nullptr;
  return &(*reply)[0];
}

const Value* ReservationRequest::refusalRecord(const std::optional<Value>& reply) {
  return reply ? ContentRequest::answerRecord(*reply) : nullptr;
}

// In a list reply, the mere presence of "error" means failure here, whatever its value: "9" is
// Expired and anything else Refused. classifyNumeric would take the same record with an error of 0
// as a Result.
ReservationRequest::Outcome ReservationRequest::classifyWithExpiry(const std::optional<Value>& reply) {
  if (!reply) return Outcome::NoReply;
  const Value* element = first(reply);
  if (!element) {
    // An error object in place of the list refuses (or expires) as element 0 would.
    const Value* record = refusalRecord(reply);
    if (!record || !errorRefuses(*record)) return Outcome::Unreadable;
    element = record;
  }
  const Value* error = platform::find(*element, "error");
  if (!error) return Outcome::Result;
  return platform::stringValue(*error) == "9" ? Outcome::Expired : Outcome::Refused;
}

ReservationRequest::Outcome ReservationRequest::classifyNumeric(const std::optional<Value>& reply) {
  if (!reply) return Outcome::NoReply;
  const Value* element = first(reply);
  // An error object in place of the list is a refusal; one that refuses
  // nothing ({"error": 0, ...}) is no record to act on.
  if (!element) {
    const Value* record = refusalRecord(reply);
    return record && errorRefuses(*record) ? Outcome::Refused : Outcome::Unreadable;
  }
  return errorRefuses(*element) ? Outcome::Refused : Outcome::Result;
}

// A token that is missing, empty or not a string counts as none, so callers need to test only the
// optional.
std::optional<std::string> ReservationRequest::sessionToken(const Value& first) {
  const Value* token = platform::find(first, "token");
  if (!token || !platform::isNonEmptyString(*token)) return std::nullopt;
  return token->get<std::string>();
}

// Decides whether "error" reports a failure, whichever JSON type it has. A missing or null entry,
// false and the number 0 do not.
bool ReservationRequest::errorRefuses(const Value& first) {
  const Value* error = platform::find(first, "error");
  if (!error || error->is_null()) return false;
  if (error->is_number()) return platform::doubleValue(*error) != 0;
  if (error->is_boolean()) return error->get<bool>();
  // An error told as an object or a list ({"message": ...}) is one as soon
  // as it holds anything: reading it as text would make it none.
  if (error->is_object() || error->is_array()) return !error->empty();
  std::string text = platform::stringValue(*error);
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return false;
  auto end = text.find_last_not_of(" \t\r\n");
  text = text.substr(begin, end - begin + 1);
  // One leading sign is skipped, and the rest must be all zeros to count as no error. "0", " 00 "
  // and "-0" return false; "12", "-", "0.0" and "denied" return true.
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return true;
  bool zero = true;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return true;
    zero = zero && text[i] == '0';
  }
  return !zero;
}

// Shows fixed English words, whereas showLookedUpAlert takes its words from the localized strings.
void ReservationRequest::showLiteralAlert() {
  std::make_shared<platform::AlertView>("Fail", "Connection Error", nullptr, "ok")->show();
}

void ReservationRequest::showLookedUpAlert() {
  std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString("Connection Error"), nullptr,
                                        localizedString("OK"))
      ->show();
}

void ReservationRequest::showUnreadableAlert() {
  std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString(kUnreadableMessage), nullptr,
                                        localizedString("OK"))
      ->show();
}

// Prefers the service's own words from the "error" entry. Without a record, an entry or usable
// words, the general refusal message is shown, so the alert does not depend on the reply's form.
void ReservationRequest::showRefusal(const std::optional<Value>& reply) {
  const Value* record = refusalRecord(reply);
  const Value* error = record ? platform::find(*record, "error") : nullptr;
  std::string words = error ? ContentRequest::refusalWords(*error) : std::string();
  if (words.empty()) words = localizedString(kRefusedMessage);
  std::make_shared<platform::AlertView>(localizedString("Fail"), words, nullptr, localizedString("OK"))->show();
}

}  // namespace zv
