#include "platform/foundation/UrlConnection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Settle.h"
#include "platform/foundation/TlsPreparation.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/foundation/Value.h"
#include "testing/TempDir.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {


// Holds a handler until the test lets it go (or a long safety limit passes).
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
  }
  // True once open; waits at most d.
  bool waitFor(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, d, [&] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

std::string gzip(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Seen {
  std::string method, body, header, contentType;
};

constexpr Duration kHeldTimeout{1.0};

// A real HTTP server on 127.0.0.1 with the routes these tests need.
class UrlConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "application/octet-stream");  // a type the server leaves uncompressed
    });
    server_.Get("/list", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"([{"tab_id": "7", "TabLabel": "Offers"}])", "application/json");
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("server trouble", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate_.wait();
      res.set_content("late", "text/plain");
    });
    server_.Get("/short", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("0123456789", 10);
        return false;  // drops the connection 90 bytes early
      });
    });
    server_.Get("/gzip", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        seen_.header = req.get_header_value("Accept-Encoding");
      }
      res.set_header("Content-Encoding", "gzip");
      res.set_content(gzip(longText()), "application/octet-stream");
    });
    server_.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 200 * 1024) {
          sink.done();
          return true;
        }
        std::string chunk(1024, 'x');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4000, 'x'), "application/octet-stream");
    });
    server_.Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
      // A few kilobytes on the wire, four megabytes once inflated.
      res.set_header("Content-Encoding", "gzip");
      res.set_content(gzip(std::string(4 << 20, ' ')), "application/octet-stream");
    });
    server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        if (gate_.waitFor(std::chrono::milliseconds(50))) return false;
        return sink.write("x", 1);
      });
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server_.Post("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        seen_ = Seen{req.method, req.body, req.get_header_value("X-Zv-Test"), req.get_header_value("Content-Type")};
      }
      res.set_content("recorded", "text/plain");
    };
    // Plays the user waiting out a server that holds its reply: the clock
    // moves past the time-out the moment the server has the whole request.
    server_.Post("/held", [this](const httplib::Request&, httplib::Response& res) {
      std::shared_ptr<Gate> gate;
      {
        std::lock_guard lock(mutex_);
        gate = heldGate_;
      }
      zvtest::manualClock()->advance(kHeldTimeout);
      gate->wait();
      res.set_content("late", "text/plain");
    });
    server_.Post("/echo", record);
    server_.Put("/echo", record);
    server_.Delete("/echo", record);
    // One request per connection: stop() then need not wait out idle keep-alives.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  void TearDown() override {
    gate_.open();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  static std::string longText() {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += "line " + std::to_string(i) + " of a compressible reply\n";
    return s;
  }
  Seen seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  Gate gate_;
  std::mutex mutex_;
  std::shared_ptr<Gate> heldGate_ = std::make_shared<Gate>();  // what /held waits for
  Seen seen_;
};

// Writes down every callback, in order.
class ConnectionRecorder : public UrlConnectionDelegate {
 public:
  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override {
    events.push_back("response");
    response = r;
  }
  void didReceiveData(UrlConnection& c, const Data& d) override {
    if (events.empty() || events.back() != "data") events.push_back("data");
    body += d;
    ++dataCalls;
    if (onData) onData(c);
  }
  void didSendBodyData(UrlConnection&, std::int64_t step, std::int64_t written, std::int64_t total) override {
    if (events.empty() || events.back() != "sent") events.push_back("sent");
    sent.push_back({step, written, total});
  }
  void didFinishLoading(UrlConnection&) override { events.push_back("finish"); }
  void didFailWithError(UrlConnection&, const Error& e) override {
    events.push_back("fail");
    error = e;
  }
  bool ended() const {
    return !events.empty() && (events.back() == "finish" || events.back() == "fail");
  }

  std::vector<std::string> events;
  UrlResponse response;
  Data body;
  int dataCalls = 0;
  struct Sent {
    std::int64_t step, written, total;
  };
  std::vector<Sent> sent;
  std::optional<Error> error;
  std::function<void(UrlConnection&)> onData;
};

// A request verified against the system's roots first reads their whole
// bundle, which under the sanitizers on a busy machine took seconds: waited
// for as long as a screen's loads.
std::shared_ptr<ConnectionRecorder> load(UrlRequest request) {
  auto recorder = std::make_shared<ConnectionRecorder>();
  UrlConnection::start(std::move(request), recorder);
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return recorder->ended(); }, zvtest::kWait));
  return recorder;
}

std::shared_ptr<ConnectionRecorder> get(const std::string& url, double timeout = 60) {
  UrlRequest r;
  r.url = url;
  r.timeout = Duration(timeout);
  return load(r);
}

// A port with a socket bound to it but not listening: connecting is refused.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  int port = 0;

 private:
  int fd_ = -1;
};

