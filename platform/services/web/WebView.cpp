#include "platform/services/web/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"

namespace platform {
namespace {

constexpr std::size_t kMaxPageBytes = 8 * 1024 * 1024;

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = url[i];
    if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return "";
  }
  return asciiLowercase(url.substr(0, colon));
}

// RFC 3986 5.2.4.
std::string removeDotSegments(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  bool absolute = !path.empty() && path[0] == '/';
  if (absolute) start = 1;
  bool trailing = false;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    trailing = false;
    if (seg == "..") {
      if (!out.empty()) out.pop_back();
      trailing = true;
    } else if (seg == ".") {
      trailing = true;
    } else {
      out.push_back(seg);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < out.size(); ++i) result += (i ? "/" : "") + out[i];
  if (trailing && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

std::string charsetOf(const std::string& contentType) {
  auto at = asciiLowercase(contentType).find("charset=");
  if (at == std::string::npos) return "UTF-8";
  std::string v = contentType.substr(at + 8);
  v = v.substr(0, v.find(';'));
  v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
  v.erase(std::remove(v.begin(), v.end(), ' '), v.end());
  return v.empty() ? "UTF-8" : v;
}

Error cancelledError() { return Error{kUrlErrorDomain, kUrlErrorCancelled, "the load was cancelled"}; }

}  // namespace

struct WebView::Loader : UrlConnectionDelegate {
  std::weak_ptr<WebView> view;
  unsigned generation = 0;
  std::string url;
  std::string contentType;
  Data body;

  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override {
    if (!r.url.empty()) url = r.url;
    contentType = r.header("Content-Type");
  }
  void didReceiveData(UrlConnection& c, const Data& d) override {
    body += d;
    if (body.size() >= kMaxPageBytes) {
      // Pages beyond this are shown as far as they came.
      body.resize(kMaxPageBytes);
      c.cancel();
      done();
    }
  }
  void didFinishLoading(UrlConnection&) override { done(); }
  void didFailWithError(UrlConnection&, const Error& e) override {
    if (auto v = view.lock()) v->failed(generation, e);
  }
  void done() {
    auto v = view.lock();
    if (!v) return;
    std::string type = asciiLowercase(contentType);
    bool text = type.empty() || type.find("html") != std::string::npos || type.rfind("text/", 0) == 0 ||
                type.find("xml") != std::string::npos;
    if (type.rfind("text/plain", 0) == 0) {
      v->finished(generation, url, "<pre>" + body + "</pre>", charsetOf(contentType));
    } else {
      v->finished(generation, url, text ? body : std::string(), charsetOf(contentType));
    }
  }
};

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(Rect frame)
    : View(frame), scrollView_(std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()))) {
  backgroundColor = Color::whiteColor();
  addSubview(scrollView_);
}

WebView::~WebView() {
  if (connection_) connection_->cancel();
}

void WebView::layoutSubviews() { scrollView_->setFrame(Rect(0, 0, frame().width(), frame().height())); }

std::string WebView::dumpDetails() const {
  std::string d = currentURL();
  if (loading_) d += d.empty() ? "loading" : " loading";
  return d;
}

std::string WebView::currentURL() const {
  if (index_ < 0) return "";
  return history_[static_cast<std::size_t>(index_)].request.url;
}

std::optional<UrlRequest> WebView::request() const {
  if (index_ < 0) return std::nullopt;
  return history_[static_cast<std::size_t>(index_)].request;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string&) { return ""; }

void WebView::loadRequest(const std::string& url) {
  UrlRequest r;
  r.url = url;
  loadRequest(r);
}

void WebView::loadRequest(const UrlRequest& request) {
  navigate(Entry{request, std::nullopt}, WebViewNavigationType::Other, -1);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  UrlRequest r;
  r.url = baseURL.empty() ? "about:blank" : baseURL;
  navigate(Entry{r, html}, WebViewNavigationType::Other, -1);
}

void WebView::goBack() {
  if (canGoBack())
    navigate(history_[static_cast<std::size_t>(index_ - 1)], WebViewNavigationType::BackForward, index_ - 1);
}

void WebView::goForward() {
  if (canGoForward()) {
    navigate(history_[static_cast<std::size_t>(index_ + 1)], WebViewNavigationType::BackForward, index_ + 1);
  }
}

void WebView::reload() {
  if (index_ >= 0) navigate(history_[static_cast<std::size_t>(index_)], WebViewNavigationType::Reload, index_);
}

void WebView::stopLoading() { cancelLoad(true); }

bool WebView::tapLink(const std::string& textOrHref) {
  const HtmlLink* chosen = nullptr;
  for (const auto& link : page_.links) {
    if (link.text == textOrHref) {
      chosen = &link;
      break;
    }
  }
  if (!chosen) {
    for (const auto& link : page_.links) {
      if (link.href == textOrHref) {
        chosen = &link;
        break;
      }
    }
  }
  if (!chosen) return false;
  UrlRequest r;
  r.url = resolveUrl(currentURL(), chosen->href);
  navigate(Entry{r, std::nullopt}, WebViewNavigationType::LinkClicked, -1);
  return true;
}

void WebView::navigate(Entry entry, WebViewNavigationType type, int targetIndex) {
  auto keep = sharedAs<WebView>();  // the delegate may let go of the screen holding us
  if (auto d = delegate_.lock()) {
    if (!d->webView(*this, entry.request, type)) return;
  }
  cancelLoad(true);
  if (targetIndex < 0) {
    history_.resize(static_cast<std::size_t>(index_ + 1));
    history_.push_back(entry);
    index_ = static_cast<int>(history_.size()) - 1;
  } else {
    index_ = targetIndex;
  }
  begin(entry);
}

