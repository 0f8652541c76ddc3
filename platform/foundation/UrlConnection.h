// HTTP(S) requests over libcurl. All transfers run on one network thread
// (one multi handle, so one cache of kept connections); the delegate's
// callbacks arrive on the main run loop. TLS peers are always verified
// (against the system store, or the CA file set with setCaFile), and
// "localhost" is answered without the system's resolver.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ValueFwd.h"

namespace platform {

// A reply longer than its request's maxBodyBytes (a code of kUrlErrorDomain,
// as the platform numbers it).
inline constexpr int kUrlErrorDataLengthExceedsMaximum = -1103;

struct UrlRequest {
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  Data body;
  // Idle time-out: the request fails when no byte has moved for this long.
  Duration timeout{60.0};
  // Overall limit for a request someone waits on: it fails as timed out
  // once this long has passed on the main run loop's clock since it
  // started, however steadily bytes arrive. Zero: none. Asynchronous
  // requests only; sendSynchronousRequest bounds its whole wait itself.
  Duration deadline{0};
  // The most body bytes taken, counted after decoding (a small compressed
  // reply can inflate to gigabytes); a longer reply fails with
  // kUrlErrorDataLengthExceedsMaximum. Callers set the cap of their kind
  // of reply.
  std::uint64_t maxBodyBytes = kDefaultMaxBodyBytes;
  static constexpr std::uint64_t kDefaultMaxBodyBytes = 64ull * 1024 * 1024;
  // GET only (other methods never follow): false hands a redirect to the
  // delegate as it came, for callers that decide each step themselves. A
  // request that starts on https is never redirected to http.
  bool followRedirects = true;
  // Asynchronous requests only: a successful transfer's body is also parsed
  // as JSON on a worker thread before didFinishLoading, for a main thread
  // that cannot take the parse when the reply comes (see takeJsonBody).
  bool parseJsonBody = false;

  void setHeader(const std::string& name, const std::string& value);
};

struct UrlResponse {
  int statusCode = 0;
  std::string url;  // after redirects
  std::vector<std::pair<std::string, std::string>> headers;
  long long expectedContentLength = -1;
  std::string header(const std::string& name) const;  // case-insensitive, "" when absent
};

class UrlConnection;

// Optional operations have empty defaults. Exactly one of didFinishLoading
// and didFailWithError ends every started connection that is not cancelled.
class UrlConnectionDelegate {
 public:
  virtual ~UrlConnectionDelegate() = default;
  virtual void didReceiveResponse(UrlConnection&, const UrlResponse&) {}
  virtual void didReceiveData(UrlConnection&, const Data&) {}
  // Part of the request's body went out: bytes this time, so far, in all.
  virtual void didSendBodyData(UrlConnection&, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                               std::int64_t totalBytesExpectedToWrite) {
    (void)bytesWritten;
    (void)totalBytesWritten;
    (void)totalBytesExpectedToWrite;
  }
  virtual void didFinishLoading(UrlConnection&) {}
  virtual void didFailWithError(UrlConnection&, const Error&) {}
};

class UrlConnection : public std::enable_shared_from_this<UrlConnection> {
 public:
  // Starts at once. The connection keeps itself alive until it ends; the
  // delegate is held weakly, so a delegate that is gone is never called.
  static std::shared_ptr<UrlConnection> start(UrlRequest request, std::weak_ptr<UrlConnectionDelegate> delegate);
  ~UrlConnection();

  // No callback follows a cancel.
  void cancel();
  const UrlRequest& request() const { return request_; }
  bool isFinished() const;
  // With parseJsonBody, from didFinishLoading on (main thread): true, once,
  // with the body parsed into parsed (nullopt: not JSON); otherwise false.
  bool takeJsonBody(std::optional<Value>& parsed);

  struct SyncResult {
    std::optional<UrlResponse> response;
    Data data;
    std::optional<Error> error;  // set on a transport failure; an HTTP error status is not one
  };
  // Blocks the calling thread until the reply or the time-out (required).
  // Inside an operation's body it ends as soon as the operation is
  // cancelled, failing with kUrlErrorCancelled, so a queue going away (a
  // screen closing, the app quitting) never waits on a stalled server.
  static SyncResult sendSynchronousRequest(const UrlRequest& request, Duration timeout);

  // A synchronous request sent now and waited for later, so that its time
  // on the network overlaps the caller's other work. The time-out counts
  // from the start; wait() blocks as sendSynchronousRequest does and gives
  // the result once. Dropped unwaited, the transfer stops.
  class Pending {
   public:
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    SyncResult wait();
    const UrlRequest& request() const { return request_; }

   private:
    friend class UrlConnection;
    struct State;
    Pending(UrlRequest request, Duration timeout);
    UrlRequest request_;
    std::shared_ptr<State> state_;
  };
  static std::unique_ptr<Pending> sendRequest(const UrlRequest& request, Duration timeout);

  // A PEM bundle of the authorities trusted instead of the system's roots
  // (the stand-in server's); empty: the system's roots.
  static void setCaFile(const std::string& path);
  static std::string caFile();

  // Shortens every later request's idle time-out to at most limit, so tests
  // can wait out a stalled server quickly; zero lifts the limit.
  static void setTimeoutLimit(Duration limit);

  struct Impl;

 private:
  explicit UrlConnection(UrlRequest request, std::weak_ptr<UrlConnectionDelegate> delegate);
  UrlRequest request_;
  std::weak_ptr<UrlConnectionDelegate> delegate_;
  std::shared_ptr<Impl> impl_;
  friend struct Impl;
};

// True for 2xx. The detail and list bases treat anything else as a failure.
inline bool isSuccessStatus(int status) { return status >= 200 && status < 300; }

}  // namespace platform