TEST_F(UrlConnectionTest, DeliversResponseDataAndFinishOnTheMainLoop) {
  auto r = get(url("/hello"));
  EXPECT_EQ(r->events, (std::vector<std::string>{"response", "data", "finish"}));
  EXPECT_EQ(r->response.statusCode, 200);
  EXPECT_EQ(r->response.header("content-type"), "application/octet-stream");
  EXPECT_EQ(r->response.expectedContentLength, 11);
  EXPECT_EQ(r->body, "hello world");
}

// A body parsed off the main thread is there when the finish is told, after
// all of its data; only a request that asked has one, and only once.
TEST_F(UrlConnectionTest, BodyAskedParsedIsReadyAtTheFinish) {
  struct Parsed : ConnectionRecorder {
    void didFinishLoading(UrlConnection& c) override {
      ConnectionRecorder::didFinishLoading(c);
      taken = c.takeJsonBody(json);
      std::optional<Value> again;
      takenTwice = c.takeJsonBody(again);
    }
    bool taken = false, takenTwice = false;
    std::optional<Value> json;
  };
  struct Case {
    const char* path;
    bool ask;
    bool taken;
    std::optional<Value> json;
  } cases[] = {
      {"/list", true, true, Value::array({{{"tab_id", "7"}, {"TabLabel", "Offers"}}})},
      {"/hello", true, true, std::nullopt},  // not JSON
      {"/list", false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto recorder = std::make_shared<Parsed>();
    UrlRequest request;
    request.url = url(c.path);
    request.parseJsonBody = c.ask;
    UrlConnection::start(request, recorder);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->ended(); }, zvtest::kPatience)) << c.path;
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response", "data", "finish"})) << c.path;
    EXPECT_EQ(recorder->taken, c.taken) << c.path;
    EXPECT_FALSE(recorder->takenTwice) << c.path;
    EXPECT_EQ(recorder->json, c.json) << c.path;
  }
}

TEST_F(UrlConnectionTest, ErrorStatusArrivesAsAResponseNotAFailure) {
  auto r = get(url("/broken"));
  EXPECT_EQ(r->events, (std::vector<std::string>{"response", "data", "finish"}));
  EXPECT_EQ(r->response.statusCode, 500);
  EXPECT_FALSE(isSuccessStatus(r->response.statusCode));
  EXPECT_EQ(r->body, "server trouble");
}

TEST_F(UrlConnectionTest, TransportFailuresCarryThePlatformCodesAndASentenceForPeople) {
  RefusingPort refusing;
  struct Case {
    std::string url;
    double timeout;
    int code;
    const char* message;
    bool libraryText;  // the transfer library said more, kept for the log
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(refusing.port) + "/x", 60, kUrlErrorCannotConnectToHost,
       "Could not connect to the server.", true},
      {url("/slow"), 0.3, kUrlErrorTimedOut, "The request timed out.", false},
      {url("/short"), 60, kUrlErrorNetworkConnectionLost, "The network connection was lost.", true},
      {"not a url", 60, kUrlErrorBadURL, "The URL is not valid: not a url", false},
      {"ftp://127.0.0.1/file", 60, kUrlErrorUnsupportedURL, "Unsupported URL scheme: ftp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = get(c.url, c.timeout);
    ASSERT_EQ(r->events.back(), "fail");
    EXPECT_EQ(r->error->domain, kUrlErrorDomain);
    EXPECT_EQ(r->error->code, c.code) << r->error->message;
    // The transfer library's own words (ports, milliseconds) stay out of
    // what a screen shows, and are kept for the log.
    EXPECT_EQ(r->error->message, c.message) << r->error->detail;
    EXPECT_EQ(!r->error->detail.empty(), c.libraryText) << r->error->detail;
  }
}

TEST_F(UrlConnectionTest, BodyCutShortFailsAfterThePartThatArrived) {
  auto r = get(url("/short"));
  EXPECT_EQ(r->events, (std::vector<std::string>{"response", "data", "fail"}));
  EXPECT_EQ(r->body, "0123456789");
}

TEST_F(UrlConnectionTest, CompressedReplyIsInflated) {
  auto r = get(url("/gzip"));
  ASSERT_EQ(r->events.back(), "finish");
  EXPECT_EQ(r->body, longText());
  EXPECT_EQ(r->response.expectedContentLength, -1);
  EXPECT_NE(seen().header.find("gzip"), std::string::npos);
}

