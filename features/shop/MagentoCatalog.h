// Magento shops' catalogue through the content server's proxy: the tab's
// categories (POST cart_magento_category.php) and all of its products (GET
// cart_magento_product.php), both XML. Each client keeps itself alive until
// it has reported; a failed request shows the client's own alert and tells
// the delegate, so the screen can end its overlay without a second alert.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"
#include "framework/content/HttpExchange.h"

namespace zv {

class MagentoCategoryDelegate {
 public:
  virtual ~MagentoCategoryDelegate() = default;
  virtual void getMagentoInfoDidFinish(const std::vector<Category>& categories) = 0;
  virtual void getMagentoInfoDidFail() {}
};

class MagentoProductsDelegate {
 public:
  virtual ~MagentoProductsDelegate() = default;
  virtual void getMagentoInfoDidFinish(const std::vector<Product>& products) = 0;
  virtual void getMagentoInfoDidFail() {}
};

class MagentoCategory : public std::enable_shared_from_this<MagentoCategory> {
 public:
  void getMagentoCategories(long long tabId);
  // The categories of a reply (empty for anything that is not the XML).
  static std::vector<Category> categoriesFromReply(const platform::Data& body);

  std::weak_ptr<MagentoCategoryDelegate> delegate;
  long long tab_id = 0;

 private:
  std::shared_ptr<HttpExchange> request_;
  std::shared_ptr<MagentoCategory> keepAlive_;
};

class MagentoProducts : public std::enable_shared_from_this<MagentoProducts> {
 public:
  void getMagentoProducts(long long tabId);
  static std::vector<Product> productsFromReply(const platform::Data& body);

  std::weak_ptr<MagentoProductsDelegate> delegate;

 private:
  std::shared_ptr<HttpExchange> request_;
  std::shared_ptr<MagentoProducts> keepAlive_;
};

// The query both send: app_code (percent-encoded) then tab_id.
std::string magentoQuery(long long tabId);

}  // namespace zv
