// A loyalty reward as a stamp card: n stamp squares and the free-item
// square, a progress bar with its percentage, the reward's title and the
// "Stamp Card" button. Staff stamp the next square by typing its code into
// a prompt; a full card offers the free item, and redeeming it starts the
// card over. The count lives in the loyalty records only; the card loads
// nothing from the network. Opened by the loyalty list with its reward item.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMDetailViewController.h"
#include "platform/services/store/ManagedObject.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zv {

// One square of the card; the square and its picture carry the square's tag.
class LoyaltyCouponView : public platform::View {
 public:
  ZV_CLASS_NAME(LoyaltyCouponView, View)
  using View::View;

  // The code that stamps this square; none on the free-item square.
  std::optional<std::string> secretCode;
  std::string rewardItemID;
  std::shared_ptr<platform::ImageView> couponImageView;
  // Shown stamped.
  bool stamped = false;
};

class LoyaltyViewController : public AMDetailViewController,
                              public AsyncImageViewDelegate,
                              public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(LoyaltyViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "LoyaltyViewController";
  static constexpr const char* kPadInterfaceFile = "LoyaltyViewController-iPad";
  static constexpr int kRedeemAlertTag = 1001;
  static constexpr int kCongratulationsAlertTag = 1002;
  static constexpr int kBackgroundTag = 1999;
  static constexpr int kSquaresPerRow = 5;
  static constexpr double kSquareSize = 36;
  static constexpr double kSquareStepX = 46;
  static constexpr double kSquareStepY = 49;
  static constexpr double kFullBarWidth = 208;
  static constexpr double kProgressSeconds = 0.8;

  // The device's interface file.
  LoyaltyViewController();
  ~LoyaltyViewController() override;
  static void registerInterfaceFiles();

  platform::Value rewardItem;
  void setRewardItem(platform::Value item) { rewardItem = std::move(item); }

  // Outlets of the interface file.
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::ImageView> loyaltyBoxImageView;
  std::shared_ptr<platform::ImageView> loyaltyTitleBoxImageView;
  std::shared_ptr<platform::Label> lblCouponTitle;
  std::shared_ptr<platform::View> precentCompleteView;
  std::shared_ptr<platform::Label> lblPercentComplete;
  std::shared_ptr<platform::ImageView> digitalBoxImageView;
  std::shared_ptr<platform::ImageView> progressBarImageView;
  std::shared_ptr<platform::ImageView> descriptionImageView;
  std::shared_ptr<platform::Label> lblDescription;
  std::shared_ptr<platform::Button> btnStampCoupon;

  // The code entry, made at the first prompt and reused; it hides what is typed.
  std::shared_ptr<platform::TextField> secretCodeField;
  std::shared_ptr<AsyncImageView> backgroundImageView;

  // n: the reward's stamp squares; -1 when its couponsData is not a list.
  int stampSquareCount() const;
  // The reward's record; nullptr without one (or for a reward that cannot be stamped).
  std::shared_ptr<platform::ManagedObject> rewardRecord() const;
  // s: the record's count held within 0..n, so a card the business has
  // shortened counts as full rather than pointing past its last square.
  int stampCount(const std::shared_ptr<platform::ManagedObject>& record) const;
  // The reward's id is a record key; a card without one cannot be stamped.
  bool canBeStamped() const;
  // The square carrying tag, or nullptr.
  std::shared_ptr<LoyaltyCouponView> squareWithTag(int tag);

  // --- actions
  void stampNextCoupon();
  void getCouponAlert(LoyaltyCouponView& square);
  void getFree(LoyaltyCouponView& square);

  // --- building
  void createCouponView();
  void addLoyaltyCView(platform::Rect frame, int index, const std::shared_ptr<platform::ManagedObject>& record);
  void addCouponImage(LoyaltyCouponView& square, bool redeemed);
  void updateProgressBar(const std::shared_ptr<platform::ManagedObject>& record);
  void approvedImage(int tag);

  // --- screen
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void populateFromDetail() override;
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}
  void willDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;

 private:
  bool writeCount(int count);
  void removeSquares();
  void loadPictures();
  void applyPictures();

  std::shared_ptr<platform::Image> squarePicture_;
  std::shared_ptr<platform::Image> stampedPicture_;
  std::shared_ptr<platform::Image> barPicture_;
  bool picturesRequested_ = false;
  // Where the card box and the progress area sit with two rows or fewer.
  platform::Rect boxFrame_;
  platform::Rect progressFrame_;
};

}  // namespace zv
