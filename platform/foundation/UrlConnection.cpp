#include "platform/foundation/UrlConnection.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

#include "platform/foundation/Activity.h"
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

// Methods a server may see twice with the same effect. libcurl sends a
// request once more on a new connection when a kept one turns out closed
// before any byte of the reply; a POST or PATCH may already have been acted
// on (a charge), so every other method goes on a connection of its own.
bool isIdempotent(const std::string& method) {
  return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS" ||
         method == "TRACE";
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// The encodings a request asks for (CURLOPT_ACCEPT_ENCODING), as a reply names them.
constexpr const char* kAcceptedEncodings = "gzip, deflate";
bool isAcceptedEncoding(std::string_view value) {
  while (!value.empty()) {
    auto comma = value.find(',');
    std::string one = trimmed(value.substr(0, comma));
    if (!one.empty() && !equalsIgnoringCase(one, "gzip") && !equalsIgnoringCase(one, "x-gzip") &&
        !equalsIgnoringCase(one, "deflate") && !equalsIgnoringCase(one, "identity"))
      return false;
    value.remove_prefix(comma == std::string_view::npos ? value.size() : comma + 1);
  }
  return true;
}

int codeFor(CURLcode result) {
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT: return kUrlErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kUrlErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT: return kUrlErrorCannotConnectToHost;
    case CURLE_URL_MALFORMAT: return kUrlErrorBadURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return kUrlErrorUnsupportedURL;
    case CURLE_TOO_MANY_REDIRECTS: return kUrlErrorHTTPTooManyRedirects;
    case CURLE_BAD_CONTENT_ENCODING: return kUrlErrorCannotDecodeContentData;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_OUT_OF_MEMORY: return kUrlErrorBadServerResponse;  // what libcurl says of headers past its bound
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return kUrlErrorNetworkConnectionLost;
    case CURLE_PEER_FAILED_VERIFICATION: return kUrlErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return kUrlErrorSecureConnectionFailed;
    default: return kUrlErrorUnknown;
  }
}

struct Transfer {
  std::uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  Data body;  // CURLOPT_POSTFIELDS points into it
  std::string method;
  // The request as open() hands it to libcurl, on the network thread.
  std::string url;
  std::vector<std::pair<std::string, std::string>> requestHeaders;
  bool followRedirects = false;
  bool sendsBody = false;
  std::string caFile;
  std::shared_ptr<Sink> sink;
  Duration idleTimeout{60.0};
  SteadyTime lastActivity;
  // Set when time-outs count on the main loop's clock (and real time not).
  std::shared_ptr<Clock> clock;
  TimePoint lastActivityOnClock;
  // That clock as read before the network thread's current pass over the
  // sockets. libcurl reports bytes read or sent only later in the pass, and
  // by then the clock may have moved because the peer already had them (a
  // test moving it once the server holds the request): stamped with the time
  // read then, such bytes would restart the idle span after the move, and the
  // request would never time out.
  TimePoint passStartedOnClock;
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  bool statusLineSeen = false;  // of any reply, a redirect's included
  bool headersEnded = false;    // the last reply's blank line came
  // Why the reply could not be read, when libcurl would have read on.
  int refusedCode = 0;
  std::string refusedWhy;
  bool responseSent = false;
  std::uint64_t maxBodyBytes = 0;  // zero: no cap
  std::uint64_t bodyBytes = 0;     // decoded bytes taken so far
  bool tooLarge = false;
  bool secure = false;  // started on https
  char errorBuffer[CURL_ERROR_SIZE] = {};

  bool open();

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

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

  void sendResponseOnce() {
    if (responseSent) return;
    responseSent = true;
    UrlResponse r;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    r.statusCode = static_cast<int>(status);
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    if (effective) r.url = effective;
    r.headers = headers;
    // A compressed reply's length says nothing about the bytes the caller gets.
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    r.expectedContentLength = r.header("Content-Encoding").empty() ? length : -1;
    sink->response(r);
  }

  // Stops the transfer from a callback of libcurl's, which fails it.
  size_t refuse(int code, std::string why) {
    refusedCode = code;
    refusedWhy = std::move(why);
    return 0;
  }

