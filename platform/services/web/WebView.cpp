#include "platform/services/web/WebView.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/HtmlEscape.h"
#include "platform/foundation/Log.h"
#include "platform/services/web/MarkupBounds.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Driver.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"

namespace platform {
namespace {

constexpr std::size_t kMaxPageBytes = 8 * 1024 * 1024;
// A picture's bytes: well above any photo the decoder would take (it refuses
// more than 40 million pixels), so the cap only stops endless bodies.
constexpr std::size_t kMaxImageBytes = 16 * 1024 * 1024;
constexpr std::size_t kMaxStyleSheetBytes = 512 * 1024;
constexpr int kMaxImagesPerPage = 200;
// Sheets that import sheets: each round fetches what the last one named.
constexpr int kMaxStyleRounds = 3;

// Pictures are decoded here, off the main thread.
OperationQueue& decodeQueue() {
  static auto& queue = OperationQueue::lasting("Page pictures", 2);
  return queue;
}

// The bytes of a data: address ("data:[type][;base64],payload").
std::optional<Data> dataUrlBytes(const std::string& url) {
  auto comma = url.find(',');
  if (comma == std::string::npos) return std::nullopt;
  std::string header = url.substr(5, comma - 5);
  std::string payload = url.substr(comma + 1);
  std::string lowered = asciiLowercase(header);
  if (lowered.size() >= 7 && lowered.compare(lowered.size() - 7, 7, ";base64") == 0)
    return base64DecodeLenient(percentDecode(payload));
  return percentDecode(payload);
}

// A file: address's path, when it lies inside the page's own folder.
std::optional<std::string> localPathWithin(const std::string& url, const std::string& pageUrl) {
  auto pathOf = [](const std::string& u) {
    std::string rest = u.substr(5);
    if (rest.rfind("//", 0) == 0) {
      auto slash = rest.find('/', 2);
      rest = slash == std::string::npos ? "/" : rest.substr(slash);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    return fs::path(percentDecode(rest)).lexically_normal();
  };
  if (url.rfind("file:", 0) != 0 || pageUrl.rfind("file:", 0) != 0) return std::nullopt;
  fs::path folder = pathOf(pageUrl).parent_path();
  fs::path path = pathOf(url);
  auto rel = path.lexically_relative(folder);
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
  std::error_code ec;
  // A link inside the folder may still point out of it.
  fs::path real = fs::weakly_canonical(path, ec);
  fs::path realFolder = fs::weakly_canonical(folder, ec);
  auto realRel = real.lexically_relative(realFolder);
  if (ec || realRel.empty() || *realRel.begin() == "..") return std::nullopt;
  return path.string();
}

// The page's bytes as UTF-8 for the layout engine, from the character set
// its server named.
std::string asUtf8(const std::string& body, const std::string& encoding) {
  std::string e = asciiLowercase(encoding);
  if (e.empty() || e == "utf-8" || e == "utf8") return body;
  gsize written = 0;
  gchar* converted = g_convert(body.data(), static_cast<gssize>(body.size()), "UTF-8", encoding.c_str(), nullptr,
                               &written, nullptr);
  if (!converted) return body;
  std::string out(converted, written);
  g_free(converted);
  return out;
}

// The character set a Content-Type names; empty when it names none.
std::string charsetOf(const std::string& contentType) {
  auto at = asciiLowercase(contentType).find("charset=");
  if (at == std::string::npos) return "";
  std::string v = contentType.substr(at + 8);
  v = v.substr(0, v.find(';'));
  v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
  v.erase(std::remove(v.begin(), v.end(), '\''), v.end());
  v.erase(std::remove(v.begin(), v.end(), ' '), v.end());
  return v;
}

// The character set a page declares near its start, in a meta element
// (charset="..." or a Content-Type's charset=...); empty when none does.
std::string declaredCharset(const std::string& body) {
  const std::string head = asciiLowercase(body.substr(0, 1024));
  for (std::size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
    std::size_t end = head.find('>', at);
    std::string tag = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    auto named = tag.find("charset=");
    if (named == std::string::npos) continue;
    std::string v = tag.substr(named + 8);
    std::size_t start = v.find_first_not_of("\"' ");
    if (start == std::string::npos) continue;
    v = v.substr(start);
    v = v.substr(0, v.find_first_of("\"'; />"));
    if (!v.empty()) return v;
  }
  return "";
}

// The character set a page is in: its byte-order mark, else what its server
// named, else what the page declares, else UTF-8. markLength: the mark's
// bytes, which are not text.
std::string pageCharset(const std::string& body, const std::string& named, std::size_t* markLength) {
  *markLength = 0;
  if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    *markLength = 3;
    return "UTF-8";
  }
  if (body.compare(0, 2, "\xFF\xFE") == 0 || body.compare(0, 2, "\xFE\xFF") == 0) {
    *markLength = 2;
    return body[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
  }
  if (!named.empty()) return named;
  std::string declared = declaredCharset(body);
  // A page that reached here as single bytes cannot be in a two-byte set.
  if (declared.empty() || declared.rfind("utf-16", 0) == 0) return "UTF-8";
  return declared;
}

Error cancelledError() { return Error{kUrlErrorDomain, kUrlErrorCancelled, "the load was cancelled"}; }

// What a browser shows in place of a page that did not load: a few words,
// the address and the reason, never a blank page.
std::string failurePage(const std::string& url, const Error& error) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Cannot open the page</title></head>"
         "<body style=\"font-family: Helvetica, Arial, sans-serif; margin: 16px; color: #333\">"
         "<h2>Cannot open the page</h2><p>" +
         htmlEscaped(url) + "</p><p style=\"color: #777\">" + htmlEscaped(error.message) + "</p></body></html>";
}

// A page past the markup's bounds (MarkupBounds.h) is not handed to any
// parser: what shows instead says why.
std::string refusedPage(const std::string& url, const std::string& why) {
  return failurePage(url, Error{kUrlErrorDomain, kUrlErrorCannotDecodeContentData,
                                "The page is not shown: " + why + "."});
}

}  // namespace

struct WebView::Loader : UrlConnectionDelegate {
  std::weak_ptr<WebView> view;
  unsigned generation = 0;
  std::string url;
  std::string contentType;
  Data body;
  // An answer that sends the browser on: every step of a redirect goes
  // through the view, so its delegate is asked about each address reached,
  // as about a link.
  std::string redirect;

  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override {
    if (!r.url.empty()) url = r.url;
    contentType = r.header("Content-Type");
    if (r.statusCode == 301 || r.statusCode == 302 || r.statusCode == 303 || r.statusCode == 307 ||
        r.statusCode == 308)
      redirect = r.header("Location");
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
    if (!redirect.empty()) {
      v->redirected(generation, url, redirect);
      return;
    }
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

// One picture or style sheet of a page, fetched over http(s).
struct WebView::ResourceLoader : UrlConnectionDelegate {
  std::weak_ptr<WebView> view;
  unsigned page = 0;
  std::string url;
  bool styleSheet = false;
  Data body;
  bool ended = false;
  std::shared_ptr<UrlConnection> connection;

  void didReceiveResponse(UrlConnection& c, const UrlResponse& r) override {
    if (r.statusCode >= 300) {
      c.cancel();
      end(false);
    }
  }
  void didReceiveData(UrlConnection& c, const Data& d) override {
    body += d;
    if (body.size() > (styleSheet ? kMaxStyleSheetBytes : kMaxImageBytes)) {
      c.cancel();
      end(false);
    }
  }
  void didFinishLoading(UrlConnection&) override { end(true); }
  void didFailWithError(UrlConnection&, const Error&) override { end(false); }
  void end(bool ok) {
    if (ended) return;
    ended = true;
    if (auto v = view.lock()) v->resourceArrived(page, url, styleSheet, ok ? body : Data(), ok);
    body.clear();
  }
};

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(Rect frame)
    : View(frame), scrollView_(std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()))) {
  backgroundColor = Color::whiteColor();
  addSubview(scrollView_);
  // Pages scroll up and down only; they are as wide as the view.
  scrollView_->showsHorizontalScrollIndicator = false;
  static bool locatorAdded = [] {
    Driver::addTextLocator([](const View& view, const std::string& text) -> std::optional<Rect> {
      auto* web = dynamic_cast<const WebView*>(&view);
      return web ? web->linkRectInView(text) : std::nullopt;
    });
    return true;
  }();
  (void)locatorAdded;
  auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) { tapped(g.locationInView(this)); });
  addGestureRecognizer(tap);
}

