/*
 * Drives a WebView against an HTTP server on the local machine and checks what its delegate hears,
 * what page it ends up holding and which paths were requested. The fixture sets up the routes,
 * starts the server and attaches a recording delegate; each test then starts a load and turns the
 * main run loop until the view is idle. Server handlers share the gate, the counter and the list
 * of hits with the test, so these are read and written under one mutex. A last test resolves
 * relative addresses without a view or a server.
 */
#include "platform/services/web/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/testing/LocalHttpServer.h"
#include "platform/services/web/MarkupFloods.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {

using zvtest::kPatience;

// Records every call and, like the in-app browser, keeps mail links and
// store pages out of the web view, showing a short page instead.
struct BrowserDelegate : WebViewDelegate {
  // Holds start, finish, fail and veto entries in the order they happened, so one comparison
  // checks both which calls came and their order.
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, WebViewNavigationType>> asked;
  std::vector<Error> errors;
  // Each address is noted before the decision, so a vetoed one also appears in asked. For a mail
  // link the substitute page is loaded from inside this call, while the view still waits for the
  // answer; the veto entry is pushed first so that it precedes the start of that page.
  bool webView(WebView& view, const UrlRequest& request, WebViewNavigationType type) override {
    asked.push_back({request.url, type});
    if (request.url.rfind("mailto:", 0) == 0) {
      calls.push_back("veto " + request.url);
      view.loadHTMLString("<meta name=\"viewport\" content=\"width=device-width\" /><h2>Opening mail...</h2>");
      return false;
    }
    return true;
  }
  // The address is read at the moment of the call, so the entry shows what the view called its
  // current page when the load began.
  void webViewDidStartLoad(WebView& v) override { calls.push_back("start " + v.currentURL()); }
  void webViewDidFinishLoad(WebView& v) override { calls.push_back("finish " + v.currentURL()); }
  void webView(WebView&, const Error& e) override {
    calls.push_back("fail " + std::to_string(e.code));
    errors.push_back(e);
  }
};

class WebViewTest : public ::testing::Test {
 protected:
  // The shared routes and the counting handler are in place before the server starts, so the first
  // request already meets them.
  void SetUp() override {
    server_.serve("/",
                  "<html><head><title>Home</title><script>alert(1)</script></head><body>"
                  "<h1>Welcome</h1><p>Open <a href=\"next?x=1\">Next</a> or "
                  "<a href=\"mailto:info@example.com\">mail us</a></p></body></html>",
                  "text/html; charset=utf-8");
    server_.serve("/next", "<title>Next page</title><p>Second</p>", "text/html");
    server_.serve("/missing", "<title>Not Found</title><p>No such page</p>", "text/html", 404);
    // Holds its reply until the gate opens, which keeps a load in flight for as long as a test
    // needs. The ten seconds bound the wait if nobody opens it; the wait gives up the mutex, so
    // the test can still read the counter.
    server_.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Raised before the wait, so a count of 1 tells the test that the request has arrived and is
      // being held.
      ++slowRequests_;
      gate_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
      res.set_content("<p>late</p>", "text/html");
    });
    // Counted before the reply goes out, so a finished load has always been counted.
    server_.routes().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex_);
      // The path comes without its query: a request for /next?x=1 is noted as /next.
      hits_.push_back(req.path);
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.start();
    view_ = std::make_shared<WebView>(Rect(0, 0, 320, 416));
    delegate_ = std::make_shared<BrowserDelegate>();
    view_->setDelegate(delegate_);
  }
  // Frees a /slow handler that is still waiting, so that destroying the server need not sit out
  // the ten seconds.
  void TearDown() override { openGate(); }
  void openGate() {
    {
      // The flag changes under the mutex the waiting handler checks it with, so the wake-up cannot
      // fall between its check and its sleep. The lock ends before the notify, so the woken
      // handler can take it at once.
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    gate_.notify_all();
  }
  // Turns the main run loop until the load has ended, by success, failure or cancellation alike.
  // Tests assert the result, because checks made after a timeout would read a page still loading.
  bool waitIdle() {
    return RunLoop::main().runUntil([&] { return !view_->isLoading(); }, kPatience);
  }
  // Returns a copy taken under the lock, since server threads may append while the test compares.
  std::vector<std::string> hits() {
    std::lock_guard lock(mutex_);
    return hits_;
  }

  int slowRequests() {
    std::lock_guard lock(mutex_);
    return slowRequests_;
  }

  // Declared before the server, so its handlers never outlive them.
  std::mutex mutex_;
  std::condition_variable gate_;
  // Once opened it stays open for the rest of the test, so later /slow requests are answered
  // without waiting.
  bool open_ = false;
  int slowRequests_ = 0;
  std::vector<std::string> hits_;
  servicestest::LocalHttpServer server_;
  // Declared after the server, so the view and delegate are destroyed while it still exists.
  std::shared_ptr<WebView> view_;
  std::shared_ptr<BrowserDelegate> delegate_;
};