TEST_F(UrlConnectionTest, MethodsBodiesAndHeadersReachTheServer) {
  for (std::string method : {"POST", "PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    UrlRequest req;
    req.url = url("/echo");
    req.method = method;
    req.body = std::string("a=1&b=\0two", 10);
    req.setHeader("X-Zv-Test", "first");
    req.setHeader("x-zv-test", "second");  // replaces, whatever the case
    req.setHeader("Content-Type", "application/x-www-form-urlencoded");
    auto r = load(req);
    ASSERT_EQ(r->events.back(), "finish");
    EXPECT_EQ(r->body, "recorded");
    Seen s = seen();
    EXPECT_EQ(s.method, method);
    EXPECT_EQ(s.body, std::string("a=1&b=\0two", 10));
    EXPECT_EQ(s.header, "second");
    EXPECT_EQ(s.contentType, "application/x-www-form-urlencoded");
  }
}

TEST_F(UrlConnectionTest, ABodyGoingOutIsReportedUpToItsWholeSize) {
  UrlRequest req;
  req.url = url("/echo");
  req.method = "POST";
  req.body = std::string(3 * 1024 * 1024, 'p');
  auto r = load(req);
  ASSERT_EQ(r->events.back(), "finish");
  ASSERT_FALSE(r->sent.empty());
  std::int64_t total = static_cast<std::int64_t>(req.body.size()), sum = 0, last = 0;
  for (const auto& s : r->sent) {
    EXPECT_EQ(s.total, total);
    EXPECT_GT(s.written, last) << "each report moves on";
    sum += s.step;
    last = s.written;
  }
  EXPECT_EQ(last, total);
  EXPECT_EQ(sum, total) << "the steps add up to the body";
  EXPECT_EQ(r->events.front(), "sent") << "the body goes out before the reply comes";
}

TEST_F(UrlConnectionTest, RedirectsAreFollowedForGetOnly) {
  auto followed = get(url("/redirect"));
  EXPECT_EQ(followed->response.statusCode, 200);
  EXPECT_EQ(followed->response.url, url("/hello"));
  EXPECT_EQ(followed->body, "hello world");

  UrlRequest post;
  post.url = url("/redirect");
  post.method = "POST";
  post.body = "x=1";
  auto kept = load(post);
  EXPECT_EQ(kept->response.statusCode, 302);
  EXPECT_EQ(kept->response.header("Location"), "/hello");

  UrlRequest step;
  step.url = url("/redirect");
  step.followRedirects = false;
  auto stepped = load(step);
  EXPECT_EQ(stepped->response.statusCode, 302);
  EXPECT_EQ(stepped->response.header("Location"), "/hello");
}

TEST_F(UrlConnectionTest, CancelStopsEveryFurtherCallback) {
  auto r = std::make_shared<ConnectionRecorder>();
  r->onData = [](UrlConnection& c) { c.cancel(); };
  UrlRequest req;
  req.url = url("/stream");
  auto conn = UrlConnection::start(req, r);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return r->dataCalls > 0; }, zvtest::kPatience));
  EXPECT_TRUE(conn->isFinished());

  // A later request that completes drains whatever the first had queued.
  auto later = get(url("/hello"));
  ASSERT_EQ(later->events.back(), "finish");
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(r->dataCalls, 1);
  EXPECT_EQ(r->events, (std::vector<std::string>{"response", "data"}));
}

// A settled wait lets no timer run ahead of a reply on its way: the clock
// stands while the request is in flight, and moves on once its end has run.
TEST_F(UrlConnectionTest, ASettledWaitWaitsForTheReplyBeforeMovingTheClock) {
  auto& loop = RunLoop::main();
  auto r = std::make_shared<ConnectionRecorder>();
  UrlRequest req;
  req.url = url("/slow");
  auto conn = UrlConnection::start(req, r);
  loop.postAfter(Duration(1), [&] { r->events.push_back("timer"); });
  std::thread opener([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    gate_.open();
  });
  const TimePoint start = loop.now();
  settle(Duration(5));
  opener.join();
  EXPECT_EQ(r->events, (std::vector<std::string>{"response", "data", "finish", "timer"}));
  EXPECT_EQ(r->body, "late");
  EXPECT_NEAR((loop.now() - start).count(), 5.0, 1e-6);
}

TEST_F(UrlConnectionTest, CancelBeforeAnyReplyMeansNoCallbacks) {
  auto r = std::make_shared<ConnectionRecorder>();
  UrlRequest req;
  req.url = url("/hello");
  UrlConnection::start(req, r)->cancel();
  auto later = get(url("/hello"));
  ASSERT_EQ(later->events.back(), "finish");
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(r->events.empty());
}

TEST_F(UrlConnectionTest, DelegateThatIsGoneIsNotCalled) {
  auto events = std::make_shared<std::vector<std::string>>();
  struct Watcher : UrlConnectionDelegate {
    std::shared_ptr<std::vector<std::string>> events;
    void didReceiveResponse(UrlConnection&, const UrlResponse&) override { events->push_back("response"); }
    void didReceiveData(UrlConnection&, const Data&) override { events->push_back("data"); }
    void didFinishLoading(UrlConnection&) override { events->push_back("finish"); }
    void didFailWithError(UrlConnection&, const Error&) override { events->push_back("fail"); }
  };
  auto watcher = std::make_shared<Watcher>();
  watcher->events = events;
  UrlRequest req;
  req.url = url("/hello");
  auto conn = UrlConnection::start(req, watcher);
  watcher.reset();

  auto later = get(url("/hello"));
  ASSERT_EQ(later->events.back(), "finish");
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(events->empty());
}

