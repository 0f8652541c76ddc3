/*
 * Shows a wall post with its replies under it and lets the user add a reply. Row 0 is the post,
 * fanwall, and row n is replies[n - 1]; heights, cells and the placing of the sign-in sheet all
 * depend on this. A finished load replaces the replies in didFinishFeed, and
 * connectionDidFinishLoading uses the flag set there to show or hide the failure notice. Both ways
 * of asking to reply lead to openComposer, directly for a signed-in user and otherwise through the
 * sign-in sheet and communitySignedIn.
 */
#include "features/community/RepliesController.h"

#include <algorithm>
#include <cstdio>

#include "features/community/CommentVC.h"
#include "features/community/EmptyRowCell.h"
#include "features/community/UserCommentCell.h"
#include "features/community/WallPictures.h"
#include "features/community/WallPostedCommentCell.h"
#include "features/media/PhotoViewController.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "platform/foundation/Strings.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/ZembraKitText.h"
#include "framework/shell/AppShell.h"
#include "platform/services/location/LocationManager.h"
#include "platform/services/system/Device.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// Gives six decimals, so a height of 122 becomes "122.000000".
std::string repliesHeightText(double height) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", height);
  return text;
}

void presentFromReplies(platform::ViewController& screen, const std::shared_ptr<platform::ViewController>& next) {
  listings::openScreen(screen, next);
}

}  // namespace

RepliesController::RepliesController() : ParentTableViewController(kInterfaceFile) {}

RepliesController::~RepliesController() {
  stopLocating();
  if (signIn) signIn->dismissSheet();
}

void RepliesController::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, [](platform::Responder& owner) {
    platform::Size size = platform::Device::isPad() ? platform::Size{768, 911} : platform::Size{320, 367};
    auto view = std::make_shared<platform::View>(Rect(0, 0, size.width, size.height));
    view->backgroundColor = platform::Color::rgba(0.86, 0.87, 0.9);
    if (auto* screen = dynamic_cast<RepliesController*>(&owner)) {
      screen->masterTableView =
          std::make_shared<platform::TableView>(Rect(0, 0, size.width, size.height), platform::TableViewStyle::Plain);
      screen->masterTableView->autoresizingMask =
          platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
      screen->masterTableView->backgroundColor = platform::Color::clear();
      screen->masterTableView->separatorStyle = platform::TableViewCellSeparatorStyle::None;
      // Two names for one table: the reloads and the failure notice in this class go through
      // repliesListView.
      screen->repliesListView = screen->masterTableView;
      view->addSubview(screen->masterTableView);
    }
    return view;
  });
}

void RepliesController::viewDidLoad() {
  logMessages = false;
  cacheExpiry = 0;
  showReloadButton = false;
  // The address and the settings above are in place before the base class's viewDidLoad runs.
  feedURL = WallPostRequests::repliesURL(tab_id, fanwall);
  // The screen owns signIn, so signIn gets it as a weak pointer; two strong ones would keep both
  // alive for good.
  signIn = CommunitySignIn::create(weakAs<CommunitySignInHost>(), CommunitySignIn::Form::Typed);
  ParentTableViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  counter = 0;
  auto finder = MyCLController::getLocationFinder();
  finder->setDelegate(weakAs<MyCLControllerDelegate>());
  if (finder->locationManager) {
    // Started afresh, so the fix the wall already had reaches this screen too.
    finder->locationManager->stopUpdatingLocation();
    finder->locationManager->startUpdatingLocation();
  }
}

