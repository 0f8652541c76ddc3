// The store service's small request framework: SAService keeps the requests
// ("invocations") in flight and starts them; SAServiceAsyncInvocation sends
// one HTTP request with a JSON body on the main run loop and hands the reply
// to its subclass's hooks; JSON holds the date formats and fresh keys.
//
// Every invocation leaves the registry when it ends, however it ends, and
// keeps itself alive only while its connection runs. Delegates and the
// finalizer are held weakly; a service that goes away cancels what it
// started, so no reply ever reaches a released owner.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"

namespace zv {

class SAServiceAsyncInvocation;

// Base of every store delegate protocol, so an invocation can hold its
// delegate weakly whatever protocol the subclass reports through.
class InvocationDelegate {
 public:
  virtual ~InvocationDelegate() = default;
};

// What an invocation calls on the service that started it.
class InvocationFinalizer {
 public:
  virtual ~InvocationFinalizer() = default;
  virtual void finalize(SAServiceAsyncInvocation& invocation) = 0;
};

class SAService : public InvocationFinalizer, public std::enable_shared_from_this<SAService> {
 public:
  SAService() = default;
  // Cancels every invocation still registered: their delegates hear nothing.
  ~SAService() override;
  SAService(const SAService&) = delete;
  SAService& operator=(const SAService&) = delete;

  void invoke(const std::shared_ptr<SAServiceAsyncInvocation>& invocation,
              const std::shared_ptr<InvocationDelegate>& delegate);
  // No report follows; the request itself is stopped too.
  void cancel(SAServiceAsyncInvocation& invocation);
  void finalize(SAServiceAsyncInvocation& invocation) override;

  std::string apiKey;
  std::string serviceUrl;

  // Invocations started and not yet ended.
  std::size_t invocationCount() const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<SAServiceAsyncInvocation>> registry_;
};

class SAServiceAsyncInvocation : public platform::UrlConnectionDelegate,
                                 public std::enable_shared_from_this<SAServiceAsyncInvocation> {
 public:
  static constexpr const char* kDefaultClientVersionHeader = "SA-Client-Version";
  // The largest reply taken; a store's catalogue is text.
  static constexpr std::uint64_t kMaxReplyBytes = 8ull * 1024 * 1024;
  // How long a request may take in all.
  static constexpr platform::Duration kDeadline{60.0};

  SAServiceAsyncInvocation();
  ~SAServiceAsyncInvocation() override;

  // Builds the path and body and calls one of the send operations.
  virtual void invoke() {}
  // The address a path is sent to by post and put (get uses url).
  virtual std::string baseAddress() const { return url; }

  void get(const std::string& path);
  void post(const std::string& path, const std::string& body);
  void put(const std::string& path, const std::string& body);
  void execute(const std::string& method, const std::string& path, const std::optional<std::string>& body);
  virtual void addHeaders(platform::UrlRequest& request);

  // Hooks for the subclass; the return value is read by nobody.
  virtual bool handleHttpOK(const platform::Data& data);
  virtual bool handleHttpError(int statusCode);
  bool isReady() const { return true; }

  static bool isOk(const platform::Value& statusId);
  // The envelope's response on success (null when it has none), else nullopt
  // with the error set. A reply handed over is taken apart: a catalogue of
  // thousands of products is not copied to be read once.
  static std::optional<platform::Value> responseFromJSONDictionary(std::optional<platform::Value> reply,
                                                                    platform::Error* error);

  void setObject(const std::string& key, platform::Value value);
  const platform::Value* objectForKey(const std::string& key) const;

  // Stops the request under way; no callback follows.
  void stopConnection();
  // Reports a request that could not be sent as a failure with no reply.
  void failUnsent();

  // The delegate, as the subclass's protocol (nullptr once it is gone).
  template <class Protocol>
  std::shared_ptr<Protocol> delegateAs() const {
    return std::dynamic_pointer_cast<Protocol>(delegate.lock());
  }

  std::weak_ptr<InvocationFinalizer> finalizer;
  std::weak_ptr<InvocationDelegate> delegate;
  std::string url;
  std::string key;
  std::optional<std::string> clientVersion;
  std::optional<std::string> clientVersionHeaderName;
  std::string apiKey;
  std::string deviceIdentifier;
  platform::Date timestamp;
  std::optional<platform::UrlResponse> response;
  platform::Data receivedData;

  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override;
  void didFinishLoading(platform::UrlConnection&) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;

 protected:
  // Tells the finalizer, which forgets this invocation.
  void finish();

 private:
  void send(platform::UrlRequest request);
  int statusCode() const { return response ? response->statusCode : 0; }
  bool reported_ = false;
  platform::Value scratch_;
  std::shared_ptr<platform::UrlConnection> connection_;
  // Held while the connection runs: the connection holds its delegate weakly.
  std::shared_ptr<SAServiceAsyncInvocation> keepAlive_;
};

// Stateless helpers of the store service.
class JSON {
 public:
  JSON() = delete;
  // A new UUID in its standard text form (upper-case hex).
  static std::string uuid();
  // ISO 8601 with the time of day, in UTC.
  static const platform::DateFormatter& timeFormatter();
  // "yyyy-MM-dd", in UTC.
  static const platform::DateFormatter& dateFormatter();
  static std::optional<platform::Date> dateFromTimeString(const std::string& text);
  static std::optional<platform::Date> dateFromDateString(const std::string& text);
  static std::string timeString(platform::Date date);
  static std::string dateString(platform::Date date);
};

}  // namespace zv