TEST_F(UrlConnectionTest, SynchronousRequestReturnsReplyOrTimesOut) {
  UrlRequest req;
  req.url = url("/broken");
  auto ok = UrlConnection::sendSynchronousRequest(req, zvtest::kPatience);
  EXPECT_FALSE(ok.error);
  ASSERT_TRUE(ok.response);
  EXPECT_EQ(ok.response->statusCode, 500);
  EXPECT_EQ(ok.data, "server trouble");

  req.url = url("/slow");
  auto late = UrlConnection::sendSynchronousRequest(req, Duration(0.3));
  ASSERT_TRUE(late.error);
  EXPECT_EQ(late.error->code, kUrlErrorTimedOut);
  EXPECT_FALSE(late.response);
}

// With time-outs on the test's clock, bytes the server already has count as
// activity from before the clock moved, however late the client notes them:
// the request times out rather than waiting for the held reply. Rounds, as
// the client noting its bytes after the move is a matter of scheduling.
TEST_F(UrlConnectionTest, OnTheClockAHeldRequestTimesOutWhenTheClockPassesItsTimeOut) {
  setUrlTimeoutsOnTheClock(true);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto r = std::make_shared<ConnectionRecorder>();
    UrlRequest req;
    req.url = url("/held");
    req.method = "POST";
    req.body = std::string(2000, 'b');
    req.timeout = kHeldTimeout;
    auto held = std::make_shared<Gate>();
    {
      std::lock_guard lock(mutex_);
      heldGate_ = held;
    }
    UrlConnection::start(req, r);
    bool ended = RunLoop::main().runUntil([&] { return r->ended(); }, zvtest::kPatience);
    held->open();
    ASSERT_TRUE(ended);
    ASSERT_EQ(r->events.back(), "fail");
    EXPECT_EQ(r->error->code, kUrlErrorTimedOut);
  }
}

// The request leaves at once; the caller blocks only when it asks for the
// reply, and takes it once.
TEST_F(UrlConnectionTest, RequestSentAheadIsWaitedForLater) {
  UrlRequest req;
  req.url = url("/echo");
  req.method = "POST";
  req.body = "ahead";
  auto pending = UrlConnection::sendRequest(req, zvtest::kPatience);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen().body.empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(seen().body, "ahead") << "nothing reached the server before the wait";

  auto reply = pending->wait();
  EXPECT_FALSE(reply.error);
  ASSERT_TRUE(reply.response);
  EXPECT_EQ(reply.response->statusCode, 200);
  EXPECT_EQ(reply.data, "recorded");
  auto again = pending->wait();
  ASSERT_TRUE(again.error);
  EXPECT_TRUE(again.data.empty());

  UrlRequest unusable;
  unusable.url = "ftp://127.0.0.1/file";
  auto refused = UrlConnection::sendRequest(unusable, zvtest::kPatience)->wait();
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, kUrlErrorUnsupportedURL);
}

// A download on a worker that the server stalls ends as soon as its
// operation is cancelled, so a queue going away (a closed screen, a quit)
// never waits for the server: the reply is still held back when it is over.
TEST_F(UrlConnectionTest, SynchronousRequestInACancelledOperationEndsAtOnce) {
  for (bool byDestroyingTheQueue : {false, true}) {
    SCOPED_TRACE(byDestroyingTheQueue ? "queue destroyed" : "operations cancelled");
    std::optional<UrlConnection::SyncResult> result;
    std::atomic<bool> started{false};
    auto queue = std::make_unique<OperationQueue>();
    queue->addOperationWithBlock([&] {
      UrlRequest req;
      req.url = url("/slow");
      started = true;
      result = UrlConnection::sendSynchronousRequest(req, Duration(60.0));
    });
    while (!started) std::this_thread::yield();
    if (byDestroyingTheQueue) {
      queue.reset();
    } else {
      queue->cancelAllOperations();
      queue->waitUntilAllOperationsAreFinished();
    }
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, kUrlErrorCancelled);
    EXPECT_FALSE(gate_.waitFor(std::chrono::milliseconds(0))) << "the server was never let go";
  }
  // Off a queue nothing cancels a request: it waits for its own time-out.
  UrlRequest req;
  req.url = url("/slow");
  auto late = UrlConnection::sendSynchronousRequest(req, Duration(0.2));
  ASSERT_TRUE(late.error);
  EXPECT_EQ(late.error->code, kUrlErrorTimedOut);
}

