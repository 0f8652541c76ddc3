#include "platform/foundation/UrlConnection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <condition_variable>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

#include "platform/foundation/Activity.h"
#include "platform/foundation/HttpResponseParser.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/TlsPreparation.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/UrlTimeoutClock.h"

namespace platform {

struct UrlConnection::Impl {
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};
  std::uint64_t transferId = 0;
  TaskId deadlineTask = 0;  // main thread only
  // With parseJsonBody: set by the worker before it posts the end to the
  // main loop, read there after it.
  bool jsonParsed = false;
  std::optional<Value> json;

  // The delegate to call now, or null when the connection was cancelled or
  // its delegate is gone (which also stops the transfer: nobody listens).
  static std::shared_ptr<UrlConnectionDelegate> target(UrlConnection& c) {
    if (c.impl_->cancelled) return nullptr;
    auto d = c.delegate_.lock();
    if (!d) c.cancel();
    return d;
  }
  static void assign(UrlConnection& c, std::shared_ptr<Impl> impl) { c.impl_ = std::move(impl); }
  static Impl& of(UrlConnection& c) { return *c.impl_; }

  // Marks the connection ended on the main thread; false when it already was.
  static bool end(UrlConnection& c) {
    Impl& impl = *c.impl_;
    if (impl.cancelled) return false;
    impl.finished = true;
    if (impl.deadlineTask) RunLoop::main().cancel(impl.deadlineTask);
    impl.deadlineTask = 0;
    return true;
  }

  // The deadline passed: the transfer stops and the delegate hears a
  // time-out; whatever the network thread had already queued is dropped.
  static void expire(UrlConnection& c) {
    Impl& impl = *c.impl_;
    impl.deadlineTask = 0;
    if (impl.cancelled || impl.finished) return;
    auto d = c.delegate_.lock();
    c.cancel();
    if (d)
      d->didFailWithError(c, Error{kUrlErrorDomain, kUrlErrorTimedOut,
                                   "The request did not finish within its deadline."});
  }
};

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::mutex& caMutex() {
  static std::mutex m;
  return m;
}
std::string& caPath() {
  static std::string p;
  return p;
}

std::atomic<double>& timeoutLimitSeconds() {
  static std::atomic<double> limit{0};
  return limit;
}
Duration limitedTimeout(Duration timeout) {
  double limit = timeoutLimitSeconds().load();
  return limit > 0 ? std::min(timeout, Duration(limit)) : timeout;
}

std::atomic<bool>& timeoutsOnTheClock() {
  static std::atomic<bool> on{false};
  return on;
}
// The main loop's clock when time-outs count on it, else nullptr.
std::shared_ptr<Clock> timeoutClock() { return timeoutsOnTheClock() ? RunLoop::main().clockPtr() : nullptr; }
// How often the network thread and a synchronous wait look at that clock:
// nothing tells them when a test moves it.
constexpr auto kClockCheckInterval = std::chrono::milliseconds(5);

Error urlError(int code, std::string message) { return Error{kUrlErrorDomain, code, std::move(message)}; }

// The sentence a person reads for a failed transfer, in the app's own words
// rather than the transfer library's ("Failed to connect to 127.0.0.1 port
// 9 after 1 ms: ...").
std::string describeUrlError(int code) {
  switch (code) {
    case kUrlErrorTimedOut: return "The request timed out.";
    case kUrlErrorCannotFindHost: return "A server with the specified hostname could not be found.";
    case kUrlErrorCannotConnectToHost: return "Could not connect to the server.";
    case kUrlErrorNetworkConnectionLost: return "The network connection was lost.";
    case kUrlErrorBadURL: return "The address is not valid.";
    case kUrlErrorUnsupportedURL: return "The address is not supported.";
    case kUrlErrorHTTPTooManyRedirects: return "There were too many redirects.";
    case kUrlErrorCannotDecodeContentData: return "The server's reply could not be decoded.";
    case kUrlErrorBadServerResponse: return "The server's reply could not be read.";
    case kUrlErrorSecureConnectionFailed: return "A secure connection to the server could not be made.";
    case kUrlErrorServerCertificateUntrusted: return "The server's certificate is not trusted.";
    default: return "The request could not be completed.";
  }
}

// A transfer failed: code's sentence for people, what happened for the log.
Error transferError(int code, std::string detail) {
  Error error = urlError(code, describeUrlError(code));
  error.detail = std::move(detail);
  return error;
}

// Where a transfer's events go; called on the network thread, in order:
// response once, data any number of times, then finish or fail once.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void response(const UrlResponse& r) = 0;
  virtual void data(Data bytes) = 0;
  virtual void finish() = 0;
  virtual void fail(const Error& e) = 0;
  // Body bytes gone out: this step's, all so far, all to go.
  virtual void sent(std::int64_t, std::int64_t, std::int64_t) {}
};

bool isTokenChar(unsigned char c) { return c > 0x20 && c < 0x7f && !std::strchr("\"(),/:;<=>?@[\\]{}", c); }
bool isToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

// Methods a server may see twice with the same effect: only these are sent
// again after a kept connection turned out closed. A POST or PATCH may
// already have been acted on (a charge), so it never is.
bool isIdempotent(const std::string& method) {
  return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS" ||
         method == "TRACE";
}