TEST_F(WebViewTest, LoadsAPageAndKeepsItsTitleAndText) {
  view_->loadRequest(server_.url("/"));
  // Loading is already reported when loadRequest returns, before the run loop has turned; waitIdle
  // depends on this, or it could return before the load began.
  EXPECT_TRUE(view_->isLoading());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"start " + server_.url("/"), "finish " + server_.url("/")}));
  EXPECT_EQ(view_->pageTitle(), "Home");
  EXPECT_EQ(view_->pageText(), "Welcome\nOpen Next or mail us");  // the script never ran, nor shows
  EXPECT_EQ(view_->visibleText(), view_->pageText());
  EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString("document.title"), "");
  ASSERT_EQ(delegate_->asked.size(), 1u);
  EXPECT_EQ(delegate_->asked[0].second, WebViewNavigationType::Other);
}

TEST_F(WebViewTest, DelegateVetoesANavigationAndNothingIsFetched) {
  view_->loadRequest(server_.url("/"));
  ASSERT_TRUE(waitIdle());
  // Drops the first load's entries so that the comparison below covers the tap alone. The asked
  // list is kept, which is why the tap is its second entry.
  delegate_->calls.clear();
  ASSERT_TRUE(view_->tapLink("mail us"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(delegate_->asked[1],
            std::make_pair(std::string("mailto:info@example.com"), WebViewNavigationType::LinkClicked));
  // The substitute page was given no base address, so it reports itself as about:blank. The mail
  // address has neither a start nor a finish.
  EXPECT_EQ(delegate_->calls,
            (std::vector<std::string>{"veto mailto:info@example.com", "start about:blank", "finish about:blank"}));
  EXPECT_EQ(view_->pageText(), "Opening mail...");
  EXPECT_EQ(hits(), std::vector<std::string>{"/"});

  ASSERT_TRUE(view_->canGoBack());  // back returns to the page before
  view_->goBack();
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(delegate_->asked.back().second, WebViewNavigationType::BackForward);
  EXPECT_EQ(view_->pageTitle(), "Home");
  // Going back keeps the substitute page as the entry ahead.
  EXPECT_TRUE(view_->canGoForward());
}

TEST_F(WebViewTest, EveryAddressARedirectReachesIsPutToTheDelegate) {
  server_.routes().Get("/hop", [this](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server_.url("/hop2"), 302);
  });
  // This second hop answers with a relative address, which has to be resolved against /hop2 and so
  // becomes /next?x=2.
  server_.routes().Get("/hop2", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("next?x=2", 303); });
  view_->loadRequest(server_.url("/hop"));
  ASSERT_TRUE(waitIdle());
  // One load gives three questions, one for each address on the way, and the hops keep the type of
  // the load that began them.
  EXPECT_EQ(delegate_->asked,
            (std::vector<std::pair<std::string, WebViewNavigationType>>{{server_.url("/hop"), WebViewNavigationType::Other},
                                                                        {server_.url("/hop2"), WebViewNavigationType::Other},
                                                                        {server_.url("/next?x=2"), WebViewNavigationType::Other}}));
  EXPECT_EQ(view_->currentURL(), server_.url("/next?x=2"));
  EXPECT_EQ(view_->pageTitle(), "Next page");

  // A redirect to an address the delegate keeps out of the view goes no further.
  server_.routes().Get("/to-veto", [this](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server_.url("/vetoed"), 302);
  });
  // Calls the base only to record the question and then gives its own answer. The first address,
  // /to-veto, does not contain "/vetoed" and passes; the address it redirects to does and is
  // refused.
  struct Vetoing : BrowserDelegate {
    bool webView(WebView& view, const UrlRequest& request, WebViewNavigationType type) override {
      BrowserDelegate::webView(view, request, type);
      return request.url.find("/vetoed") == std::string::npos;
    }
  };
  auto vetoing = std::make_shared<Vetoing>();
  view_->setDelegate(vetoing);
  view_->loadRequest(server_.url("/to-veto"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(vetoing->asked.back().first, server_.url("/vetoed"));
  // Hits are noted before routing, so a request for /vetoed would be counted even though no route
  // serves it.
  auto seen = hits();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "/vetoed"), 0) << "the vetoed address is never fetched";
}