WebView::~WebView() {
  if (connection_) connection_->cancel();
  for (auto& load : resourceLoads_)
    if (load->connection) load->connection->cancel();
}

void WebView::layoutSubviews() {
  scrollView_->setFrame(Rect(0, 0, frame().width(), frame().height()));
  layoutPage();
}

std::unique_ptr<HtmlPage> WebView::laidOutPage(const std::string& html, const std::string& url,
                                               const std::map<std::string, std::string>& styleSheets, Size size) {
  auto page = std::make_unique<HtmlPage>(html, url, styleSheets, size);
  if (size.width > 0) page->layout(size.width, size.height);
  return page;
}

void WebView::buildPage() {
  // Pictures on their way stay on their way: a page styled again once its
  // sheets arrive asks for the same ones, and gets them as they come.
  laidOut_ = std::make_unique<HtmlPage>(asUtf8(html_, pageEncoding_), currentURL(), styleSheets_, frame().size);
  layoutPage();
  requestResources();
}

void WebView::buildPageOnWorker() {
  // The page shown stays, and counts as loading, until its successor is
  // laid out; another page shown meanwhile drops it.
  ++pendingResources_;
  std::weak_ptr<WebView> weak = weakAs<WebView>();
  pageReads().addOperationWithBlock([weak, page = pageGeneration_, html = std::make_shared<const std::string>(html_),
                                     encoding = pageEncoding_, url = currentURL(), sheets = styleSheets_,
                                     size = frame().size] {
    auto built = std::make_shared<std::unique_ptr<HtmlPage>>(laidOutPage(asUtf8(*html, encoding), url, sheets, size));
    RunLoop::main().post([weak, page, built] {
      auto v = weak.lock();
      if (!v || v->pageGeneration_ != page) return;
      --v->pendingResources_;
      Point offset = v->scrollView_->contentOffset();
      v->laidOut_ = std::move(*built);
      v->laidOut_->handOverToThisThread();
      v->layoutPage();
      v->requestResources();
      v->scrollView_->setContentOffset(offset);
      v->layoutPage();
    });
  });
}

