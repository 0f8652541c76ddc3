/*
 * Runs the wall as three views side by side under a strip of buttons: posts, map and photos.
 * viewDidLoad prepares sign-in, buttons and feed, then leaves it to later turns of the main loop
 * to start the position and to have buildViews make the views and ask for the first page. Page
 * requests go through loadMoreRecordsWithOffset, and a good reply comes back through didFinishFeed
 * to merge, which updates fanwall_List. The list is handed only to the view chosen by currentTag;
 * switchView hands it over again when another view slides in. offsetOfRecords decides whether a
 * page replaces the list or extends it, so it must belong to the request under way.
 */
#include "features/community/FanWallManagerViewController.h"

#include <algorithm>
#include <cmath>

#include "features/community/CommentVC.h"
#include "features/community/RepliesController.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/location/LocationManager.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace zv {

using platform::Rect;
using platform::Value;

// The interface file's height less the 37 points above the views: 367 - 37 = 330 on phones, 1011 -
// 37 = 974 on tablets.
platform::Size wallChildViewSize() {
  return platform::Device::isPad() ? platform::Size{768, 974} : platform::Size{320, 330};
}

namespace {

// The screen's area changes with the shell around it and with each turn;
// the views under the buttons follow it.
class WallManagerView : public platform::View {
 public:
  // The reference is weak because the screen owns this view; a strong one would keep both alive
  // for good.
  WallManagerView(Rect frame, std::weak_ptr<FanWallManagerViewController> wall) : View(frame), wall_(std::move(wall)) {}
  // Layout can run often; placeViews returns early while the area is unchanged, so a pass in the
  // middle of a slide does not move the views.
  void layoutSubviews() override {
    if (auto wall = wall_.lock()) wall->placeViews();
  }

 private:
  std::weak_ptr<FanWallManagerViewController> wall_;
};

// Three buttons along the top, the marker under the chosen one, the
// background picture behind; the views go in at y = 37 when they are made.
std::shared_ptr<platform::View> buildWallManager(platform::Responder& owner, Rect frame) {
  auto* wall = dynamic_cast<FanWallManagerViewController*>(&owner);
  // An owner of another kind gets an empty view, as there are no members to fill.
  if (!wall) return std::make_shared<platform::View>(frame);
  auto view = std::make_shared<WallManagerView>(frame, wall->weakAs<FanWallManagerViewController>());
  view->backgroundColor = platform::Color::rgba(0.86, 0.87, 0.9);
  // Rounding down keeps the button edges on whole points, and the last button takes what is left:
  // at 320 wide the buttons are 106, 106 and 108.
  const double w = frame.width(), third = std::floor(w / 3);
  wall->wallBackgroundView = std::make_shared<platform::ImageView>(Rect(0, 0, w, frame.height()));
  wall->wallBackgroundView->contentMode = platform::ContentMode::ScaleToFill;
  wall->wallBackgroundView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(wall->wallBackgroundView);
  // The list base's own table shows no posts; it stays out of sight.
  wall->masterTableView = std::make_shared<platform::TableView>(Rect(0, 0, w, 0), platform::TableViewStyle::Plain);
  wall->masterTableView->hidden = true;
  view->addSubview(wall->masterTableView);
  // The tags follow the order wall, map, photos, and switchView finds the buttons by them. The
  // frame sums count on kWallTag being 1.
  int tag = FanWallManagerViewController::kWallTag;
  for (auto* button : {&wall->wall_btn, &wall->map_btn, &wall->photos_btn}) {
    *button = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                 Rect(third * (tag - 1), 0, tag == 3 ? w - 2 * third : third, 29));
    (*button)->tag = tag++;
    view->addSubview(*button);
  }
  // Centred under the first button: with a third of 106 the 16-point marker starts at 45.
  wall->pointer_image_view = std::make_shared<platform::ImageView>(
      Rect(third / 2 - 8, FanWallManagerViewController::kMarkerTop, 16, 6));
  wall->pointer_image_view->backgroundColor = platform::Color::whiteColor();
  view->addSubview(wall->pointer_image_view);
  // Not added to the view here: it goes into the navigation bar, from viewDidLoad with a tab bar
  // and from viewDidAppear otherwise.
  wall->segmentControl = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"Recents", "Near By"});
  wall->segmentControl->setFrame(Rect(0, 0, 160, 30));
  wall->segmentControl->setSelectedSegmentIndex(0);
  return view;
}

}  // namespace