// The host as sockets and certificates name it: an IPv6 literal without its brackets.
std::string bareHost(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

bool isNumericAddress(const std::string& host) {
  in6_addr a6;
  in_addr a4;
  return ::inet_pton(AF_INET, host.c_str(), &a4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

// A Location header's reference resolved against the address it came from.
std::string resolveReference(const Url& base, std::string_view ref) {
  std::size_t i = 0;
  while (i < ref.size() && (std::isalnum(static_cast<unsigned char>(ref[i])) || ref[i] == '+' || ref[i] == '-' ||
                            ref[i] == '.'))
    ++i;
  if (i > 0 && i < ref.size() && ref[i] == ':' && std::isalpha(static_cast<unsigned char>(ref[0])))
    return std::string(ref);  // absolute
  if (ref.starts_with("//")) return base.scheme + ":" + std::string(ref);
  std::string root = base.scheme + "://" + (base.user.empty() ? "" : base.user + "@") + base.host +
                     (base.port ? ":" + std::to_string(base.port) : "");
  std::string basePath = base.path.empty() ? "/" : base.path;
  if (ref.empty()) return root + base.pathAndQuery();
  if (ref.front() == '#') return root + base.pathAndQuery() + std::string(ref);
  if (ref.front() == '?') return root + basePath + std::string(ref);
  auto pathEnd = ref.find_first_of("?#");
  std::string_view refPath = ref.substr(0, pathEnd);
  std::string_view rest = pathEnd == std::string_view::npos ? std::string_view() : ref.substr(pathEnd);
  std::string merged =
      refPath.starts_with('/') ? std::string(refPath) : basePath.substr(0, basePath.rfind('/') + 1) + std::string(refPath);
  return root + removeDotSegments(merged) + std::string(rest);
}

// What a connection's trust rests on: one client context per CA file (the
// system's roots for none), built once and kept for the process, since
// reading the system bundle again took a quarter of a billion instructions
// per connection. TLS sessions are kept beside it, per host and port, so a
// session resumes only under the trust it was verified with.
struct TrustContext {
  SSL_CTX* ctx = nullptr;
  std::map<std::string, SSL_SESSION*> sessions;
  ~TrustContext() {
    for (auto& [key, session] : sessions) SSL_SESSION_free(session);
    if (ctx) SSL_CTX_free(ctx);
  }
};

// One socket to a server, plain or secure, non-blocking.
struct Connection {
  static constexpr long kWouldBlock = -1;
  static constexpr long kFailed = -2;

  int fd = -1;
  SSL* ssl = nullptr;
  TrustContext* trust = nullptr;
  std::string poolKey;
  std::string sessionKey;  // host and port, for TLS sessions
  bool reused = false;     // it carried an earlier request
  short want = POLLOUT;    // what the next step waits for
  std::string error;       // after kFailed

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (ssl) {
      // Closed without TLS's goodbye, a connection takes its session out of
      // use: the next one to the server would pay a full handshake. The
      // goodbye is marked, not sent (nothing waits for it).
      if (SSL_is_init_finished(ssl)) {
        SSL_set_quiet_shutdown(ssl, 1);
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
    }
    if (fd >= 0) ::close(fd);
  }

  // Bytes read (0: the peer closed), kWouldBlock or kFailed.
  long read(char* buffer, std::size_t size) {
    if (!ssl) {
      ssize_t n = ::recv(fd, buffer, size, 0);
      if (n >= 0) return n;
      return socketOutcome("receive");
    }
    ERR_clear_error();
    int n = SSL_read(ssl, buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    return n > 0 ? n : tlsOutcome(n, "receive");
  }

  // Bytes written, kWouldBlock or kFailed.
  long write(const char* bytes, std::size_t size) {
    if (!ssl) {
      ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
      if (n >= 0) return n;
      return socketOutcome("send");
    }
    ERR_clear_error();
    int n = SSL_write(ssl, bytes, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    if (n > 0) return n;
    long outcome = tlsOutcome(n, "send");
    return outcome == 0 ? kFailed : outcome;
  }

  long socketOutcome(const char* what) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      want = std::strcmp(what, "send") == 0 ? POLLOUT : POLLIN;
      return kWouldBlock;
    }
    error = std::string(what) + " failure: " + std::strerror(errno);
    return kFailed;
  }

  long tlsOutcome(int rc, const char* what) {
    int e = SSL_get_error(ssl, rc);
    if (e == SSL_ERROR_WANT_READ) {
      want = POLLIN;
      return kWouldBlock;
    }
    if (e == SSL_ERROR_WANT_WRITE) {
      want = POLLOUT;
      return kWouldBlock;
    }
    if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && errno == 0)) {
      error = std::string(what) + " failure: the connection was closed";
      return 0;
    }
    if (e == SSL_ERROR_SYSCALL) {
      error = std::string(what) + " failure: " + std::strerror(errno);
    } else {
      char text[256];
      ERR_error_string_n(ERR_get_error(), text, sizeof text);
      error = std::string(what) + " failure: " + text;
    }
    return kFailed;
  }

  // A kept connection the server has closed (or written to unasked) since.
  bool stale() const {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0 || (ssl && SSL_pending(ssl) > 0);
  }
};

// A kept session is offered again only for its host and port under the
// same trust, and only after a handshake whose peer was verified.
int keepSession(SSL* ssl, SSL_SESSION* session) {
  auto* c = static_cast<Connection*>(SSL_get_app_data(ssl));
  if (!c || !c->trust || SSL_get_verify_result(ssl) != X509_V_OK) return 0;
  SSL_SESSION*& slot = c->trust->sessions[c->sessionKey];
  if (slot) SSL_SESSION_free(slot);
  slot = session;
  return 1;  // the reference is ours now
}

struct Transfer {
  std::uint64_t id = 0;
  std::shared_ptr<Sink> sink;
  Duration idleTimeout{60.0};
  SteadyTime lastActivity;
  // Set when time-outs count on the main loop's clock (and real time not).
  std::shared_ptr<Clock> clock;
  TimePoint lastActivityOnClock;
  // That clock as read before the network thread's current pass over the
  // sockets. Bytes the pass moves may have reached the peer before the
  // clock was moved (a test moving it once the server holds the request):
  // stamped with the time read after, such bytes would restart the idle
  // span after the move, and the request would never time out.
  TimePoint passStartedOnClock;

  // What the request is.
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  Data body;
  bool hasBody = false;
  bool followRedirects = true;
  bool secure = false;      // started on https: it stays there
  bool closeAfter = false;  // the request asked for "Connection: close"
  std::uint64_t maxBodyBytes = 0;  // zero: no cap
  std::string caFile;
  Url url;  // of the current step, after redirects
  int redirects = 0;
  bool retried = false;

  // Where the current step is.
  enum class Phase { Resolving, Connecting, Handshaking, Sending, Receiving } phase = Phase::Resolving;
  bool ended = false;
  std::unique_ptr<Connection> conn;
  std::vector<sockaddr_storage> addresses;
  std::size_t nextAddress = 0;
  std::uint64_t lookup = 0;  // the name look-up whose answer this step waits for
  std::string connectError;
  std::string out;  // the request's head and body
  std::size_t outSent = 0;
  std::size_t headLength = 0;
  std::int64_t bodyReported = 0;
  std::optional<HttpResponseParser> parser;
  std::unique_ptr<ContentDecoder> decoder;
  bool redirecting = false;
  std::string bodyFault;  // the decoder's, met while the parser handed over bytes

  bool responseSent = false;
  std::uint64_t bodyBytes = 0;  // decoded bytes taken so far
  bool tooLarge = false;

  // Bytes moved in the current pass: at the earliest time the pass may have moved them.
  void touch() {
    lastActivity = std::chrono::steady_clock::now();
    if (clock) lastActivityOnClock = passStartedOnClock;
  }
  void startPass() {
    if (clock) passStartedOnClock = clock->now();
  }
  bool idleTooLong(SteadyTime now) const {
    if (clock) return clock->now() - lastActivityOnClock >= idleTimeout;
    return now - lastActivity > idleTimeout;
  }

  std::string poolKey() const {
    std::string key = url.scheme + "://" + url.host + ":" + std::to_string(url.effectivePort());
    if (url.scheme == "https") key += "\n" + caFile;
    return key;
  }

  void sendResponseOnce() {
    if (responseSent) return;
    responseSent = true;
    UrlResponse r;
    r.statusCode = parser->status();
    r.url = url.text;
    r.headers = parser->headers();
    // A compressed reply's length says nothing about the bytes the caller gets.
    r.expectedContentLength = r.header("Content-Encoding").empty() ? parser->contentLength() : -1;
    sink->response(r);
  }
};

// Builds a transfer for a request; nullptr with err set when the request
// cannot be made at all.
std::unique_ptr<Transfer> makeTransfer(const UrlRequest& request, Duration idleTimeout, std::shared_ptr<Sink> sink,
                                       Error& err) {
  auto url = Url::parse(request.url);
  if (!url) {
    err = urlError(kUrlErrorBadURL, "The URL is not valid: " + request.url);
    return nullptr;
  }
  if (url->scheme != "http" && url->scheme != "https") {
    err = urlError(kUrlErrorUnsupportedURL, "Unsupported URL scheme: " + url->scheme);
    return nullptr;
  }
  if (url->host.empty() || url->effectivePort() == 0) {
    err = urlError(kUrlErrorBadURL, "The URL is not valid: " + request.url);
    return nullptr;
  }
  auto t = std::make_unique<Transfer>();
  t->method = request.method.empty() ? "GET" : upper(request.method);
  // Names and values go into the request's head as they are: a line break
  // in one would let whoever chose it write headers or requests of their own.
  auto refuse = [&](const std::string& what) {
    err = urlError(kUrlErrorUnknown, describeUrlError(kUrlErrorUnknown));
    err.detail = "The request cannot be sent: " + what;
  };
  if (!isToken(t->method)) {
    refuse("its method is not a single word");
    return nullptr;
  }
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      refuse("the header \"" + name + "\" cannot be written as one header line");
      return nullptr;
    }
  }
  t->sink = std::move(sink);
  t->idleTimeout = idleTimeout;
  t->clock = timeoutClock();
  t->maxBodyBytes = request.maxBodyBytes;
  t->secure = url->scheme == "https";
  t->caFile = t->secure ? UrlConnection::caFile() : std::string();
  t->url = *url;
  t->headers = request.headers;
  t->followRedirects = request.followRedirects && t->method == "GET";
  if (t->method != "GET" && t->method != "HEAD") {
    t->hasBody = t->method == "POST" || t->method == "PUT" || t->method == "PATCH" || !request.body.empty();
    if (t->hasBody) t->body = request.body;
  }
  for (const auto& [name, value] : t->headers)
    if (equalsIgnoringCase(name, "Connection") && ::strcasestr(value.c_str(), "close")) t->closeAfter = true;
  return t;
}