TEST_F(WebViewTest, LinksResolveAgainstThePageAndHistoryMoves) {
  view_->loadRequest(server_.url("/"));
  ASSERT_TRUE(waitIdle());
  ASSERT_TRUE(view_->tapLink("Next"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(view_->currentURL(), server_.url("/next?x=1"));
  EXPECT_EQ(view_->pageTitle(), "Next page");
  // A tap that matches no link reports false and leaves the page and the history alone, as the
  // hits at the end confirm.
  EXPECT_FALSE(view_->tapLink("No such link"));
  view_->reload();
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(delegate_->asked.back().second, WebViewNavigationType::Reload);
  view_->goBack();
  ASSERT_TRUE(waitIdle());
  view_->goForward();
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(view_->pageTitle(), "Next page");
  EXPECT_FALSE(view_->canGoForward());
  // Load, tap, reload, back and forward each reach the server once, so moving through history
  // fetches the page again.
  EXPECT_EQ(hits(), (std::vector<std::string>{"/", "/next", "/next", "/", "/next"}));
}

TEST_F(WebViewTest, ServerErrorPagesFinishAndTransportFailuresFail) {
  view_->loadRequest(server_.url("/missing"));
  ASSERT_TRUE(waitIdle());
  // A 404 is still an answer with a page in it, so the load finishes and the server's own text is
  // shown.
  EXPECT_EQ(delegate_->calls.back(), "finish " + server_.url("/missing"));
  EXPECT_EQ(view_->pageText(), "No such page");

  // Each address fails for a different reason: nothing is expected to listen on port 1, a space is
  // not allowed in an address, ftp is not a scheme the view loads, and the file does not exist.
  struct Case {
    std::string url;
    int code;
  } cases[] = {
      {"http://127.0.0.1:1/", kUrlErrorCannotConnectToHost},
      {"https://example.com/with space", kUrlErrorBadURL},
      {"ftp://example.com/file", -1002},
      {"file://" + (AppFolders::tmp() / "absent.html").string(), -1100},
  };
  for (const auto& c : cases) {
    view_->loadRequest(c.url);
    ASSERT_TRUE(waitIdle()) << c.url;
    ASSERT_FALSE(delegate_->errors.empty());
    // The errors pile up across the cases, so the last one belongs to the address just tried.
    EXPECT_EQ(delegate_->errors.back().code, c.code) << c.url;
    // As a browser does, the page says it could not be opened, and where.
    EXPECT_EQ(view_->pageText().find("Cannot open the page"), 0u) << view_->pageText();
    EXPECT_NE(view_->pageText().find(c.url), std::string::npos) << view_->pageText();
    EXPECT_NE(view_->pageText().find(delegate_->errors.back().message), std::string::npos) << view_->pageText();
  }
  // The address is text on the page, never markup.
  view_->loadRequest("http://127.0.0.1:1/<b>bold</b>");
  ASSERT_TRUE(waitIdle());
  // Had the address been parsed as markup, the tags would be missing from the extracted text.
  EXPECT_NE(view_->pageText().find("<b>bold</b>"), std::string::npos) << view_->pageText();
  // A reload tries the page again.
  view_->loadRequest(server_.url("/missing"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(view_->pageText(), "No such page");
}

TEST_F(WebViewTest, StoppingOrReplacingALoadReportsItCancelled) {
  view_->loadRequest(server_.url("/slow"));
  // Waits until the server holds the request, so the stop hits a load that is really under way and
  // not one still to be sent.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return slowRequests() == 1; }, kPatience));  // in flight
  view_->stopLoading();
  EXPECT_FALSE(view_->isLoading());
  // Lets the held reply go out after the stop; it must not turn into a finish, which the count at
  // the end of the test checks.
  openGate();
  // The view is idle as soon as it is stopped, but the cancellation may reach the delegate only
  // when the run loop turns, so this waits for the error and not for idleness.
  RunLoop::main().runUntil([&] { return !delegate_->errors.empty(); }, kPatience);
  ASSERT_EQ(delegate_->errors.size(), 1u);
  EXPECT_EQ(delegate_->errors[0].code, kUrlErrorCancelled);

  view_->loadRequest(server_.url("/slow"));
  // Replaces the load before the run loop has turned. The first load is cancelled, giving the
  // second error, and the string is the page that stays.
  view_->loadHTMLString("<p>instead</p>");
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(delegate_->errors.size(), 2u);
  EXPECT_EQ(view_->pageText(), "instead");
  // Three loads were begun and only the HTML string finishes.
  EXPECT_EQ(std::count_if(delegate_->calls.begin(), delegate_->calls.end(),
                          [](const std::string& c) { return c.rfind("finish", 0) == 0; }),
            1);
}

TEST_F(WebViewTest, LoadsHtmlStringsAndLocalFiles) {
  fs::path page = AppFolders::tmp() / "help.html";
  ASSERT_TRUE(files::writeAtomically(page, "<title>Help</title><p>Local</p>"));
  view_->loadRequest("file://" + page.string());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(view_->pageTitle(), "Help");
  view_->loadHTMLString("<b>Hours</b>", "http://example.com/base/");
  ASSERT_TRUE(waitIdle());
  // A base address given with a string becomes the page's current address, although the content
  // came from the string.
  EXPECT_EQ(view_->currentURL(), "http://example.com/base/");
  EXPECT_EQ(view_->pageText(), "Hours");
  EXPECT_TRUE(hits().empty());
}

// However a comment before it ends (as the parsers end one, and not all
// alike), the flood after it is refused with the reason.
TEST_F(WebViewTest, APageFloodedWithAttributesFinishesAndSaysWhyItIsNotShown) {
  const std::string befores[] = {"", "<!-- old --!>", "<!-->", "<!--->"};
  for (std::size_t shape = 0; shape < std::size(befores); ++shape) {
    SCOPED_TRACE(befores[shape]);
    delegate_->calls.clear();
    // Each opening gets a path of its own, /flood0 to /flood3, so no case can be answered with the
    // page of another.
    const std::string path = "/flood" + std::to_string(shape);
    server_.serve(path, befores[shape] + floods::page(floods::attributes(50000)), "text/html");
    view_->loadRequest(server_.url(path));
    ASSERT_TRUE(waitIdle());
    // The refusal counts as a finished load, not a failed one: the transfer succeeded and only the
    // showing was declined.
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"start " + server_.url(path), "finish " + server_.url(path)}));
    EXPECT_EQ(view_->pageTitle(), "Cannot open the page");
    EXPECT_EQ(view_->visibleText(), "Cannot open the page\n" + server_.url(path) +
                                        "\nThe page is not shown: an element carries more than 1024 attributes.");
  }
  // The other side of the bound: 1000 attributes are below 1024, so the page is shown under its
  // own title.
  view_->loadHTMLString(floods::page(floods::attributes(1000)));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(view_->pageTitle(), "Harbour") << "a thousand attributes are shown";
}

// A long page is read off the main thread, and the load ends when it is
// read; a stop, or the view gone, in the middle of the read leaves the view
// as it was, and what the read found is dropped.
TEST_F(WebViewTest, ALongPageIsReadOnAWorkerAndAReadCutShortIsDropped) {
  // The body alone grows past the worker threshold, so the whole page is sure to exceed it. The
  // link sits at the very end, where only a complete read finds it.
  auto longPage = [](const std::string& title) {
    std::string body;
    while (body.size() <= WebView::kReadOnWorkerBytes) body += "<p>The boats leave every hour.</p>";
    return "<html><head><title>" + title + "</title></head><body>" + body + "<a href='/next'>Next</a></body></html>";
  };
  server_.serve("/long", longPage("Long"), "text/html");
  view_->loadRequest(server_.url("/long"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"start " + server_.url("/long"), "finish " + server_.url("/long")}));
  EXPECT_EQ(view_->pageTitle(), "Long");
  ASSERT_EQ(view_->links().size(), 1u);
  EXPECT_EQ(view_->links()[0].text, "Next");

  // Resumes the shared queue even when a failed assertion leaves the test early; left suspended,
  // it would hold up the long pages of later tests.
  struct Resume {
    ~Resume() { WebView::pageReads().setSuspended(false); }
  } resume;
  // Expects exactly one queued read, so the queue has to be empty before each load that uses this.
  auto readUnderWay = [] {
    return RunLoop::main().runUntil([] { return WebView::pageReads().operationCount() == 1; }, kPatience);
  };
  // The order matters: held reads cannot finish until the queue is resumed, and the run loop is
  // turned last so that anything they hand back to the main thread arrives before the checks.
  auto readsEnded = [] {
    WebView::pageReads().setSuspended(false);
    WebView::pageReads().waitUntilAllOperationsAreFinished();
    RunLoop::main().runUntilIdle();
  };

  // The first read's worker may still be returning after its page showed.
  readsEnded();
  delegate_->calls.clear();
  // Suspended before the load, so the read is queued but cannot finish before the test stops it.
  WebView::pageReads().setSuspended(true);
  view_->loadHTMLString(longPage("Stopped"));
  ASSERT_TRUE(readUnderWay());
  EXPECT_TRUE(view_->isLoading()) << "the load lasts as long as the read";
  view_->stopLoading();
  readsEnded();
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"start about:blank", "fail " + std::to_string(kUrlErrorCancelled)}));
  EXPECT_EQ(view_->pageTitle(), "Long") << "the page shown stays";
  EXPECT_FALSE(view_->isLoading());

  // Watches the view without owning it. Once the fixture lets go, the pointer expires only if
  // neither the queued read nor the run loop keeps the view alive.
  std::weak_ptr<WebView> gone = view_;
  WebView::pageReads().setSuspended(true);
  view_->loadHTMLString(longPage("Gone"));
  ASSERT_TRUE(readUnderWay());
  // Cleared after the start was recorded and before the view goes, so an entry found later could
  // come only from the dropped read.
  delegate_->calls.clear();
  view_.reset();
  EXPECT_TRUE(gone.expired()) << "a read under way holds no view";
  readsEnded();
  EXPECT_TRUE(delegate_->calls.empty());
  view_ = std::make_shared<WebView>(Rect(0, 0, 320, 416));  // for the fixture's end
}