// Registers the files of the views and of the reply and comment screens too, so one call covers
// the whole wall.
void FanWallManagerViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildWallManager(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildWallManager(o, Rect(0, 0, 768, 1011)); });
  WallPostVC::registerInterfaceFile();
  MapVC::registerInterfaceFile();
  FWPhotosVC::registerInterfaceFile();
  RepliesController::registerInterfaceFile();
  CommentVC::registerInterfaceFiles();
}

FanWallManagerViewController::FanWallManagerViewController() : ParentTableViewController(kPhoneInterfaceFile) {}

// Ends what could still call back into the screen: the observer, the location finder, the
// background load and an open sign-in sheet.
FanWallManagerViewController::~FanWallManagerViewController() {
  stopLocating();
  listings::dropLoader(backgroundLoader);
  if (signIn) signIn->dismissSheet();
}

// Runs again when a view is loaded after an unload, so the list, the tag and the counts are put
// back to their starting values. The feed address is set before the base's viewDidLoad, and the
// buttons are dressed after it.
void FanWallManagerViewController::viewDidLoad() {
  logMessages = false;
  cacheExpiry = WallPostRequests::kFirstPageCacheSeconds;
  showReloadButton = false;
  feedURL = WallPostRequests::recentsURL(tab_id, 0);
  signIn = CommunitySignIn::create(weakAs<CommunitySignInHost>(), CommunitySignIn::Form::Typed);

  // The callbacks below hold the screen weakly, so none of them keeps it alive and a late one
  // finds nothing to do.
  std::weak_ptr<FanWallManagerViewController> weak = sharedAs<FanWallManagerViewController>();
  // The function object stays empty: it serves as the token under which the observer is added and
  // later removed. A posted comment reloads the wall from the first page.
  postedObserver_ = std::make_shared<std::function<void()>>();
  platform::NotificationCenter::defaultCenter().addObserver(postedObserver_, kPostedCommentNotification,
                                                           [weak](const platform::Notification&) {
                                                             if (auto self = weak.lock()) self->selectedSegmented();
                                                           });
  if (tabBarLayout() && segmentControl) navigationItem()->titleView = segmentControl;
  offsetOfRecords = 0;
  currentTag = kWallTag;
  fanwall_List.clear();
  keptPosts_ = 0;

  ParentTableViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  view()->clipsToBounds = true;

  const Value settings = platform::UserDefaults::standard().objectForKey("settings");
  auto bar = Commons::colorWithHexString(platform::stringValue(settings, "NavigationBarColor"));
  auto text = Commons::colorWithHexString(platform::stringValue(settings, "NavigationTextColor"));
  auto shadow = Commons::colorWithHexString(platform::stringValue(settings, "NavigationTextShadowColor"));
  if (segmentControl) {
    segmentControl->tintColor = bar;
    segmentControl->setTitle(localizedString("Recents"), 0);
    segmentControl->setTitle(localizedString("Near By"), 1);
    segmentControl->addTarget(platform::ControlEvent::ValueChanged, [weak] {
      if (auto self = weak.lock()) self->selectedSegmented();
    });
  }
  const char* titles[] = {"Comments", "Location", "Gallery"};
  int index = 0;
  for (const auto& button : {wall_btn, map_btn, photos_btn}) {
    // The title is taken before the null test, so a missing button does not shift the titles of
    // those after it.
    const char* title = titles[index++];
    if (!button) continue;
    button->backgroundColor = bar;
    button->setTitle(localizedString(title));
    button->setTitleColor(text);
    button->setTitleColor(text, platform::ControlStateHighlighted);
    button->setTitleShadowColor(shadow);
    int tag = button->tag;
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag] {
      if (auto self = weak.lock()) self->switchView(tag);
    });
  }
  if (wall_btn) wall_btn->selected = true;

  // After this turn of the main loop: the position, then the views and the first page.
  platform::RunLoop::main().post([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->counter = 0;
    auto finder = MyCLController::getLocationFinder();
    finder->setDelegate(self->weakAs<MyCLControllerDelegate>());
    if (finder->locationManager) finder->locationManager->startUpdatingLocation();
  });
  // Posted after the position's turn, so the finder is started before the first page is asked for.
  // By then the screen may be gone or its view unloaded; the weak reference covers the first and
  // buildViews tests for the second.
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->buildViews();
  });
}

