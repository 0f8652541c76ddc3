// The first screen of a shop tab: asks the own store service for the tab's
// store information whatever the back-end, publishes the stores and payment
// gateways, lists the categories of the back-end the first store record
// names (own store, Shopify, Volusion or Magento) with a name search and
// pull to refresh, opens a category's product list, and shows the cart
// button. The shop's background picture loads on a worker and is published
// with kloadBackground.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/LLStoreWrapper.h"
#include "features/shop/MagentoCatalog.h"
#include "features/shop/ProductStoreService.h"
#include "features/shop/VolusionCatalog.h"
#include "framework/screens/ISActivityOverlayController.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/ui/ImageView.h"

namespace zv {

class SearchBar;

// Posted by the shop tab when its background picture has arrived; the
// picture is ShopState's backgroundImage.
inline constexpr const char* kloadBackground = "kloadBackground";

class ProductViewController : public PullToRefreshTableViewController,
                              public GetStoreInfoDelegate,
                              public GetCategoryDelegate,
                              public LLStoreDelegate,
                              public VolusionCategoryDelegate,
                              public MagentoCategoryDelegate {
 public:
  ZV_CLASS_NAME(ProductViewController, PullToRefreshTableViewController)
  static constexpr double kRowHeight = 44;
  static void registerClass();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  ProductViewController() = default;

  int tab_id = 0;
  std::shared_ptr<platform::ImageView> shopBackgroundView;
  std::shared_ptr<SearchBar> mySearchBar;
  std::optional<std::vector<Category>> categories;
  std::vector<Category> tableData;
  std::optional<std::string> catagoriesHeaderLabel;
  std::shared_ptr<ProductStoreService> service;
  std::shared_ptr<ISActivityOverlayController> activityController;
  std::shared_ptr<platform::Image> buttonImage;
  bool imageToLoad = false;
  int itemsInCart = 0;
  bool loading_ = false;
  bool dontShowProgress_ = false;
  bool allowLoadingOFContentsOfViewAppear = false;
  // The store information failed: asked again on the next appearance or pull.
  bool storeInfoFailed_ = false;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void childViewWillAppear(bool animated) override;
  void childViewDidAppear(bool animated) override;

  void requestStoreInfo();
  void loadCatagories();
  void refreshView();
  void stopIndicator();
  void cartButton();
  void openCart();
  void performSelection(platform::IndexPath indexPath);
  void loadImage(const std::string& address);
  void imageLoaded(const platform::Data& data);
  // Shows the categories whose capitalised name starts with the capitalised
  // text; an empty text shows none (Cancel shows them all).
  void filterCategories(const std::string& text);
  static std::string capitalised(const std::string& text);
  // A search that matches nothing says so under the search bar (both shop lists).
  static constexpr const char* kNoCategoryMatches = "No categories match your search.";
  static void sayWhenNothingMatches(platform::ViewController& screen, bool nothing, const char* text, double top);

  // --- store clients
  void getStoreInfoDidFinish(GetStoreInfo& invocation, const std::optional<std::vector<Store>>& stores,
                             const std::optional<PaymentGateways>& gateways, const std::optional<platform::Error>& error,
                             const std::string& backgroundImage, const std::string& customButton) override;
  void getCategoryDidFinish(GetCategoryInvocation& invocation, const std::optional<std::vector<Category>>& list,
                            const std::optional<platform::Error>& error) override;
  void storeWrapperFinishedGettingProducts(LLStoreWrapper& wrapper,
                                           const std::optional<platform::Value>& products) override;
  void storeWrapperFailedGettingProducts(LLStoreWrapper& wrapper, const std::optional<platform::Value>& error) override;
  void getVolusionInfoDidFinish(const std::vector<Category>& list) override;
  void getVolusionInfoDidFail() override;
  void getMagentoInfoDidFinish(const std::vector<Category>& list) override;
  void getMagentoInfoDidFail() override;

  // --- pull to refresh
  void refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView& header) override;
  bool refreshHeaderDataSourceIsLoading(PullToRefreshHeaderView& header) override;

  // --- search
  void textDidChange(platform::SearchBar& searchBar, const std::string& searchText) override;
  void searchBarTextDidBeginEditing(platform::SearchBar& searchBar) override;
  void searchBarCancelButtonClicked(platform::SearchBar& searchBar) override;
  void searchBarSearchButtonClicked(platform::SearchBar& searchBar) override;

  // --- table
  int numberOfSectionsInTableView(platform::TableView& tableView) override;
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView, int section) override;
  std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

 private:
  void showCategories();
  void endLoad();
  // Keeps the clients alive until they report.
  std::shared_ptr<LLStoreWrapper> shopify_;
  std::shared_ptr<VolusionCategory> volusion_;
  std::shared_ptr<MagentoCategory> magento_;
  std::shared_ptr<platform::OperationQueue> backgroundQueue_;
};

}  // namespace zv