void RepliesController::viewDidAppear(bool animated) {
  ParentTableViewController::viewDidAppear(animated);
  std::weak_ptr<RepliesController> weak = sharedAs<RepliesController>();
  auto shell = appDelegate();
  // With a tab bar, or with no shell to ask, the button belongs to the screen's own navigation
  // item; otherwise the shell places it. The same test picks the button's look here and its place
  // below, so the two must change together.
  if (tabBarLayout() || !shell) {
    addItem_ = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Add, nullptr);
  } else {
    addItem_ = std::make_shared<platform::BarButtonItem>(WallPictures::named("plusButton-FanWall"),
                                                         platform::BarButtonItemStyle::Bordered, nullptr);
  }
  addItem_->accessibilityLabel = "Add";
  // The action is stored in the button, and the button in the screen. A strong pointer to either
  // inside the action would form a ring that is never freed.
  std::weak_ptr<platform::BarButtonItem> item = addItem_;
  addItem_->action = [weak, item] {
    if (auto self = weak.lock()) self->postCommentsFromBar(item.lock());
  };
  if (tabBarLayout() || !shell) {
    navigationItem()->rightBarButtonItem = addItem_;
  } else {
    shell->addNavigationBarButtonWithItem(addItem_);
  }
  // A reply just posted shows when the screen comes back.
  refreshData();
  if (tabBarLayout())
    if (auto root = rootController()) root->hideAdView();
}

void RepliesController::viewDidDisappear(bool animated) {
  ParentTableViewController::viewDidDisappear(animated);
  // The counterpart of hideAdView in viewDidAppear, under the same test; one without the other
  // would leave the ad view in the wrong state for the next screen.
  if (tabBarLayout())
    if (auto root = rootController()) root->showAdView();
}

void RepliesController::viewDidUnload() {
  if (signIn) signIn->dismissSheet();
  ParentTableViewController::viewDidUnload();
  // The code that uses the list tests it for null, so a load that ends after this still stores its
  // replies and merely skips the reload.
  repliesListView.reset();
}

void RepliesController::stopLocating() { releaseLocationFinder(); }

bool RepliesController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

// --- loading

void RepliesController::connectionDidFinishLoading() {
  // Lowered before the base class handles the reply, so that afterwards it tells about this load
  // alone: didFinishFeed raises it if the reply held a list.
  repliesArrived_ = false;
  ParentTableViewController::connectionDidFinishLoading();
  // An error page or a reply that is no list: the rows shown stay.
  sayWhetherLoaded(repliesArrived_);
}

void RepliesController::didFailWithError(const platform::Error& error) {
  ParentTableViewController::didFailWithError(error);
  sayWhetherLoaded(false);
}

void RepliesController::sayWhetherLoaded(bool loaded) {
  // Without this test, view() below would load the whole screen just to hide a notice.
  if (!isViewLoaded()) return;
  if (loaded) {
    LoadFailureNotice::hide(*view());
    return;
  }
  // Over the list: the post, which the replies belong to, and any replies
  // an earlier load brought stay in sight under it.
  if (!repliesListView) return;
  LoadFailureNotice::showRetryingOverRows(*this, *repliesListView,
                                          [](RepliesController& self) { self.refreshData(); });
}

void RepliesController::didFinishFeed(const std::vector<const Value*>& rows) {
  ParentTableViewController::didFinishFeed(rows);
  repliesArrived_ = true;
  replies.clear();
  // The rows are copied because they arrive as const, and rowHeight writes a height into each
  // reply.
  for (const auto* row : rows) replies.push_back(*row);
  if (repliesListView) repliesListView->reloadData();
}

void RepliesController::showRefreshButton() {
  ParentTableViewController::showRefreshButton();
  if (repliesListView) repliesListView->reloadData();
}

// --- heights

double RepliesController::calcTextHeight(const std::string& text) {
  return ZembraKitText::calcTextHeight(text, platform::Device::isPad() ? 600 : 300, 10).height;
}

double RepliesController::calcTextHeightComment(const std::string& text) {
  const bool pad = platform::Device::isPad();
  return ZembraKitText::calcTextHeight(text, pad ? 600 : 260, pad ? 10 : 12).height;
}

bool RepliesController::isNoComments(const Value& record) {
  // Only the record's text is lowercased, so kNoComments has to be lower case itself or no reply
  // would match.
  return platform::asciiLowercase(platform::stringValue(record, "comment")) == kNoComments;
}