// Runs once per loaded view: viewsBuilt_ blocks a second run until viewDidUnload clears it.
void FanWallManagerViewController::buildViews() {
  if (viewsBuilt_ || !isViewLoaded()) return;
  viewsBuilt_ = true;
  wallpostController = std::make_shared<WallPostVC>();
  mapController = std::make_shared<MapVC>();
  fwphotosController = std::make_shared<FWPhotosVC>();
  int tag = kWallTag;
  for (platform::ViewController* child : std::initializer_list<platform::ViewController*>{
           wallpostController.get(), mapController.get(), fwphotosController.get()}) {
    // Adding 3 keeps the views' tags apart from the buttons' own; otherwise viewWithTag in
    // switchView could come upon a view in place of a button.
    child->view()->tag = tag + 3;
    view()->addSubview(child->view());
    ++tag;
  }
  wallpostController->tab_id = tab_id;
  wallpostController->delegate = weakAs<WallPostVCDelegate>();
  wallpostController->takeRowColours(*this);
  if (wallBackgroundView && wallBackgroundView->image) showBackgroundInWallList(wallBackgroundView->image);
  mapController->delegate = weakAs<WallPostVCDelegate>();
  fwphotosController->delegate = weakAs<WallPostVCDelegate>();
  // Forgetting the last area forces a placing. After an unload the new view may have the same size
  // as the old one, and placeViews would then leave the new views where they were made.
  placedIn_ = {};
  placeViews();
  // The views were added after the marker and would cover it where they overlap.
  view()->bringSubviewToFront(pointer_image_view.get());
  // Comes last, so the views exist when the first page arrives.
  selectedSegmented();
}

void FanWallManagerViewController::placeViews() {
  if (!viewsBuilt_ || !isViewLoaded()) return;
  // The area between the buttons and the screen's foot: on a tablet that is
  // not the interface file's height but what the shell leaves above its tab
  // bar, in either orientation. A switch's slide is left to run.
  const platform::Size area = view()->bounds().size;
  if (area == placedIn_) return;
  placedIn_ = area;
  // Never below zero, even when the area is lower than the strip.
  const double height = std::max(0.0, area.height - kViewsTop);
  // Lines the views up around the chosen one. With the map chosen and 320 points of width, the
  // posts start at -320, the map at 0 and the photos at 320.
  for (int tag = kWallTag; tag <= kPhotosTag; ++tag)
    if (auto child = childForTag(tag))
      child->view()->setFrame(Rect(area.width * (tag - currentTag), kViewsTop, area.width, height));
  // Placed anew, the views make room for a failure notice again.
  if (LoadFailureNotice::isShown(*view())) sayWhenNothingLoaded(true);
}

// Gives null for an unknown tag, and for all three before buildViews and after an unload, so
// callers test the result.
std::shared_ptr<platform::ViewController> FanWallManagerViewController::childForTag(int tag) const {
  switch (tag) {
    case kWallTag:
      return wallpostController;
    case kMapTag:
      return mapController;
    case kPhotosTag:
      return fwphotosController;
  }
  return nullptr;
}

