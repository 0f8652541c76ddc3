// One event of the events manager: its cover photo across the top, a tab
// strip (About, Comments, Attend, Gallery) under it and one table whose
// content follows the tab; the About text is the event's HTML in a web view
// below the strip. "+" puts the event into the device's calendar with a
// reminder half an hour before it starts. Comments lists what users wrote,
// Attend who is going (with "I'm Going"), Gallery the event's photos and
// "Add a Photo"; posting asks for a Facebook or Twitter sign-in once per
// page.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "features/events/TabPanel.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/FeedLoad.h"
#include "framework/content/HttpExchange.h"
#include "framework/images/AMRemoteImageOperation.h"
#include "framework/social/CommunitySignIn.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform {
class EventStore;
}

namespace zv {

class EventManagerDetailViewController : public ParentDetailViewController,
                                         public TabPanelDelegate,
                                         public AsyncImageViewDelegate,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate,
                                         public CommunitySignInHost,
                                         public platform::ImagePickerControllerDelegate {
 public:
  ZV_CLASS_NAME(EventManagerDetailViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "EventManagerDetailViewController";
  static constexpr int kCoverTag = 1999;
  enum Tab { kAbout = 0, kComments = 1, kAttend = 2, kGallery = 3 };
  // What a sign-in was started for (the choice sheet's tag).
  enum SignInOrigin { kNoOrigin = 0, kGoingOrigin = 111, kCommentsOrigin = 112 };
  static constexpr double kCommentRowMinimum = 82;

  EventManagerDetailViewController();
  ~EventManagerDetailViewController() override;
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  int tab_id = 0;
  platform::Value cur_event = platform::Value::object();
  platform::Value event_detail = platform::Value::object();
  platform::Color evenRowColor = platform::Color::whiteColor();
  platform::Color oddRowColor = platform::Color::whiteColor();
  platform::Color oddRowTextColour = platform::Color::black();
  platform::Color evenRowTextColour = platform::Color::black();

  std::shared_ptr<platform::View> topView;
  std::shared_ptr<platform::ImageView> coverPhotoView;
  std::shared_ptr<platform::TableView> detailTable;
  std::shared_ptr<platform::View> bottomToolBarView;
  std::shared_ptr<TabPanel> tabPanel;
  std::shared_ptr<platform::WebView> infoView;
  std::shared_ptr<AsyncImageView> backgroundImageView;
  int selectedTabIndex = kAbout;
  double rowHeight = 44;
  FeedLoad connEventDetail;
  FeedLoad connEventComments;
  FeedLoad connEventGoing;
  FeedLoad connEventPhoto;
  // The "I'm Going" post in flight; a tap while it runs is ignored.
  std::shared_ptr<HttpExchange> connPostEventGoing;
  platform::Value event_comments = platform::Value::array();
  platform::Value event_goings = platform::Value::array();
  platform::Value photoslist = platform::Value::array();

  // Who posts from this page, for the page's life.
  std::shared_ptr<CommunitySignIn> signIn;
  int signInOrigin = kNoOrigin;
  // The toolbar's button that opens the comment composer.
  std::shared_ptr<platform::Button> commentButton;
  // "Take a Photo" / "Choose from Library" while it shows.
  std::shared_ptr<platform::ActionSheet> photoSourceSheet;
  // The comment and attendee pictures, fetched in the background.
  std::shared_ptr<platform::OperationQueue> rowPictureQueue;

  // The event's start from its "date" and "timefrom"; nullopt when either
  // is missing or unreadable.
  static std::optional<platform::Date> eventStart(const platform::Value& event);
  // The query of every request about this event: the standard arguments and id.
  ContentRequest::Args eventArgs() const;

  // A comment row: its text at 14 points wrapped in the page's width less
  // 100, plus 47, never under 82.
  static double heightForRowOfComment(const platform::Value& comment, double viewWidth);
  // A list reply as the page keeps it: an array (else empty), less a
  // leading placeholder whose id is 0.
  static platform::Value withoutPlaceholder(const std::optional<platform::Value>& reply);
  // The gallery's records of the event's photos: url_small (the photo at
  // 100 x 100), url_big, info.
  static platform::Value galleryRecords(const platform::Value& photos);

  void clickImGoingButton();
  void clickCommentsButton();
  // The "Choose Login Account" sheet for what the user asked; a second tap
  // while it shows closes it.
  void showSocialMediaPopup(int origin);
  void requestForPostEventGoing();
  void openCommentView();
  void clickAddPhotoButton(const std::shared_ptr<platform::View>& sender);
  // Row 1 of the Gallery tab: the photos in the gallery screen.
  void openEventPhotos();

  void DidSelectTab(int index, const std::string& title) override;
  void handlePlus();
  void addEventToCalendar();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
  void childViewDidAppear(bool animated) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) override;

  // CommunitySignInHost
  std::shared_ptr<platform::ViewController> signInHostingScreen() override;
  bool startFacebookLogin() override { return loginUserToFacebook(); }
  void communitySignedIn(bool afterCredentialsScreen) override;
  void postUserCommentAfterLogin() override;

  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;
  void imagePickerController(platform::ImagePickerController& picker, const platform::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;

  // A row's picture arrived (or not: an empty result leaves the placeholder).
  void didFinishLoadingImageWithResult(const AMRemoteImageResult& result);

  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 protected:
  // Shows the spinner; the caller's completion hides it.
  void startRequest(FeedLoad& load, const std::string& name, ContentRequest::Args args,
                    std::function<void(const FeedResult&)> parse);
  // A post that found no server.
  void connectionFailed();
  // A load that failed: said under the strip, a tap running retry (and
  // those of the page's other loads that failed).
  void showLoadFailure(const std::string& name, std::function<void()> retry);
  // A load that came back: its failure, if any, no longer said.
  void loadSucceeded(const std::string& name);
  // The notice shown or taken away for the tab shown now.
  void placeLoadFailure();
  // The feed whose content a tab of the strip shows.
  static std::string feedOfTab(int tab);
  // An alert in the business's texts; not again while the same one shows.
  static void showEventAlert(const std::string& title, const std::string& message);

 private:
  // The loads that failed since the notice's last tap, by feed name.
  std::map<std::string, std::function<void()>> failedLoads_;
  void parseEventDetail(const FeedResult& result);
  void loadComments();
  void loadGoings();
  void loadPhotos();
  // Loads a list into rows, its placeholder row dropped, and shows it.
  void loadRows(FeedLoad& load, const std::string& name, platform::Value EventManagerDetailViewController::*rows);
  void styleRow(platform::TableViewCell& cell, int row, bool commentLines, double height);
  std::shared_ptr<platform::TableViewCell> commentCell(int row);
  // The attendees' and the photos' row: reused, styled and emptied of the last use.
  std::shared_ptr<platform::TableViewCell> listRow(platform::TableView& table, int row);
  // Their first row: a bold title and the row's button.
  void headRow(platform::TableViewCell& cell, const std::string& title, const std::shared_ptr<platform::Button>& button);
  std::shared_ptr<platform::TableViewCell> attendCell(platform::TableView& table, int row);
  std::shared_ptr<platform::TableViewCell> galleryCell(platform::TableView& table, int row);
  std::shared_ptr<platform::Button> rowButton(const std::string& title, bool whiteTitle, std::function<void()> action);
  // Shows url's picture in target (a row's), the placeholder until it is here.
  void loadImage(const std::string& url, platform::ImageView& target,
                 const std::shared_ptr<platform::TableViewCell>& cell, platform::IndexPath indexPath);
  void openFromPage(const std::shared_ptr<platform::ViewController>& screen);
  void presentPicker(int sourceIndex);
  void closePicker();
  void showMusicBar(bool visible);
  std::set<std::string> picturesAsked_;
  std::weak_ptr<platform::View> addPhotoSender_;
  // On a phone the cover leaves room for two or three rows, so a list tab
  // scrolls it out of sight and its rows start under the strip; a drag
  // down brings it back.
  bool coverScrollsAway_ = false;
  // Below a list too short to scroll the cover away: blank room in the
  // rows' colour, so it still can.
  std::shared_ptr<platform::View> listFiller_;
  // The selected list tab's rows shown anew; toStrip scrolls the cover away.
  void showListRows(bool toStrip);
};

}  // namespace zv