// The request's head and body as they go out.
std::string requestBytes(const Transfer& t) {
  auto given = [&](const char* name) {
    return std::any_of(t.headers.begin(), t.headers.end(), [&](const auto& h) { return equalsIgnoringCase(h.first, name); });
  };
  std::string head = t.method + " " + t.url.pathAndQuery() + " HTTP/1.1\r\n";
  if (!given("Host")) {
    head += "Host: " + t.url.host;
    if (t.url.port && t.url.port != (t.url.scheme == "https" ? 443 : 80)) head += ":" + std::to_string(t.url.port);
    head += "\r\n";
  }
  if (!given("Accept")) head += "Accept: */*\r\n";
  if (!given("Accept-Encoding")) head += "Accept-Encoding: gzip, deflate\r\n";
  if (t.hasBody) {
    // Bodies go at once, never after a 100 Continue round trip; a body
    // with no type of its own is a form, as servers take it.
    if (!given("Content-Type")) head += "Content-Type: application/x-www-form-urlencoded\r\n";
    head += "Content-Length: " + std::to_string(t.body.size()) + "\r\n";
  }
  for (const auto& [name, value] : t.headers) {
    // The framing is this client's to say: a length of the caller's that
    // is not the body's would have the server read a second request in it.
    if (equalsIgnoringCase(name, "Content-Length") || equalsIgnoringCase(name, "Transfer-Encoding") ||
        equalsIgnoringCase(name, "Expect"))
      continue;
    head += name + ":" + (value.empty() ? "" : " " + value) + "\r\n";
  }
  head += "\r\n";
  return head;
}

// Set once the network thread has shut down at exit: a connection that an
// outliving static still holds must not reach the destroyed network.
// Constant-initialised and trivially destructible, so it is readable at any time.
std::atomic<bool> networkShutDown{false};

// Commands for the network thread, and the descriptor that wakes it. Shared
// with the name look-ups on worker threads, which may outlive the network
// at exit: what they post then is dropped.
struct Inbox {
  std::mutex mutex;
  std::vector<std::function<void()>> commands;
  bool stopping = false;
  int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ~Inbox() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
  void post(std::function<void()> fn) {
    bool first = false;
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      first = commands.empty();
      commands.push_back(std::move(fn));
    }
    // Commands already waiting have a wake-up on its way, which takes this
    // one along: a reply that starts three requests wakes the thread once.
    if (first) wake();
  }
  void wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
  }
};

// The one network thread: owns every running transfer, the kept
// connections and the TLS contexts. Other threads talk to it through
// commands it runs between polls.
class Network {
 public:
  static Network& shared() {
    static Network network;
    return network;
  }

  // A transfer counts as work under way (activity) from here until its
  // end has been posted to its sink, or it is removed.
  std::uint64_t add(std::unique_ptr<Transfer> t) {
    activity::adjust(1);
    std::uint64_t id = nextId_++;
    t->id = id;
    // The command must be copyable; the holder keeps the transfer owned if it never runs.
    auto holder = std::make_shared<std::unique_ptr<Transfer>>(std::move(t));
    inbox_->post([this, holder] {
      Transfer& added = **holder;
      added.startPass();
      added.touch();
      transfers_[added.id] = std::move(*holder);
      begin(added);
    });
    return id;
  }