// Makes a fresh add button on each appearance, for the navigation item with a tab bar or for the
// shell's own bar without one.
void FanWallManagerViewController::viewDidAppear(bool animated) {
  ParentTableViewController::viewDidAppear(animated);
  std::weak_ptr<FanWallManagerViewController> weak = sharedAs<FanWallManagerViewController>();
  if (tabBarLayout()) {
    addItem_ = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Add, nullptr);
    // The item owns its action, so the action may hold the item only weakly; a strong hold would
    // be a cycle.
    std::weak_ptr<platform::BarButtonItem> item = addItem_;
    addItem_->action = [weak, item] {
      if (auto self = weak.lock()) self->postComments(item.lock());
    };
    navigationItem()->rightBarButtonItem = addItem_;
    if (auto root = rootController()) root->hideAdView();
  } else if (auto shell = appDelegate()) {
    addItem_ = std::make_shared<platform::BarButtonItem>("+", platform::BarButtonItemStyle::Bordered, nullptr);
    addItem_->accessibilityLabel = "Add";
    std::weak_ptr<platform::BarButtonItem> item = addItem_;
    addItem_->action = [weak, item] {
      if (auto self = weak.lock()) self->postComments(item.lock());
    };
    shell->addNavigationBarButtonWithItem(addItem_);
    if (segmentControl) shell->addNavigationTitleView(segmentControl);
  }
  // The views are added as plain subviews, so their appearance is passed on by hand. On a first
  // appearance they may not be built yet, and the loop then does nothing.
  for (int tag = kWallTag; tag <= kPhotosTag; ++tag)
    if (auto child = childForTag(tag)) child->viewDidAppear(animated);
}

// Undoes the hiding of the ad in viewDidAppear, under the same tab bar condition.
void FanWallManagerViewController::viewDidDisappear(bool animated) {
  ParentTableViewController::viewDidDisappear(animated);
  if (tabBarLayout())
    if (auto root = rootController()) root->showAdView();
}

// Dropping the views and clearing viewsBuilt_ go together: with the flag left set, the next load
// would build no views.
void FanWallManagerViewController::viewDidUnload() {
  stopLocating();
  listings::dropLoader(backgroundLoader);
  if (signIn) signIn->dismissSheet();
  wallpostController.reset();
  mapController.reset();
  fwphotosController.reset();
  viewsBuilt_ = false;
  ParentTableViewController::viewDidUnload();
}

// Also ends the listening for posted comments. Both viewDidUnload and the destructor come through
// here, so the observer may already be gone.
void FanWallManagerViewController::stopLocating() {
  if (postedObserver_) platform::NotificationCenter::defaultCenter().removeObserver(postedObserver_.get());
  postedObserver_.reset();
  releaseLocationFinder();
}

bool FanWallManagerViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return platform::Device::isPad() || orientation != platform::InterfaceOrientation::PortraitUpsideDown;
}

// --- pages

void FanWallManagerViewController::loadMoreRecordsWithOffset(int offset) {
  // Stored before the request starts, because merge reads it when the reply arrives: 0 replaces
  // the list, other offsets add to it.
  offsetOfRecords = offset;
  const bool nearBy = segmentControl && segmentControl->selectedSegmentIndex() == 1;
  feedURL = nearBy ? WallPostRequests::nearByURL(tab_id, position, offset) : WallPostRequests::recentsURL(tab_id, offset);
  if (activeDownload) {
    // The latest request wins: the page under way was asked for another
    // offset or segment, and its reply must not be merged under this one.
    feedLoad.cancel();
    activeDownload.reset();
  }
  refreshData();
}

// Serves the first load, a change of segment and a newly posted comment alike: all start over at
// offset 0. The old posts stay until the new page is merged.
void FanWallManagerViewController::selectedSegmented() {
  if (activityIndicator) activityIndicator->startAnimating();
  loadMoreRecordsWithOffset(0);
}

void FanWallManagerViewController::connectionDidFinishLoading() {
  // Lowered before the base handles the reply and raised in didFinishFeed, so a flag still down
  // afterwards means that no page was merged.
  pageMerged_ = false;
  ParentTableViewController::connectionDidFinishLoading();
  if (!pageMerged_) {
    // An error page or a reply that is no list: what the views show stays.
    handListToShownView();
    if (activityIndicator) activityIndicator->stopAnimating();
  }
  sayWhenNothingLoaded(!pageMerged_);
}

void FanWallManagerViewController::didFinishFeed(const std::vector<const platform::Value*>& rows) {
  ParentTableViewController::didFinishFeed(rows);
  pageMerged_ = true;
  merge(rows);
}