TEST_F(UrlConnectionTest, ReplyPastTheCapIsAFailedLoad) {
  struct Case {
    const char* path;
    std::uint64_t cap;
    bool fits;
  } cases[] = {
      {"/big", 4000, true},      {"/big", 3999, false},       // declared length
      {"/stream", 300 * 1024, true}, {"/stream", 100 * 1024, false},  // chunked, no length
      {"/bomb", 8 << 20, true},  {"/bomb", 1 << 20, false},   // counted after inflating
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " cap " + std::to_string(c.cap));
    UrlRequest req;
    req.url = url(c.path);
    req.maxBodyBytes = c.cap;
    auto r = load(req);
    if (c.fits) {
      EXPECT_EQ(r->events.back(), "finish");
      continue;
    }
    ASSERT_EQ(r->events.back(), "fail");
    EXPECT_EQ(r->error->code, kUrlErrorDataLengthExceedsMaximum) << r->error->message;
    // A declared length past the cap fails before the body; otherwise
    // every byte up to the cap arrived, whatever pieces the reads made.
    if (std::string(c.path) == "/big") {
      EXPECT_TRUE(r->body.empty());
    } else {
      EXPECT_EQ(r->body.size(), c.cap);
    }

    auto sync = UrlConnection::sendSynchronousRequest(req, zvtest::kPatience);
    ASSERT_TRUE(sync.error);
    EXPECT_EQ(sync.error->code, kUrlErrorDataLengthExceedsMaximum);
  }
}

// A byte every 50 ms never trips the idle time-out; the deadline, on the
// run loop's clock, ends the wait all the same.
TEST_F(UrlConnectionTest, DeadlineEndsAReplyThatTricklesForEver) {
  auto r = std::make_shared<ConnectionRecorder>();
  UrlRequest req;
  req.url = url("/trickle");
  req.timeout = Duration(2.0);
  req.deadline = Duration(20.0);
  auto conn = UrlConnection::start(req, r);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return r->body.size() >= 5; }, zvtest::kPatience));
  RunLoop::main().advance(Duration(19.0));
  EXPECT_FALSE(r->ended());
  RunLoop::main().advance(Duration(1.0));
  ASSERT_EQ(r->events.back(), "fail");
  EXPECT_EQ(r->error->code, kUrlErrorTimedOut);
  EXPECT_TRUE(conn->isFinished());

  // Nothing follows the failure, though bytes were still on their way.
  auto seen = r->events;
  auto later = get(url("/hello"));
  ASSERT_EQ(later->events.back(), "finish");
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(r->events, seen);

  // A request that ends in time leaves no timer behind.
  std::size_t timers = RunLoop::main().pendingTimerCount();
  UrlRequest quick;
  quick.url = url("/hello");
  quick.deadline = Duration(20.0);
  EXPECT_EQ(load(quick)->events.back(), "finish");
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), timers);
}

// A server on 127.0.0.1 that answers each request with the bytes its script
// gives, exactly as given, and keeps what it was sent. A connection stays
// open for more requests until a reply says "Connection: close"; an empty
// reply closes it unanswered.
class ScriptedServer {
 public:
  struct Seen {
    int connection;
    std::string head;
    std::string body;
  };
  using Script = std::function<std::string(const Seen&, int index)>;

  explicit ScriptedServer(Script script) : script_(std::move(script)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(listen_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  int connections() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(connections_.size());
  }
  int port = 0;

 private:
  // Waits for fd to be readable, looking at the stop flag meanwhile.
  bool readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void acceptLoop() {
    while (readable(listen_)) {
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      int index = static_cast<int>(connections_.size());
      connections_.emplace_back([this, fd, index] { serve(fd, index); });
    }
  }
  void serve(int fd, int connection) {
    std::string in;
    char buffer[65536];
    while (true) {
      std::size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        if (!readable(fd)) return (void)::close(fd);
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return (void)::close(fd);
        in.append(buffer, static_cast<std::size_t>(n));
      }
      Seen request{connection, in.substr(0, end + 4), ""};
      std::size_t length = 0;
      if (auto at = request.head.find("Content-Length: "); at != std::string::npos)
        length = std::stoul(request.head.substr(at + 16));
      in.erase(0, end + 4);
      while (in.size() < length) {
        if (!readable(fd)) return (void)::close(fd);
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return (void)::close(fd);
        in.append(buffer, static_cast<std::size_t>(n));
      }
      request.body = in.substr(0, length);
      in.erase(0, length);
      int index;
      {
        std::lock_guard lock(mutex_);
        index = static_cast<int>(seen_.size());
        seen_.push_back(request);
      }
      std::string reply = script_(request, index);
      if (reply.empty()) return (void)::close(fd);
      ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      if (reply.find("Connection: close") != std::string::npos) return (void)::close(fd);
    }
  }

  Script script_;
  int listen_ = -1;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<Seen> seen_;
};

std::string reply(const std::string& body, const std::string& more = "") {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + more + "\r\n" + body;
}

// Requests to one server go over one connection, one after another, unless
// the request or the reply says the connection closes.
TEST(UrlConnectionKeepAlive, AConnectionCarriesRequestsUntilEitherSideClosesIt) {
  ScriptedServer server([](const ScriptedServer::Seen& r, int) {
    bool close = r.head.find("/closing") != std::string::npos;
    return reply("ok", close ? "Connection: close\r\n" : "");
  });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(get(server.url("/a"))->body, "ok");
  EXPECT_EQ(server.connections(), 1);

  UrlRequest asked;
  asked.url = server.url("/b");
  asked.setHeader("Connection", "close");
  EXPECT_EQ(load(asked)->body, "ok");
  EXPECT_EQ(get(server.url("/closing"))->body, "ok");
  EXPECT_EQ(get(server.url("/c"))->body, "ok");
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[3].connection, 0) << "the request asking to close still went on the kept connection";
  EXPECT_EQ(seen[4].connection, 1);
  EXPECT_EQ(seen[5].connection, 2) << "the reply said close";
  EXPECT_NE(seen[0].head.find("Accept-Encoding: gzip, deflate\r\n"), std::string::npos);
}

