// A web page inside a screen. Loads a request (http(s) through UrlConnection,
// file: from disk) or an HTML string, asks its delegate before every
// navigation, reports start, finish and failure on the main loop, and keeps
// a back/forward history. It runs no scripts; a form's image or submit
// button sends its fields (GET or POST), and a redirect (of any request) is
// followed after asking the delegate about the new address. A page is laid out as wide as
// the view (HtmlPage) and scrolls vertically in the scroll view; its
// pictures and style sheets load off the main thread and the page lays out
// again as they arrive. A tap is hit-tested against the laid-out links and
// follows one as a link click. The page's title, text and links are kept
// for the driver's tree.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/web/HtmlPage.h"
#include "platform/services/web/HtmlText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace platform {

enum class WebViewNavigationType {
  LinkClicked = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = 5
};

class WebView;

// The platform's delegate calls; the two that share a first keyword are overloads.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // shouldStartLoadWithRequest: false keeps the load from starting.
  virtual bool webView(WebView&, const UrlRequest&, WebViewNavigationType) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  // didFailLoadWithError
  virtual void webView(WebView&, const Error&) {}
};

class WebView : public View {
 public:
  ZV_CLASS_NAME(WebView, View)
  // A page larger than this fails to load; a page still loading after
  // kPageDeadline fails as timed out.
  static constexpr std::uint64_t kMaxPageBytes = 8ull * 1024 * 1024;
  static constexpr Duration kPageDeadline{60.0};
  // A page larger than this is read (its markup checked, its text and
  // links taken), built and laid out on a worker, and styled again there
  // when its style sheets arrive, so a long page holds no frame and a tap
  // is answered while it opens; the load ends once it is laid out. Smaller
  // ones are read and built at once.
  static constexpr std::size_t kReadOnWorkerBytes = 64 * 1024;
  // The workers' queue of those reads (tests hold it, or wait for it, to
  // end a load or a view in the middle of a read).
  static OperationQueue& pageReads();
  WebView();
  explicit WebView(Rect frame);
  ~WebView() override;

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  void loadRequest(const UrlRequest& request);
  void loadRequest(const std::string& url);
  // baseURL empty: "about:blank".
  void loadHTMLString(const std::string& html, const std::string& baseURL = "");
  void goBack();
  void goForward();
  void reload();
  // A load under way ends with a cancellation failure.
  void stopLoading();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < static_cast<int>(history_.size()); }
  bool isLoading() const { return loading_; }

  // The page's address (after redirects), or empty before the first load.
  std::string currentURL() const;
  std::optional<UrlRequest> request() const;
  const std::string& html() const { return html_; }
  const std::string& pageTitle() const { return page_.title; }
  const std::string& pageText() const { return page_.text; }
  const std::vector<HtmlLink>& links() const { return page_.links; }

  // Scripts do not run here; the answer is always empty.
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

  // What a person does: follow a link of the page, found by its text or its
  // address, as a link click. False when the page has no such link.
  bool tapLink(const std::string& textOrHref);

  // The page scrolls inside it.
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  bool scalesPageToFit = false;

  // The laid-out page the renderer paints (nullptr before a page shows).
  HtmlPage* htmlPage() const { return laidOut_.get(); }
  // Pictures or style sheets of the page still on their way.
  bool isLoadingResources() const { return pendingResources_ > 0; }

  // The page's text, after the note that part of it was left out when it was.
  std::string visibleText() const override;
  std::string dumpDetails() const override;
  // Where a link showing text (or pointing at it as written) sits in the
  // view, as the page is scrolled; the driver taps there.
  std::optional<Rect> linkRectInView(const std::string& text) const;
  void layoutSubviews() override;

  // An address resolved against a base (RFC 3986), for links.
  static std::string resolveUrl(const std::string& base, const std::string& href);

  struct Loader;
  struct ResourceLoader;

 private:
  struct Entry {
    UrlRequest request;
    std::optional<std::string> html;  // set for loaded strings
  };
  // targetIndex: the history entry a back, forward or reload goes to; -1 adds a new one.
  void navigate(Entry entry, WebViewNavigationType type, int targetIndex);
  void begin(const Entry& entry);
  // A page's bytes made ready to show: on any thread.
  struct Prepared {
    std::string html;
    std::string encoding;
    HtmlText text;
    // A long page's, built and laid out with it on the worker that read
    // it; the main thread takes it over.
    std::unique_ptr<HtmlPage> laidOut;
  };
  static Prepared prepared(const std::string& url, const std::string& body, const std::string& encoding);
  void show(Prepared page);
  // The load ends with the page shown.
  void completed(Prepared page);
  void finished(unsigned generation, const std::string& url, const std::string& body, const std::string& encoding);
  void failed(unsigned generation, const Error& error);
  void cancelLoad(bool report);
  void buildPage();
  // A long page styled again (its sheets arrived) on a worker, and shown
  // once laid out.
  void buildPageOnWorker();
  // On any thread: the page built, and laid out when size has a width.
  static std::unique_ptr<HtmlPage> laidOutPage(const std::string& html, const std::string& url,
                                               const std::map<std::string, std::string>& styleSheets, Size size);
  void layoutPage();
  void requestResources();
  void resourceArrived(unsigned page, const std::string& url, bool styleSheet, const Data& bytes, bool ok);
  void pictureArrived(const std::string& url, std::shared_ptr<Image> image);
  void tapped(Point point);
  void followLink(const std::string& href);
  // Sends a form as its image or submit button does, as a form submission.
  void submitForm(const HtmlPage::FormSubmission& form);
  // A load answered with a redirect: the delegate is asked about the new
  // address as about any other.
  void redirected(unsigned generation, const std::string& from, const std::string& location);
  static constexpr int kMaxRedirects = 20;
  int redirects_ = 0;
  template <class F>
  void postIfCurrent(unsigned generation, F fn);

  std::weak_ptr<WebViewDelegate> delegate_;
  std::shared_ptr<ScrollView> scrollView_;
  std::vector<Entry> history_;
  int index_ = -1;
  bool loading_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<Loader> loader_;
  std::shared_ptr<UrlConnection> connection_;
  std::string html_;
  std::string pageEncoding_;
  HtmlText page_;
  std::unique_ptr<HtmlPage> laidOut_;
  // Counts pages shown, so what arrives for an earlier page is dropped.
  unsigned pageGeneration_ = 0;
  // The page's pictures that arrived (nullptr: failed) and those asked for.
  std::map<std::string, std::shared_ptr<Image>> pictures_;
  std::set<std::string> picturesAsked_;
  int pendingResources_ = 0;
  int styleRounds_ = 0;
  int imagesAsked_ = 0;
  std::map<std::string, std::string> styleSheets_;
  std::set<std::string> sheetsAsked_;
  std::vector<std::shared_ptr<ResourceLoader>> resourceLoads_;
};

}  // namespace platform