// Works out a row's height and also leaves it as text under "height" in the row's record. The row
// must lie between 0 and replies.size(): there is no check here, so callers make it first.
double RepliesController::rowHeight(int row) {
  if (row == 0) {
    // A post whose text is 40 high takes 40 + 72 = 112, or 222 with an uploaded picture.
    double height = calcTextHeight(platform::stringValue(fanwall, "comment")) + 72;
    if (platform::isNonEmptyString(fanwall, "uploadedImage")) height += 110;
    if (fanwall.is_object()) fanwall["height"] = repliesHeightText(height);
    return height;
  }
  Value& reply = replies[static_cast<std::size_t>(row - 1)];
  double h = calcTextHeightComment(platform::stringValue(reply, "comment"));
  // A short text counts as 35, so a reply 15 high takes 35 + 50 = 85. As the last reply it takes
  // 135, and with an uploaded picture as well 245.
  if (h < 21) h = 35;
  // Comes after the minimum so that it wins over it. The additions below still apply: a
  // placeholder that is the only reply takes 20 + 50 + 50 = 120.
  if (isNoComments(reply)) h = 20;
  if (static_cast<std::size_t>(row) == replies.size()) h += 50;
  if (platform::isNonEmptyString(reply, "uploadedImage")) h += 110;
  double height = h + 50;
  if (reply.is_object()) reply["height"] = repliesHeightText(height);
  return height;
}

// --- rows

int RepliesController::numberOfRowsInSection(platform::TableView&, int) { return 1 + static_cast<int>(replies.size()); }

std::optional<double> RepliesController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath) {
  // A row equal to replies.size() is valid, since the post takes row 0: with three replies the
  // rows run from 0 to 3.
  if (indexPath.row < 0 || indexPath.row > static_cast<int>(replies.size())) return 0.0;
  return rowHeight(indexPath.row);
}

