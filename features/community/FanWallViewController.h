// The fan wall: the comments a business's app users leave, each with the
// poster's picture, name, age and reply count; a tap opens its replies.
// Signed in with Facebook or Twitter, a user writes in the comment box and
// posts. A tab of its own, or embedded as the comment section of another
// page (a video, a music track, a product), which sets youtubeId, tab_id
// and commingFromYouTube, and, when the wall lives inside its own view,
// parentView and the two height calls of FanWallHost.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "features/community/FanWallTableCell.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/ViewControllerExtension.h"
#include "framework/social/CommunitySignIn.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"

namespace zv {

// What a page that shows the wall inside its own view answers.
class FanWallHost {
 public:
  virtual ~FanWallHost() = default;
  // The wall takes the whole screen while a comment is written.
  virtual void increaseHeightOfFanWall() = 0;
  // Back to the host's own area for the wall.
  virtual void descreseHeightOfFanWall() = 0;
};

class FanWallViewController : public AMDetailViewController,
                              public ViewControllerExtension,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public CommunitySignInHost {
 public:
  ZV_CLASS_NAME(FanWallViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "FanWallViewController";
  static constexpr const char* kPadInterfaceFile = "FanWallViewController-iPad";
  static constexpr int kBackgroundTag = 1999;
  static constexpr int kPictureTag = 555;
  static constexpr int kCommentBoxTag = 4400;
  static constexpr double kMaxRowHeight = 450;
  // Room around a comment's text in its row.
  static constexpr double kRowPadding = 90;
  static constexpr const char* kBubblePicture = "textBackground-FanWall.png";
  // A post waits this long for the content server's answer.
  static constexpr double kPostTimeoutSeconds = 20;
  // After the Twitter credentials screen the box opens once that screen has gone.
  static constexpr double kAfterTwitterDelaySeconds = 1.1;

  FanWallViewController();
  ~FanWallViewController() override;
  static void registerInterfaceFiles();

  int tab_id = 0;
  bool commingFromYouTube = false;
  std::string youtubeId;
  // The page showing the wall inside its own view; a FanWallHost answers
  // the height calls.
  std::weak_ptr<platform::ViewController> parentView;

  std::shared_ptr<platform::TableView> m_tableView;
  std::shared_ptr<platform::View> m_commentView;
  std::shared_ptr<platform::TextView> m_textComment;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Toolbar> commentBar;
  std::shared_ptr<platform::BarButtonItem> barbtn_Cancel, barbtn_Clear, barbtn_Post;
  // Receives the cell when "FanWallTableCell" loads with the wall as owner.
  std::shared_ptr<FanWallTableCell> tblCell;
  // Who posts: the account picked on this screen.
  std::shared_ptr<CommunitySignIn> signIn;
  // The wall record's comments; rows keep their measured height ("lenght").
  platform::Value comments = platform::Value::array();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  void populateFromDetail() override;
  void connectionDidFinishLoading() override;
  void didFailWithError(const platform::Error& error) override;

  // The post button: the comment box when signed in, else the sign-in sheet.
  void addComment(const std::shared_ptr<platform::BarButtonItem>& sender = nullptr);
  void addCommentAfterDelay();
  // For a host page's increaseHeightOfFanWall: the wall over the whole
  // screen, in front of the page.
  void coverHostPage();
  // Puts wall's post button on host: its navigation bar's right item in the
  // tab bar layout (returned), else the container header's add button.
  // sheetAtButton: the sign-in sheet opens from the bar item.
  static std::shared_ptr<platform::BarButtonItem> placeAddButton(platform::ViewController& host,
                                                                 std::weak_ptr<FanWallViewController> wall,
                                                                 bool sheetAtButton);
  void clearComment();
  void cancelComment();
  void postComment();

  // The form fields of a post of text, in the order the server reads them.
  virtual std::vector<std::pair<std::string, std::string>> postFields(const std::string& text) const;

  // Sign-in.
  void postUserCommentAfterLogin() override;
  std::shared_ptr<platform::ViewController> signInHostingScreen() override;
  bool startFacebookLogin() override { return loginUserToFacebook(); }
  void communitySignedIn(bool afterCredentialsScreen) override;
  bool presentFromHost(const std::shared_ptr<platform::ViewController>& screen) override;

  // Row height of a comment record; writes it into the record as "lenght".
  static double heightForComment(platform::Value& record);
  // The row the server sends for a wall without comments.
  static bool isPlaceholder(const platform::Value& record);
  // Width the comment text wraps at in a row.
  static double commentWidth();

  int numberOfRowsInSection(platform::TableView&, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

 protected:
  // A reused "ProfileCell" or a new one from the interface file, with its picture view.
  std::shared_ptr<FanWallTableCell> profileCell(platform::TableView& table);
  static std::shared_ptr<platform::Image> bubblePicture();
  FanWallHost* host() const;

 private:
  void dropBackgroundLoader();
  void wireCommentBox();
  void showPostAlert(const std::string& title, const std::string& message, const std::string& button);
  // A load asked for after a post while another ran: that one was asked
  // before the post and may not hold it.
  void reloadAfterPost();
  void endOfLoad();
  // Whether the wall now shows text posted under the signed-in name (its
  // first page asked again); nullopt when the wall could not be read.
  std::optional<bool> wallShows(const std::string& text);
  std::shared_ptr<platform::BarButtonItem> addItem_;
  bool reloadWhenLoaded_ = false;
  // A comment sent whose answer never came: the server may have kept it.
  std::optional<std::string> unanswered_;
};

}  // namespace zv
