// The own product store on the content server: a shop tab's store
// information (back-end, credentials, payment gateways, tax, background and
// button pictures), its categories and a category's products. Each call is
// a POST of "{}" over HTTPS (the replies carry merchant credentials, so they
// are only held in memory: never cached, logged or written anywhere).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/SAService.h"
#include "features/shop/ShopRecords.h"

namespace zv {

class GetStoreInfo;
class GetCategoryInvocation;
class GetProductInvocation;

class GetStoreInfoDelegate : public virtual InvocationDelegate {
 public:
  virtual void getStoreInfoDidFinish(GetStoreInfo& invocation, const std::optional<std::vector<Store>>& stores,
                                     const std::optional<PaymentGateways>& gateways,
                                     const std::optional<platform::Error>& error, const std::string& backgroundImage,
                                     const std::string& customButton) = 0;
};

class GetCategoryDelegate : public virtual InvocationDelegate {
 public:
  virtual void getCategoryDidFinish(GetCategoryInvocation& invocation,
                                    const std::optional<std::vector<Category>>& categories,
                                    const std::optional<platform::Error>& error) = 0;
};

class GetProductDelegate : public virtual InvocationDelegate {
 public:
  virtual void getProductDidFinish(GetProductInvocation& invocation,
                                   const std::optional<std::vector<Product>>& products,
                                   const std::optional<platform::Error>& error) = 0;
};

class ProductStoreAsyncInvocation : public SAServiceAsyncInvocation {
 public:
  static constexpr const char* kClientVersionHeader = "ProductStore-Client-Version";
  ProductStoreAsyncInvocation();

  // The content server's https base address (a build setting).
  std::string baseAddress() const override;
  // The JSON text of an empty object.
  std::string body() const { return "{}"; }

 protected:
  // Posts path + "?app_code=..&tab_id=.." (and extra) with body(); a base
  // address that is not https fails at once, as no reply would.
  void postStoreRequest(const std::string& name, long long tabId, const std::string& extra = "");
  // The reply parsed as the store service's envelope.
  static std::optional<platform::Value> parsedReply(const platform::Data& data);
};

class GetStoreInfo : public ProductStoreAsyncInvocation {
 public:
  void invoke() override;
  bool handleHttpOK(const platform::Data& data) override;
  bool handleHttpError(int statusCode) override;
  long long tab_id = 0;
};

class GetCategoryInvocation : public ProductStoreAsyncInvocation {
 public:
  void invoke() override;
  bool handleHttpOK(const platform::Data& data) override;
  bool handleHttpError(int statusCode) override;
  long long tab_id = 0;
};

class GetProductInvocation : public ProductStoreAsyncInvocation {
 public:
  void invoke() override;
  bool handleHttpOK(const platform::Data& data) override;
  bool handleHttpError(int statusCode) override;
  std::string catId;
  long long tab_id = 0;
};

class ProductStoreService : public SAService {
 public:
  std::shared_ptr<GetStoreInfo> getStoreInfo(const std::shared_ptr<GetStoreInfoDelegate>& delegate, long long tabId);
  std::shared_ptr<GetCategoryInvocation> getCategoryInvocation(const std::shared_ptr<GetCategoryDelegate>& delegate,
                                                               long long tabId);
  std::shared_ptr<GetProductInvocation> getProductInvocation(const std::string& catId,
                                                             const std::shared_ptr<GetProductDelegate>& delegate,
                                                             long long tabId);
};

}  // namespace zv
