/*
 * Builds the two catalogue requests, turns their XML replies into Category and Product records and
 * reports to a weakly held delegate. A get call makes the client hold itself and starts the
 * exchange; the callback ends that hold, then either shows the alert and reports failure or gives
 * the body to readOffMainThread. That helper parses on the shared queue and posts the list to the
 * main run loop. A reply without the expected XML ends as an empty list through
 * getMagentoInfoDidFinish, not as a failure.
 */
#include "features/shop/MagentoCatalog.h"

#include "features/shop/Utils.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/web/XmlDictionary.h"

namespace zv {

namespace {

// An element that is not an object yields an empty text, so its record is still listed, with blank
// fields.
std::string magentoText(const platform::Value& element, const char* key) {
  return element.is_object() ? shopFieldText(element, key) : "";
}

platform::UrlRequest magentoRequest(const std::string& name, const std::string& method, long long tabId) {
  platform::UrlRequest request = ContentRequest::feedRequest(ContentRequest::address(name) + magentoQuery(tabId));
  request.method = method;
  return request;
}

// A store's whole catalogue can be megabytes of XML: it is read on a
// worker and handed over on the main thread. The worker holds the client
// until then only to hand it on with the list, so it is let go on the main
// thread.
// A queue's operations count as work under way, so a settled wait (the
// runner's) waits for the list.
platform::OperationQueue& magentoReads() {
  static auto& queue = platform::OperationQueue::lasting("Magento reads");
  return queue;
}

template <class Owner, class Read, class Deliver>
void readOffMainThread(std::shared_ptr<Owner> owner, const platform::Data& body, Read read, Deliver deliver) {
  // Copied because the worker may run after the callback that lent this reference has returned.
  auto bytes = std::make_shared<const platform::Data>(body);
  // mutable lets the owner be moved on below; moving from a const capture would copy instead, and
  // the worker could then release the last reference off the main thread.
  magentoReads().addOperationWithBlock([owner = std::move(owner), bytes, read, deliver]() mutable {
    auto items = std::make_shared<const decltype(read(*bytes))>(read(*bytes));
    platform::RunLoop::main().post([owner = std::move(owner), items, deliver] { deliver(*owner, *items); });
  });
}

}  // namespace

// Tab 7 with the app code a&b gives ?app_code=a%26b&tab_id=7.
std::string magentoQuery(long long tabId) {
  return "?app_code=" + platform::percentEncodeQueryComponent(platform::UserDefaults::standard().stringForKey("appCode")) +
         "&tab_id=" + std::to_string(tabId);
}

std::vector<Category> MagentoCategory::categoriesFromReply(const platform::Data& body) {
  std::vector<Category> categories;
  for (const auto& element : platform::xmlListAt(platform::dictionaryFromXml(body), "Categories.category"))
    categories.push_back({magentoText(element, "categoryID"), magentoText(element, "categoryName")});
  return categories;
}

void MagentoCategory::getMagentoCategories(long long tabId) {
  tab_id = tabId;
  // The callback holds only a weak reference, so this keeps the client alive if the caller drops
  // its own. The client must already be owned by a shared_ptr, or shared_from_this throws.
  keepAlive_ = shared_from_this();
  std::weak_ptr<MagentoCategory> weak = weak_from_this();
  request_ = HttpExchange::start(magentoRequest("cart_magento_category", "POST", tabId), [weak](const HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    // Empties the member on success and failure alike; left set, the client would own itself and
    // never be freed.
    auto keep = std::move(self->keepAlive_);
    self->request_.reset();
    if (result.error) {
      Utils::ShowErrorDialogWithErrorMsg("There was an error getting Categories please try again.", "Error:", nullptr,
                                         "Ok", std::nullopt);
      if (auto d = self->delegate.lock()) d->getMagentoInfoDidFail();
      return;
    }
    // With keepAlive_ now empty, passing self as owner is what carries the client through the
    // parsing.
    readOffMainThread(self, result.body, &categoriesFromReply,
                      [](MagentoCategory& owner, const std::vector<Category>& categories) {
                        if (auto d = owner.delegate.lock()) d->getMagentoInfoDidFinish(categories);
                      });
  });
}

std::vector<Product> MagentoProducts::productsFromReply(const platform::Data& body) {
  std::vector<Product> products;
  for (const auto& element : platform::xmlListAt(platform::dictionaryFromXml(body), "AllProducts.Product")) {
    Product p;
    p.Name = magentoText(element, "ProductName");
    p.Id = magentoText(element, "ProductID");
    p.Description = magentoText(element, "ProductDescription");
    p.Price = shopPriceText(magentoText(element, "ProductPrice"));
    p.catId = magentoText(element, "categoryID");
    p.Image = magentoText(element, "ProductImageUrl");
    products.push_back(std::move(p));
  }
  return products;
}

// Takes the same steps as getMagentoCategories, with the same ownership rules.
void MagentoProducts::getMagentoProducts(long long tabId) {
  keepAlive_ = shared_from_this();
  std::weak_ptr<MagentoProducts> weak = weak_from_this();
  request_ = HttpExchange::start(magentoRequest("cart_magento_product", "GET", tabId), [weak](const HttpResult& result) {
    auto self = weak.lock();
    if (!self) return;
    auto keep = std::move(self->keepAlive_);
    self->request_.reset();
    if (result.error) {
      Utils::ShowErrorDialogWithErrorMsg("There was an error getting Products please try again.", "Error:", nullptr,
                                         "Ok", std::nullopt);
      if (auto d = self->delegate.lock()) d->getMagentoInfoDidFail();
      return;
    }
    readOffMainThread(self, result.body, &productsFromReply,
                      [](MagentoProducts& owner, const std::vector<Product>& products) {
                        // Locked only at delivery, so a delegate gone during the parsing is
                        // skipped.
                        if (auto d = owner.delegate.lock()) d->getMagentoInfoDidFinish(products);
                      });
  });
}

}  // namespace zv
