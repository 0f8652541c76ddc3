// A product's page: its pictures in a row (a tap opens one at full size),
// price, stock line, description and a quantity field, with Add to Cart,
// the reviews and Share Item; its bar carries the cart button.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/ParentDetailSharingViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"

namespace zv {

class FanWallViewController;

class ProductDescriptionVC : public ParentDetailSharingViewController,
                             public platform::TextFieldDelegate,
                             public platform::CarouselDataSource,
                             public platform::CarouselDelegate {
 public:
  ZV_CLASS_NAME(ProductDescriptionVC, ParentDetailSharingViewController)
  static constexpr double kPhoneItemWidth = 180;
  static constexpr double kTabletItemWidth = 580;
  using ParentDetailSharingViewController::ParentDetailSharingViewController;
  ~ProductDescriptionVC() override;

  static void registerInterfaceFiles();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  // Opens the page for product over opener (pushed, or in a grid container).
  static std::shared_ptr<ProductDescriptionVC> open(platform::ViewController& opener, const Product& product, int tabId,
                                                    const std::shared_ptr<platform::Image>& background,
                                                    const std::shared_ptr<platform::Image>& buttonImage);

  Product product;
  int tab_id = 0;
  std::shared_ptr<platform::ImageView> backgroundImage;
  std::shared_ptr<platform::Image> buttonImage;
  // The pictures, one item each.
  std::shared_ptr<platform::Carousel> carousel;
  std::shared_ptr<platform::Label> lblPrice, pro_cost_label, lblInStock, lblName;
  std::shared_ptr<platform::TextView> txtViewDesc;
  std::shared_ptr<platform::TextField> txtQuantityField;
  long long txtQuantity = 1;
  std::shared_ptr<platform::Button> btnAddCart, btnPostReview, btnReadReview, btnShareItem;
  int itemsInCart = 0;

  // The carousel's items: one per picture, at least one.
  int numberOfItemsInCarousel() const;
  // The address item index loads, or "" for none.
  std::string addressForItem(int index) const;
  void reloadCarousel();

  int numberOfItemsInCarousel(platform::Carousel&) override { return numberOfItemsInCarousel(); }
  std::shared_ptr<platform::View> carouselViewForItemAtIndex(platform::Carousel&, int index) override;
  int numberOfPlaceholdersInCarousel(platform::Carousel&) override { return 2; }
  std::shared_ptr<platform::View> carouselPlaceholderViewAtIndex(platform::Carousel&, int index) override;
  double carouselItemWidth(platform::Carousel&) override;
  bool carouselShouldWrap(platform::Carousel&) override { return true; }
  platform::Transform3D carouselTransformForItemView(platform::Carousel& carousel, platform::View& item,
                                                     double offset) override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void childViewDidAppear(bool animated) override;
  void addToCart();
  void showImage(int index);
  // Both review buttons open the comment wall for this product.
  void postReview();
  void readReview();
  std::shared_ptr<FanWallViewController> openReviews();
  void btnTellFriend();
  void cartButton();
  void openCart();
  bool textFieldShouldReturn(platform::TextField& field) override;
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

  // The app's promotion to the user's Facebook feed.
  void shareFacebook() override;
  std::string formatTwitterUpdate() override;
  std::string formatEmailSubject() override;
  std::string formatEmailBody() override;
};

// One product picture at full size.
class ProductImageVC : public platform::ViewController, public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(ProductImageVC, ViewController)
  static constexpr int kLoaderTag = 1999;
  using platform::ViewController::ViewController;
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::string url;
  std::shared_ptr<platform::ImageView> prodImg;
  std::shared_ptr<AsyncImageView> loader;
  void viewDidLoad() override;
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size size) override;
};

}  // namespace zv
