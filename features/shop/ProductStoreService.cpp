/*
 * Builds the requests of a shop tab for stores, categories and products, and turns each reply into
 * records for a delegate. The service methods create an invocation, fill in its ids and hand it to
 * the inherited invoke together with the delegate. The invocation's own invoke then goes through
 * postStoreRequest, which forms the path and refuses a base address that isn't https. Replies come
 * back through handleHttpOK or handleHttpError, and both report through the same delegate method,
 * with either a payload's records or an error.
 */
#include "features/shop/ProductStoreService.h"

#include "framework/settings/BuildSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"

namespace zv {

ProductStoreAsyncInvocation::ProductStoreAsyncInvocation() {
  clientVersion = platform::stringValue(platform::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion"));
  clientVersionHeaderName = kClientVersionHeader;
}

std::string ProductStoreAsyncInvocation::baseAddress() const { return BuildSettings::current().contentServerSecureURL; }

// With an app code of "abc", the name "cart_get_product", tab 7 and an extra of "&cat_id=12", the
// path becomes "/iphone/cart_get_product.php?app_code=abc&tab_id=7&cat_id=12". The extra part is
// appended unchanged, so it must start with "&" and its values must already be percent-encoded.
void ProductStoreAsyncInvocation::postStoreRequest(const std::string& name, long long tabId, const std::string& extra) {
  std::string appCode = platform::UserDefaults::standard().stringForKey("appCode");
  std::string path = "/iphone/" + name + ".php?app_code=" + platform::percentEncodeQueryComponent(appCode) +
                     "&tab_id=" + std::to_string(tabId) + extra;
  if (baseAddress().rfind("https://", 0) != 0) {
    // Credentials come back in these replies: they never travel unencrypted.
    std::weak_ptr<SAServiceAsyncInvocation> weak = weak_from_this();
    // The failure is posted to the main run loop rather than reported from inside this call. The
    // weak pointer keeps the queued task from extending the invocation's life; if it is gone by
    // then, nothing is reported.
    platform::RunLoop::main().post([weak] {
      if (auto self = weak.lock()) self->failUnsent();
    });
    return;
  }
  post(path, body());
}

std::optional<platform::Value> ProductStoreAsyncInvocation::parsedReply(const platform::Data& data) {
  return platform::parseJson(data);
}

// --- store information

void GetStoreInfo::invoke() { postStoreRequest("cart_get_stores", tab_id); }

bool GetStoreInfo::handleHttpOK(const platform::Data& data) {
  // The whole reply is kept, not just the payload taken from it, because the two picture names
  // below are read from its top level.
  auto reply = parsedReply(data);
  platform::Error error;
  auto payload = responseFromJSONDictionary(reply, &error);
  std::optional<std::vector<Store>> stores;
  std::optional<PaymentGateways> gateways;
  if (payload) {
    // A payload that isn't a JSON object is still passed on, as a null pointer, so the record
    // parsers decide what a missing list gives. No error is reported in that case.
    stores = Store::storesFromArray(payload->is_object() ? platform::find(*payload, "Stores") : nullptr);
    gateways = PaymentGW::pgwFromArray(payload->is_object() ? platform::find(*payload, "PaymentGateways") : nullptr,
                                       payload->is_object() ? platform::find(*payload, "tax") : nullptr);
  }
  // These are read whether or not there is a payload, so the delegate can receive pictures along
  // with an error. A reply that isn't an object gives empty strings.
  std::string background = reply && reply->is_object() ? shopFieldText(*reply, "background") : "";
  std::string button = reply && reply->is_object() ? shopFieldText(*reply, "custombutton") : "";
  // The raw reply is dropped before the delegate runs; everything passed on below has already been
  // extracted.
  receivedData.clear();
  if (auto d = delegateAs<GetStoreInfoDelegate>())
    d->getStoreInfoDidFinish(*this, stores, gateways, payload ? std::nullopt : std::optional(error), background, button);
  return true;
}

// The HTTP status becomes the error's code, and the empty optionals tell the delegate that nothing
// was loaded, as opposed to an empty list.
bool GetStoreInfo::handleHttpError(int statusCode) {
  if (auto d = delegateAs<GetStoreInfoDelegate>())
    d->getStoreInfoDidFinish(*this, std::nullopt, std::nullopt,
                             platform::Error{"Stores", statusCode, "Failed to load stores. Please try again later"}, "",
                             "");
  return true;
}

// --- categories

void GetCategoryInvocation::invoke() { postStoreRequest("cart_get_category", tab_id); }

bool GetCategoryInvocation::handleHttpOK(const platform::Data& data) {
  platform::Error error;
  auto payload = responseFromJSONDictionary(parsedReply(data), &error);
  std::optional<std::vector<Category>> categories;
  // The key is matched exactly as spelled here, so changing its spelling would read a different
  // field.
  if (payload)
    categories = Category::categorysFromArray(payload->is_object() ? platform::find(*payload, "Catagories") : nullptr);
  if (auto d = delegateAs<GetCategoryDelegate>())
    d->getCategoryDidFinish(*this, categories, payload ? std::nullopt : std::optional(error));
  return true;
}

bool GetCategoryInvocation::handleHttpError(int statusCode) {
  if (auto d = delegateAs<GetCategoryDelegate>())
    d->getCategoryDidFinish(*this, std::nullopt,
                            platform::Error{"Category", statusCode, "Failed to load categories. Please try again later"});
  return true;
}

// --- products

void GetProductInvocation::invoke() {
  // The category id is free text, so it is encoded here: "a&b" is sent as "a%26b" and can't start
  // another query parameter.
  postStoreRequest("cart_get_product", tab_id, "&cat_id=" + platform::percentEncodeQueryComponent(catId));
}

bool GetProductInvocation::handleHttpOK(const platform::Data& data) {
  platform::Error error;
  auto payload = responseFromJSONDictionary(parsedReply(data), &error);
  std::optional<std::vector<Product>> products;
  if (payload)
    products = Product::productsFromArray(payload->is_object() ? platform::find(*payload, "Products") : nullptr);
  if (auto d = delegateAs<GetProductDelegate>())
    d->getProductDidFinish(*this, products, payload ? std::nullopt : std::optional(error));
  return true;
}

bool GetProductInvocation::handleHttpError(int statusCode) {
  if (auto d = delegateAs<GetProductDelegate>())
    d->getProductDidFinish(*this, std::nullopt,
                           platform::Error{"Product", statusCode, "Failed to load product. Please try again later"});
  return true;
}

// --- the service

std::shared_ptr<GetStoreInfo> ProductStoreService::getStoreInfo(const std::shared_ptr<GetStoreInfoDelegate>& delegate,
                                                                long long tabId) {
  auto invocation = std::make_shared<GetStoreInfo>();
  // The id has to be set before invoke, since the request path is built from it; otherwise tab 0
  // would be asked for.
  invocation->tab_id = tabId;
  invoke(invocation, delegate);
  return invocation;
}

std::shared_ptr<GetCategoryInvocation> ProductStoreService::getCategoryInvocation(
    const std::shared_ptr<GetCategoryDelegate>& delegate, long long tabId) {
  auto invocation = std::make_shared<GetCategoryInvocation>();
  invocation->tab_id = tabId;
  invoke(invocation, delegate);
  return invocation;
}

std::shared_ptr<GetProductInvocation> ProductStoreService::getProductInvocation(
    const std::string& catId, const std::shared_ptr<GetProductDelegate>& delegate, long long tabId) {
  auto invocation = std::make_shared<GetProductInvocation>();
  invocation->catId = catId;
  invocation->tab_id = tabId;
  invoke(invocation, delegate);
  return invocation;
}

}  // namespace zv
