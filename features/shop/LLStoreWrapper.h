// The Shopify catalogue: one GET of the store's /admin/products.json (all
// products, or one product type) with HTTP Basic credentials from the first
// store record, over verified https to the record's host; one retry after a
// time-out. The wrapper keeps itself alive until it has reported.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/content/HttpExchange.h"
#include "platform/foundation/Value.h"

namespace zv {

class LLStoreWrapper;

class LLStoreDelegate {
 public:
  virtual ~LLStoreDelegate() = default;
  // products: the reply's product list (an unreadable reply is a failure).
  virtual void storeWrapperFinishedGettingProducts(LLStoreWrapper& wrapper,
                                                   const std::optional<platform::Value>& products) {
    (void)wrapper;
    (void)products;
  }
  // error: the JSON of the error body, when there was one.
  virtual void storeWrapperFailedGettingProducts(LLStoreWrapper& wrapper, const std::optional<platform::Value>& error) {
    (void)wrapper;
    (void)error;
  }
};

class LLStoreWrapper : public std::enable_shared_from_this<LLStoreWrapper> {
 public:
  static constexpr platform::Duration kTimeout{30.0};
  static constexpr int kRetries = 1;

  void getProducts();
  void getProductsByType(const std::string& type);
  // No delegate call follows.
  void cancelRequest();
  // The list of a reply: its "products", or the reply itself when the store
  // sends the bare list; nullopt for anything else.
  static std::optional<platform::Value> productsFromReply(const platform::Data& body);

  std::weak_ptr<LLStoreDelegate> delegate;
  // The shop tab whose store is asked.
  long long tab_id = 0;

 private:
  void start(const std::optional<std::string>& type);
  void send(platform::UrlRequest request, int retriesLeft);
  void fail(const platform::Data& body);
  std::shared_ptr<HttpExchange> request_;
  std::shared_ptr<LLStoreWrapper> keepAlive_;
};

}  // namespace zv
