/*
 * Runs an HTTP server, plus an HTTPS one when a certificate folder is given, whose replies can be
 * delayed, damaged or replaced on demand. Each listener has its own thread, and httplib passes
 * requests to Impl::handle(). That logs the request, looks up a fault by path, takes the reply
 * from a matching handler or else the router, and sends it in the shape the fault asks for.
 * Faults, handlers and the stop flag have a mutex each, as the owner changes them while requests
 * run. Ports and URLs are meaningful after start() succeeds; stop() wakes delayed replies before
 * joining.
 */
#include "server/ContentServer.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <zlib.h>

#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

#include <zlib.h>

#include "server/CertificateAuthority.h"
#include "server/ContentRouter.h"
#include "server/RequestLog.h"

#ifndef ZV_SERVER_FIXTURES_DIR
#error "ZV_SERVER_FIXTURES_DIR must name server/fixtures"
#endif

namespace zvserver {
namespace fs = std::filesystem;

fs::path defaultFixturesDir() { return ZV_SERVER_FIXTURES_DIR; }

namespace {

// gzip at a moderate level, or nullopt when zlib fails. The library's own
// compression picks brotli at its slowest setting, which costs seconds on a
// large reply: replies go out through a provider, which it leaves alone.
std::optional<std::string> gzipped(const std::string& body) {
  z_stream z{};
  // Adding 16 to the window bits asks zlib for a gzip wrapper in place of its own.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::string out(deflateBound(&z, static_cast<uLong>(body.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // The stream has to finish in this one call, which is why the buffer is sized by deflateBound().
  // Any other result becomes nullopt, and sendBody() then sends the text unpacked.
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

bool asksForGzip(const httplib::Request& req) {
  std::string accepted = req.get_header_value("Accept-Encoding");
  for (char& c : accepted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return accepted.find("gzip") != std::string::npos;
}

bool isTextType(const std::string& type) {
  return type.starts_with("text/") || type.find("json") != std::string::npos ||
         type.find("xml") != std::string::npos || type.find("javascript") != std::string::npos;
}

// Sends body as it stands, gzipped only when the client asked for it and it
// is text worth compressing.
void sendBody(const httplib::Request& req, httplib::Response& res, std::string body, const std::string& type) {
  constexpr std::size_t kWorthCompressing = 512;
  if (body.empty()) {
    res.set_content(std::move(body), type);
    return;
  }
  // A 511-byte text goes out plain, a 512-byte one packed. The encoding header is set only after
  // packing has worked, so it can't end up on plain bytes.
  if (isTextType(type) && body.size() >= kWorthCompressing && asksForGzip(req)) {
    if (auto packed = gzipped(body)) {
      body = std::move(*packed);
      res.set_header("Content-Encoding", "gzip");
    }
  }
  res.set_header("Vary", "Accept-Encoding");
  // httplib calls the provider after the handler has returned, so the lambda has to share
  // ownership of the bytes.
  auto shared = std::make_shared<std::string>(std::move(body));
  res.set_content_provider(shared->size(), type, [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    return sink.write(shared->data() + offset, std::min(length, shared->size() - offset));
  });
}

// httplib adds these to a request's headers itself; they were never sent.
bool isPseudoHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Splits before decoding, so an escaped "&" or "=" stays inside its value: "q=a%26b+c&x" gives q =
// "a&b c" and x = "". Only the first "=" divides a pair, and empty items, as in "a=1&&b=2", are
// skipped.
NameValues parsePairs(const std::string& text) {
  NameValues out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto amp = text.find('&', start);
    std::string item = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    if (!item.empty()) {
      auto eq = item.find('=');
      out.emplace_back(httplib::detail::decode_url(item.substr(0, eq), true),
                       eq == std::string::npos ? "" : httplib::detail::decode_url(item.substr(eq + 1), true));
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

RecordedRequest record(const httplib::Request& req, bool secure) {
  RecordedRequest r;
  r.method = req.method;
  r.path = req.path;
  r.secure = secure;
  // Parsed from the raw target, so the pairs keep the order in which they were sent and form
  // fields aren't mixed in.
  if (auto q = req.target.find('?'); q != std::string::npos) r.query = parsePairs(req.target.substr(q + 1));
  for (const auto& [k, v] : req.headers) {
    if (!isPseudoHeader(k)) r.headers.emplace_back(k, v);
  }
  r.body = req.body;
  if (req.is_multipart_form_data()) {
    for (const auto& [name, part] : req.files) {
      // A part that has a file name counts as an upload, the others as form fields.
      if (part.filename.empty()) r.form.emplace_back(name, part.content);
      else r.files.push_back({name, part.filename, part.content_type, part.content});
    }
  } else if (req.method != "GET") {
    std::string type = req.get_header_value("Content-Type");
    // A form post without a content type is still read as a form, as the
    // content server reads one.
    if (type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0) r.form = parsePairs(req.body);
  }
  return r;
}

// Gives the port in host byte order, or -1 for a family that has none, which can't equal a
// request's port.
int portOf(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return -1;
}

// httplib hides a plain connection's socket from handlers; the open socket
// with the request's two ports is that connection.
int socketOf(const httplib::Request& req) {
  if (req.ssl) return SSL_get_fd(req.ssl);
  std::error_code ec;
  for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
    int fd = -1;
    try {
      fd = std::stoi(it->path().filename().string());
    } catch (...) {
      // Only entries with a number for a name can be descriptors.
      continue;
    }
    sockaddr_storage local{}, peer{};
    socklen_t localLen = sizeof local, peerLen = sizeof peer;
    // Fails for descriptors that aren't sockets. getpeername() then fails for a listening socket,
    // which leaves the connected ones.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
    // Both ports are needed, because connections to one listener share the local port. A client in
    // the same process has a socket with the two swapped round, and that one doesn't match.
    if (portOf(local) == req.local_port && portOf(peer) == req.remote_port) return fd;
  }
  return -1;
}

// The same 256 bytes on each call: 13, 180, 91 and so on. As 167 is odd, each byte value turns up
// exactly once.
std::string garbageBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>((i * 167 + 13) & 0xff));
  return bytes;
}

// Goes on after the inserted text, so a replacement that contains the searched text isn't expanded
// again. from must not be empty, since an empty string is found at every position.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// body followed by extra blanks, gzip'd a block at a time: a few hundred
// kilobytes that inflate to hundreds of megabytes.
std::string gzipWithBlanks(const std::string& body, std::size_t extra) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  std::string buffer(64 * 1024, '\0');
  const std::string blanks(64 * 1024, ' ');
  auto feed = [&](const char* data, std::size_t size, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    // A full output buffer may mean that zlib holds more, so deflate() is called again until it
    // leaves room.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.append(buffer.data(), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(body.data(), body.size(), Z_NO_FLUSH);
  // Sends the blanks in pieces from one block, and the last piece closes the stream: 100000 blanks
  // go as 65536 and then 34464 with Z_FINISH.
  for (std::size_t left = extra; left > 0;) {
    std::size_t n = std::min(left, blanks.size());
    left -= n;
    feed(blanks.data(), n, left == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  // With no blanks the loop above doesn't run, so the stream still has to be closed.
  if (extra == 0) feed(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Needs listen_after_bind() under way on another thread; otherwise this doesn't return.
void waitUntilRunning(const httplib::Server& server) {
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// httplib closes a bound socket only from a running listener.
void closeBound(httplib::Server& server) {
  std::thread listener([&] { server.listen_after_bind(); });
  waitUntilRunning(server);
  server.stop();
  listener.join();
}

}  // namespace

// Holds the state shared by the owner's calls and httplib's threads. The installed handlers
// capture its address, so it lives behind a pointer and has to outlast both listeners.
struct ContentServer::Impl {
  explicit Impl(ServerOptions o) : options(std::move(o)), router(options.fixturesDir) {}

  // Declared before router, which is constructed from it.
  ServerOptions options;
  ContentRouter router;
  RequestLog log;
  std::string startError;

  std::mutex faultsMutex;
  // Keyed by the exact path; unlike handlers, a fault doesn't reach the paths below it.
  std::map<std::string, Fault> faults;

  std::mutex handlersMutex;
  // Keyed by a prefix without its end slash, the form ownReply() expects.
  std::map<std::string, RequestHandler> handlers;

  std::mutex stopMutex;
  std::condition_variable stopSignal;
  // Read and written under stopMutex, so a wait() about to sleep can't miss the change.
  bool stopping = false;

  std::unique_ptr<CertificateAuthority> authority;
  std::unique_ptr<httplib::Server> http;
  std::unique_ptr<httplib::SSLServer> https;
  std::thread httpThread, httpsThread;
  // Set by bind() before the listeners start, so request threads see the final numbers when they
  // fill in URLs.
  int port = 0, httpsPort = 0;
  bool running = false;

  std::string urlFor(const char* scheme, int p) const {
    return std::string(scheme) + "://" + options.host + ":" + std::to_string(p);
  }

  // Returns a copy, so a request under way keeps its fault when setFault() or clearFaults() runs.
  // A path without one gets a default Fault.
  Fault faultFor(const std::string& path) {
    std::lock_guard lock(faultsMutex);
    auto it = faults.find(path);
    return it == faults.end() ? Fault{} : it->second;
  }

  std::optional<Reply> ownReply(const RecordedRequest& request) {
    RequestHandler chosen;
    {
      std::lock_guard lock(handlersMutex);
      std::size_t longest = 0;
      for (const auto& [prefix, handler] : handlers) {
        bool under = request.path == prefix || (request.path.rfind(prefix + "/", 0) == 0);
        // The longest matching prefix wins. Starting from 0 with ">=" lets an empty prefix match
        // as well, as the fallback for the rest.
        if (under && prefix.size() >= longest) {
          longest = prefix.size();
          chosen = handler;
        }
      }
    }
    // Called after the lock is released, so a slow handler doesn't hold up others and a handler
    // may itself call setHandler(). An answer of nullopt leaves the request to the router.
    return chosen ? chosen(request) : std::nullopt;
  }

  // Returns false when the server stopped during the wait.
  bool wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(stopMutex);
    // wait_for() returns the predicate's value, true once stopping is set, hence the negation.
    return !stopSignal.wait_for(lock, delay, [&] { return stopping; });
  }

  void install(httplib::Server& server, bool secure) {
    auto handler = [this, secure](const httplib::Request& req, httplib::Response& res) { handle(req, res, secure); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    // One request per connection: an idle kept-alive connection would hold
    // a worker, and so stop(), for the whole keep-alive time-out.
    server.set_keep_alive_max_count(1);
    // httplib's default also sets SO_REUSEPORT, which lets a second server
    // share a busy port silently.
    server.set_socket_options([](int sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
  }

  Reply answer(const RecordedRequest& request) {
    std::optional<Reply> own = ownReply(request);
    return own ? std::move(*own) : router.route(request);
  }

  void handle(const httplib::Request& req, httplib::Response& res, bool secure) {
    RecordedRequest request = record(req, secure);
    // Logged before any fault acts, so a request whose connection is dropped is in the log too.
    log.append(request);

    Fault fault = faultFor(request.path);
    std::optional<Reply> answered;
    // With afterAnswering the reply is worked out before the delay and shows the state on arrival.
    // Otherwise it is made after the wait and sees changes from meanwhile.
    if (fault.afterAnswering) answered = answer(request);
    if (fault.delay.count() > 0 && !wait(fault.delay)) {
      res.status = 503;
      return;
    }
    switch (fault.kind) {
      case Fault::Kind::kDroppedConnection:
        // Shut down and not closed, because httplib still owns the descriptor and closes it
        // itself; a number freed here could by then belong to another connection.
        if (int fd = socketOf(req); fd >= 0) ::shutdown(fd, SHUT_RDWR);
        return;
      // The client gets a 200 status line and then loses the connection halfway through a header
      // value.
      case Fault::Kind::kCutInHeaders:
        if (int fd = socketOf(req); fd >= 0) {
          // Sent below httplib, which would finish the reply it was given.
          static constexpr char kCut[] = "HTTP/1.1 200 OK\r\nContent-Type: appl";
          // httplib hands its session out const; writing on it is what it would do itself.
          if (req.ssl)
            SSL_write(const_cast<SSL*>(req.ssl), kCut, sizeof kCut - 1);
          else
            (void)!::send(fd, kCut, sizeof kCut - 1, MSG_NOSIGNAL);
          ::shutdown(fd, SHUT_RDWR);
        }
        return;
      case Fault::Kind::kStatus:
        res.status = fault.status;
        res.set_content("Injected status " + std::to_string(fault.status) + "\n", "text/plain; charset=utf-8");
        return;
      // The other kinds work on a real reply and are handled below, once there is one.
      default:
        break;
    }

    Reply reply = answered ? std::move(*answered) : answer(request);
    // A reply can ask to be trickled by itself, but a fault set for the path goes first.
    if (reply.trickleEvery.count() > 0 && fault.kind == Fault::Kind::kNone) {
      fault.kind = Fault::Kind::kTrickle;
      fault.every = reply.trickleEvery;
    }
    // Here the reply itself asks for the connection to be lost, with no fault set.
    if (reply.lost) {
      if (int fd = socketOf(req); fd >= 0) ::shutdown(fd, SHUT_RDWR);
      return;
    }
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    // Fills in addresses that aren't known until the ports are bound, which is why fixtures hold
    // placeholders. This has to precede the size calculations below, as it changes the length.
    // Without TLS the two https placeholders become empty.
    if (reply.isText) {
      replaceAll(reply.body, "{{base}}", urlFor("http", port));
      replaceAll(reply.body, "{{https_base}}", https ? urlFor("https", httpsPort) : "");
      replaceAll(reply.body, "{{https_host}}", https ? options.host + ":" + std::to_string(httpsPort) : "");
    }
    // The status is forced to 200 and the type is the real one, so only the body tells the client
    // that something is wrong.
    if (fault.kind == Fault::Kind::kGarbageBody) {
      res.status = 200;
      res.set_content(garbageBytes(), reply.contentType);
      return;
    }
    res.status = reply.status;
    // Both go out as bytes httplib will not compress on its own, so what the
    // fault shapes reaches the client as shaped.
    if (fault.kind == Fault::Kind::kTrickle) {
      auto body = std::make_shared<std::string>(std::move(reply.body));
      res.set_content_provider(body->size(), "application/octet-stream",
                               [this, body, every = fault.every](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // An empty body is asked for once all the same.
                                 if (offset >= body->size()) return false;
                                 // Waits between bytes and not before the first: 3 bytes at 100 ms
                                 // apart take about 200 ms. A stop during the wait ends the reply
                                 // early.
                                 if (offset > 0 && !wait(every)) return false;
                                 return sink.write(body->data() + offset, 1);
                               });
      return;
    }
    // Appends extraBytes blanks to the real body. The gzip form is built whole in memory, which
    // works because blanks pack so small; the plain form is produced as it is sent.
    if (fault.kind == Fault::Kind::kOversized) {
      if (fault.gzip) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzipWithBlanks(reply.body, fault.extraBytes), "application/octet-stream");
        return;
      }
      auto body = std::make_shared<std::string>(std::move(reply.body));
      const std::string blanks(64 * 1024, ' ');
      const std::size_t total = body->size() + fault.extraBytes;
      res.set_content_provider(total, "application/octet-stream",
                               [body, blanks, total](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 // An empty reply is asked for again and again, never filled.
                                 if (offset >= total) return false;
                                 if (offset < body->size())
                                   return sink.write(body->data() + offset, std::min(length, body->size() - offset));
                                 // The one block serves for all the blanks, at most 64 KiB a call,
                                 // so the memory used doesn't grow with extraBytes.
                                 return sink.write(blanks.data(), std::min(length, blanks.size()));
                               });
      return;
    }
    if (fault.kind == Fault::Kind::kTruncatedBody) {
      auto body = std::make_shared<std::string>(std::move(reply.body));
      // Declares the full length but sends half: a 101-byte body announces 101 and stops after 50.
      // An empty body announces 1 byte, so that it falls short too.
      std::size_t declared = std::max<std::size_t>(body->size(), 1);
      std::size_t sent = body->size() / 2;
      res.set_content_provider(declared, reply.contentType,
                               [body, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset < sent) sink.write(body->data() + offset, sent - offset);
                                 return false;  // ends the connection short of Content-Length
                               });
      return;
    }
    sendBody(req, res, std::move(reply.body), reply.contentType);
  }

  // With 0 the system picks the port, and bound tells the caller which; a result of 0 or less
  // means failure. A fixed port is stored in bound before the attempt.
  bool bind(httplib::Server& server, int wanted, int& bound) {
    if (wanted == 0) {
      bound = server.bind_to_any_port(options.host);
      return bound > 0;
    }
    bound = wanted;
    return server.bind_to_port(options.host, wanted);
  }
};

ContentServer::ContentServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// The listener threads have to be joined first, since destroying a std::thread that is still
// joinable ends the process.
ContentServer::~ContentServer() { stop(); }

// Does nothing on a running server. Otherwise it sets up TLS if wanted, binds both ports and only
// then starts the threads, so a failure on the way leaves no listener behind. The reason is then
// in startError() and start() may be called again.
bool ContentServer::start() {
  Impl& d = *impl_;
  if (d.running) return true;
  // A client that hangs up mid-reply must not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  {
    std::lock_guard lock(d.stopMutex);
    // Left set by an earlier stop(), the flag would cut short each delay after a restart.
    d.stopping = false;
  }
  d.startError.clear();
  // Dropped first because the accessors tell by these pointers whether TLS is on.
  d.https.reset();
  d.authority.reset();
  auto fail = [&](std::string why) {
    d.startError = std::move(why);
    d.http.reset();
    d.https.reset();
    d.authority.reset();
    return false;
  };

  if (!d.options.certDir.empty()) {
    std::string error;
    d.authority = CertificateAuthority::create(d.options.certDir, &error);
    if (!d.authority) return fail(error);
    d.https = std::make_unique<httplib::SSLServer>(d.authority->serverCertificate(), d.authority->serverKey());
    if (!d.https->is_valid()) return fail("cannot set up TLS");
    d.install(*d.https, true);
  }
  d.http = std::make_unique<httplib::Server>();
  d.install(*d.http, false);
  if (!d.bind(*d.http, d.options.port, d.port)) {
    return fail("cannot bind " + d.options.host + ":" + std::to_string(d.options.port));
  }
  if (d.https && !d.bind(*d.https, d.options.httpsPort, d.httpsPort)) {
    // The HTTP port is already bound at this point and has to be given back before the failure is
    // reported.
    closeBound(*d.http);
    return fail("cannot bind " + d.options.host + ":" + std::to_string(d.options.httpsPort));
  }
  // The thread holds a plain pointer, which stays good because the server object is kept until
  // after stop() has joined.
  d.httpThread = std::thread([server = d.http.get()] { server->listen_after_bind(); });
  if (d.https) d.httpsThread = std::thread([server = d.https.get()] { server->listen_after_bind(); });
  // stop() only reaches a listener that is already accepting.
  waitUntilRunning(*d.http);
  if (d.https) waitUntilRunning(*d.https);
  d.running = true;
  return true;
}

const std::string& ContentServer::startError() const { return impl_->startError; }

// Order matters: the flag is set and the sleepers woken before the listeners are stopped and
// joined, or the joins would last as long as the longest injected delay. The server objects and
// the log stay, so ports and requests can still be read afterwards. A second call returns at once.
void ContentServer::stop() {
  Impl& d = *impl_;
  if (!d.running) return;
  {
    std::lock_guard lock(d.stopMutex);
    d.stopping = true;
  }
  d.stopSignal.notify_all();
  d.http->stop();
  if (d.https) d.https->stop();
  d.httpThread.join();
  // Without TLS this thread was never started, and joining it would throw.
  if (d.httpsThread.joinable()) d.httpsThread.join();
  d.running = false;
}

bool ContentServer::isRunning() const { return impl_->running; }
int ContentServer::port() const { return impl_->port; }
std::string ContentServer::baseUrl() const { return impl_->urlFor("http", impl_->port); }
// Gives 0 without TLS, whatever an earlier start left in the field.
int ContentServer::httpsPort() const { return impl_->https ? impl_->httpsPort : 0; }
std::string ContentServer::httpsBaseUrl() const { return impl_->https ? impl_->urlFor("https", impl_->httpsPort) : ""; }
fs::path ContentServer::caFile() const { return impl_->authority ? impl_->authority->caFile() : fs::path(); }

std::vector<RecordedRequest> ContentServer::requests() const { return impl_->log.all(); }
std::vector<RecordedRequest> ContentServer::requestsTo(const std::string& path) const { return impl_->log.to(path); }
void ContentServer::clearLog() { impl_->log.clear(); }

// Replaces any earlier fault for the same path and counts from the next lookup; the query isn't
// part of the path.
void ContentServer::setFault(const std::string& path, Fault fault) {
  std::lock_guard lock(impl_->faultsMutex);
  impl_->faults[path] = fault;
}

void ContentServer::clearFaults() {
  std::lock_guard lock(impl_->faultsMutex);
  impl_->faults.clear();
}

void ContentServer::mount(const std::string& prefix, const fs::path& dir) { impl_->router.mount(prefix, dir); }
void ContentServer::setFixturesDir(const fs::path& dir) { impl_->router.setFixturesDir(dir); }

void ContentServer::setHandler(const std::string& prefix, RequestHandler handler) {
  // Drops one end slash so that "/api/" and "/api" are the same key. A lone "/" is kept and
  // matches the root path but not "/x"; the empty prefix is the one that takes in all paths.
  std::string p = prefix.size() > 1 && prefix.back() == '/' ? prefix.substr(0, prefix.size() - 1) : prefix;
  std::lock_guard lock(impl_->handlersMutex);
  // An empty handler removes the entry, and the router answers that prefix again.
  if (handler) impl_->handlers[p] = std::move(handler);
  else impl_->handlers.erase(p);
}

void ContentServer::clearHandlers() {
  std::lock_guard lock(impl_->handlersMutex);
  impl_->handlers.clear();
}

}  // namespace zvserver