  static size_t onHeader(char* bytes, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string_view line(bytes, size * count);
    t->touch();
    // Each status line starts a new response (a redirect, a 100 Continue).
    if (line.starts_with("HTTP/")) {
      t->headers.clear();
      t->statusLineSeen = true;
      t->headersEnded = false;
    } else if (line == "\r\n" || line == "\n") {
      t->headersEnded = true;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string name = trimmed(line.substr(0, colon));
      std::string value = trimmed(line.substr(colon + 1));
      // Two lengths that differ leave the reply's end to whoever reads it
      // (libcurl takes the last): no reading of it is safe.
      if (equalsIgnoringCase(name, "Content-Length"))
        for (const auto& [n, v] : t->headers)
          if (equalsIgnoringCase(n, "Content-Length") && v != value)
            return t->refuse(kUrlErrorBadServerResponse,
                             "The reply gives two different lengths (" + v + " and " + value + ")");
      // Only what was asked for: libcurl would also take encodings whose
      // streams it does not check for their end (a brotli body cut short
      // passed for a whole one).
      if (equalsIgnoringCase(name, "Content-Encoding") && !isAcceptedEncoding(value))
        return t->refuse(kUrlErrorCannotDecodeContentData, "The reply is encoded as \"" + value + "\", which was not asked for");
      t->headers.emplace_back(std::move(name), std::move(value));
    }
    return size * count;
  }

  // Decoded body bytes go to the sink up to the cap, then the load fails: a
  // caller that shows what came (a page cut at its size) gets every byte up
  // to the cap, however the reads happened to split the reply.
  static size_t onWrite(char* bytes, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    t->touch();
    std::size_t taken = n;
    if (t->maxBodyBytes && t->bodyBytes + n > t->maxBodyBytes) {
      taken = static_cast<std::size_t>(t->maxBodyBytes - t->bodyBytes);
      t->tooLarge = true;
    }
    if (taken > 0) {
      t->bodyBytes += taken;
      t->sendResponseOnce();
      t->sink->data(Data(bytes, taken));
    }
    return t->tooLarge ? CURL_WRITEFUNC_ERROR : n;
  }

  static int onProgress(void* self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(self);
    if (dlnow != t->lastDown || ulnow != t->lastUp) {
      if (ulnow > t->lastUp && !t->body.empty())
        t->sink->sent(ulnow - t->lastUp, ulnow, static_cast<std::int64_t>(t->body.size()));
      t->lastDown = dlnow;
      t->lastUp = ulnow;
      t->touch();
    }
    return 0;
  }
};

// TLS sessions kept across transfers: each transfer has an easy handle of
// its own, whose session cache would die with it, so every new connection
// to a server paid a full handshake. libcurl resumes a session only for the
// same host, port and TLS settings (CA file and checks included), and a
// session exists only after a handshake whose peer was verified.
CURLSH* tlsSessions() {
  static CURLSH* share = [] {
    static std::mutex mutex;
    CURLSH* sh = curl_share_init();
    curl_share_setopt(sh, CURLSHOPT_LOCKFUNC,
                      +[](CURL*, curl_lock_data, curl_lock_access, void*) { mutex.lock(); });
    curl_share_setopt(sh, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data, void*) { mutex.unlock(); });
    curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return sh;
  }();
  return share;
}

// Checks a request and takes what its transfer needs; nullptr with err set
// when the request cannot be made at all. The easy handle is open()'s.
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
  std::string method = request.method.empty() ? "GET" : upper(request.method);
  // Names, values and the method go into the request's head as they are: a
  // line break in one would let whoever chose it write headers or requests
  // of their own.
  auto refuse = [&](const std::string& what) {
    err = urlError(kUrlErrorUnknown, describeUrlError(kUrlErrorUnknown));
    err.detail = "The request cannot be sent: " + what;
  };
  if (!isToken(method)) {
    refuse("its method is not a single word");
    return nullptr;
  }
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      refuse("the header \"" + name + "\" cannot be written as one header line");
      return nullptr;
    }
  }
  auto t = std::make_unique<Transfer>();
  t->sink = std::move(sink);
  t->idleTimeout = idleTimeout;
  t->clock = timeoutClock();
  t->maxBodyBytes = request.maxBodyBytes;
  t->secure = url->scheme == "https";
  t->method = method;
  t->url = request.url;
  t->requestHeaders = request.headers;
  t->followRedirects = request.followRedirects;
  t->sendsBody = method != "GET" && method != "HEAD" &&
                 (method == "POST" || method == "PUT" || method == "PATCH" || !request.body.empty());
  if (t->sendsBody) t->body = request.body;
  if (t->secure) t->caFile = UrlConnection::caFile();
  return t;
}