// Posts already loaded stay: the shown view gets the same list again, and the notice appears only
// if that list is empty.
void FanWallManagerViewController::didFailWithError(const platform::Error& error) {
  ParentTableViewController::didFailWithError(error);
  handListToShownView();
  if (activityIndicator) activityIndicator->stopAnimating();
  sayWhenNothingLoaded(true);
}

// Chooses between two notices and none. A failure with 20 posts in hand shows nothing, a good
// reply with no posts shows the empty notice, and a failure with no posts shows the retry notice.
// The notice not chosen is hidden, so the two do not overlap.
void FanWallManagerViewController::sayWhenNothingLoaded(bool failed) {
  if (!isViewLoaded()) return;
  // The list's own message row lies under the segment's view: the wall says
  // it over that, below the strip, which stays usable. A page that came
  // back empty is an answer (no posts near), not a failure, and is said as one.
  if (!failed || !fanwall_List.empty()) {
    LoadFailureNotice::hide(*view());
    const bool nearBy = segmentControl && segmentControl->selectedSegmentIndex() == 1;
    if (!failed && fanwall_List.empty())
      EmptyListNotice::show(*view(), nearBy ? kNoPostsNearBy : kNoPosts, kViewsTop);
    else
      EmptyListNotice::hide(*view());
    return;
  }
  EmptyListNotice::hide(*view());
  LoadFailureNotice::showRetrying(
      *this, [](FanWallManagerViewController& self) { self.loadMoreRecordsWithOffset(0); }, kViewsTop);
}

void FanWallManagerViewController::merge(const std::vector<const platform::Value*>& rows) {
  // The background is taken from the first row, and once a loader exists later pages do not start
  // another.
  if (!rows.empty() && !backgroundLoader && isViewLoaded()) {
    std::string background = platform::stringValue(*rows.front(), "background");
    if (!background.empty()) {
      backgroundLoader = std::make_shared<AsyncImageView>(Rect(0, 0, view()->frame().width(), view()->frame().height()));
      backgroundLoader->backgroundColor = platform::Color::clear();
      // Tag and delegate are in place before the load starts, because finishedLoadingAnImage knows
      // the loader by them.
      backgroundLoader->tag = kBackgroundTag;
      backgroundLoader->delegate = weakAs<AsyncImageViewDelegate>();
      backgroundLoader->loadImageFromURL(background);
    }
  }
  if (offsetOfRecords == 0) fanwall_List.clear();
  // Counts the posts at the front that stay from the last handover. Adding 20 posts to 20 leaves
  // it at 20, so the wall view gets 40 posts with 20 kept; after a clear it drops to 0.
  keptPosts_ = std::min(keptPosts_, fanwall_List.size());
  for (const auto* row : rows) fanwall_List.push_back(*row);
  handListToShownView();
  if (activityIndicator) activityIndicator->stopAnimating();
}

// Gives the list to the view on show and leaves the hidden ones alone; they get it when switchView
// brings them in.
void FanWallManagerViewController::handListToShownView() {
  switch (currentTag) {
    case kWallTag:
      if (wallpostController) wallpostController->setWallPostData(fanwall_List, keptPosts_);
      break;
    case kMapTag:
      if (mapController) mapController->setMapData(fanwall_List);
      break;
    case kPhotosTag:
      if (fwphotosController) {
        std::vector<Value> photos;
        // The grid gets posts with a photo only, so its indexes are not those of fanwall_List: if
        // posts 0 and 2 have photos, they become 0 and 1.
        for (const auto& post : fanwall_List)
          if (!platform::stringValue(post, "uploadedImage").empty()) photos.push_back(post);
        fwphotosController->loadContents(photos);
      }
      break;
  }
  keptPosts_ = fanwall_List.size();
}

void FanWallManagerViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  // Other image loaders may report here too; both the tag and the object itself must match.
  if (loaded.tag != kBackgroundTag || &loaded != backgroundLoader.get()) return;
  auto picture = loaded.myImageView ? loaded.myImageView->image : nullptr;
  if (wallBackgroundView && picture) wallBackgroundView->image = picture;
  if (picture) showBackgroundInWallList(picture);
  // One report is enough, so the loader is cut off from the screen afterwards.
  loaded.delegate.reset();
}

