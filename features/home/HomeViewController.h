// The business's home: a full-screen background picture (or a strip of
// sliding pictures), up to three action buttons (Call Us, Directions, Tell
// Friend) and a two-column grid of tiles that open other tabs. Its reply
// also hands out the sharing keys and the custom button picture that later
// screens reuse. Lives in either layout; made by the screen factory.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/home/UICustomTabViewController.h"
#include "framework/images/AsyncImageView.h"
#include "framework/images/SlidingImageView.h"
#include "framework/screens/ParentDetailSharingViewController.h"
#include "platform/foundation/Timer.h"
#include "platform/services/location/LocationManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace zv {

class HomeViewController : public ParentDetailSharingViewController,
                           public UICustomTabViewControllerDelegate,
                           public SlidingImageViewDelegate,
                           public AsyncImageViewDelegate,
                           public platform::LocationManagerDelegate {
 public:
  ZV_CLASS_NAME(HomeViewController, ParentDetailSharingViewController)
  static constexpr const char* kPhoneInterfaceFile = "HomeViewController";
  static constexpr const char* kPadInterfaceFile = "HomeViewController-iPad";
  static constexpr int kCallTag = 1;
  static constexpr int kDirectionsTag = 2;
  static constexpr int kTellFriendTag = 3;
  static constexpr int kBackgroundImageTag = 1999;
  static constexpr int kCustomButtonTag = 2000;
  static constexpr int kCallChooserTag = 1;
  static constexpr int kDirectionsChooserTag = 2;
  static constexpr double kFlyInSeconds = 0.6;
  // A fix older than this many whole seconds is stale.
  static constexpr int kFreshFixSeconds = 4;

  HomeViewController() = default;
  ~HomeViewController() override;

  // The interface files of both devices, once per process.
  static void registerInterfaceFiles();

  int tab_id = 0;
  bool btn_CallEnabled = false;
  bool btn_DirectionsEnabled = false;
  bool btn_TellFriendEnabled = false;

  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<SlidingImageView> imageBackgroundScrollView;
  std::shared_ptr<platform::Button> btn_HomeView_CallUS;
  std::shared_ptr<platform::Button> btn_HomeView_Directions;
  std::shared_ptr<platform::Button> btn_HomeView_TellFriend;
  std::shared_ptr<platform::LocationManager> locationManager;
  float m_curLatitude = 0;
  float m_curLongitude = 0;
  bool m_foundLocation = false;
  bool m_callChoice = false;
  std::shared_ptr<platform::ActivityIndicatorView> mySpinny;
  std::shared_ptr<AsyncImageView> backgroundImageView;
  std::shared_ptr<AsyncImageView> homeBtnImageView;
  // The tiles, in the reply's order; each must outlive its view.
  std::vector<std::shared_ptr<UICustomTabViewController>> tiles;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void populateFromDetail() override;

  void btnCall();
  void btnDirections();
  void btnTellFriend();
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

  void didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation,
                           const std::optional<platform::Location>& oldLocation) override;

  void moveToController(UICustomTabViewController& tile) override;
  void moveToControllerWithDic(const platform::Value& tab) override;
  void doAnimationAfterImageLoaded(UICustomTabViewController& tile, int animationDirection) override;

  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size size) override;

  std::string formatTwitterUpdate() override;
  std::string formatEmailSubject() override;
  std::string formatEmailBody() override;

  // The grid layout's Back button: a short pop-out, then the pop.
  void viewWilHide();
  void moveBack();

  // The tile frame of position index (phone or tablet grid).
  static platform::Rect tileFrame(std::size_t index, bool pad);
  // The side a tile at position index flies in from.
  static int animationDirectionForIndex(std::size_t index);

 private:
  void layOutButtons();
  void placeTiles();
  void applyCustomButtonImage(const std::shared_ptr<platform::Image>& image, bool byTag);
  void dial(const std::string& number);
  void openDirections(const platform::Value& latitude, const platform::Value& longitude);
  void showAddressChooser(const std::string& title, int tag);
  void stopBackgroundSpinner();
  void startMusicBar();
  std::vector<std::shared_ptr<platform::Button>> buttons() const;

  std::vector<std::shared_ptr<platform::Timer>> flyIns_;
};

}  // namespace zv