void WebView::layoutPage() {
  if (!laidOut_) return;
  double width = frame().width();
  if (!(width > 0)) return;
  laidOut_->layout(width, frame().height());
  Size content{width, laidOut_->height()};
  if (!(content == scrollView_->contentSize)) {
    scrollView_->contentSize = content;
    // A page grown shorter (or a new page) keeps the offset inside it.
    Point o = scrollView_->contentOffset();
    Point max = scrollView_->maxContentOffset();
    Point kept{0, std::clamp(o.y, 0.0, std::max(0.0, max.y))};
    if (!(kept == o)) scrollView_->setContentOffset(kept);
  }
}

void WebView::requestResources() {
  if (!laidOut_) return;
  unsigned page = pageGeneration_;
  std::weak_ptr<WebView> weak = weakAs<WebView>();
  auto deliver = [weak, page](const std::string& url, std::shared_ptr<Image> image) {
    RunLoop::main().post([weak, page, url, image = std::move(image)]() mutable {
      auto v = weak.lock();
      if (v && v->pageGeneration_ == page) v->pictureArrived(url, std::move(image));
    });
  };
  auto fetch = [&](const std::string& url, bool styleSheet) {
    auto load = std::make_shared<ResourceLoader>();
    load->view = weak;
    load->page = page;
    load->url = url;
    load->styleSheet = styleSheet;
    UrlRequest request;
    request.url = url;
    request.timeout = Duration(30.0);
    ++pendingResources_;
    resourceLoads_.push_back(load);
    load->connection = UrlConnection::start(request, load);
  };
  std::string pageUrl = currentURL();
  for (const auto& url : laidOut_->takeImageRequests()) {
    // Each picture is fetched once per page shown, however often it is styled.
    if (auto had = pictures_.find(url); had != pictures_.end()) {
      laidOut_->setImage(url, had->second);
      continue;
    }
    if (!picturesAsked_.insert(url).second) continue;
    if (imagesAsked_ >= kMaxImagesPerPage) break;
    ++imagesAsked_;
    std::string scheme = asciiLowercase(url.substr(0, url.find(':')));
    if (scheme == "http" || scheme == "https") {
      fetch(url, false);
    } else if (scheme == "data" || scheme == "file") {
      std::optional<std::string> path;
      if (scheme == "file") {
        path = localPathWithin(url, pageUrl);
        if (!path) continue;  // only pictures beside a local page
      }
      ++pendingResources_;
      decodeQueue().addOperationWithBlock([url, path, deliver] {
        std::optional<Data> bytes = path ? files::read(*path) : dataUrlBytes(url);
        std::shared_ptr<Image> image;
        if (bytes && bytes->size() <= kMaxImageBytes) image = Image::fromData(*bytes);
        deliver(url, std::move(image));
      });
    }
  }
  if (styleRounds_ < kMaxStyleRounds) {
    bool asked = false;
    for (const auto& url : laidOut_->styleSheetRequests()) {
      if (!sheetsAsked_.insert(url).second) continue;
      fetch(url, true);
      asked = true;
    }
    if (asked) ++styleRounds_;
  }
}

