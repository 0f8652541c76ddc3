/*
 * Follows a sign-in from address to address, fetching one page at a time with automatic redirects
 * turned off. load() and webView() both drop the exchange in flight and enter step(), which either
 * finishes or starts an HttpExchange whose answer leads back into step() or on to finish(). The
 * static helpers turn Location values into absolute addresses and split a callback address into
 * decoded pairs.
 */
#include "framework/social/WebAuthSession.h"

#include "platform/foundation/Url.h"

namespace zv {
namespace {

constexpr int kMaxHops = 10;

platform::Error authError(int code, std::string message) { return {kWebAuthErrorDomain, code, std::move(message)}; }

// An address that cannot be parsed gives "", which is not "https", so step() treats it as a step
// down from a secure page.
std::string authSchemeOf(const std::string& url) {
  auto parsed = platform::Url::parse(url);
  return parsed ? parsed->scheme : "";
}

}  // namespace

WebAuthSession::WebAuthSession(std::string callbackPrefix, Handler handler)
    : callbackPrefix_(std::move(callbackPrefix)), handler_(std::move(handler)) {}

WebAuthSession::~WebAuthSession() { cancel(); }

void WebAuthSession::load(const std::string& url) {
  cancel();
  platform::UrlRequest request;
  request.url = url;
  step(request, kMaxHops);
}

bool WebAuthSession::webView(platform::WebView&, const platform::UrlRequest& request,
                             platform::WebViewNavigationType type) {
  // shownPage_ lets the web view load the reported page itself; walking that load here would fetch
  // and report the same page again.
  if (type == platform::WebViewNavigationType::Other && request.url == shownPage_) return true;
  auto keep = shared_from_this();  // the outcome may end the sign-in that holds us
  cancel();
  step(request, kMaxHops);
  return false;
}

void WebAuthSession::cancel() {
  if (exchange_) exchange_->cancel();
  exchange_.reset();
}

std::string WebAuthSession::resolve(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  auto parsed = platform::Url::parse(base);
  if (!parsed) return location;
  std::string origin = parsed->scheme + "://" + parsed->host + (parsed->port ? ":" + std::to_string(parsed->port) : "");
  if (!location.empty() && location.front() == '/') return origin + location;
  // Keeps the path up to its last slash: "/dialog/oauth" with "step2" gives "/dialog/step2".
  // Without a slash, rfind's npos plus 1 wraps to 0, and the empty path becomes "/".
  std::string path = parsed->path.substr(0, parsed->path.rfind('/') + 1);
  return origin + (path.empty() ? "/" : path) + location;
}

WebAuthSession::Pairs WebAuthSession::formPairs(std::string_view text) {
  Pairs pairs;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view item = text.substr(0, amp);
    // The last item is handled apart because npos + 1 is 0, which would leave text unchanged and
    // the loop endless.
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (item.empty()) continue;
    std::size_t eq = item.find('=');
    // The split is made before decoding, so an encoded "%3D" stays part of its value. "denied"
    // without "=" becomes {"denied", ""}.
    pairs.emplace_back(platform::percentDecode(item.substr(0, eq), true),
                       eq == std::string_view::npos ? "" : platform::percentDecode(item.substr(eq + 1), true));
  }
  return pairs;
}

WebAuthSession::Pairs WebAuthSession::callbackParameters(const std::string& url) {
  std::string_view rest = url;
  std::string_view fragment;
  // The fragment is cut off first, so a "?" inside it is not taken for the start of the query.
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  Pairs pairs;
  if (std::size_t q = rest.find('?'); q != std::string_view::npos) pairs = formPairs(rest.substr(q + 1));
  Pairs more = formPairs(fragment);
  pairs.insert(pairs.end(), more.begin(), more.end());
  return pairs;
}

std::string WebAuthSession::valueOf(const Pairs& pairs, const std::string& name) {
  for (const auto& [n, v] : pairs) {
    if (n == name) return v;
  }
  return "";
}

void WebAuthSession::step(platform::UrlRequest request, int hopsLeft) {
  const std::string url = request.url;
  // Tested before the hop limit, so a callback reached by the tenth redirect still succeeds.
  if (url.rfind(callbackPrefix_, 0) == 0) {
    finish({Outcome::Kind::ReachedCallback, url, "", {}});
    return;
  }
  if (hopsLeft <= 0) {
    finish({Outcome::Kind::Failed, url, "", authError(platform::kUrlErrorHTTPTooManyRedirects, "Too many redirects")});
    return;
  }
  request.followRedirects = false;
  std::weak_ptr<WebAuthSession> weak = weak_from_this();
  // The exchange belongs to the session, so its callback keeps only a weak reference and drops an
  // answer that outlives the session.
  exchange_ = HttpExchange::start(request, [weak, url, hopsLeft](const HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    self->exchange_.reset();
    if (result.error) {
      self->finish({Outcome::Kind::Failed, url, "", *result.error});
      return;
    }
    int status = result.status();
    std::string location = result.response->header("Location");
    // A 3xx answer without a Location falls through to the failure branch, with its status as the
    // error code.
    if (status >= 300 && status < 400 && !location.empty()) {
      platform::UrlRequest next;
      next.url = resolve(url, location);
      // Reaching the callback fetches nothing; any other step down from https would.
      if (authSchemeOf(url) == "https" && authSchemeOf(next.url) != "https" &&
          next.url.rfind(self->callbackPrefix_, 0) != 0) {
        self->finish({Outcome::Kind::Failed, next.url, "",
                      authError(platform::kUrlErrorUnsupportedURL,
                                "A secure sign-in page redirected to an insecure address")});
        return;
      }
      self->step(next, hopsLeft - 1);
    } else if (platform::isSuccessStatus(status)) {
      // Set before finish(), because the handler may show the page at once and webView() must then
      // recognise it.
      self->shownPage_ = url;
      self->finish({Outcome::Kind::ShowsPage, url, result.body, {}});
    } else {
      self->finish({Outcome::Kind::Failed, url, "",
                    authError(status, "The sign-in page answered with status " + std::to_string(status))});
    }
  });
}

void WebAuthSession::finish(Outcome outcome) {
  // The local copy keeps the callable alive if the handler releases this session.
  Handler handler = handler_;
  if (handler) handler(outcome);
}

}  // namespace zv
