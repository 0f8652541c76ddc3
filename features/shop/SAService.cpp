/*
 * Runs HTTP requests for a service and holds each one in a registry, guarded by a lock, while it
 * is under way. invoke hands an invocation the key, address, delegate and a link back to the
 * service, then lets it build and send its request. Connection callbacks collect the reply and
 * pass it to handleHttpOK or handleHttpError, after which finish takes the invocation out of the
 * registry. The rest unpacks the JSON reply envelope and makes the identifiers and date texts that
 * requests use.
 */
#include "features/shop/SAService.h"

#include <random>
#include <vector>

namespace zv {

// --- SAService

SAService::~SAService() {
  // The registry is emptied under the lock but the invocations are stopped outside it, so
  // releasing them cannot run code while the lock is held. Delegate and finalizer are cleared
  // first, which leaves a stopped invocation nobody to call back.
  std::map<std::string, std::shared_ptr<SAServiceAsyncInvocation>> left;
  {
    std::lock_guard guard(lock_);
    left.swap(registry_);
  }
  for (auto& [key, invocation] : left) {
    invocation->delegate.reset();
    invocation->finalizer.reset();
    invocation->stopConnection();
  }
  apiKey.clear();
  serviceUrl.clear();
}

// The service must itself be owned by a shared_ptr, since shared_from_this supplies the finalizer.
// Registration comes before the start, so an invocation that ends at once is already there for
// finalize to remove. A null invocation is ignored.
void SAService::invoke(const std::shared_ptr<SAServiceAsyncInvocation>& invocation,
                       const std::shared_ptr<InvocationDelegate>& delegate) {
  if (!invocation) return;
  invocation->apiKey = apiKey;
  invocation->delegate = delegate;
  invocation->finalizer = std::static_pointer_cast<InvocationFinalizer>(shared_from_this());
  invocation->url = serviceUrl;
  {
    std::lock_guard guard(lock_);
    registry_[invocation->key] = invocation;
  }
  // Outside the lock, so the invocation may start further requests.
  invocation->invoke();
}

void SAService::cancel(SAServiceAsyncInvocation& invocation) {
  // finalize may drop the registry's reference, so this one keeps the invocation alive for
  // stopConnection.
  auto keep = invocation.shared_from_this();
  finalize(invocation);
  invocation.stopConnection();
}

void SAService::finalize(SAServiceAsyncInvocation& invocation) {
  std::shared_ptr<SAServiceAsyncInvocation> removed;  // released after the lock
  std::lock_guard guard(lock_);
  invocation.delegate.reset();
  auto it = registry_.find(invocation.key);
  // The pointer is compared as well as the key: a different invocation registered under the same
  // key stays in place.
  if (it != registry_.end() && it->second.get() == &invocation) {
    removed = std::move(it->second);
    registry_.erase(it);
  }
  invocation.finalizer.reset();
}

std::size_t SAService::invocationCount() const {
  std::lock_guard guard(lock_);
  return registry_.size();
}

// --- SAServiceAsyncInvocation

SAServiceAsyncInvocation::SAServiceAsyncInvocation() : key(JSON::uuid()), timestamp(platform::Date::now()) {}

SAServiceAsyncInvocation::~SAServiceAsyncInvocation() {
  if (connection_) connection_->cancel();
}

void SAServiceAsyncInvocation::get(const std::string& path) {
  platform::UrlRequest request;
  request.url = url + path;
  request.method = "GET";
  addHeaders(request);
  send(std::move(request));
}

void SAServiceAsyncInvocation::post(const std::string& path, const std::string& body) { execute("POST", path, body); }

void SAServiceAsyncInvocation::put(const std::string& path, const std::string& body) { execute("PUT", path, body); }

// An absent body sends neither content header, while an empty one still sends a Content-Length of
// 0.
void SAServiceAsyncInvocation::execute(const std::string& method, const std::string& path,
                                       const std::optional<std::string>& body) {
  platform::UrlRequest request;
  request.url = baseAddress() + path;
  request.method = method;
  if (body) {
    // Our texts are UTF-8 already; the body goes out as it stands, so text
    // beyond ASCII is never dropped for an empty body.
    request.body = *body;
    request.setHeader("Content-Length", std::to_string(request.body.size()));
    request.setHeader("Content-Type", "text/x-json");
  }
  addHeaders(request);
  send(std::move(request));
}

void SAServiceAsyncInvocation::addHeaders(platform::UrlRequest& request) {
  if (!clientVersion) return;
  request.setHeader(clientVersionHeaderName.value_or(kDefaultClientVersionHeader), *clientVersion);
}

void SAServiceAsyncInvocation::send(platform::UrlRequest request) {
  request.maxBodyBytes = kMaxReplyBytes;
  request.deadline = kDeadline;
  // The connection gets only a weak reference, so the invocation holds itself until finish or
  // stopConnection lets go. Without this, one that nobody else owns would vanish before its reply.
  keepAlive_ = shared_from_this();
  connection_ = platform::UrlConnection::start(std::move(request), weak_from_this());
}

void SAServiceAsyncInvocation::stopConnection() {
  if (connection_) connection_->cancel();
  connection_.reset();
  // Callbacks that still arrive after the stop see this flag and return without reporting.
  reported_ = true;
  keepAlive_.reset();
}

// Ends an invocation that has no reply to report: the error handler gets status 0, then the usual
// clean-up runs. Does nothing once an outcome has been reported.
void SAServiceAsyncInvocation::failUnsent() {
  if (reported_) return;
  auto self = shared_from_this();
  handleHttpError(0);
  finish();
}

bool SAServiceAsyncInvocation::handleHttpOK(const platform::Data&) { return true; }
bool SAServiceAsyncInvocation::handleHttpError(int) { return true; }

void SAServiceAsyncInvocation::finish() {
  // Dropping the registry entry and keepAlive_ may release the last owners, so this local
  // reference protects the members until the end of the function.
  auto self = shared_from_this();
  reported_ = true;
  if (auto f = finalizer.lock()) f->finalize(*this);
  delegate.reset();
  finalizer.reset();
  connection_.reset();
  keepAlive_.reset();
}

void SAServiceAsyncInvocation::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& r) {
  if (reported_) return;
  response = r;
  if (platform::isSuccessStatus(r.statusCode)) return;
  auto self = shared_from_this();
  handleHttpError(r.statusCode);
  // The failure is reported once: the rest of this reply is not wanted.
  if (connection_) connection_->cancel();
  finish();
}