void WebView::resourceArrived(unsigned page, const std::string& url, bool styleSheet, const Data& bytes, bool ok) {
  if (page != pageGeneration_ || !laidOut_) return;
  if (styleSheet) {
    --pendingResources_;
    styleSheets_[url] = ok ? bytes : std::string();
    bool sheetsPending = false;
    for (auto& load : resourceLoads_)
      if (load->styleSheet && !load->ended) sheetsPending = true;
    // Once every sheet asked for is here, the page is styled again with
    // them: a long one on a worker, as it was first built.
    if (!sheetsPending && html_.size() > kReadOnWorkerBytes) {
      buildPageOnWorker();
    } else if (!sheetsPending) {
      Point offset = scrollView_->contentOffset();
      buildPage();
      scrollView_->setContentOffset(offset);
      layoutPage();
    }
    return;
  }
  if (!ok) {
    pictureArrived(url, nullptr);
    return;
  }
  std::weak_ptr<WebView> weak = weakAs<WebView>();
  decodeQueue().addOperationWithBlock([weak, page, url, bytes] {
    auto image = Image::fromData(bytes);
    RunLoop::main().post([weak, page, url, image = std::move(image)]() mutable {
      auto v = weak.lock();
      if (v && v->pageGeneration_ == page) v->pictureArrived(url, std::move(image));
    });
  });
}

void WebView::pictureArrived(const std::string& url, std::shared_ptr<Image> image) {
  --pendingResources_;
  pictures_[url] = image;
  if (!laidOut_) return;
  laidOut_->setImage(url, std::move(image));
  layoutPage();
}

void WebView::tapped(Point point) {
  if (!laidOut_) return;
  Point o = scrollView_->contentOffset();
  auto link = laidOut_->linkAt({point.x + o.x, point.y + o.y});
  if (!link) return;
  if (link->form)
    submitForm(*link->form);
  else
    followLink(link->href);
}

