// One GPS check-in coupon's page: its name and progress; locked, how many
// check-ins are still to go; unlocked, the business's picture and text with
// a Redeem button. From here the user checks in at this coupon alone,
// redeems it after confirming, sees its check-in points on a map when out
// of range, and shares the app when the share switch is on.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/services/store/ManagedObject.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace zv {

namespace coupons {
class MapViewController;
}

class CouponDetailViewController : public ParentDetailViewController,
                                   public platform::AlertViewDelegate,
                                   public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(CouponDetailViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "CouponDetailViewController";
  static constexpr const char* kTabletInterfaceFile = "CouponDetailViewController-iPad";
  static constexpr int kPictureTag = 1999;
  // An "image" longer than this is the picture itself, in base64.
  static constexpr std::size_t kInlineImageLength = 100;

  CouponDetailViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::ManagedObject> managedObject;
  bool onlyOneRow = false;

  std::shared_ptr<platform::Label> lblName, lblDescription, lblSeverDescription, lblRedeemed, lblCounterDetails,
      lblShareText, btnText;
  std::shared_ptr<platform::ImageView> imgCoupon, imgBackgroundView, imgRedeemed;
  std::shared_ptr<platform::Button> btnCheckIn, btnRedeem;
  std::shared_ptr<platform::Switch> swtchShareWithFriends;
  std::shared_ptr<AsyncImageView> imageLoader;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void populateFromMaster() override;
  void populateFromDetail() override;

  virtual void checkin();
  virtual void redeem();
  void updateCouponDetailsCounter();
  std::shared_ptr<coupons::MapViewController> displayErrorAlert();

  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;
  using platform::ActionSheetDelegate::clickedButtonAtIndex;
  void didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;
  using ParentDetailViewController::didDismissWithButtonIndex;

  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 protected:
  // A page of another kind of coupon, on its own interface file.
  explicit CouponDetailViewController(std::string interfaceFile) : ParentDetailViewController(std::move(interfaceFile)) {}
  // The page's reply and whether it looks for the device's position.
  virtual std::string detailFeedName() const { return "coupon_detail"; }
  virtual bool findsLocation() const { return true; }
  // Starts loading the picture of an unlocked coupon.
  void loadPicture();
  // Empties the picture for good: an inline picture still being decoded is
  // not put back when it is ready (a remote one still is).
  void clearPicture();
  // The confirmation whose "Yes" redeems.
  std::weak_ptr<platform::AlertView> redeemAlert_;
  std::shared_ptr<platform::AlertView> showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& others = {},
                 const std::string& cancel = "OK");

 private:
  // Which inline decode may still set the picture.
  unsigned pictureDecode_ = 0;
};

}  // namespace zv