std::shared_ptr<platform::TableViewCell> RepliesController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                                  platform::IndexPath indexPath) {
  const double width = tableView.bounds().width();
  const int row = indexPath.row;
  // A row out of range gets a blank cell; past this point replies[row - 1] is within bounds.
  if (row < 0 || row > static_cast<int>(replies.size())) return std::make_shared<platform::TableViewCell>();
  // Run before the record goes to the cell, so the record already carries its "height" text even
  // if the table has not asked for this row's height.
  const double height = rowHeight(row);
  auto screen = weakAs<WallCommentCellDelegate>();
  if (row == 0) {
    auto cell = std::dynamic_pointer_cast<WallPostedCommentCell>(
        tableView.dequeueReusableCell(WallPostedCommentCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<WallPostedCommentCell>(width);
    cell->setFrame(Rect(0, 0, width, height));
    cell->fanwallDO = fanwall;
    cell->delegate = screen;
    if (auto picture = std::dynamic_pointer_cast<AsyncImageView>(cell->contentView()->viewWithTag(WallCommentCell::kPictureTag)))
      picture->loadImageFromURL(platform::stringValue(fanwall, "image"));
    cell->arrangeLayout();
    return cell;
  }
  const Value& reply = replies[static_cast<std::size_t>(row - 1)];
  if (isNoComments(reply)) {
    auto cell = std::dynamic_pointer_cast<EmptyRowCell>(tableView.dequeueReusableCell(EmptyRowCell::kReuseIdentifier));
    // The strip is added to new cells only; a reused one still has its own.
    if (!cell) {
      cell = std::make_shared<EmptyRowCell>();
      auto strip = std::make_shared<platform::ImageView>();
      strip->tag = EmptyRowCell::kStripTag;
      if (auto picture = WallPictures::named("middleImage-reply.png")) strip->image = picture->stretchable(0, 1);
      cell->contentView()->addSubview(strip);
    }
    cell->setFrame(Rect(0, 0, width, height));
    cell->delegate = screen;
    cell->arrangeLayout();
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<UserCommentCell>(tableView.dequeueReusableCell(UserCommentCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<UserCommentCell>();
  cell->setFrame(Rect(0, 0, width, height));
  cell->commentDO = reply;
  // True for the last reply alone, the same row that rowHeight makes 50 points taller.
  cell->visibleComment = static_cast<std::size_t>(row) == replies.size();
  cell->delegate = screen;
  if (auto picture = std::dynamic_pointer_cast<AsyncImageView>(cell->contentView()->viewWithTag(WallCommentCell::kPictureTag))) {
    std::string image = platform::stringValue(reply, "image");
    // A reused cell may still hold the picture of an earlier reply, so an empty address is passed
    // on to replace it. Where there is neither an old nor a new address, the load is skipped.
    if (!image.empty() || !picture->url.empty()) picture->loadImageFromURL(image);
  }
  cell->arrangeLayout();
  return cell;
}

// --- replying

void RepliesController::postCommentsFromBar(const std::shared_ptr<platform::BarButtonItem>& sender) {
  if (!signIn) return;
  if (!signIn->m_loggedIn) {
    // Nothing is remembered about the tap: once the user has signed in, communitySignedIn opens
    // the composer.
    signIn->showSignInSheet(sender);
    return;
  }
  openComposer();
}

void RepliesController::postComments(const std::shared_ptr<platform::Button>& sender) {
  if (!signIn) return;
  if (signIn->m_loggedIn) {
    openComposer();
    return;
  }
  if (platform::Device::isPad() && !tabBarLayout() && sender) {
    // The button lies in its row: the sheet opens where the row would sit
    // in the screen, the rows' heights down, lifted clear of the keyboard's
    // edge. The platform opens it in the screen's view.
    double down = 0;
    // With a post of 150 and replies of 85 and 135 the sum is 370, the last reply's own height
    // included. A button at 10 in its row then puts the sheet at 380 less kSheetLift.
    for (int row = 0; row <= static_cast<int>(replies.size()); ++row) down += rowHeight(row);
    Rect button = sender->frame();
    signInSheetAnchor = Rect(button.x(), button.y() + down - kSheetLift, button.width(), button.height());
    signIn->showSignInSheetFromRect(*signInSheetAnchor, view());
    return;
  }
  // On the other layouts the sheet hangs on the bar's add button, which viewDidAppear creates.
  signIn->showSignInSheet(addItem_);
}

void RepliesController::openComposer() {
  // signIn is used without a test, so it must exist by now; the two reply methods return early
  // when it does not.
  auto composer = CommentVC::forPoster(*signIn, position, tab_id);
  // The new reply is tied to the post shown, with 0 standing in when parentIdOf finds no id.
  composer->parent_id = WallPostRequests::parentIdOf(fanwall).value_or(0);
  presentFromReplies(*this, composer);
}

void RepliesController::postUserCommentAfterLogin() {
  // Posts nothing itself, whatever the name says; it only passes the call on to signIn.
  if (signIn) signIn->adoptFacebookUser();
}

std::shared_ptr<platform::ViewController> RepliesController::signInHostingScreen() {
  return sharedAs<platform::ViewController>();
}

void RepliesController::communitySignedIn(bool) {
  // Signed in either way, the reply the user asked for opens at once.
  openComposer();
}

// --- photos

void RepliesController::openPhotoGallery(const Value& record) {
  std::string address = platform::stringValue(record, "uploadedImage");
  // A record without an uploaded picture opens nothing.
  if (address.empty()) return;
  Value list = Value::array();
  // The viewer takes a list, so the one photo goes in as its single entry. The small picture's
  // address is the big one's with kPhotoSuffix at the end.
  list.push_back(Value{{"url_small", address + WallCommentCell::kPhotoSuffix},
                       {"url_big", address},
                       {"info", platform::stringValue(record, "comment")}});
  auto viewer = std::make_shared<PhotoViewController>();
  viewer->loadFromThirdPartyAPI = true;
  viewer->setImgData(list);
  // Loads the viewer's screen now, after its data is set and before a page is chosen; otherwise
  // that would wait until it is presented, after setPage.
  viewer->view();
  viewer->setPage(0);
  presentFromReplies(*this, viewer);
}

}  // namespace zv