void WebView::submitForm(const HtmlPage::FormSubmission& form) {
  std::string encoded;
  for (const auto& [name, value] : form.fields) {
    if (!encoded.empty()) encoded += "&";
    encoded += formEncode(name) + "=" + formEncode(value);
  }
  UrlRequest r;
  const std::string base = laidOut_ ? laidOut_->baseUrl() : currentURL();
  r.url = resolveUrl(base, form.action.empty() ? currentURL() : form.action);
  if (form.method == "POST") {
    r.method = "POST";
    r.body = encoded;
    r.setHeader("Content-Type", "application/x-www-form-urlencoded");
  } else {
    auto hash = r.url.find('#');
    if (hash != std::string::npos) r.url.resize(hash);
    auto query = r.url.find('?');
    if (query != std::string::npos) r.url.resize(query);
    r.url += "?" + encoded;
  }
  navigate(Entry{r, std::nullopt}, WebViewNavigationType::FormSubmitted, -1);
}

void WebView::redirected(unsigned generation, const std::string& from, const std::string& location) {
  if (generation != generation_ || !loading_) return;
  UrlRequest r;
  r.url = resolveUrl(from, location);
  auto target = Url::parse(r.url);
  // Like the connection's own redirects: http(s) only, never from https down to http.
  if (!target || (target->scheme != "http" && target->scheme != "https") ||
      (urlScheme(from) == "https" && target->scheme != "https") || ++redirects_ > kMaxRedirects) {
    failed(generation, Error{kUrlErrorDomain, kUrlErrorHTTPTooManyRedirects, "the page redirected where it may not"});
    return;
  }
  auto keep = sharedAs<WebView>();
  if (auto d = delegate_.lock()) {
    if (!d->webView(*this, r, WebViewNavigationType::Other)) {
      // The delegate took the address over: this load ends here.
      loading_ = false;
      if (connection_) RunLoop::main().post([c = std::move(connection_)] {});
      return;
    }
  }
  if (connection_) RunLoop::main().post([c = std::move(connection_)] {});
  if (index_ >= 0) history_[static_cast<std::size_t>(index_)] = Entry{r, std::nullopt};
  begin(Entry{r, std::nullopt});
}

void WebView::followLink(const std::string& href) {
  UrlRequest r;
  r.url = resolveUrl(laidOut_ ? laidOut_->baseUrl() : currentURL(), href);
  navigate(Entry{r, std::nullopt}, WebViewNavigationType::LinkClicked, -1);
}

std::optional<Rect> WebView::linkRectInView(const std::string& text) const {
  if (!laidOut_) return std::nullopt;
  auto r = laidOut_->linkRect(text);
  if (!r) return std::nullopt;
  Point o = scrollView_->contentOffset();
  return Rect(r->x() - o.x, r->y() - o.y, r->width(), r->height());
}