// The transfer's easy handle, made on the network thread: a request's
// start on the main thread (a track's stream as the last ends) only
// checks it and hands it over. False when libcurl could not make one.
bool Transfer::open() {
  easy = curl_easy_init();
  if (!easy) return false;
  CURL* e = easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, this);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A secure request stays secure: no redirect takes it down to plain http.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  // What the app can read, whatever else the library could.
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, kAcceptedEncodings);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // A declared length over the cap fails before any byte of the body is read.
  if (maxBodyBytes)
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(maxBodyBytes, INT64_MAX)));
  if (secure) {
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    // Trust comes from the CA file alone (the one set, else the library's
    // bundle of the system's roots). Without a CA folder beside it the multi
    // handle keeps the parsed store between transfers: reading the system
    // bundle again took a quarter of a billion instructions per connection.
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(e, CURLOPT_SHARE, tlsSessions());
  // On the main loop's clock the idle rule covers the connection too.
  if (!clock) {
    auto timeoutMs = static_cast<long>(std::max(1.0, idleTimeout.count() * 1000.0));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  }
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);

  if (method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    if (followRedirects) {
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    }
  } else if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (sendsBody) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    }
  }
  // Never on a kept connection: one found closed only once the request is
  // on it would have libcurl send the request a second time.
  if (!isIdempotent(method)) curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);

  for (const auto& [name, value] : requestHeaders) {
    // The framing is the library's to say: a length of the caller's that is
    // not the body's would have the server read a second request in it.
    if (equalsIgnoringCase(name, "Content-Length") || equalsIgnoringCase(name, "Transfer-Encoding") ||
        equalsIgnoringCase(name, "Expect"))
      continue;
    // A request that asks the server to close leaves no connection behind.
    if (equalsIgnoringCase(name, "Connection") && ::strcasestr(value.c_str(), "close"))
      curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    // "Name;" is how libcurl is told to send a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headerList = curl_slist_append(headerList, line.c_str());
  }
  // Bodies go at once rather than after a 100 Continue round trip.
  headerList = curl_slist_append(headerList, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList);
  requestHeaders.clear();
  return true;
}

// Set once the network thread has shut down at exit: a connection that an
// outliving static still holds must not reach the destroyed multi handle.
// Constant-initialised and trivially destructible, so it is readable at any time.
std::atomic<bool> networkShutDown{false};