  void remove(std::uint64_t id) {
    inbox_->post([this, id] {
      auto it = transfers_.find(id);
      if (it == transfers_.end()) return;
      it->second->ended = true;
      graveyard_.push_back(std::move(it->second));
      transfers_.erase(it);
      activity::adjust(-1);
    });
  }

 private:
  Network() {
    RunLoop::main();  // constructed first, so it outlives this thread's posts
    // The TLS library's clean-up at exit is registered now, before this
    // network's own, so it runs after the network has freed its connections.
    OPENSSL_init_crypto(0, nullptr);
    thread_ = std::thread([this] { loop(); });
  }

  ~Network() {
    networkShutDown = true;
    {
      std::lock_guard lock(inbox_->mutex);
      inbox_->stopping = true;
      inbox_->commands.clear();
    }
    inbox_->wake();
    thread_.join();
    transfers_.clear();
    graveyard_.clear();
    pool_.clear();
    trust_.clear();
  }

  void loop() {
    // A peer gone while a secure connection writes would otherwise end the
    // process (the TLS library writes with plain write()); the write fails
    // with EPIPE instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    while (true) {
      std::vector<std::function<void()>> pending;
      {
        std::lock_guard lock(inbox_->mutex);
        if (inbox_->stopping) return;
        pending.swap(inbox_->commands);
      }
      for (auto& fn : pending) fn();
      graveyard_.clear();

      fds.assign(1, pollfd{inbox_->wakeFd, POLLIN, 0});
      ids.clear();
      for (auto& [id, t] : transfers_) {
        if (!t->conn || t->phase == Transfer::Phase::Resolving) continue;
        fds.push_back(pollfd{t->conn->fd, t->conn->want, 0});
        ids.push_back(id);
      }
      // Sleeps until a socket is ready, the next idle time-out falls or a
      // command's wake-up: nothing wakes it idle.
      int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs());
      if (ready > 0 && fds[0].revents) {
        std::uint64_t count;
        [[maybe_unused]] auto n = ::read(inbox_->wakeFd, &count, sizeof count);
      }
      for (auto& [id, t] : transfers_) t->startPass();
      for (std::size_t i = 1; ready > 0 && i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        auto it = transfers_.find(ids[i - 1]);
        if (it == transfers_.end() || !it->second->conn || it->second->conn->fd != fds[i].fd) continue;
        step(*it->second);
      }
      expireIdle();
      graveyard_.clear();
    }
  }

  int pollTimeoutMs() {
    using namespace std::chrono;
    milliseconds wait = hours(1);
    auto now = steady_clock::now();
    for (auto& [id, t] : transfers_) {
      if (t->clock) {
        wait = std::min<milliseconds>(wait, kClockCheckInterval);
        continue;
      }
      double left = t->idleTimeout.count() - duration<double>(now - t->lastActivity).count();
      wait = std::min(wait, milliseconds(static_cast<long long>(std::clamp(left * 1000 + 1, 0.0, 3600e3))));
    }
    return static_cast<int>(wait.count());
  }

  // Ends a transfer: its sink hears the end, and it is counted out once that
  // is posted. The transfer itself lives on until the pass is over.
  void end(Transfer& t, std::optional<Error> error) {
    if (t.ended) return;
    t.ended = true;
    auto it = transfers_.find(t.id);
    if (it != transfers_.end()) {
      graveyard_.push_back(std::move(it->second));
      transfers_.erase(it);
    }
    t.conn.reset();
    if (error) {
      t.sink->fail(*error);
    } else {
      t.sendResponseOnce();
      t.sink->finish();
    }
    activity::adjust(-1);
  }
  void fail(Transfer& t, int code, std::string detail) { end(t, transferError(code, std::move(detail))); }

  // A step of the request (the first, a redirect's, a retry's): on a kept
  // connection when there is one, else on a new one.
  void begin(Transfer& t, bool fresh = false) {
    t.parser.reset();
    t.decoder.reset();
    t.redirecting = false;
    t.conn.reset();
    if (!fresh) {
      auto& kept = pool_[t.poolKey()];
      while (!kept.empty()) {
        std::unique_ptr<Connection> c = std::move(kept.back());
        kept.pop_back();
        if (c->stale()) continue;
        t.conn = std::move(c);
        startSending(t);
        return;
      }
    }
    std::string host = bareHost(t.url.host);
    int port = t.url.effectivePort();
    t.addresses.clear();
    t.nextAddress = 0;
    t.connectError.clear();
    if (isNumericAddress(host)) {
      addrinfo hints{};
      hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* found = nullptr;
      if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) == 0) {
        for (addrinfo* a = found; a; a = a->ai_next) {
          sockaddr_storage s{};
          std::memcpy(&s, a->ai_addr, std::min<std::size_t>(a->ai_addrlen, sizeof s));
          t.addresses.push_back(s);
        }
        ::freeaddrinfo(found);
      }
      connectNext(t);
      return;
    }
    // A name is looked up on a worker: a slow resolver holds up this
    // request alone (its idle time-out still counts), not the others.
    t.phase = Transfer::Phase::Resolving;
    std::uint64_t id = t.id;
    std::uint64_t attempt = t.lookup = ++lookups_;
    runOnWorkerThread([inbox = inbox_, this, id, attempt, host, port] {
      addrinfo hints{};
      hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* found = nullptr;
      int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
      std::vector<sockaddr_storage> addresses;
      for (addrinfo* a = rc == 0 ? found : nullptr; a; a = a->ai_next) {
        sockaddr_storage s{};
        std::memcpy(&s, a->ai_addr, std::min<std::size_t>(a->ai_addrlen, sizeof s));
        addresses.push_back(s);
      }
      if (found) ::freeaddrinfo(found);
      std::string why = rc == 0 ? std::string() : ::gai_strerror(rc);
      inbox->post([this, id, attempt, addresses = std::move(addresses), why, host] {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        Transfer& t = *it->second;
        if (t.phase != Transfer::Phase::Resolving || t.lookup != attempt) return;
        if (addresses.empty()) {
          fail(t, kUrlErrorCannotFindHost, "Could not resolve host: " + host + (why.empty() ? "" : " (" + why + ")"));
          return;
        }
        t.startPass();
        t.touch();
        t.addresses = addresses;
        connectNext(t);
      });
    });
  }

  void connectNext(Transfer& t) {
    t.phase = Transfer::Phase::Connecting;
    while (t.nextAddress < t.addresses.size()) {
      const sockaddr_storage& address = t.addresses[t.nextAddress++];
      auto c = std::make_unique<Connection>();
      c->fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (c->fd < 0) {
        t.connectError = std::strerror(errno);
        continue;
      }
      int one = 1;
      ::setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      socklen_t length = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
      int rc = ::connect(c->fd, reinterpret_cast<const sockaddr*>(&address), length);
      if (rc == 0 || errno == EINPROGRESS) {
        c->poolKey = t.poolKey();
        c->want = POLLOUT;
        t.conn = std::move(c);
        if (rc == 0) connected(t);
        return;
      }
      t.connectError = std::strerror(errno);
    }
    fail(t, kUrlErrorCannotConnectToHost,
         "Failed to connect to " + bareHost(t.url.host) + " port " + std::to_string(t.url.effectivePort()) + ": " +
             (t.connectError.empty() ? "no address" : t.connectError));
  }

  void step(Transfer& t) {
    switch (t.phase) {
      case Transfer::Phase::Resolving: return;
      case Transfer::Phase::Connecting: {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(t.conn->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error == EINPROGRESS || error == EALREADY) return;
        if (error) {
          t.connectError = std::strerror(error);
          t.conn.reset();
          connectNext(t);
          return;
        }
        connected(t);
        return;
      }
      case Transfer::Phase::Handshaking: handshake(t); return;
      case Transfer::Phase::Sending: sendSome(t); return;
      case Transfer::Phase::Receiving: receive(t); return;
    }
  }

  void connected(Transfer& t) {
    t.touch();
    if (t.url.scheme != "https") {
      startSending(t);
      return;
    }
    std::string why;
    TrustContext* trust = trustFor(t.caFile, why);
    if (!trust) {
      fail(t, kUrlErrorSecureConnectionFailed, why);
      return;
    }
    Connection& c = *t.conn;
    c.trust = trust;
    std::string host = bareHost(t.url.host);
    c.sessionKey = host + ":" + std::to_string(t.url.effectivePort());
    c.ssl = SSL_new(trust->ctx);
    if (!c.ssl || SSL_set_fd(c.ssl, c.fd) != 1) {
      fail(t, kUrlErrorSecureConnectionFailed, "Could not set up a secure connection");
      return;
    }
    SSL_set_app_data(c.ssl, &c);
    // The certificate must name the host asked for: its address, or its
    // name (which the server also hears, to pick the certificate).
    bool named = false;
    if (isNumericAddress(host)) {
      named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(c.ssl), host.c_str()) == 1;
    } else {
      X509_VERIFY_PARAM_set_hostflags(SSL_get0_param(c.ssl), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      named = SSL_set1_host(c.ssl, host.c_str()) == 1 && SSL_set_tlsext_host_name(c.ssl, host.c_str()) == 1;
    }
    if (!named) {
      fail(t, kUrlErrorSecureConnectionFailed, "Could not check the certificate against " + host);
      return;
    }
    if (auto kept = trust->sessions.find(c.sessionKey); kept != trust->sessions.end())
      SSL_set_session(c.ssl, kept->second);
    SSL_set_connect_state(c.ssl);
    t.phase = Transfer::Phase::Handshaking;
    handshake(t);
  }

  void handshake(Transfer& t) {
    Connection& c = *t.conn;
    ERR_clear_error();
    int rc = SSL_do_handshake(c.ssl);
    if (rc == 1) {
      t.touch();
      startSending(t);
      return;
    }
    int e = SSL_get_error(c.ssl, rc);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      c.want = e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
      t.touch();
      return;
    }
    long verdict = SSL_get_verify_result(c.ssl);
    if (verdict != X509_V_OK) {
      fail(t, kUrlErrorServerCertificateUntrusted,
           std::string("SSL certificate problem: ") + X509_verify_cert_error_string(verdict));
      return;
    }
    std::string detail = "TLS handshake failed";
    if (unsigned long code = ERR_get_error()) {
      char text[256];
      ERR_error_string_n(code, text, sizeof text);
      detail += std::string(": ") + text;
    } else if (e == SSL_ERROR_SYSCALL || e == SSL_ERROR_ZERO_RETURN) {
      detail += errno ? std::string(": ") + std::strerror(errno) : ": the server closed the connection";
    }
    fail(t, kUrlErrorSecureConnectionFailed, detail);
  }

  TrustContext* trustFor(const std::string& caFile, std::string& why) {
    auto found = trust_.find(caFile);
    if (found != trust_.end()) return found->second.get();
    auto trust = std::make_unique<TrustContext>();
    trust->ctx = SSL_CTX_new(TLS_client_method());
    if (!trust->ctx) {
      why = "Could not create a TLS context";
      return nullptr;
    }
    SSL_CTX_set_min_proto_version(trust->ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(trust->ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(trust->ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A peer that closes without TLS's goodbye ends a reply read to the
    // close as one that sends it; a body with a length still needs it all.
    SSL_CTX_set_options(trust->ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_session_cache_mode(trust->ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(trust->ctx, keepSession);
    // Trust comes from the CA file alone (the one set, else the system's).
    bool loaded = caFile.empty() ? SSL_CTX_set_default_verify_paths(trust->ctx) == 1
                                 : SSL_CTX_load_verify_locations(trust->ctx, caFile.c_str(), nullptr) == 1;
    if (!loaded) {
      char text[256] = "";
      if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, text, sizeof text);
      ERR_clear_error();
      why = "Could not read the trusted certificates " + (caFile.empty() ? std::string("of the system") : caFile) +
            (text[0] ? std::string(": ") + text : "");
      return nullptr;
    }
    return (trust_[caFile] = std::move(trust)).get();
  }

  void startSending(Transfer& t) {
    t.out = requestBytes(t);
    t.headLength = t.out.size();
    t.out += t.body;
    t.outSent = 0;
    t.phase = Transfer::Phase::Sending;
    sendSome(t);
  }

  void sendSome(Transfer& t) {
    Connection& c = *t.conn;
    while (t.outSent < t.out.size()) {
      long n = c.write(t.out.data() + t.outSent, t.out.size() - t.outSent);
      if (n == Connection::kWouldBlock) return;
      if (n < 0) {
        lostOrRetry(t, c.error);
        return;
      }
      t.outSent += static_cast<std::size_t>(n);
      t.touch();
      auto bodySent = static_cast<std::int64_t>(t.outSent > t.headLength ? t.outSent - t.headLength : 0);
      // A retry sends the body again; the caller hears only of bytes past
      // those it was told of.
      if (bodySent > t.bodyReported) {
        t.sink->sent(bodySent - t.bodyReported, bodySent, static_cast<std::int64_t>(t.body.size()));
        t.bodyReported = bodySent;
      }
    }
    t.out.clear();
    t.out.shrink_to_fit();
    t.phase = Transfer::Phase::Receiving;
    t.parser.emplace(t.method == "HEAD");
    c.want = POLLIN;
    receive(t);
  }

  void receive(Transfer& t) {
    while (!t.ended && t.phase == Transfer::Phase::Receiving) {
      Connection& c = *t.conn;
      long n = c.read(buffer_.data(), buffer_.size());
      if (n == Connection::kWouldBlock) return;
      if (n < 0) {
        lostOrRetry(t, c.error);
        return;
      }
      if (n == 0) {
        closedByPeer(t);
        return;
      }
      t.touch();
      take(t, std::string_view(buffer_.data(), static_cast<std::size_t>(n)));
    }
  }

  // Bytes of the reply as they came off the connection.
  void take(Transfer& t, std::string_view bytes) {
    HttpResponseParser& parser = *t.parser;
    auto body = [&t](std::string_view piece) { deliver(t, piece); };
    while (!bytes.empty() && !t.ended) {
      bool hadHeaders = parser.headersDone();
      std::size_t used = parser.feed(bytes, body);
      bytes.remove_prefix(used);
      if (parser.failed()) {
        fail(t, kUrlErrorBadServerResponse, "The server's reply is not HTTP: " + parser.error());
        return;
      }
      if (!checkBody(t)) return;
      if (!hadHeaders && parser.headersDone() && !headersCame(t)) return;
      if (parser.done()) {
        stepDone(t, !bytes.empty());
        return;
      }
      if (used == 0) return;
    }
  }

  // Decoded body bytes go to the sink up to the cap, then the load fails:
  // a caller that shows what came (a page cut at its size) gets every byte
  // up to the cap, however the reads happened to split the reply.
  static void deliver(Transfer& t, std::string_view piece) {
    if (t.redirecting || t.tooLarge || !t.bodyFault.empty()) return;
    bool ok = t.decoder->decode(piece, [&t](std::string_view decoded) {
      if (t.maxBodyBytes && t.bodyBytes + decoded.size() > t.maxBodyBytes) {
        const std::size_t room = static_cast<std::size_t>(t.maxBodyBytes - t.bodyBytes);
        if (room > 0) {
          t.bodyBytes += room;
          t.sendResponseOnce();
          t.sink->data(Data(decoded.substr(0, room)));
        }
        t.tooLarge = true;
        return false;
      }
      t.bodyBytes += decoded.size();
      t.sendResponseOnce();
      t.sink->data(Data(decoded));
      return true;
    });
    if (!ok && !t.tooLarge) t.bodyFault = t.decoder->error();
  }

  bool checkBody(Transfer& t) {
    if (t.tooLarge) {
      failTooLarge(t);
      return false;
    }
    if (!t.bodyFault.empty()) {
      fail(t, kUrlErrorCannotDecodeContentData, t.bodyFault);
      return false;
    }
    return true;
  }

  void failTooLarge(Transfer& t) {
    end(t, urlError(kUrlErrorDataLengthExceedsMaximum,
                    "The reply is larger than the " + std::to_string(t.maxBodyBytes) + " bytes this request takes."));
  }

  // The final reply's headers (of this step): a redirect to follow, or the
  // reply the caller gets. False when the transfer went on elsewhere.
  bool headersCame(Transfer& t) {
    HttpResponseParser& parser = *t.parser;
    int status = parser.status();
    bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (t.followRedirects && redirect && !parser.header("Location").empty()) {
      t.redirecting = true;
      // Its body is of no use: a short one is read past so the connection
      // can be kept, otherwise the connection goes rather than wait for it.
      if (!parser.done() && (parser.contentLength() < 0 || parser.contentLength() > 64 * 1024)) {
        t.conn.reset();
        redirect_(t);
        return false;
      }
      return true;
    }
    // A declared length over the cap fails before any byte of the body is read.
    if (t.maxBodyBytes && parser.contentLength() > 0 &&
        static_cast<std::uint64_t>(parser.contentLength()) > t.maxBodyBytes) {
      failTooLarge(t);
      return false;
    }
    t.decoder = std::make_unique<ContentDecoder>();
    if (!t.decoder->start(parser.header("Content-Encoding"))) {
      fail(t, kUrlErrorCannotDecodeContentData, t.decoder->error());
      return false;
    }
    return true;
  }

  // This step's reply has ended; leftover: bytes came after it.
  void stepDone(Transfer& t, bool leftover) {
    bool keep = t.conn && t.parser->keepAlive() && !leftover && !t.closeAfter && !(t.conn->ssl && SSL_pending(t.conn->ssl));
    if (keep) keepConnection(std::move(t.conn));
    t.conn.reset();
    if (t.redirecting) {
      redirect_(t);
      return;
    }
    if (!t.decoder->finish()) {
      fail(t, kUrlErrorCannotDecodeContentData, t.decoder->error());
      return;
    }
    end(t, std::nullopt);
  }

  void keepConnection(std::unique_ptr<Connection> c) {
    constexpr std::size_t kKeptPerServer = 6;
    c->reused = true;
    auto& kept = pool_[c->poolKey];
    kept.push_back(std::move(c));
    if (kept.size() > kKeptPerServer) kept.erase(kept.begin());
  }

  void redirect_(Transfer& t) {
    if (++t.redirects > 10) {
      fail(t, kUrlErrorHTTPTooManyRedirects, "Maximum (10) redirects followed");
      return;
    }
    std::string target = resolveReference(t.url, encodeIllegalCharacters(t.parser->header("Location")));
    auto next = Url::parse(target);
    if (!next || next->host.empty()) {
      fail(t, kUrlErrorBadURL, "The server redirected to an address that is not valid: " + target);
      return;
    }
    if (next->scheme != "http" && next->scheme != "https") {
      fail(t, kUrlErrorUnsupportedURL, "Protocol \"" + next->scheme + "\" not supported");
      return;
    }
    if (t.secure && next->scheme != "https") {
      fail(t, kUrlErrorUnsupportedURL,
           "Protocol \"http\" not supported (a secure request is never redirected to plain http)");
      return;
    }
    // Credentials given for one server are not handed to another.
    if (next->scheme != t.url.scheme || next->host != t.url.host || next->effectivePort() != t.url.effectivePort())
      std::erase_if(t.headers, [](const auto& h) {
        return equalsIgnoringCase(h.first, "Authorization") || equalsIgnoringCase(h.first, "Cookie");
      });
    t.url = *next;
    t.retried = false;
    begin(t);
  }

  // A kept connection the server closed before it answered is where a
  // request may go once more, on a new one (idempotent methods only).
  void lostOrRetry(Transfer& t, const std::string& why) {
    if (t.conn && t.conn->reused && !(t.parser && t.parser->sawAnyByte()) && isIdempotent(t.method) && !t.retried) {
      t.retried = true;
      begin(t, true);
      return;
    }
    fail(t, kUrlErrorNetworkConnectionLost, why);
  }

  void closedByPeer(Transfer& t) {
    if (t.parser->closed()) {
      stepDone(t, false);
      return;
    }
    lostOrRetry(t, "The server closed the connection: " + t.parser->error());
  }

  void expireIdle() {
    auto now = std::chrono::steady_clock::now();
    std::vector<Transfer*> expired;
    for (auto& [id, t] : transfers_)
      if (t->idleTooLong(now)) expired.push_back(t.get());
    for (Transfer* t : expired) end(*t, urlError(kUrlErrorTimedOut, "The request timed out."));
  }

  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  std::atomic<std::uint64_t> nextId_{1};
  // Network thread only from here on.
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::unique_ptr<Transfer>> graveyard_;  // ended in this pass
  std::map<std::string, std::vector<std::unique_ptr<Connection>>> pool_;
  std::map<std::string, std::unique_ptr<TrustContext>> trust_;
  std::uint64_t lookups_ = 0;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  std::thread thread_;
};

// Where bodies are parsed for parseJsonBody: neither the main thread nor
// the network thread, whose other transfers would wait behind the parse.
OperationQueue& jsonParsing() {
  static auto* queue = [] {
    auto* made = new OperationQueue();  // outlives every transfer at exit
    made->setName("jsonParsing");
    made->setMaxConcurrentOperationCount(2);
    return made;
  }();
  return *queue;
}

// Hands a connection's events to its delegate on the main run loop.
class ConnectionSink : public Sink {
 public:
  explicit ConnectionSink(std::shared_ptr<UrlConnection> c)
      : conn_(std::move(c)), parse_(conn_->request().parseJsonBody) {}
  void response(const UrlResponse& r) override {
    RunLoop::main().post([c = conn_, r] {
      if (auto d = UrlConnection::Impl::target(*c)) d->didReceiveResponse(*c, r);
    });
  }
  void data(Data bytes) override {
    if (parse_) body_ += bytes;  // network thread only
    RunLoop::main().post([c = conn_, bytes = std::move(bytes)] {
      if (auto d = UrlConnection::Impl::target(*c)) d->didReceiveData(*c, bytes);
    });
  }
  void finish() override {
    auto end = [c = conn_] {
      auto d = UrlConnection::Impl::target(*c);
      if (!UrlConnection::Impl::end(*c)) return;
      if (d) d->didFinishLoading(*c);
    };
    if (!parse_) {
      RunLoop::main().post(std::move(end));
      return;
    }
    // The data already posted comes first; the end follows the parse.
    jsonParsing().addOperationWithBlock([c = conn_, body = std::move(body_), end = std::move(end)]() mutable {
      auto parsed = parseJson(body);
      UrlConnection::Impl& impl = UrlConnection::Impl::of(*c);
      impl.json = std::move(parsed);
      impl.jsonParsed = true;
      RunLoop::main().post(std::move(end));
    });
  }
  void sent(std::int64_t step, std::int64_t written, std::int64_t total) override {
    RunLoop::main().post([c = conn_, step, written, total] {
      if (auto d = UrlConnection::Impl::target(*c)) d->didSendBodyData(*c, step, written, total);
    });
  }
  void fail(const Error& e) override {
    RunLoop::main().post([c = conn_, e] {
      auto d = UrlConnection::Impl::target(*c);
      if (!UrlConnection::Impl::end(*c)) return;
      if (d) d->didFailWithError(*c, e);
    });
  }

 private:
  std::shared_ptr<UrlConnection> conn_;
  const bool parse_;
  Data body_;  // with parse_: the body so far
};

// How soon a synchronous request inside a cancelled operation gives up.
constexpr std::chrono::milliseconds kCancelCheckInterval{20};

struct SyncState {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  UrlConnection::SyncResult result;
};

class SyncSink : public Sink {
 public:
  explicit SyncSink(std::shared_ptr<SyncState> s) : state_(std::move(s)) {}
  void response(const UrlResponse& r) override {
    std::lock_guard lock(state_->mutex);
    state_->result.response = r;
  }
  void data(Data bytes) override {
    std::lock_guard lock(state_->mutex);
    if (state_->result.data.empty())
      state_->result.data = std::move(bytes);
    else
      state_->result.data += bytes;
  }
  void finish() override { end(std::nullopt); }
  void fail(const Error& e) override { end(e); }

 private:
  void end(std::optional<Error> e) {
    {
      std::lock_guard lock(state_->mutex);
      state_->result.error = std::move(e);
      state_->finished = true;
    }
    state_->done.notify_all();
  }
  std::shared_ptr<SyncState> state_;
};

}  // namespace

void UrlRequest::setHeader(const std::string& name, const std::string& value) {
  for (auto& [n, v] : headers) {
    if (equalsIgnoringCase(n, name)) {
      v = value;
      return;
    }
  }
  headers.emplace_back(name, value);
}

std::string UrlResponse::header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (equalsIgnoringCase(n, name)) return v;
  return "";
}

UrlConnection::UrlConnection(UrlRequest request, std::weak_ptr<UrlConnectionDelegate> delegate)
    : request_(std::move(request)), delegate_(std::move(delegate)) {}

UrlConnection::~UrlConnection() = default;

std::shared_ptr<UrlConnection> UrlConnection::start(UrlRequest request,
                                                    std::weak_ptr<UrlConnectionDelegate> delegate) {
  std::shared_ptr<UrlConnection> conn(new UrlConnection(std::move(request), std::move(delegate)));
  auto impl = std::make_shared<Impl>();
  Impl::assign(*conn, impl);
  auto sink = std::make_shared<ConnectionSink>(conn);
  Error err;
  auto transfer = makeTransfer(conn->request_, limitedTimeout(conn->request_.timeout), sink, err);
  if (!transfer) {
    sink->fail(err);
    return conn;
  }
  if (conn->request_.deadline > Duration(0)) {
    std::weak_ptr<UrlConnection> weak = conn;
    impl->deadlineTask = RunLoop::main().postAfter(conn->request_.deadline, [weak] {
      if (auto c = weak.lock()) Impl::expire(*c);
    });
  }
  impl->transferId = Network::shared().add(std::move(transfer));
  return conn;
}

void UrlConnection::cancel() {
  if (impl_->cancelled.exchange(true)) return;
  impl_->finished = true;
  if (impl_->deadlineTask) RunLoop::main().cancel(impl_->deadlineTask);
  impl_->deadlineTask = 0;
  if (impl_->transferId && !networkShutDown) Network::shared().remove(impl_->transferId);
}

bool UrlConnection::isFinished() const { return impl_->finished; }

bool UrlConnection::takeJsonBody(std::optional<Value>& parsed) {
  if (!impl_->jsonParsed) return false;
  impl_->jsonParsed = false;
  parsed = std::move(impl_->json);
  impl_->json.reset();
  return true;
}

struct UrlConnection::Pending::State {
  std::shared_ptr<SyncState> sync = std::make_shared<SyncState>();
  std::optional<Error> refused;  // the request could not be made at all
  std::uint64_t transferId = 0;
  std::chrono::steady_clock::time_point until;
  // When time-outs count on the main loop's clock: that clock's deadline,
  // in place of until.
  std::shared_ptr<Clock> clock;
  TimePoint clockUntil;
  bool waited = false;
};

UrlConnection::Pending::Pending(UrlRequest request, Duration timeout)
    : request_(std::move(request)), state_(std::make_shared<State>()) {
  const auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::max(timeout, Duration(0)));
  state_->until = std::chrono::steady_clock::now() + wait;
  state_->clock = timeoutClock();
  if (state_->clock) state_->clockUntil = state_->clock->now() + std::max(timeout, Duration(0));
  Error err;
  auto transfer = makeTransfer(request_, limitedTimeout(std::min(request_.timeout, timeout)),
                               std::make_shared<SyncSink>(state_->sync), err);
  if (!transfer) {
    state_->refused = err;
    return;
  }
  state_->transferId = Network::shared().add(std::move(transfer));
}