TEST_F(WebViewTest, DelegateThatIsGoneIsNotCalled) {
  view_->loadRequest(server_.url("/"));
  // The delegate goes while the load is under way; the load must still reach its page with nobody
  // to ask or tell.
  delegate_.reset();
  EXPECT_TRUE(waitIdle());
  EXPECT_EQ(view_->pageTitle(), "Home");
}

// The last segment of the base is dropped before a relative path is joined, so g gives /b/c/g,
// while ?y and #s keep d;p. Climbing above the root stops there: ../../../g from /b/c/ gives /g. A
// base without a path gains the slash, and an address with its own scheme is returned as it is.
TEST(WebView, ResolvesRelativeAddresses) {
  struct Case {
    const char* base;
    const char* href;
    const char* expected;
  } cases[] = {
      {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
      {"http://a/b/c/d;p?q", "/g", "http://a/g"},
      {"http://a/b/c/d;p?q", "//g", "http://g"},
      {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
      {"http://a/b/c/d;p?q", "g?y#s", "http://a/b/c/g?y#s"},
      {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
      {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
      {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
      {"http://a/b/c/d;p?q", "..", "http://a/b/"},
      {"http://a", "next", "http://a/next"},
      {"http://a/b", "mailto:x@y", "mailto:x@y"},
  };
  for (const auto& c : cases) EXPECT_EQ(WebView::resolveUrl(c.base, c.href), c.expected) << c.href;
}

}  // namespace
}  // namespace platform
