// The wall of posts tab: pages of recent or nearby posts, kept in one list
// and shown in one of three views side by side (the list, a map, a photo
// grid) that three buttons switch between; Recents or Near By from a
// two-segment control. Signed in with Facebook or Twitter, the user starts
// a post in the composer. The list base only loads and parses the pages.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/community/FWPhotosVC.h"
#include "features/community/MapVC.h"
#include "features/community/WallLocating.h"
#include "features/community/WallPostRequests.h"
#include "features/community/WallPostVC.h"
#include "features/community/WallPostVCDelegate.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/ParentTableViewController.h"
#include "framework/social/CommunitySignIn.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SegmentedControl.h"

namespace zv {

// Posted by the composer once the server has taken a post.
inline const char* const kPostedCommentNotification = "postedComment";

class FanWallManagerViewController : public ParentTableViewController,
                                     public WallPostVCDelegate,
                                     public WallLocating,
                                     public AsyncImageViewDelegate,
                                     public CommunitySignInHost {
 public:
  ZV_CLASS_NAME(FanWallManagerViewController, ParentTableViewController)
  static constexpr const char* kPhoneInterfaceFile = "FanWallManagerViewController";
  static constexpr const char* kPadInterfaceFile = "FanWallManagerViewController-iPad";
  // The views' buttons; each view's tag is its button's + 3.
  enum ViewTag { kWallTag = 1, kMapTag = 2, kPhotosTag = 3 };
  static constexpr double kViewsTop = 37;
  // What a first page that came back empty says.
  static constexpr const char* kNoPosts = "There are no posts yet.";
  static constexpr const char* kNoPostsNearBy = "There are no posts near you yet.";
  static constexpr double kMarkerTop = 29;
  static constexpr double kSwitchSeconds = 0.5;

  FanWallManagerViewController();
  ~FanWallManagerViewController() override;
  static void registerInterfaceFiles();

  int tab_id = 0;
  SharedWallPosts fanwall_List;
  int offsetOfRecords = 0;
  int currentTag = kWallTag;
  int prevTag = kWallTag;
  std::shared_ptr<platform::SegmentedControl> segmentControl;
  std::shared_ptr<platform::Button> wall_btn, map_btn, photos_btn;
  std::shared_ptr<platform::ImageView> pointer_image_view;
  std::shared_ptr<platform::ImageView> wallBackgroundView;
  // Loads the wall's background picture (tag 1999), once per screen.
  std::shared_ptr<AsyncImageView> backgroundLoader;
  std::shared_ptr<WallPostVC> wallpostController;
  std::shared_ptr<MapVC> mapController;
  std::shared_ptr<FWPhotosVC> fwphotosController;
  std::shared_ptr<CommunitySignIn> signIn;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // The page at offset of the chosen segment, from the network; a page
  // still loading is dropped, so its reply never lands under this offset.
  void loadMoreRecordsWithOffset(int offset) override;
  void moveToNextViewController(const std::shared_ptr<platform::ViewController>& screen) override;
  void selectedSegmented();
  void switchView(int tag);
  // The add button: the sign-in sheet, or the composer once signed in.
  void postComments(const std::shared_ptr<platform::BarButtonItem>& sender = nullptr);
  // The views hold the list in the order the pages came.
  void handListToShownView();
  // After a load: a failed one that leaves no posts to show is said over the page.
  void sayWhenNothingLoaded(bool failed);

  void connectionDidFinishLoading() override;
  void didFailWithError(const platform::Error& error) override;
  void didFinishFeed(const std::vector<const platform::Value*>& rows) override;


  void finishedLoadingAnImage(AsyncImageView& loaded) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

  void postUserCommentAfterLogin() override;
  std::shared_ptr<platform::ViewController> signInHostingScreen() override;
  bool startFacebookLogin() override { return loginUserToFacebook(); }
  void communitySignedIn(bool afterCredentialsScreen) override;

  std::shared_ptr<platform::ViewController> childForTag(int tag) const;
  // The three views fill the area under the buttons, the shown one in
  // place and the others beside it; run again whenever that area changes.
  void placeViews();

 private:
  void buildViews();
  // The wall's background picture behind the list and the photo grid.
  void showBackgroundInWallList(const std::shared_ptr<platform::Image>& picture);
  void stopLocating();
  void merge(const std::vector<const platform::Value*>& rows);
  std::shared_ptr<std::function<void()>> postedObserver_;
  std::shared_ptr<platform::BarButtonItem> addItem_;
  bool pageMerged_ = false;
  // Posts at the list's start unchanged since the last hand-over to the views.
  std::size_t keptPosts_ = 0;
  bool viewsBuilt_ = false;
  platform::Size placedIn_{};
};

}  // namespace zv