UrlConnection::Pending::~Pending() {
  if (state_->waited || !state_->transferId || networkShutDown) return;
  bool finished = false;
  {
    std::lock_guard lock(state_->sync->mutex);
    finished = state_->sync->finished;
  }
  if (!finished) Network::shared().remove(state_->transferId);
}

UrlConnection::SyncResult UrlConnection::Pending::wait() {
  if (state_->waited) {
    SyncResult taken;
    taken.error = urlError(kUrlErrorUnknown, "The reply was already taken.");
    return taken;
  }
  state_->waited = true;
  if (state_->refused) {
    SyncResult failed;
    failed.error = state_->refused;
    return failed;
  }
  SyncState& sync = *state_->sync;
  std::unique_lock lock(sync.mutex);
  // Inside an operation the wait goes in short steps, each looking whether
  // the operation was cancelled meanwhile.
  const Operation* operation = Operation::current();
  bool cancelled = false;
  const Clock* clock = state_->clock.get();
  while (!sync.finished) {
    auto left = state_->until - std::chrono::steady_clock::now();
    if (clock) {
      if (clock->now() >= state_->clockUntil) break;
      left = kClockCheckInterval;
    }
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    if (operation) left = std::min<std::chrono::steady_clock::duration>(left, kCancelCheckInterval);
    sync.done.wait_for(lock, left, [&] { return sync.finished; });
    if (operation && operation->isCancelled()) {
      cancelled = true;
      break;
    }
  }
  if (!sync.finished) {
    lock.unlock();
    Network::shared().remove(state_->transferId);
    lock.lock();
    if (!sync.finished) {
      SyncResult ended = std::move(sync.result);
      ended.error = cancelled ? urlError(kUrlErrorCancelled, "The request was cancelled.")
                              : urlError(kUrlErrorTimedOut, "The request timed out.");
      return ended;
    }
  }
  return std::move(sync.result);
}