// The one network thread: owns the multi handle and every running transfer.
// Other threads talk to it through commands it runs between polls.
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
    command([this, holder] {
      Transfer& added = **holder;
      if (!added.open()) {
        added.sink->fail(urlError(kUrlErrorUnknown, "Could not start a transfer"));
        activity::adjust(-1);
        return;
      }
      added.startPass();
      added.touch();
      curl_multi_add_handle(multi_, added.easy);
      transfers_[added.id] = std::move(*holder);
    });
    return id;
  }

  void remove(std::uint64_t id) {
    command([this, id] {
      auto it = transfers_.find(id);
      if (it == transfers_.end()) return;
      curl_multi_remove_handle(multi_, it->second->easy);
      transfers_.erase(it);
      activity::adjust(-1);
    });
  }

 private:
  Network() {
    RunLoop::main();  // constructed first, so it outlives this thread's posts
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { loop(); });
  }

  ~Network() {
    networkShutDown = true;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    for (auto& [id, t] : transfers_) curl_multi_remove_handle(multi_, t->easy);
    transfers_.clear();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

  void command(std::function<void()> fn) {
    bool first = false;
    {
      std::lock_guard lock(mutex_);
      first = commands_.empty();
      commands_.push_back(std::move(fn));
    }
    // Commands already waiting have a wake-up on its way, which takes this
    // one along: a reply that starts three requests wakes the thread once.
    if (first) curl_multi_wakeup(multi_);
  }

  void loop() {
    pthread_setname_np(pthread_self(), "zv-network");
    while (true) {
      std::vector<std::function<void()>> pending;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        pending.swap(commands_);
      }
      for (auto& fn : pending) fn();

      for (auto& [id, t] : transfers_) t->startPass();
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) complete(t->id, msg->data.result);
      }
      expireIdle();
      // Sleeps until a socket is ready, curl's own timer is due, the next
      // idle time-out falls or a command's wake-up: nothing wakes it idle.
      curl_multi_poll(multi_, nullptr, 0, pollTimeoutMs(), nullptr);
    }
  }

  int pollTimeoutMs() {
    using namespace std::chrono;
    milliseconds wait = hours(1);
    long curlWait = -1;
    curl_multi_timeout(multi_, &curlWait);
    if (curlWait >= 0) wait = std::min(wait, milliseconds(curlWait));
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

  void complete(std::uint64_t id, CURLcode result) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    curl_multi_remove_handle(multi_, t->easy);
    // Counted out once the sink has posted the end, whichever it is.
    struct Ended {
      ~Ended() { activity::adjust(-1); }
    } ended;
    // libcurl ends a reply cut inside its headers as a whole one with no
    // body: without the blank line that closes them it is no reply.
    if (result == CURLE_OK && t->statusLineSeen && !t->headersEnded) {
      t->sink->fail(urlError(kUrlErrorNetworkConnectionLost, "The connection was lost inside the reply's headers."));
      return;
    }
    if (result == CURLE_OK) {
      t->sendResponseOnce();
      t->sink->finish();
      return;
    }
    if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      t->sink->fail(urlError(kUrlErrorDataLengthExceedsMaximum,
                             "The reply is larger than the " + std::to_string(t->maxBodyBytes) +
                                 " bytes this request takes."));
      return;
    }
    if (t->refusedCode) {
      t->sink->fail(transferError(t->refusedCode, t->refusedWhy));
      return;
    }
    std::string detail = curl_easy_strerror(result);
    if (t->errorBuffer[0]) detail += std::string(": ") + t->errorBuffer;
    int code = codeFor(result);
    // libcurl tells a reply whose chunks cannot be read only by its words;
    // the reply is at fault there, not the network.
    if (result == CURLE_RECV_ERROR && detail.find("chunked-encoding") != std::string::npos)
      code = kUrlErrorBadServerResponse;
    if (result == CURLE_UNSUPPORTED_PROTOCOL) {
      if (!t->statusLineSeen) {
        code = kUrlErrorBadServerResponse;  // bytes that are not an HTTP reply at all
      } else if (t->secure) {
        detail += " (a secure request is never redirected to plain http)";
      }
    }
    t->sink->fail(transferError(code, std::move(detail)));
  }

  void expireIdle() {
    auto now = std::chrono::steady_clock::now();
    std::vector<std::uint64_t> expired;
    for (auto& [id, t] : transfers_)
      if (t->idleTooLong(now)) expired.push_back(id);
    for (auto id : expired) {
      auto it = transfers_.find(id);
      std::unique_ptr<Transfer> t = std::move(it->second);
      transfers_.erase(it);
      curl_multi_remove_handle(multi_, t->easy);
      t->sink->fail(urlError(kUrlErrorTimedOut, "The request timed out."));
      activity::adjust(-1);
    }
  }

  std::mutex mutex_;
  std::vector<std::function<void()>> commands_;
  bool stopping_ = false;
  std::atomic<std::uint64_t> nextId_{1};
  CURLM* multi_ = nullptr;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;  // network thread only
  std::thread thread_;
};


// Where bodies are parsed for parseJsonBody: neither the main thread nor
// the network thread, whose other transfers would wait behind the parse.
OperationQueue& jsonParsing() {
  static auto& queue = OperationQueue::lasting("jsonParsing", 2);
  return queue;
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
  // The network thread posts its replies to the main loop, which is the
  // caller's: made here, never first on the worker.
  RunLoop::main();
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
    // The network thread and libcurl's set-up (the TLS library's among it),
    // ready before the first request: made by that request, they were a
    // thread's start (about a millisecond on a virtual machine) between the
    // request and its sending, on the main thread's way to the first screen.
    Network::shared();
    // Which TLS library libcurl was built with: its first version query
    // reads every library's it links, several hundred microseconds.
    const char* backend = curl_version_info(CURLVERSION_NOW)->ssl_version;
    if (backend && std::string_view(backend).substr(0, 7) == "OpenSSL") {
      // A context and a connection's state, freed: the next ones are a
      // tenth of the first.
      if (SSL_CTX* context = SSL_CTX_new(TLS_client_method())) {
        if (SSL* ssl = SSL_new(context)) SSL_free(ssl);
        SSL_CTX_free(context);
      }
    }
    finished->set_value();
  });
  return done;
}

void UrlConnection::setTimeoutLimit(Duration limit) { timeoutLimitSeconds() = std::max(0.0, limit.count()); }

void setUrlTimeoutsOnTheClock(bool on) { timeoutsOnTheClock() = on; }

}  // namespace platform
