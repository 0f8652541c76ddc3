/*
 * Fetches the product list of the tab's first store and hands it to the delegate as a JSON array.
 * start builds the request, send runs it and repeats it after a time-out, and the outcome reaches
 * the delegate as a list or through fail. The wrapper holds itself through keepAlive_ meanwhile,
 * so a caller may let go of it; the end of the request or cancelRequest breaks that hold.
 */
#include "features/shop/LLStoreWrapper.h"

#include "features/shop/ShopState.h"
#include "features/shop/StoreHost.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

namespace zv {

void LLStoreWrapper::getProducts() { start(std::nullopt); }

void LLStoreWrapper::getProductsByType(const std::string& type) { start(type); }

void LLStoreWrapper::cancelRequest() {
  if (request_) request_->cancel();
  request_.reset();
  keepAlive_.reset();
}

// The wrapper must be owned by a shared_ptr, since it takes a reference to itself here.
void LLStoreWrapper::start(const std::optional<std::string>& type) {
  keepAlive_ = shared_from_this();
  auto store = ShopState::forTab(tab_id).firstStore().value_or(Store{});
  auto base = StoreHost::httpsBase(store.Domain);
  if (!base) {
    // No host to trust with the credentials: a failure, told on the loop.
    std::weak_ptr<LLStoreWrapper> weak = weak_from_this();
    // Posted so that the delegate is not called before getProducts has returned.
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock()) self->fail({});
    });
    return;
  }
  platform::UrlRequest request;
  request.url = *base + "/admin/" + "products" + "." + "json";
  if (type) request.url += "?product_type=" + platform::percentEncodeQueryComponent(*type);
  // Basic authorization carries the base64 of "key:secret": key "k" and secret "s" give "azpz".
  request.setHeader("Authorization", "Basic " + platform::base64Encode(store.Apikey + ":" + store.Apisecret));
  request.setHeader("Accept", "application/json");
  request.timeout = kTimeout;
  request.maxBodyBytes = 16ull * 1024 * 1024;
  send(std::move(request), kRetries);
}

// Only a time-out is tried again; other errors end at once. With retriesLeft at 2, up to three
// requests are sent. The callback keeps its own copy of the request for this.
void LLStoreWrapper::send(platform::UrlRequest request, int retriesLeft) {
  std::weak_ptr<LLStoreWrapper> weak = weak_from_this();
  request_ = HttpExchange::start(request, [weak, request, retriesLeft](const HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    if (result.error && result.error->code == platform::kUrlErrorTimedOut && retriesLeft > 0) {
      self->send(request, retriesLeft - 1);
      return;
    }
    if (!result.succeeded()) {
      self->fail(result.body);
      return;
    }
    auto products = productsFromReply(result.body);
    if (!products) {
      // No product list in any shape the store gives: said as a failure.
      self->fail({});
      return;
    }
    // Cleared before the delegate is told, so that a new request it starts from the callback is
    // not wiped out afterwards. keep holds the wrapper until the call returns.
    auto keep = self->keepAlive_;
    self->keepAlive_.reset();
    self->request_.reset();
    if (auto d = self->delegate.lock()) d->storeWrapperFinishedGettingProducts(*self, products);
  });
}

// Takes a bare array or an object whose "products" is an array. An empty array is a valid list,
// not a failure.
std::optional<platform::Value> LLStoreWrapper::productsFromReply(const platform::Data& body) {
  auto reply = platform::parseJson(body);
  if (!reply) return std::nullopt;
  if (reply->is_array()) return reply;
  const platform::Value* list = reply->is_object() ? platform::find(*reply, "products") : nullptr;
  if (!list || !list->is_array()) return std::nullopt;
  return *list;
}

// The delegate gets the reply's JSON as the error, or none when the body is empty or doesn't
// parse.
void LLStoreWrapper::fail(const platform::Data& body) {
  auto keep = keepAlive_;
  keepAlive_.reset();
  request_.reset();
  std::optional<platform::Value> error;
  if (!body.empty()) error = platform::parseJson(body);
  if (auto d = delegate.lock()) d->storeWrapperFailedGettingProducts(*this, error);
}

}  // namespace zv