void FanWallManagerViewController::showBackgroundInWallList(const std::shared_ptr<platform::Image>& picture) {
  // The three views are made and dropped together, so this one's absence stands for all of them.
  if (!wallpostController) return;
  wallpostController->backgroundImage = picture;
  if (auto table = wallpostController->masterTableView) {
    table->backgroundColor = platform::Color::clear();
    // The table needs an image view of its own, since a view can have only one parent; the picture
    // itself is shared.
    auto behind = std::make_shared<platform::ImageView>(table->bounds());
    behind->image = picture;
    behind->contentMode = platform::ContentMode::ScaleToFill;
    table->setBackgroundView(behind);
  }
  if (fwphotosController) fwphotosController->showBackground(picture);
}

// --- views

void FanWallManagerViewController::switchView(int tag) {
  // Tapping the button already chosen sets both tags alike and ends here, with no slide and no new
  // handover.
  prevTag = currentTag;
  currentTag = tag;
  if (prevTag == currentTag) return;
  auto sender = std::dynamic_pointer_cast<platform::Button>(view()->viewWithTag(tag));
  if (auto previous = std::dynamic_pointer_cast<platform::Button>(view()->viewWithTag(prevTag))) previous->selected = false;
  if (sender) sender->selected = true;
  auto shown = childForTag(currentTag);
  auto hidden = childForTag(prevTag);
  const double width = view()->frame().width();
  if (sender && pointer_image_view) {
    Rect marker = pointer_image_view->frame();
    // Centres the marker under the tapped button. On a phone the second button runs from 106 to
    // 212, its middle is 159, and the 16-point marker goes to 151.
    Rect target(sender->frame().midX() - marker.width() / 2, kMarkerTop, marker.width(), marker.height());
    auto pointer = pointer_image_view;
    platform::View::animate(kSwitchSeconds, [pointer, target] { pointer->setFrame(target); });
  }
  if (shown && hidden) {
    auto in = shown->view();
    auto out = hidden->view();
    const double inWidth = in->frame().width();
    const bool forward = currentTag > prevTag;
    // Sets the incoming view just outside the edge it enters by, whatever place it had before.
    // From posts to photos at 320 wide, the photos go from 320 to 0 and the posts from 0 to -320;
    // going back, the signs turn round.
    in->setFrame(Rect(forward ? width : -width, in->frame().y(), inWidth, in->frame().height()));
    Rect inEnd(0, in->frame().y(), inWidth, in->frame().height());
    Rect outEnd(forward ? -inWidth : inWidth, out->frame().y(), out->frame().width(), out->frame().height());
    // The block holds the two views and not the screen, so a slide under way does not keep the
    // screen alive.
    platform::View::animate(kSwitchSeconds, [in, out, inEnd, outEnd] {
      in->setFrame(inEnd);
      out->setFrame(outEnd);
    });
  }
  // Pages that arrived while this view was hidden reach it here.
  handListToShownView();
}

void FanWallManagerViewController::moveToNextViewController(const std::shared_ptr<platform::ViewController>& screen) {
  if (screen) listings::openScreen(*this, screen);
}

// --- posting

void FanWallManagerViewController::postComments(const std::shared_ptr<platform::BarButtonItem>& sender) {
  // Without a signed-in user the tap opens the sign-in sheet; communitySignedIn then calls this
  // method again, and the second pass opens the comment form. The sender may be null, as it is on
  // that second call.
  if (!signIn) return;
  if (!signIn->m_loggedIn) {
    signIn->showSignInSheet(sender);
    return;
  }
  moveToNextViewController(CommentVC::forPoster(*signIn, position, tab_id));
}

void FanWallManagerViewController::postUserCommentAfterLogin() {
  if (signIn) signIn->adoptFacebookUser();
}

std::shared_ptr<platform::ViewController> FanWallManagerViewController::signInHostingScreen() {
  return sharedAs<platform::ViewController>();
}

void FanWallManagerViewController::communitySignedIn(bool afterCredentialsScreen) {
  // After the Twitter screen the user taps the add button again.
  if (!afterCredentialsScreen) postComments();
}

}  // namespace zv