void SAServiceAsyncInvocation::didReceiveData(platform::UrlConnection&, const platform::Data& data) {
  // Only the body of a successful reply is gathered; chunks are appended in order of arrival.
  if (reported_ || !response || !platform::isSuccessStatus(response->statusCode)) return;
  receivedData += data;
}

void SAServiceAsyncInvocation::didFinishLoading(platform::UrlConnection&) {
  if (reported_) return;
  auto self = shared_from_this();
  if (response && platform::isSuccessStatus(response->statusCode))
    handleHttpOK(receivedData);
  else
    handleHttpError(statusCode());
  finish();
}

void SAServiceAsyncInvocation::didFailWithError(platform::UrlConnection&, const platform::Error&) {
  if (reported_) return;
  auto self = shared_from_this();
  handleHttpError(statusCode());
  finish();
}

bool SAServiceAsyncInvocation::isOk(const platform::Value& statusId) {
  if (!statusId.is_number() && !statusId.is_string()) return false;
  long long id = platform::intValue(statusId);
  return id >= 200 && id <= 299;
}

// Unpacks an envelope such as {"status": {"id": 200}, "response": ...}. An id from 200 to 299
// yields the response, or a null value if there is none, so success without content differs from
// nullopt. With id 404 the result is nullopt and the error carries code 404 and the status
// message. A missing status gives code 500, a status without an id code 0.
std::optional<platform::Value> SAServiceAsyncInvocation::responseFromJSONDictionary(
    std::optional<platform::Value> reply, platform::Error* error) {
  if (error) *error = {};
  const platform::Value* status = reply && reply->is_object() ? platform::find(*reply, "status") : nullptr;
  if (!status) {
    if (error) *error = {"service", 500, "Operation Failed"};
    return std::nullopt;
  }
  const platform::Value* id = status->is_object() ? platform::find(*status, "id") : nullptr;
  if (id && isOk(*id)) {
    if (auto found = reply->find("response"); found != reply->end()) return std::move(*found);
    return platform::Value();
  }
  if (error) {
    error->domain = "service";
    error->code = id ? static_cast<int>(platform::intValue(*id)) : 0;
    error->message = status->is_object() ? platform::stringValue(*status, "message") : "";
  }
  return std::nullopt;
}

void SAServiceAsyncInvocation::setObject(const std::string& name, platform::Value value) {
  // Anything other than an object is replaced by an empty one, so the first store works on a fresh
  // value.
  if (!scratch_.is_object()) scratch_ = platform::Value::object();
  scratch_[name] = std::move(value);
}

// The pointer refers into scratch_, so do not keep it across a later setObject. It is null when
// nothing was stored.
const platform::Value* SAServiceAsyncInvocation::objectForKey(const std::string& name) const {
  return scratch_.is_object() ? platform::find(scratch_, name) : nullptr;
}

// --- JSON

std::string JSON::uuid() {
  static std::mutex uuidLock;
  static std::random_device device;
  static std::mt19937_64 generator(device());
  unsigned char bytes[16];
  {
    // The generator is shared by all callers and changes with each draw, so drawing is serialised;
    // formatting uses local bytes and needs no lock.
    std::lock_guard guard(uuidLock);
    for (int i = 0; i < 16; i += 8) {
      auto word = generator();
      for (int b = 0; b < 8; ++b) bytes[i + b] = static_cast<unsigned char>(word >> (8 * b));
    }
  }
  // The high four bits become 4 and the low four stay random: 0xAB turns into 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Dashes before these bytes give the usual 8-4-4-4-12 grouping of hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 0x0F];
  }
  return text;
}

const platform::DateFormatter& JSON::timeFormatter() {
  // Built once on first use and then shared; the zero offset makes texts come out in UTC whatever
  // the device's time zone.
  static const platform::DateFormatter formatter = [] {
    platform::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd'T'HH:mm:ssZZZZZ");
    f.setTimeZoneOffset(0);
    return f;
  }();
  return formatter;
}

const platform::DateFormatter& JSON::dateFormatter() {
  static const platform::DateFormatter formatter = [] {
    platform::DateFormatter f;
    f.setDateFormat("yyyy-MM-dd");
    f.setTimeZoneOffset(0);
    return f;
  }();
  return formatter;
}

std::optional<platform::Date> JSON::dateFromTimeString(const std::string& text) {
  return timeFormatter().dateFromString(text);
}
std::optional<platform::Date> JSON::dateFromDateString(const std::string& text) {
  return dateFormatter().dateFromString(text);
}
std::string JSON::timeString(platform::Date date) { return timeFormatter().stringFromDate(date); }
std::string JSON::dateString(platform::Date date) { return dateFormatter().stringFromDate(date); }

}  // namespace zv