// A kept connection that the server drops as a request arrives: a GET or
// PUT is sent once more on a new connection. A POST or PATCH never goes on
// a kept connection, so it is never sent twice: the server may have acted on
// it (a charge made twice).
TEST(UrlConnectionKeepAlive, OnlyIdempotentRequestsAreSentAgainAfterAConnectionDrops) {
  for (std::string method : {"GET", "PUT", "POST", "PATCH"}) {
    SCOPED_TRACE(method);
    ScriptedServer server([](const ScriptedServer::Seen&, int index) {
      // The first request after the warm-up is dropped unanswered.
      return index == 1 ? std::string() : reply("done");
    });
    EXPECT_EQ(get(server.url("/warm"))->body, "done");
    UrlRequest req;
    req.url = server.url("/pay");
    req.method = method;
    req.body = "amount=10";
    auto r = load(req);
    auto seen = server.seen();
    int arrived = 0;
    for (const auto& s : seen) arrived += s.head.starts_with(method + " /pay ");
    ASSERT_GE(seen.size(), 2u);
    if (method == "GET" || method == "PUT") {
      EXPECT_EQ(seen[1].connection, 0) << "went on the kept connection";
      EXPECT_EQ(r->events.back(), "finish");
      EXPECT_EQ(r->body, "done");
      EXPECT_EQ(arrived, 2);
    } else {
      EXPECT_EQ(seen[1].connection, 1) << "went on a connection of its own";
      ASSERT_EQ(r->events.back(), "fail");
      EXPECT_EQ(r->error->code, kUrlErrorNetworkConnectionLost);
      EXPECT_EQ(arrived, 1) << "sent once, whatever became of it";
    }
  }
}

