// A request through UrlConnection and libcurl against the stand-in server
// playing any of its faults, or a reply of the input's making (status,
// headers, body, a redirect): the request ends exactly once, within its
// time-out, never with more body than its cap, with a failure the platform
// names; a reply the server sent whole arrives whole, and one it cut short
// or dropped never passes for a success.
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "server/ContentServer.h"

namespace {

using platform::UrlConnection;
using platform::UrlRequest;

zvserver::ContentServer* server = nullptr;

// The input's reply, read by the server's threads while one request runs.
std::mutex replyMutex;
zvserver::Reply nextReply;

bool isPlatformCode(int code) {
  switch (code) {
    case platform::kUrlErrorTimedOut:
    case platform::kUrlErrorCannotFindHost:
    case platform::kUrlErrorCannotConnectToHost:
    case platform::kUrlErrorNetworkConnectionLost:
    case platform::kUrlErrorBadURL:
    case platform::kUrlErrorUnsupportedURL:
    case platform::kUrlErrorHTTPTooManyRedirects:
    case platform::kUrlErrorCannotDecodeContentData:
    case platform::kUrlErrorBadServerResponse:
    case platform::kUrlErrorSecureConnectionFailed:
    case platform::kUrlErrorServerCertificateUntrusted:
    case platform::kUrlErrorDataLengthExceedsMaximum:
    case platform::kUrlErrorUnknown: return true;
    default: return false;
  }
}

// Reads the input front to back; past its end every read is zero.
struct Input {
  std::string_view bytes;
  std::uint8_t byte() {
    if (bytes.empty()) return 0;
    auto b = static_cast<std::uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    return b;
  }
  // Up to the next newline (dropped) or the end.
  std::string line() {
    auto end = bytes.find('\n');
    std::string out(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    return out;
  }
};

// Header text the server can send: a token name, a value without controls.
std::string keep(std::string s, bool name) {
  std::string out;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (name ? (std::isalnum(u) || c == '-') : (u >= 0x20 && u != 0x7f)) out += c;
  }
  return out;
}

struct Ends : platform::UrlConnectionDelegate {
  int responses = 0, ends = 0;
  std::string body;
  std::optional<platform::Error> error;
  void didReceiveResponse(UrlConnection&, const platform::UrlResponse&) override { ++responses; }
  void didReceiveData(UrlConnection&, const platform::Data& d) override { body += d; }
  void didFinishLoading(UrlConnection&) override { ++ends; }
  void didFailWithError(UrlConnection&, const platform::Error& e) override {
    ++ends;
    error = e;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  zvserver::ServerOptions options;
  server = new zvserver::ContentServer(options);  // serves until the process ends
  if (!server->start()) {
    std::fprintf(stderr, "the stand-in server did not start: %s\n", server->startError().c_str());
    std::abort();
  }
  server->setHandler("/fuzz", [](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
    std::lock_guard lock(replyMutex);
    return nextReply;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{zvfuzz::text(data, size)};
  const std::uint8_t faultByte = in.byte();
  const std::uint8_t methodByte = in.byte();
  const std::uint8_t capByte = in.byte();
  const std::uint8_t flags = in.byte();
  const std::uint8_t statusByte = in.byte();

  zvserver::Reply reply;
  static const int kStatuses[] = {200, 201, 204, 206, 301, 302, 303, 304, 307, 308, 400, 404, 500, 503};
  reply.status = kStatuses[statusByte % std::size(kStatuses)];
  reply.contentType = "application/octet-stream";  // sent as it stands, never compressed by the server
  // The redirect goes back to this server, by one of the forms a Location takes.
  static const char* kTargets[] = {"/fuzz/next", "next", "//127.0.0.1:{port}/fuzz/far", "http://127.0.0.1:{port}/fuzz",
                                   "/fuzz/../fuzz/up"};
  std::string target = kTargets[(statusByte / std::size(kStatuses)) % std::size(kTargets)];
  if (auto at = target.find("{port}"); at != std::string::npos)
    target.replace(at, 6, std::to_string(server->port()));
  if (reply.status >= 300 && reply.status < 400) reply.headers.emplace_back("Location", target);
  bool encoded = false;
  for (std::string header = in.line(); !header.empty() && reply.headers.size() < 8; header = in.line()) {
    auto colon = header.find(':');
    std::string name = keep(header.substr(0, colon), true);
    std::string value = colon == std::string::npos ? "" : keep(header.substr(colon + 1), false);
    if (name.empty() || name.size() > 64) continue;
    // The server frames the reply itself; where it points is the redirect's.
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "content-length" || lower == "transfer-encoding" || lower == "location" || lower == "connection")
      continue;
    encoded = encoded || lower == "content-encoding";
    reply.headers.emplace_back(name, value);
  }
  reply.body = std::string(in.bytes);
  // A byte at a time: a short body keeps each input quick.
  if (faultByte % 8 == 5 && reply.body.size() > 64) reply.body.resize(64);
  {
    std::lock_guard lock(replyMutex);
    nextReply = reply;
  }

  zvserver::Fault fault;
  switch (faultByte % 8) {
    case 1: fault = zvserver::Fault::httpStatus(statusByte % 2 ? 500 : 404); break;
    case 2: fault = zvserver::Fault::truncatedBody(); break;
    case 3: fault = zvserver::Fault::garbageBody(); break;
    case 4: fault = zvserver::Fault::droppedConnection(); break;
    case 5: fault = zvserver::Fault::trickle(std::chrono::milliseconds(1)); break;
    case 6: fault = zvserver::Fault::oversized(capByte * 97u, (flags & 1) != 0); break;
    case 7: fault = zvserver::Fault::droppedConnection().afterTheAnswer(); break;
    default: break;
  }
  server->clearFaults();
  server->setFault("/fuzz", fault);

  // The methods the stand-in serves.
  static const char* kMethods[] = {"GET", "POST", "HEAD", "PUT", "DELETE"};
  UrlRequest request;
  request.url = ((flags & 2) ? server->baseUrl() + "/fuzz/../fuzz" : server->baseUrl() + "/fuzz");
  request.method = kMethods[methodByte % std::size(kMethods)];
  if (request.method != "GET" && request.method != "HEAD") request.body = std::string(methodByte % 5 * 100, 'b');
  request.followRedirects = (flags & 4) != 0;
  request.maxBodyBytes = capByte ? capByte * 13u : UrlRequest::kDefaultMaxBodyBytes;
  request.timeout = platform::Duration(5.0);

  std::string body;
  std::optional<platform::Error> error;
  if (flags & 8) {
    auto ends = std::make_shared<Ends>();
    auto connection = UrlConnection::start(request, ends);
    bool ended = platform::RunLoop::main().runUntil([&] { return ends->ends > 0; }, platform::Duration(10.0));
    ZV_FUZZ_CHECK(ended, "the request never ended");
    platform::RunLoop::main().runUntilIdle();
    ZV_FUZZ_CHECK(ends->ends == 1, "ended more than once");
    ZV_FUZZ_CHECK(ends->responses <= 1, "more than one response");
    ZV_FUZZ_CHECK(connection->isFinished(), "ended but not finished");
    body = ends->body;
    error = ends->error;
  } else {
    auto result = UrlConnection::sendSynchronousRequest(request, platform::Duration(10.0));
    body = result.data;
    error = result.error;
    ZV_FUZZ_CHECK(error || result.response, "neither a reply nor a failure");
  }

  ZV_FUZZ_CHECK(body.size() <= request.maxBodyBytes, "more body than the cap");
  if (error) {
    ZV_FUZZ_CHECK(error->domain == platform::kUrlErrorDomain && isPlatformCode(error->code), error->message);
    ZV_FUZZ_CHECK(!error->message.empty(), "a failure without words");
    ZV_FUZZ_CHECK(error->code != platform::kUrlErrorTimedOut, "a local server timed out");
  }
  const auto kind = fault.kind;
  if (kind == zvserver::Fault::Kind::kTruncatedBody && reply.body.size() >= 2 && request.method != "HEAD" &&
      !(reply.status >= 300 && reply.status < 400) && reply.status != 204 && reply.status != 304)
    ZV_FUZZ_CHECK(error, "a body cut short passed for whole");
  if (kind == zvserver::Fault::Kind::kDroppedConnection) ZV_FUZZ_CHECK(error, "a dropped connection passed for a reply");
  // What the server sent whole, as it stands, arrives whole.
  const bool plain = !encoded && (kind == zvserver::Fault::Kind::kNone || kind == zvserver::Fault::Kind::kTrickle);
  const bool hasBody = request.method != "HEAD" && reply.status != 204 && reply.status != 304 &&
                       !(reply.status >= 300 && reply.status < 400);
  if (plain && hasBody && !error) ZV_FUZZ_CHECK(body == reply.body, "the body changed on the way");
  if (plain && hasBody && reply.body.size() <= request.maxBodyBytes)
    ZV_FUZZ_CHECK(!error, error->detail.empty() ? error->message : error->detail);
  zvfuzz::forgetLog();
  return 0;
}
