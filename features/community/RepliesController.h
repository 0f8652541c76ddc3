// One post of the wall with its replies: the post's row, one row per reply
// (or the empty row when nobody has answered), and a send button on the
// last row that starts a reply, after a sign-in of the screen's own. The
// replies load from the content server at every showing; a tap on a photo
// opens it in the photo viewer. Opened by the wall list.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/community/WallCommentCell.h"
#include "features/community/WallLocating.h"
#include "features/community/WallPostRequests.h"
#include "framework/screens/ParentTableViewController.h"
#include "framework/social/CommunitySignIn.h"
#include "platform/ui/BarButtonItem.h"

namespace zv {

class RepliesController : public ParentTableViewController,
                          public WallLocating,
                          public CommunitySignInHost,
                          public WallCommentCellDelegate {
 public:
  ZV_CLASS_NAME(RepliesController, ParentTableViewController)
  static constexpr const char* kInterfaceFile = "RepliesController";
  static constexpr const char* kNoComments = "no comments";
  // On a tablet in the grid layout the sheet of the last row's button opens
  // this far above the button moved down by the rows' heights.
  static constexpr double kSheetLift = 130;

  RepliesController();
  ~RepliesController() override;
  static void registerInterfaceFile();

  platform::Value fanwall = platform::Value::object();
  int tab_id = 0;
  // The list base's table.
  std::shared_ptr<platform::TableView> repliesListView;
  std::shared_ptr<CommunitySignIn> signIn;
  // The replies last loaded, in the server's order.
  std::vector<platform::Value> replies;
  // Where the sign-in sheet of the last row's button opened (tablet, grid layout).
  std::optional<platform::Rect> signInSheetAnchor;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // The add button (a bar button) and the rows' send buttons.
  void postComments(const std::shared_ptr<platform::Button>& sender) override;
  void postCommentsFromBar(const std::shared_ptr<platform::BarButtonItem>& sender);
  void openPhotoGallery(const platform::Value& record) override;

  static double calcTextHeight(const std::string& text);
  static double calcTextHeightComment(const std::string& text);
  static bool isNoComments(const platform::Value& record);

  // The end of a load: the replies arrived (rows or none), the rows shown again.
  void didFinishFeed(const std::vector<const platform::Value*>& rows) override;
  void showRefreshButton() override;
  void connectionDidFinishLoading() override;
  void didFailWithError(const platform::Error& error) override;

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override { return 0; }
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, int) override { return nullptr; }
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return std::nullopt;
  }
  void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) override {}


  void postUserCommentAfterLogin() override;
  std::shared_ptr<platform::ViewController> signInHostingScreen() override;
  bool startFacebookLogin() override { return loginUserToFacebook(); }
  void communitySignedIn(bool afterCredentialsScreen) override;

 private:
  void openComposer();
  void stopLocating();
  // The height of row n (0 the post), written into its record.
  double rowHeight(int row);
  // Said under the post's row when a load of the replies failed; taken
  // away by one that came back.
  void sayWhetherLoaded(bool loaded);
  std::shared_ptr<platform::BarButtonItem> addItem_;
  bool repliesArrived_ = false;
};

}  // namespace zv
