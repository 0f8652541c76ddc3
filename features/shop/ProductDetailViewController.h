// The products of one category of a shop tab, from the back-end the shop's
// first store record names: one row per product with its picture, name,
// price and rating stars, ordered by name, price or rating, filtered by
// name; a row opens the product page, the cart button the order review.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/ImageCache.h"
#include "features/shop/LLStoreWrapper.h"
#include "features/shop/MagentoCatalog.h"
#include "features/shop/ProductStoreService.h"
#include "features/shop/VolusionCatalog.h"
#include "framework/screens/ISActivityOverlayController.h"
#include "framework/screens/ParentDetailViewController.h"
#include "framework/shell/RowColours.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"

namespace zv {

class SearchBar;

class ProductDetailViewController : public ParentDetailViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public platform::SearchBarDelegate,
                                    public GetProductDelegate,
                                    public LLStoreDelegate,
                                    public VolusionProductsDelegate,
                                    public MagentoProductsDelegate,
                                    public ImageCacheDelegate,
                                    public RowColours {
 public:
  ZV_CLASS_NAME(ProductDetailViewController, ParentDetailViewController)
  static constexpr double kRowHeight = 130;
  static constexpr int kStarTag = 4400;
  static constexpr const char* kNoProductMatches = "No products match your search.";
  using ParentDetailViewController::ParentDetailViewController;
  ~ProductDetailViewController() override;

  static void registerInterfaceFiles();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  static std::shared_ptr<ProductDetailViewController> productDetailViewControllerWithOwner(
      const Category& category, const std::shared_ptr<ProductStoreService>& service, int tabId,
      const std::shared_ptr<platform::Image>& bgImage, const std::shared_ptr<platform::Image>& buttonImage);

  Category category;
  int tab_id = 0;
  std::shared_ptr<ProductStoreService> service;
  std::shared_ptr<platform::Image> bgImage;
  std::shared_ptr<platform::Image> buttonImage;
  std::shared_ptr<platform::ImageView> backgroundImage;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::SegmentedControl> sort;
  std::shared_ptr<SearchBar> mySearchBar;
  std::optional<Store> info;
  std::vector<Product> products;
  std::vector<Product> allProducts;
  // The rows shown, in their order: indices into products, which hold the
  // one copy of the records.
  std::vector<std::size_t> tableData;
  std::shared_ptr<ISActivityOverlayController> activityController;
  std::shared_ptr<ImageCache> imageCache;
  int itemsInCart = 0;
  bool useAlternatingBackgroundColours = false;
  bool imageToLoad = false;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void childViewDidAppear(bool animated) override;
  void sortProducts();
  void cartButton();
  void openCart();
  void stopImageCache();
  void applyCategoryFilter();
  void filterProducts(const std::string& text);
  // The Shopify product record of one product of the store's JSON.
  static Product shopifyProduct(const platform::Value& product);
  // The address a row or page loads for an own-store picture path.
  static std::string ownStoreAddress(const std::string& path);
  // The shop tab's currency sign: "Google Checkout"'s, else "PayPal"'s, else "".
  static std::string currencySign(long long tabId);
  // A product's price as rows and pages show it: the sign and two decimals,
  // or "Not for sale" when the price is no exact amount above zero.
  static std::string priceText(long long tabId, const Product& product);

  void getProductDidFinish(GetProductInvocation& invocation, const std::optional<std::vector<Product>>& list,
                           const std::optional<platform::Error>& error) override;
  void storeWrapperFinishedGettingProducts(LLStoreWrapper& wrapper,
                                           const std::optional<platform::Value>& products) override;
  void storeWrapperFailedGettingProducts(LLStoreWrapper& wrapper, const std::optional<platform::Value>& error) override;
  void getVolusionInfoDidFinish(const std::vector<Product>& list) override;
  void getVolusionDidFinishforFeatured(const std::vector<Product>& list) override;
  void getVolusionInfoDidFail() override;
  void getMagentoInfoDidFinish(const std::vector<Product>& list) override;
  void getMagentoInfoDidFail() override;
  void iconDownloadedForUrl(const std::string& url, const std::vector<platform::IndexPath>& indexPaths,
                            const std::shared_ptr<platform::Image>& icon, ImageCache& downloader) override;

  void textDidChange(platform::SearchBar& searchBar, const std::string& searchText) override;
  void searchBarTextDidBeginEditing(platform::SearchBar& searchBar) override;
  void searchBarCancelButtonClicked(platform::SearchBar& searchBar) override;
  void searchBarSearchButtonClicked(platform::SearchBar& searchBar) override;

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

 private:
  void endOverlay();
  // Asks the store's back-end for the category's products, behind the overlay.
  void loadProducts();
  // The products could not be had: the list says so and a tap asks again.
  void showLoadFailure();
  void showProducts(std::vector<Product> list);
  std::shared_ptr<LLStoreWrapper> storeWrapper_;
  std::shared_ptr<VolusionProducts> storeVolusion_;
  std::shared_ptr<MagentoProducts> storeMagento_;
  std::shared_ptr<ProductStoreService> servic_;
};

}  // namespace zv