TEST(UrlConnectionReplies, MalformedOrUndecodableRepliesFailWithTheirCodes) {
  std::map<std::string, std::string> replies = {
      {"/not-http", "SSH-2.0-OpenSSH_9.2\r\n"},
      {"/bad-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"},
      {"/huge-header", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(200000, 'h') + "\r\n\r\n"},
      {"/two-lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"},
      {"/damaged-gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 8\r\n\r\nnotgzip!"},
      {"/unknown-encoding", "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 2\r\n\r\nxx"},
      {"/nothing", ""},
  };
  ScriptedServer server([&](const ScriptedServer::Seen& r, int) {
    std::string path = r.head.substr(4, r.head.find(' ', 4) - 4);
    return replies.at(path);
  });
  struct Case {
    const char* path;
    int code;
  } cases[] = {
      {"/not-http", kUrlErrorBadServerResponse},
      {"/bad-chunk", kUrlErrorBadServerResponse},
      {"/huge-header", kUrlErrorBadServerResponse},
      {"/two-lengths", kUrlErrorBadServerResponse},
      {"/damaged-gzip", kUrlErrorCannotDecodeContentData},
      {"/unknown-encoding", kUrlErrorCannotDecodeContentData},
      {"/nothing", kUrlErrorNetworkConnectionLost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = get(server.url(c.path));
    ASSERT_EQ(r->events.back(), "fail");
    EXPECT_EQ(r->error->code, c.code) << r->error->detail;
    EXPECT_FALSE(r->error->detail.empty());
  }
}

// Relative addresses resolve against the one redirected from; a loop ends
// after ten steps.
TEST(UrlConnectionReplies, RedirectsResolveRelativeAddressesAndEndAfterTen) {
  ScriptedServer server([](const ScriptedServer::Seen& r, int) {
    std::string target = r.head.substr(4, r.head.find(' ', 4) - 4);
    auto redirect = [](const std::string& to) {
      return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 4\r\n\r\nmove";
    };
    if (target == "/shop/list/start") return redirect("../item?id=7");
    if (target == "/loop") return redirect("/loop");
    return reply("at " + target);
  });
  auto relative = get(server.url("/shop/list/start"));
  EXPECT_EQ(relative->body, "at /shop/item?id=7");
  EXPECT_EQ(relative->response.url, server.url("/shop/item?id=7"));

  auto loop = get(server.url("/loop"));
  ASSERT_EQ(loop->events.back(), "fail");
  EXPECT_EQ(loop->error->code, kUrlErrorHTTPTooManyRedirects);
  EXPECT_EQ(server.seen().size(), 2u + 11u);
}

// Credentials given for one server are not handed to another on a
// redirect; on the same server they go along.
TEST(UrlConnectionReplies, RedirectsCarryCredentialsOnlyToTheSameServer) {
  ScriptedServer other([](const ScriptedServer::Seen&, int) { return reply("elsewhere"); });
  ScriptedServer server([&](const ScriptedServer::Seen& r, int) {
    auto redirect = [](const std::string& to) { return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n"; };
    if (r.head.starts_with("GET /away ")) return redirect(other.url("/landed"));
    if (r.head.starts_with("GET /near ")) return redirect("/landed");
    return reply("here");
  });
  for (const char* path : {"/near", "/away"}) {
    UrlRequest req;
    req.url = server.url(path);
    req.setHeader("Authorization", "Bearer secret-token");
    req.setHeader("Cookie", "session=secret-cookie");
    EXPECT_EQ(load(req)->events.back(), "finish") << path;
  }
  auto near = server.seen();
  ASSERT_EQ(near.size(), 3u);
  EXPECT_NE(near[1].head.find("Bearer secret-token"), std::string::npos);
  EXPECT_NE(near[1].head.find("secret-cookie"), std::string::npos);
  auto away = other.seen();
  ASSERT_EQ(away.size(), 1u);
  EXPECT_EQ(away[0].head.find("secret"), std::string::npos) << away[0].head;
}

// A header's name or value is the caller's, often from outside: one that
// would write a header line of its own, or a request, is refused unsent.
TEST(UrlConnectionReplies, AHeaderThatWouldSplitTheRequestIsRefusedUnsent) {
  ScriptedServer server([](const ScriptedServer::Seen&, int) { return reply("ok"); });
  struct Case {
    std::string name, value, method;
  } cases[] = {
      {"X-Note", "a\r\nX-Admin: 1", "GET"},
      {"X-Note\r\nX-Admin", "1", "GET"},
      {"X-Note", "ok", "GET / HTTP/1.1\r\nX:"},
  };
  for (const auto& c : cases) {
    UrlRequest req;
    req.url = server.url("/");
    req.method = c.method;
    req.headers = {{c.name, c.value}};
    auto r = load(req);
    ASSERT_EQ(r->events, (std::vector<std::string>{"fail"}));
  }
  EXPECT_TRUE(server.seen().empty());
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
struct SelfSignedCertificate {
  explicit SelfSignedCertificate(const std::filesystem::path& dir)
      : certFile((dir / "cert.pem").string()), keyFile((dir / "key.pem").string()) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(x, key, EVP_sha256());
    FILE* f = std::fopen(certFile.c_str(), "w");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(x);
    EVP_PKEY_free(key);
  }
  std::string certFile, keyFile;
};

// A TLS server on 127.0.0.1 answering /hello with one request per
// connection; the CA file set meanwhile is cleared when it goes.
struct HelloTlsServer {
  HelloTlsServer(const SelfSignedCertificate& cert, std::function<void(const httplib::Request&)> seen = {})
      : server(cert.certFile.c_str(), cert.keyFile.c_str()) {
    server.Get("/hello", [seen](const httplib::Request& req, httplib::Response& res) {
      if (seen) seen(req);
      res.set_content("secret", "application/octet-stream");
    });
    server.set_keep_alive_max_count(1);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~HelloTlsServer() {
    server.stop();
    thread.join();
    UrlConnection::setCaFile("");
  }
  std::string url(const std::string& host) const { return "https://" + host + ":" + std::to_string(port) + "/hello"; }
  httplib::SSLServer server;
  int port = 0;
  std::thread thread;
};

TEST(UrlConnectionTls, PeerIsVerifiedAgainstTheSystemStoreOrTheGivenAuthority) {
  zvtest::TempDir dir;
  SelfSignedCertificate cert(dir.path());
  HelloTlsServer server(cert);
  ASSERT_TRUE(server.server.is_valid());
  const std::string byAddress = server.url("127.0.0.1");
  const std::string byOtherName = server.url("localhost");

  auto untrusted = get(byAddress);
  ASSERT_EQ(untrusted->events, (std::vector<std::string>{"fail"}));
  EXPECT_EQ(untrusted->error->code, kUrlErrorServerCertificateUntrusted) << untrusted->error->message;

  UrlConnection::setCaFile(cert.certFile);
  EXPECT_EQ(UrlConnection::caFile(), cert.certFile);
  auto trusted = get(byAddress);
  EXPECT_EQ(trusted->events, (std::vector<std::string>{"response", "data", "finish"}));
  EXPECT_EQ(trusted->body, "secret");

  // Trusting the authority does not excuse a certificate for another name.
  auto wrongName = get(byOtherName);
  ASSERT_EQ(wrongName->events.back(), "fail");
  EXPECT_EQ(wrongName->error->code, kUrlErrorServerCertificateUntrusted) << wrongName->error->message;
}

// The parsed authorities and the TLS sessions are kept between connections:
// a CA file set later must still be the one trusted, never the store read
// for the earlier one nor a session made under it.
TEST(UrlConnectionTls, OnlyTheAuthorityNowSetIsTrusted) {
  zvtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "other");
  SelfSignedCertificate cert(dir.path());
  SelfSignedCertificate other(dir.path() / "other");
  std::mutex resumedMutex;
  std::vector<bool> resumed;  // per request served
  HelloTlsServer server(cert, [&](const httplib::Request& req) {
    std::lock_guard lock(resumedMutex);
    resumed.push_back(req.ssl && SSL_session_reused(req.ssl));
  });
  ASSERT_TRUE(server.server.is_valid());
  const std::string address = server.url("127.0.0.1");

  struct Step {
    const std::string* caFile;
    bool trusted;
  } steps[] = {{&cert.certFile, true}, {&cert.certFile, true}, {&other.certFile, false}, {&cert.certFile, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(*step.caFile);
    UrlConnection::setCaFile(*step.caFile);
    auto loaded = get(address);
    if (step.trusted) {
      EXPECT_EQ(loaded->events, (std::vector<std::string>{"response", "data", "finish"}));
    } else {
      ASSERT_EQ(loaded->events, (std::vector<std::string>{"fail"}));
      EXPECT_EQ(loaded->error->code, kUrlErrorServerCertificateUntrusted) << loaded->error->message;
    }
  }
  // A new connection under the same authority skips the full handshake.
  std::lock_guard lock(resumedMutex);
  ASSERT_EQ(resumed.size(), 3u);
  EXPECT_FALSE(resumed[0]);
  EXPECT_TRUE(resumed[1]);
}

// A launch readies the TLS library on a worker while its first requests go
// out: connections made meanwhile still trust only the authority set, and
// the library is readied once per process.
TEST(UrlConnectionTls, ReadyingTheLibraryMeanwhileChangesNoVerdict) {
  zvtest::TempDir dir;
  SelfSignedCertificate cert(dir.path());
  HelloTlsServer server(cert);
  ASSERT_TRUE(server.server.is_valid());
  const std::string address = server.url("127.0.0.1");

  auto readied = prepareTlsOffTheMainThread();
  auto untrusted = get(address);
  ASSERT_EQ(untrusted->events, (std::vector<std::string>{"fail"}));
  EXPECT_EQ(untrusted->error->code, kUrlErrorServerCertificateUntrusted) << untrusted->error->message;
  UrlConnection::setCaFile(cert.certFile);
  auto trusted = get(address);
  EXPECT_EQ(trusted->events, (std::vector<std::string>{"response", "data", "finish"}));
  EXPECT_EQ(trusted->body, "secret");

  readied.wait();
  EXPECT_EQ(prepareTlsOffTheMainThread().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

// A process may end at any moment of a launch, also while the worker still
// readies the library: the library's own clean-up at exit must not run
// under it.
TEST(UrlConnectionTlsDeathTest, AProcessEndingWhileTheLibraryIsReadiedExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int i = 0; i < 5; ++i)
    EXPECT_EXIT(
        {
          prepareTlsOffTheMainThread();
          std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The strings bundle was once fetched over plain http after a 302 from https.
TEST(UrlConnectionTls, SecureRequestIsNeverRedirectedToPlainHttp) {
  zvtest::TempDir dir;
  SelfSignedCertificate cert(dir.path());
  std::atomic<int> plainHits{0};
  httplib::Server plain;
  plain.Get("/bundle", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content("plain", "application/octet-stream");
  });
  plain.set_keep_alive_max_count(1);
  int plainPort = plain.bind_to_any_port("127.0.0.1");
  std::thread plainThread([&] { plain.listen_after_bind(); });
  // A stop before the listening starts is lost and the join waits for ever;
  // nothing else ever reaches this server to show it listens.
  while (!plain.is_running()) std::this_thread::yield();

  httplib::SSLServer secure(cert.certFile.c_str(), cert.keyFile.c_str());
  secure.Get("/down", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1:" + std::to_string(plainPort) + "/bundle");
  });
  secure.Get("/across", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/bundle"); });
  secure.Get("/bundle", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "application/octet-stream");
  });
  secure.set_keep_alive_max_count(1);
  int securePort = secure.bind_to_any_port("127.0.0.1");
  std::thread secureThread([&] { secure.listen_after_bind(); });
  struct Restore {
    ~Restore() { UrlConnection::setCaFile(""); }
  } restore;
  UrlConnection::setCaFile(cert.certFile);
  const std::string base = "https://127.0.0.1:" + std::to_string(securePort);

  auto down = get(base + "/down");
  ASSERT_EQ(down->events.back(), "fail");
  EXPECT_EQ(down->error->code, kUrlErrorUnsupportedURL) << down->error->message;
  UrlRequest downSync;
  downSync.url = base + "/down";
  EXPECT_TRUE(UrlConnection::sendSynchronousRequest(downSync, zvtest::kPatience).error);
  EXPECT_EQ(plainHits, 0);

  auto across = get(base + "/across");
  EXPECT_EQ(across->body, "secure");

  secure.stop();
  plain.stop();
  secureThread.join();
  plainThread.join();
}

}  // namespace
}  // namespace platform
