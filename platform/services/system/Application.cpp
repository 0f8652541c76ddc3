/*
 * Sorts links into kinds, decides whether they open, and sends lifecycle and remote-control events
 * to their receivers. openURL relies on classify and canOpenURL, which both take the link apart
 * with split; nothing is launched here, the attempt is recorded, logged and passed to the
 * listener. Lifecycle calls change state_ first, then tell the delegate and the notification
 * observers at once, while remote-control events wait for the main loop. The status bar flag lives
 * in Screen, not in this object.
 */
#include "platform/services/system/Application.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Screen.h"

namespace platform {
namespace {

struct LinkParts {
  std::string scheme;  // lower case
  std::string rest;    // after "scheme:"
  std::string host;    // lower case, for links with "//"
  std::string path;
};

// Scheme, host and path of a link; nullopt when it has no valid scheme or
// holds blanks or control characters.
std::optional<LinkParts> split(const std::string& url) {
  // The unsigned type matters: as a signed char, a UTF-8 byte above 0x7F would be negative and
  // count as <= 0x20.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return std::nullopt;
  }
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = url[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  LinkParts p;
  p.scheme = asciiLowercase(url.substr(0, colon));
  p.rest = url.substr(colon + 1);
  if (p.rest.rfind("//", 0) == 0) {
    std::string authority = p.rest.substr(2);
    auto end = authority.find_first_of("/?#");
    p.path = end == std::string::npos ? "" : authority.substr(end);
    authority = authority.substr(0, end);
    auto at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    auto portColon = authority.find(':');
    p.host = asciiLowercase(authority.substr(0, portColon));
  }
  return p;
}

// True for the domain itself or a subdomain of it; host must already be lower case. The character
// before the match has to be a dot: for "store.example.com" (17 characters),
// "apps.store.example.com" (22) has one at index 4, but "mystore.example.com" (19) has "y" at
// index 1.
bool hostUnder(const std::string& host, const std::string& domain) {
  std::string d = asciiLowercase(domain);
  if (host == d) return true;
  return host.size() > d.size() && host.compare(host.size() - d.size(), d.size(), d) == 0 &&
         host[host.size() - d.size() - 1] == '.';
}

}  // namespace

const char* urlKindName(UrlKind kind) {
  switch (kind) {
    case UrlKind::Telephone: return "telephone";
    case UrlKind::Sms: return "sms";
    case UrlKind::Mail: return "mail";
    case UrlKind::Maps: return "maps";
    case UrlKind::Store: return "store";
    case UrlKind::Web: return "web";
    case UrlKind::Other: return "other";
  }
  return "other";
}

Application& Application::shared() {
  static Application app;
  return app;
}

void Application::reset() {
  *this = Application();
  Screen::main().statusBarHidden = false;
}

bool Application::isStatusBarHidden() const { return Screen::main().statusBarHidden; }
void Application::setStatusBarHidden(bool hidden) { Screen::main().statusBarHidden = hidden; }

UrlKind Application::classify(const std::string& url) const {
  auto p = split(url);
  if (!p) return UrlKind::Other;
  // Registered schemes come first, so a registration can also change the kind of a built-in scheme
  // such as "sms".
  auto registered = schemes_.find(p->scheme);
  if (registered != schemes_.end()) return registered->second;
  if (p->scheme == "tel" || p->scheme == "telprompt") return UrlKind::Telephone;
  if (p->scheme == "sms") return UrlKind::Sms;
  if (p->scheme == "mailto") return UrlKind::Mail;
  if (p->scheme == "maps") return UrlKind::Maps;
  if (p->scheme == "http" || p->scheme == "https") {
    // Store hosts are tried before the maps tests, so a /maps path on a store host is still a
    // store link.
    for (const auto& h : storeHosts_) {
      if (hostUnder(p->host, h)) return UrlKind::Store;
    }
    // "/maps?q=1" and "/maps/x" match, "/mapsite" does not.
    bool mapsPath = p->path == "/maps" || p->path.rfind("/maps?", 0) == 0 || p->path.rfind("/maps/", 0) == 0;
    if (p->host.rfind("maps.", 0) == 0 || mapsPath) return UrlKind::Maps;
    return UrlKind::Web;
  }
  return UrlKind::Other;
}

bool Application::canOpenURL(const std::string& url) const {
  auto p = split(url);
  if (!p || p->rest.empty()) return false;
  // This skips the checks below: a scheme registered as Telephone opens even on a device that
  // cannot send texts.
  if (schemes_.count(p->scheme)) return true;
  switch (classify(url)) {
    case UrlKind::Telephone:
    case UrlKind::Sms: return Device::canSendText();
    case UrlKind::Web:
    case UrlKind::Maps:
    case UrlKind::Store:
      // A web link needs a host to go to.
      return p->scheme == "maps" || !p->host.empty();
    case UrlKind::Mail: return true;
    case UrlKind::Other: return false;
  }
  return false;
}

bool Application::openURL(const std::string& url) {
  OpenedUrl record{url, classify(url), canOpenURL(url), RunLoop::main().now()};
  // The list gets a copy, so the listener may call clearOpenedUrls without losing the record it is
  // reading.
  opened_.push_back(record);
  logInfo(std::string(record.opened ? "Opened " : "Could not open ") + urlKindName(record.kind) + " link " + url);
  if (listener_) listener_(record);
  return record.opened;
}

void Application::sendDidEnterBackground() {
  if (state_ != State::Active) return;
  state_ = State::Background;
  if (auto d = delegate_.lock()) d->applicationDidEnterBackground();
  NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, this);
}

void Application::sendWillEnterForeground() {
  if (state_ != State::Background) return;
  state_ = State::Active;
  if (auto d = delegate_.lock()) d->applicationWillEnterForeground();
  NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification, this);
}

void Application::sendWillTerminate() {
  // Termination is accepted from Active or Background. It is final until reset, as the other two
  // senders each require a state that no longer holds.
  if (state_ == State::Terminated) return;
  state_ = State::Terminated;
  if (auto d = delegate_.lock()) d->applicationWillTerminate();
  NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification, this);
}

bool Application::sendRemoteControlEvent(RemoteControlEvent event) {
  if (!receivingRemote_ || remoteReceiver_.expired()) return false;
  std::weak_ptr<RemoteControlReceiver> receiver = remoteReceiver_;
  RunLoop::main().post([receiver, event] {
    if (auto r = receiver.lock()) r->remoteControlReceivedWithEvent(event);
  });
  // True means queued; a receiver released before the loop runs still misses the event.
  return true;
}

}  // namespace platform
