// Volusion shops' catalogue from the store's own web service: the full
// product export (/net/WebService.aspx, "Generic/all_Products"), from which
// the categories come and whose text is kept for the product list, and the
// featured products. Requests carry the merchant's login, so they go only to
// the record's host over verified https and are never logged. Product lists
// are kept per store (Domain, Apikey) and dropped when the categories are
// downloaded again. A failure (a download past its size cap or deadline
// among them) shows the client's alert and tells the delegate. Every export
// is read on one background queue, the main thread gets the lists; a
// document that declares entities counts as no export.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/ui/ProgressView.h"

namespace zv {

class VolusionCategoryDelegate {
 public:
  virtual ~VolusionCategoryDelegate() = default;
  virtual void getVolusionInfoDidFinish(const std::vector<Category>& categories) = 0;
  virtual void getVolusionInfoDidFail() {}
};

class VolusionProductsDelegate {
 public:
  virtual ~VolusionProductsDelegate() = default;
  virtual void getVolusionInfoDidFinish(const std::vector<Product>& products) { (void)products; }
  virtual void getVolusionDidFinishforFeatured(const std::vector<Product>& products) { (void)products; }
  virtual void getVolusionInfoDidFail() {}
};

class VolusionExport {
 public:
  VolusionExport() = delete;
  // Bytes that count as a whole export on the progress bar.
  static constexpr double kFullExportBytes = 9322582.0;
  // An export larger than this (a few times the full one) is a failed
  // download, and no text that long is parsed.
  static constexpr std::uint64_t kMaxExportBytes = 32ull * 1024 * 1024;
  // How long an export's download may take in all, however steadily its
  // bytes come: twice a content feed's, as a full export is megabytes.
  static constexpr platform::Duration kDeadline{120.0};
  // How long one parse of an export may take; a longer one reads as no export.
  static constexpr std::chrono::seconds kParseTime{20};
  // The export's address for the first store record of the shop tab, or
  // nullopt when its Domain is no host name.
  static std::optional<std::string> address(long long tabId, const std::string& ediName);
  // The GET of the export named ediName (see address), or nullopt.
  static std::optional<platform::UrlRequest> request(long long tabId, const std::string& ediName);
  // The reply as text, "&#" that forms no character reference made a space.
  static std::string prepare(const platform::Data& bytes);
  // The three lists below are empty for a text that is no well-formed XML,
  // declares entities, or is too long or too slow to parse (kMaxExportBytes,
  // kParseTime). Distinct categories in first-seen order, "<null>" dropped.
  static std::vector<Category> categories(const std::string& text);
  static std::vector<Product> products(const std::string& text);
  static std::vector<Product> featured(const std::string& text);
  // The store the lists belong to ("Domain\nApikey").
  static std::string storeKey(long long tabId);
  // Forgets every kept list (tests).
  static void reset();
};

class VolusionCategory : public platform::UrlConnectionDelegate, public std::enable_shared_from_this<VolusionCategory> {
 public:
  void getVolusionCategories();

  std::weak_ptr<VolusionCategoryDelegate> delegate;
  // The shop tab whose store is asked and whose export is kept.
  long long tab_id = 0;
  platform::Data receivedData;
  std::shared_ptr<platform::ProgressView> progressView;

  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override;
  void didFinishLoading(platform::UrlConnection&) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;

 private:
  void finish(std::string text, const std::vector<Category>& categories);
  void fail();
  std::shared_ptr<platform::UrlConnection> connection_;
  std::shared_ptr<VolusionCategory> keepAlive_;
  std::string storeKey_;
};

class VolusionProducts : public platform::UrlConnectionDelegate, public std::enable_shared_from_this<VolusionProducts> {
 public:
  void getVolusionProducts();
  void getVolusionFeaturedproducts();
  void loadVolusionProducts(const std::string& text);
  void loadVolusionFeaturedProducts(const std::string& text);

  std::weak_ptr<VolusionProductsDelegate> delegate;
  long long tab_id = 0;
  platform::Data receivedData;
  int flag = 0;  // 1: all products, 2: featured

  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override;
  void didFinishLoading(platform::UrlConnection&) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;

 private:
  void request(const std::string& ediName);
  // Reads the list of mode (1: all, 2: featured) from text on the parse
  // queue (preparing it first when unprepared) and delivers it on the main thread.
  void build(std::shared_ptr<const std::string> text, bool unprepared, int mode);
  void fail();
  std::shared_ptr<platform::UrlConnection> connection_;
  std::shared_ptr<VolusionProducts> keepAlive_;
  std::string storeKey_;
};

}  // namespace zv