std::unique_ptr<UrlConnection::Pending> UrlConnection::sendRequest(const UrlRequest& request, Duration timeout) {
  return std::unique_ptr<Pending>(new Pending(request, timeout));
}

UrlConnection::SyncResult UrlConnection::sendSynchronousRequest(const UrlRequest& request, Duration timeout) {
  return Pending(request, timeout).wait();
}

void UrlConnection::setCaFile(const std::string& path) {
  std::lock_guard lock(caMutex());
  caPath() = path;
}

std::string UrlConnection::caFile() {
  std::lock_guard lock(caMutex());
  return caPath();
}

std::shared_future<void> prepareTlsOffTheMainThread() {
  static std::mutex lock;
  static std::shared_future<void> done;
  std::lock_guard hold(lock);
  if (done.valid()) return done;
  // The library's own clean-up at exit is registered now, before the wait
  // below, so the wait runs first: a process that ends while the worker
  // builds its context must not tear the library down under it.
  OPENSSL_init_crypto(0, nullptr);
  auto finished = std::make_shared<std::promise<void>>();
  done = finished->get_future().share();
  std::atexit([] {
    std::shared_future<void> running;
    {
      std::lock_guard hold(lock);
      running = done;
    }
    if (running.valid()) running.wait();
  });
  runOnWorkerThread([finished] {
    // The library's configuration (each step runs once per process, so the
    // network thread's first context finds it done or waits for it), then a
    // context and a connection's state, freed: the next ones are a tenth
    // of the first.
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    if (SSL_CTX* context = SSL_CTX_new(TLS_client_method())) {
      if (SSL* ssl = SSL_new(context)) SSL_free(ssl);
      SSL_CTX_free(context);
    }
    finished->set_value();
  });
  return done;
}

void UrlConnection::setTimeoutLimit(Duration limit) { timeoutLimitSeconds() = std::max(0.0, limit.count()); }

void setUrlTimeoutsOnTheClock(bool on) { timeoutsOnTheClock() = on; }

}  // namespace platform