template <class F>
void WebView::postIfCurrent(unsigned generation, F fn) {
  std::weak_ptr<WebView> weak = weakAs<WebView>();
  RunLoop::main().post([weak, generation, fn = std::move(fn)]() mutable {
    auto v = weak.lock();
    if (v && v->generation_ == generation) fn(*v);
  });
}

void WebView::begin(const Entry& entry) {
  loading_ = true;
  unsigned generation = ++generation_;
  postIfCurrent(generation, [](WebView& v) {
    if (auto d = v.delegate_.lock()) d->webViewDidStartLoad(v);
  });
  const std::string url = entry.request.url;
  if (entry.html) {
    std::string html = *entry.html;
    postIfCurrent(generation, [generation, url, html](WebView& v) { v.finished(generation, url, html, "UTF-8"); });
    return;
  }
  std::string scheme = schemeOf(url);
  if (scheme == "about") {
    postIfCurrent(generation, [generation, url](WebView& v) { v.finished(generation, url, "", "UTF-8"); });
    return;
  }
  if (scheme == "file") {
    std::string path = percentDecode(url.substr(url.rfind("file://", 0) == 0 ? 7 : 5));
    auto bytes = files::read(path);
    if (bytes && !files::isDirectory(path)) {
      postIfCurrent(generation,
                    [generation, url, body = *bytes](WebView& v) { v.finished(generation, url, body, "UTF-8"); });
    } else {
      Error e{kUrlErrorDomain, -1100, "the file " + path + " does not exist"};
      postIfCurrent(generation, [generation, e](WebView& v) { v.failed(generation, e); });
    }
    return;
  }
  if (scheme != "http" && scheme != "https") {
    Error e{kUrlErrorDomain, -1002, "unsupported URL"};
    postIfCurrent(generation, [generation, e](WebView& v) { v.failed(generation, e); });
    return;
  }
  if (!Url::parse(url)) {
    Error e{kUrlErrorDomain, kUrlErrorBadURL, "bad URL"};
    postIfCurrent(generation, [generation, e](WebView& v) { v.failed(generation, e); });
    return;
  }
  loader_ = std::make_shared<Loader>();
  loader_->view = weakAs<WebView>();
  loader_->generation = generation;
  loader_->url = url;
  std::shared_ptr<Loader> loader = loader_;
  // Started after didStartLoad has gone out, so the delegate hears of the start first.
  postIfCurrent(generation, [loader, request = entry.request](WebView& v) {
    v.connection_ = UrlConnection::start(request, loader);
  });
}

void WebView::finished(unsigned generation, const std::string& url, const std::string& body,
                       const std::string& encoding) {
  if (generation != generation_ || !loading_) return;
  loading_ = false;
  if (connection_) RunLoop::main().post([c = std::move(connection_)] {});
  if (index_ >= 0) history_[static_cast<std::size_t>(index_)].request.url = url;
  show(body, encoding);
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::failed(unsigned generation, const Error& error) {
  if (generation != generation_ || !loading_) return;
  loading_ = false;
  if (connection_) RunLoop::main().post([c = std::move(connection_)] {});
  // The page keeps what it showed.
  if (auto d = delegate_.lock()) d->webView(*this, error);
}

void WebView::show(const std::string& html, const std::string& encoding) {
  html_ = html;
  page_ = HtmlText::extract(html, encoding);
}

void WebView::cancelLoad(bool report) {
  if (!loading_) return;
  loading_ = false;
  ++generation_;
  if (connection_) {
    connection_->cancel();
    RunLoop::main().post([c = std::move(connection_)] {});
  }
  loader_.reset();
  if (!report) return;
  std::weak_ptr<WebView> weak = weakAs<WebView>();
  RunLoop::main().post([weak] {
    auto v = weak.lock();
    if (!v) return;
    if (auto d = v->delegate_.lock()) d->webView(*v, cancelledError());
  });
}

std::string WebView::resolveUrl(const std::string& base, const std::string& href) {
  if (!schemeOf(href).empty()) return href;
  std::string scheme = schemeOf(base);
  std::string rest = scheme.empty() ? base : base.substr(scheme.size() + 1);
  std::string authority;
  if (rest.rfind("//", 0) == 0) {
    auto end = rest.find_first_of("/?#", 2);
    authority = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end);
  }
  std::string prefix = scheme.empty() ? "" : scheme + ":";
  rest = rest.substr(0, rest.find('#'));
  std::string basePath = rest.substr(0, rest.find('?'));
  if (href.empty()) return prefix + authority + rest;
  if (href.rfind("//", 0) == 0) return prefix + href;
  if (href[0] == '#') return prefix + authority + rest + href;
  if (href[0] == '?') return prefix + authority + basePath + href;
  auto tailAt = href.find_first_of("?#");
  std::string hrefPath = href.substr(0, tailAt);
  std::string tail = tailAt == std::string::npos ? "" : href.substr(tailAt);
  std::string merged;
  if (!hrefPath.empty() && hrefPath[0] == '/') {
    merged = hrefPath;
  } else if (!authority.empty() && basePath.empty()) {
    merged = "/" + hrefPath;
  } else {
    auto slash = basePath.rfind('/');
    merged = (slash == std::string::npos ? "" : basePath.substr(0, slash + 1)) + hrefPath;
  }
  return prefix + authority + removeDotSegments(merged) + tail;
}

}  // namespace platform
