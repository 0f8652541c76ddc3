// The order review: the cart's rows with their quantities (Update, Remove),
// the subtotal, sales tax and grand total priced by the shop's gateway
// ("Google Checkout", else "PayPal"), and the way to payment. Amounts are
// kept in whole cents.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/CartCell.h"
#include "features/shop/ImageCache.h"
#include "features/shop/ShopMoney.h"
#include "features/shop/ShopRecords.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace zv {

class ReviewOrderViewController : public ParentDetailViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public CartCellDelegate,
                                  public ImageCacheDelegate {
 public:
  ZV_CLASS_NAME(ReviewOrderViewController, ParentDetailViewController)
  static constexpr double kRowHeight = 128;
  static constexpr const char* kNoPaymentMessage = "Payment information has not set up. Come back soon.";

  using ParentDetailViewController::ParentDetailViewController;
  static void registerInterfaceFiles();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  // Opens the review over opener (the cart has rows): pushed, or in a grid
  // container, with the opener's background picture.
  static std::shared_ptr<ReviewOrderViewController> open(platform::ViewController& opener, int tabId,
                                                         const std::shared_ptr<platform::Image>& background,
                                                         const std::shared_ptr<platform::Image>& buttonImage);

  std::vector<Product> products;
  float subTotal = 0;
  unsigned itemsCount = 0;
  std::vector<Product> toppingsArray;
  ShopMoney money;
  bool forDelivery = false;
  int tab_id = 0;
  std::shared_ptr<platform::Image> buttonImage;

  std::shared_ptr<platform::TableView> tblView;
  std::shared_ptr<platform::Label> lblSubTotal, lblTax, lblTotal;
  std::shared_ptr<platform::Label> subTotalLabel, taxAmountLabel, totalAmountLabel;
  std::shared_ptr<platform::Label> amountLabel, descriptionLabel, shippingAmountLabel;
  std::shared_ptr<platform::Label> numberLabel, forDeliveryLabel, shippingLabel, sectionBar1;
  std::shared_ptr<platform::View> contrainerForTextView;
  std::shared_ptr<platform::ImageView> backgroundImage;
  std::shared_ptr<ImageCache> imageCache;

  // The number of cart rows.
  unsigned getBadgeValue();
  void getProducts();
  void checkoutDetails();
  // The gateway that prices the order: "Google Checkout", else "PayPal".
  static std::optional<PaymentGW> pricingGateway();
  void setVCContentsColors();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void childViewDidAppear(bool animated) override;

  void BtnClicked(CartCell& cell, CartButtonKind kind, const std::string& title) override;
  void iconDownloadedForUrl(const std::string& url, const std::vector<platform::IndexPath>& indexPaths,
                            const std::shared_ptr<platform::Image>& icon, ImageCache& downloader) override;

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
};

}  // namespace zv