std::string WebView::visibleText() const {
  if (laidOut_ && laidOut_->wasCut()) return std::string(HtmlPage::kCutNote) + (page_.text.empty() ? "" : "\n") + page_.text;
  return page_.text;
}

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
  if (!chosen) {
    // A form's button, found by what it shows.
    auto box = laidOut_ ? laidOut_->linkRect(textOrHref) : std::nullopt;
    auto button = box ? laidOut_->linkAt({box->midX(), box->midY()}) : std::nullopt;
    if (!button || !button->form) return false;
    submitForm(*button->form);
    return true;
  }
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
  redirects_ = 0;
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
  std::string scheme = urlScheme(url);
  if (scheme == "about") {
    postIfCurrent(generation, [generation, url](WebView& v) { v.finished(generation, url, "", "UTF-8"); });
    return;
  }
  if (scheme == "file") {
    std::string path = percentDecode(url.substr(url.rfind("file://", 0) == 0 ? 7 : 5));
    auto bytes = files::read(path);
    if (bytes && !files::isDirectory(path)) {
      postIfCurrent(generation,
                    [generation, url, body = *bytes](WebView& v) { v.finished(generation, url, body, ""); });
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
  postIfCurrent(generation, [loader, request = entry.request](WebView& v) mutable {
    request.maxBodyBytes = kMaxPageBytes;
    request.deadline = kPageDeadline;
    request.followRedirects = false;
    v.connection_ = UrlConnection::start(std::move(request), loader);
  });
}

void WebView::finished(unsigned generation, const std::string& url, const std::string& body,
                       const std::string& encoding) {
  if (generation != generation_ || !loading_) return;
  if (connection_) RunLoop::main().post([c = std::move(connection_)] {});
  if (index_ >= 0) history_[static_cast<std::size_t>(index_)].request.url = url;
  if (body.size() <= kReadOnWorkerBytes) {
    completed(prepared(url, body, encoding));
    return;
  }
  // The page stays loading while a worker reads it; a stop, another load or
  // the view gone drops what it read.
  std::weak_ptr<WebView> weak = weakAs<WebView>();
  pageReads().addOperationWithBlock([weak, generation, url, bytes = std::make_shared<const std::string>(body), encoding,
                                     size = frame().size] {
    auto page = std::make_shared<Prepared>(prepared(url, *bytes, encoding));
    // Built and laid out here, at the view's size when the read started
    // (styling and laying out a long page held the main loop for a second
    // or more); the main thread takes the page over whole, and lays it out
    // again only if the view changed size meanwhile.
    page->laidOut = laidOutPage(page->html, url, {}, size);
    RunLoop::main().post([weak, generation, page] {
      auto v = weak.lock();
      if (v && v->generation_ == generation && v->loading_) v->completed(std::move(*page));
    });
  });
}

OperationQueue& WebView::pageReads() {
  static auto& queue = OperationQueue::lasting("Page reads");
  return queue;
}

void WebView::completed(Prepared page) {
  loading_ = false;
  show(std::move(page));
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::failed(unsigned generation, const Error& error) {
  if (generation != generation_ || !loading_) return;
  loading_ = false;
  if (connection_) RunLoop::main().post([c = std::move(connection_)] {});
  // A stopped load keeps what the page showed; any other failure says so in
  // the page (the address stays in the history, so a reload tries again).
  if (error.code != kUrlErrorCancelled) {
    std::string url = index_ >= 0 ? history_[static_cast<std::size_t>(index_)].request.url : std::string();
    show(prepared(url, failurePage(url, error), "UTF-8"));
  }
  if (auto d = delegate_.lock()) d->webView(*this, error);
}

WebView::Prepared WebView::prepared(const std::string& url, const std::string& body, const std::string& encoding) {
  Prepared page;
  std::size_t mark = 0;
  page.encoding = pageCharset(body, encoding, &mark);
  // Both parsers, and the markup's bounds before them, read the page's
  // characters in UTF-8.
  page.html = asUtf8(body.substr(mark), page.encoding);
  page.encoding = "UTF-8";
  if (auto past = markupPastBounds(page.html, Markup::Html)) {
    logWarning("web page refused: " + *past);
    page.html = refusedPage(url, *past);
  }
  page.text = HtmlText::extract(page.html);
  return page;
}

void WebView::show(Prepared page) {
  html_ = std::move(page.html);
  pageEncoding_ = std::move(page.encoding);
  page_ = std::move(page.text);
  styleSheets_.clear();
  sheetsAsked_.clear();
  styleRounds_ = 0;
  imagesAsked_ = 0;
  // What arrives for an earlier page is dropped.
  ++pageGeneration_;
  pendingResources_ = 0;
  for (auto& load : resourceLoads_)
    if (load->connection) load->connection->cancel();
  resourceLoads_.clear();
  pictures_.clear();
  picturesAsked_.clear();
  scrollView_->setContentOffset({0, 0});
  if (!page.laidOut) {
    buildPage();
    return;
  }
  laidOut_ = std::move(page.laidOut);
  laidOut_->handOverToThisThread();
  layoutPage();
  requestResources();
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
  if (!urlScheme(href).empty()) return href;
  std::string scheme = urlScheme(base);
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
