/*
 * Shows one event as a table whose header is a cover photo above a strip of four tabs, with a
 * toolbar under the table. The event's details are requested once the view loads, while the lists
 * behind the other tabs are asked for again whenever DidSelectTab picks them. selectedTabIndex
 * ties the parts together: row counts, cells, heights, the footer and the choice of which failed
 * feed to report depend on it. startRequest sends a feed and records its failure in failedLoads_,
 * from which placeLoadFailure puts up or removes the notice. The plus button follows a separate
 * path that saves the event to the device's calendar.
 */
#include "features/events/EventManagerDetailViewController.h"

#include <algorithm>
#include <cmath>

#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/services/system/EventStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

namespace {

// The .0 keeps the divisions in floating point; 67 / 255 in integers would be 0 and the colour
// black.
const platform::Color kEventPageColour = platform::Color::rgba(67 / 255.0, 75 / 255.0, 80 / 255.0);
// A UserDefaults key: addEventToCalendar sets it, and handlePlus reads it to skip the permission
// request.
constexpr const char* kAskedForCalendar = "requestAccessToEntityType";

// The stored settings may be an object or an array whose first element is that object. Whatever
// else is found, an empty array included, becomes an empty object, so callers can look up keys
// without checking the type.
platform::Value eventSettings() {
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  if (settings.is_array() && !settings.empty()) settings = settings[0];
  return settings.is_object() ? settings : platform::Value::object();
}

}  // namespace

// The page's loads fail together when the server is down: one alert says so,
// not one per load stacked over the page.
void EventManagerDetailViewController::showEventAlert(const std::string& title, const std::string& message) {
  // Translated before the comparison, because the alerts on screen hold translated text. Title and
  // message must both match, so a second "Fail" with another message still shows.
  const std::string shownTitle = localizedString(title), shownMessage = localizedString(message);
  for (const auto& alert : platform::AlertView::visibleAlerts())
    if (alert->title == shownTitle && alert->message == shownMessage) return;
  std::make_shared<platform::AlertView>(shownTitle, shownMessage, nullptr, localizedString("OK"))->show();
}

EventManagerDetailViewController::EventManagerDetailViewController()
    : ParentDetailViewController(platform::Device::isPad() ? std::string(kInterfaceFile) + "-iPad" : kInterfaceFile) {}

EventManagerDetailViewController::~EventManagerDetailViewController() {
  listings::dropLoader(backgroundImageView);
  if (signIn) signIn->dismissSheet();
  if (rowPictureQueue) {
    rowPictureQueue->cancelAllOperations();
    // Reads under way end on their own; the queue goes on a worker so the
    // page never waits for the network as it closes.
    if (rowPictureQueue->operationCount() > 0) {
      // The empty block exists to hold a reference to the queue. It keeps the queue alive after
      // this object lets go of it, until a worker has run the block.
      auto queue = rowPictureQueue;
      queue->addOperationWithBlock([queue] {});
    }
  }
}

// Builds the view tree in code at a nominal size, 320 by 416 or 768 by 960 on iPad, and leaves the
// autoresizing masks to fit it to the real screen. The owner receives the parts if it is this
// controller; any other owner gets the bare view.
std::shared_ptr<platform::View> EventManagerDetailViewController::loadInterfaceFile(platform::Responder& owner) {
  using platform::Rect;
  const double width = platform::Device::isPad() ? 768 : 320;
  const double height = platform::Device::isPad() ? 960 : 416;
  const double coverHeight = platform::Device::isPad() ? 360 : 110;
  auto view = std::make_shared<platform::View>(Rect(0, 0, width, height));
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;

  // The table stops 44 points short of the bottom, exactly where the toolbar begins: 416 - 44 =
  // 372 on a phone.
  auto table = std::make_shared<platform::TableView>(Rect(0, 0, width, height - 44), platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  // The rows are dark: below the last one the page goes on dark, not white.
  table->backgroundColor = kEventPageColour;
  view->addSubview(table);

  // Not added to the view here: viewDidLoad makes it the table's header so that it scrolls with
  // the rows. The 48 points beyond the cover are room for the tab strip.
  auto top = std::make_shared<platform::View>(Rect(0, 0, width, coverHeight + 48));
  top->clipsToBounds = true;
  auto cover = std::make_shared<platform::ImageView>(Rect(0, 0, width, coverHeight));
  cover->contentMode = platform::ContentMode::ScaleAspectFill;
  cover->clipsToBounds = true;
  cover->backgroundColor = kEventPageColour;
  top->addSubview(cover);

  auto toolbar = std::make_shared<platform::View>(Rect(0, height - 44, width, 44));
  toolbar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  toolbar->backgroundColor = kEventPageColour;
  view->addSubview(toolbar);
  auto comment = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  comment->setFrame(Rect(width - 110, 6, 100, 32));
  // A flexible left margin pins the button to the right edge, 10 points in: width - 110 + 100 =
  // width - 10.
  comment->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  comment->setTitleColor(platform::Color::whiteColor());
  comment->titleLabel()->font = platform::Font::boldSystemFont(14);
  toolbar->addSubview(comment);

  if (auto* screen = dynamic_cast<EventManagerDetailViewController*>(&owner)) {
    screen->detailTable = table;
    screen->topView = top;
    screen->coverPhotoView = cover;
    screen->bottomToolBarView = toolbar;
    screen->commentButton = comment;
    // On a phone a chosen list scrolls the cover out of sight; on iPad showListRows just reloads
    // the rows.
    screen->coverScrollsAway_ = !platform::Device::isPad();
    // The screen owns the button, so a strong reference in its action would form a cycle and the
    // screen would never be destroyed.
    std::weak_ptr<EventManagerDetailViewController> weak = screen->sharedAs<EventManagerDetailViewController>();
    comment->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->clickCommentsButton();
    });
    auto self = screen->sharedAs<EventManagerDetailViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
  }
  return view;
}

void EventManagerDetailViewController::viewDidLoad() {
  ParentDetailViewController::viewDidLoad();
  signIn = CommunitySignIn::create(weakAs<CommunitySignInHost>(), CommunitySignIn::Form::Typed);
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  auto cover = coverPhotoView->frame();
  // The strip starts where the cover ends and fills the rest of the header: 110 + 48 = 158 points
  // on a phone.
  tabPanel = std::make_shared<TabPanel>(platform::Rect(0, cover.height(), cover.width(), 48));
  tabPanel->delegate = sharedAs<EventManagerDetailViewController>();
  tabPanel->backgroundColor = kEventPageColour;
  auto settings = eventSettings();
  std::string barColour = platform::stringValue(settings, "NavigationBarColor");
  // A setting that gives no colour falls back to clear here and to white for the titles.
  tabPanel->tintColor = Commons::colorWithHexString(barColour, 0.2).value_or(platform::Color::clear());
  tabPanel->titleColor = Commons::colorWithHexString(platform::stringValue(settings, "NavigationTextColor"), 1.0)
                             .value_or(platform::Color::whiteColor());
  // DidSelectTab tells tabs apart by index, so this order has to agree with kAbout, kComments,
  // kAttend and kGallery.
  for (const char* title : {"About", "Comments", "Attend", "Gallery"}) tabPanel->addTabWithTitle(localizedString(title));

  // Strings of four characters or fewer, such as an empty setting or "#fff", count as no colour
  // and leave the toolbar clear.
  if (barColour.size() > 4) {
    auto tint = std::make_shared<platform::View>(platform::Rect(0, 0, view()->frame().width(), 44));
    tint->backgroundColor = Commons::colorWithHexString(barColour);
    tint->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
    // The setting is a percentage, so 60 becomes an alpha of 0.6. Zero or less leaves the view's
    // default alpha alone.
    long long opacity = platform::intValue(settings, "nav_tint_opacity");
    if (opacity > 0) tint->alpha = static_cast<double>(opacity) / 100.0;
    // The index is capped at the number of subviews. With just the comment button in the bar it is
    // min(2, 1) = 1, which lies over the button; that is why the button is brought to the front
    // further down.
    bottomToolBarView->insertSubview(tint, std::min<std::size_t>(2, bottomToolBarView->subviews().size()));
  } else {
    bottomToolBarView->backgroundColor = platform::Color::clear();
  }
  if (commentButton) {
    commentButton->setTitle(localizedString("Comment"));
    // The word is as long as the buyer's language makes it ("Commentaire"):
    // the button grows leftwards from the bar's right edge to hold it whole.
    const auto frame = commentButton->frame();
    // Rounded up so that a fraction of a point does not cut the word. If 130 points are needed on
    // a phone, the frame goes from x 210, width 100 to x 180, width 130, and the right edge stays
    // at 310.
    const double needed = std::ceil(commentButton->sizeThatFits(frame.size).width);
    if (needed > frame.width())
      commentButton->setFrame(platform::Rect(frame.maxX() - needed, frame.y(), needed, frame.height()));
    bottomToolBarView->bringSubviewToFront(commentButton.get());
  }
  selectedTabIndex = kAbout;
  rowHeight = 44;
  topView->addSubview(tabPanel);
  detailTable->setTableHeaderView(topView);
  view()->backgroundColor = kEventPageColour;
  auto tableFrame = detailTable->frame();
  // Takes the height left under the header, 372 - 158 = 214 points at the nominal phone size. It
  // must exist before a tab is selected, since DidSelectTab uses it as the About footer.
  infoView = std::make_shared<platform::WebView>(platform::Rect(0, topView->frame().height(), tableFrame.width(),
                                                                tableFrame.height() - topView->frame().height()));
  detailTable->setTableFooterView(infoView);
  // The strip's first tab shows at start.
  tabPanel->selectTabButton(nullptr);

  std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
  startRequest(connEventDetail, "event_v2_detail", eventArgs(), [weak](const FeedResult& result) {
    if (auto self = weak.lock()) self->parseEventDetail(result);
  });
}

// cur_event has to be set before the view loads, because viewDidLoad sends its request with this
// id.
ContentRequest::Args EventManagerDetailViewController::eventArgs() const {
  auto args = ContentRequest::standardArgs(tab_id);
  args["id"] = platform::stringValue(cur_event, "id");
  return args;
}

// Sends a feed and routes the outcome: a failure is stored with a closure that repeats the same
// call, a success goes on to parse. The load is captured by reference in that closure, so it must
// be a member of this controller; the closure touches it after locking the weak pointer.
void EventManagerDetailViewController::startRequest(FeedLoad& load, const std::string& name,
                                                    ContentRequest::Args args,
                                                    std::function<void(const FeedResult&)> parse) {
  FeedRequest request;
  request.url = ContentRequest::feedURL(name, args);
  if (activityIndicator) {
    activityIndicator->hidden = false;
    activityIndicator->startAnimating();
  }
  std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
  // The same request again, for the failure notice's retry.
  auto again = [weak, &load, name, args, parse] {
    if (auto self = weak.lock()) self->startRequest(load, name, args, parse);
  };
  load.fromNetwork(std::move(request), [weak, name, parse, again](const FeedResult& result) {
    auto self = weak.lock();
    // The page may have closed while the request was under way; its result is then dropped.
    if (!self) return;
    if (self->activityIndicator) self->activityIndicator->stopAnimating();
    if (!result.ok()) {
      self->showLoadFailure(name, again);
      return;
    }
    // Cleared before parsing, because numberOfRowsInSection leaves out a Gallery row while
    // "photo_list" is listed as failed. A parse that reloads the rows would otherwise count one
    // too few.
    self->loadSucceeded(name);
    parse(result);
  });
}

// Retries are kept by feed name, so a feed that fails twice holds one retry, not two.
void EventManagerDetailViewController::showLoadFailure(const std::string& name, std::function<void()> retry) {
  // One notice for all the page's loads that failed (with the server gone,
  // all of them); its tap asks for each again.
  failedLoads_[name] = std::move(retry);
  // The Gallery's count row would say "0 photos added" of photos never heard of.
  if (name == feedOfTab(selectedTabIndex) && selectedTabIndex != kAbout) showListRows(false);
  // This returns early when the notice is already up, so the reload above cannot be left to it.
  placeLoadFailure();
}

void EventManagerDetailViewController::loadSucceeded(const std::string& name) {
  // Nothing was erased, so the feed had not failed and the notice needs no change.
  if (failedLoads_.erase(name) == 0) return;
  placeLoadFailure();
}

// These strings must equal the names given to startRequest, since failedLoads_ is keyed by them. A
// mismatch would leave a tab's failure unreported.
std::string EventManagerDetailViewController::feedOfTab(int tab) {
  switch (tab) {
    case kComments:
      return "comment_list";
    case kAttend:
      return "going_list";
    case kGallery:
      return "photo_list";
    default:
      return "event_v2_detail";
  }
}

void EventManagerDetailViewController::placeLoadFailure() {
  if (!isViewLoaded() || !detailTable) return;
  // Said on the tab whose content failed only, under the cover and the
  // strip, above that tab's rows: the rows an earlier load brought stay in
  // sight below it, and it scrolls with them.
  if (!failedLoads_.contains(feedOfTab(selectedTabIndex))) {
    if (LoadFailureNotice::isShown(*view())) {
      // Hiding the notice shortens the header that showListRows measures, so the filler is worked
      // out again afterwards.
      LoadFailureNotice::hide(*view());
      showListRows(false);
    }
    return;
  }
  if (LoadFailureNotice::isShown(*view())) return;
  LoadFailureNotice::showRetryingOverRows(*this, *detailTable, [](EventManagerDetailViewController& self) {
    // The map is taken out before the retries run. A retry that fails at once adds to
    // failedLoads_, which would change the map during the loop. The clear is needed because a
    // moved-from map has no guaranteed content.
    auto failed = std::move(self.failedLoads_);
    self.failedLoads_.clear();
    self.showListRows(false);
    for (auto& [name, retry] : failed) retry();
  });
  showListRows(false);
}

void EventManagerDetailViewController::connectionFailed() { showEventAlert("Fail", "Connection Error"); }

// Expects an array whose first element is the event object. Any other reply leaves event_detail an
// empty object, so no picture is fetched and the web view is loaded without the event's text.
void EventManagerDetailViewController::parseEventDetail(const FeedResult& result) {
  event_detail = platform::Value::object();
  if (result.reply && result.reply->is_array() && !result.reply->empty() && (*result.reply)[0].is_object())
    event_detail = (*result.reply)[0];
  std::string image = platform::stringValue(event_detail, "image");
  if (!image.empty()) {
    // A retry can bring the details a second time, so the earlier loader is let go before it is
    // replaced.
    listings::dropLoader(backgroundImageView);
    auto frame = view()->frame();
    backgroundImageView = std::make_shared<AsyncImageView>(platform::Rect(0, 0, frame.width(), frame.height()), false);
    backgroundImageView->delegate = sharedAs<EventManagerDetailViewController>();
    // The tag, delegate and priority are set before loading starts, so they are in place whenever
    // the picture arrives. finishedLoadingAnImage then hands the picture to coverPhotoView.
    backgroundImageView->tag = kCoverTag;
    backgroundImageView->highPirorityQueue = true;
    backgroundImageView->loadImageFromURL(image);
  }
  if (infoView) infoView->loadHTMLString(platform::stringValue(event_detail, "description"));
}

void EventManagerDetailViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  // Pictures from loaders with another tag must not replace the cover.
  if (loaded.tag != kCoverTag) return;
  if (coverPhotoView && loaded.myImageView) coverPhotoView->image = loaded.myImageView->image;
  loaded.delegate.reset();
}

// The index is stored first because the row methods and the failure notice read it. A list tab
// then shows the rows it already holds and asks for fresh ones, and placeLoadFailure comes last to
// match the notice to the new tab.
void EventManagerDetailViewController::DidSelectTab(int index, const std::string&) {
  selectedTabIndex = index;
  if (!detailTable) return;
  detailTable->setTableFooterView(nullptr);
  switch (index) {
    case kAbout:
      detailTable->setTableFooterView(infoView);
      detailTable->reloadData();
      detailTable->setContentOffset({0, 0});
      break;
    case kComments:
      rowHeight = 82;
      showListRows(true);
      loadComments();
      break;
    case kAttend:
      // Set before showListRows, which adds up row heights to size the filler.
      rowHeight = 48;
      showListRows(true);
      loadGoings();
      break;
    case kGallery:
      rowHeight = 48;
      showListRows(true);
      loadPhotos();
      break;
    default:
      detailTable->reloadData();
      break;
  }
  placeLoadFailure();
}

// Reloads the rows and, on a phone, pads a short list with an empty footer so the table can scroll
// until the strip is at the top. Without the padding the table would be too short to rest there.
void EventManagerDetailViewController::showListRows(bool toStrip) {
  if (!detailTable) return;
  // About keeps its web view as the footer, so it must not get the filler; iPad leaves the cover
  // in place.
  if (!coverScrollsAway_ || selectedTabIndex == kAbout || !topView || !coverPhotoView) {
    detailTable->reloadData();
    return;
  }
  const double cover = coverPhotoView->frame().height();
  double rows = 0;
  // Uses the same methods the table calls, so the sum agrees with the rows it will show.
  const int count = numberOfRowsInSection(*detailTable, 0);
  for (int row = 0; row < count; ++row) rows += heightForRowAtIndexPath(*detailTable, {0, row}).value_or(rowHeight);
  // The header is the cover and the strip, and the failure notice while it shows.
  const auto header = detailTable->tableHeaderView();
  const double strip = (header ? header->frame().height() : topView->frame().height()) - cover;
  // With two people going on a phone there are three rows of 48: 372 - 48 - 144 = 180. The content
  // is then 158 + 144 + 180 = 482 high, which lets it scroll by 482 - 372 = 110, the cover's
  // height. Eight rows give a negative figure, so room is 0 and no footer is set.
  const double room = std::max(0.0, detailTable->bounds().height() - strip - rows);
  if (!listFiller_) listFiller_ = std::make_shared<platform::View>();
  listFiller_->setFrame(platform::Rect(0, 0, detailTable->bounds().width(), room));
  // Setting the footer lays the rows out anew.
  detailTable->setTableFooterView(room > 0 ? listFiller_ : nullptr);
  // Comes after the footer, as the content may be too short for this offset until then. Callers
  // that merely refresh pass false and keep the reader's position.
  if (toStrip) detailTable->setContentOffset({0, cover});
}

int EventManagerDetailViewController::numberOfRowsInSection(platform::TableView&, int) {
  switch (selectedTabIndex) {
    case kComments:
      return static_cast<int>(event_comments.size());
    case kAttend:
      // One row more than the list, so the tab has a row even when nobody is going.
      return static_cast<int>(event_goings.size()) + 1;
    case kGallery:
      // A failed load drops row 1, the one that opens the photos when tapped.
      return failedLoads_.contains("photo_list") ? 1 : 2;
    default:
      return 0;
  }
}

std::shared_ptr<platform::TableViewCell> EventManagerDetailViewController::cellForRowAtIndexPath(
    platform::TableView& table, platform::IndexPath path) {
  switch (selectedTabIndex) {
    case kComments:
      // A row beyond the list gets a blank cell from the end of the method instead of reading past
      // the vector.
      if (path.row < static_cast<int>(event_comments.size())) return commentCell(path.row);
      break;
    case kAttend:
      // The comparison is <= because of the extra row: two entries make rows 0, 1 and 2 valid.
      if (path.row <= static_cast<int>(event_goings.size())) return attendCell(table, path.row);
      break;
    case kGallery:
      return galleryCell(table, path.row);
    default:
      break;
  }
  return std::make_shared<platform::TableViewCell>();
}

std::optional<double> EventManagerDetailViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                               platform::IndexPath path) {
  // Comments are measured one by one against the view's width; other rows share the height
  // DidSelectTab chose.
  if (selectedTabIndex == kComments && path.row < static_cast<int>(event_comments.size()))
    return heightForRowOfComment(event_comments[static_cast<std::size_t>(path.row)], view()->frame().width());
  return rowHeight;
}

void EventManagerDetailViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  if (selectedTabIndex == kGallery && path.row == 1) openEventPhotos();
}

void EventManagerDetailViewController::childViewDidAppear(bool) {
  // Choosing the current tab again reloads its list, so changes made in the child view can appear.
  // About has no list to refresh.
  if (selectedTabIndex != kAbout) DidSelectTab(selectedTabIndex, "");
}

void EventManagerDetailViewController::viewDidAppear(bool animated) {
  ParentDetailViewController::viewDidAppear(animated);
  if (detailTable) detailTable->backgroundColor = evenRowColor;
  std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
  auto plus = [weak] {
    if (auto self = weak.lock()) self->handlePlus();
  };
  auto shell = appDelegate();
  // Without a shell, or with the older one, the plus goes into the navigation item and the ad is
  // hidden; otherwise the shell puts the button in its own header.
  if (!shell || shell->olderVersionOfApp()) {
    navigationItem()->rightBarButtonItem =
        std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Add, plus);
    if (auto root = rootController()) root->hideAdView();
  } else {
    shell->addNavigationBarButtonLeftWithType(kHeaderAddType, "", plus);
  }
}

void EventManagerDetailViewController::viewDidDisappear(bool animated) {
  ParentDetailViewController::viewDidDisappear(animated);
  if (!tabBarLayout()) return;
  if (auto root = rootController()) root->showAdView();
}

void EventManagerDetailViewController::viewDidUnload() {
  bottomToolBarView.reset();
  infoView.reset();
  // A picture that arrives after the unload must not be reported to a page whose views are gone.
  if (backgroundImageView) backgroundImageView->delegate.reset();
  ParentDetailViewController::viewDidUnload();
}

// Joins day and time into one string for the formatter, so a timefrom of "18:30" ends up after a
// literal T. If either part is missing there is no start, rather than a guessed one.
std::optional<platform::Date> EventManagerDetailViewController::eventStart(const platform::Value& event) {
  std::string date = platform::stringValue(event, "date");
  std::string from = platform::stringValue(event, "timefrom");
  if (date.empty() || from.empty()) return std::nullopt;
  platform::DateFormatter formatter;
  formatter.setDateFormat("dd'-'MM'-'yyyy'T'HH':'mm");
  return formatter.dateFromString(date + "T" + from);
}

void EventManagerDetailViewController::handlePlus() {
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.boolForKey(kAskedForCalendar)) {
    addEventToCalendar();
    return;
  }
  std::weak_ptr<EventManagerDetailViewController> weak = sharedAs<EventManagerDetailViewController>();
  // The answer is not read: addEventToCalendar runs either way, and the result of saving decides
  // which alert the user sees.
  platform::EventStore().requestAccessToEntityType(platform::EntityType::Event,
                                                    [weak](bool, std::optional<platform::Error>) {
                                                      if (auto self = weak.lock()) self->addEventToCalendar();
                                                    });
}

void EventManagerDetailViewController::addEventToCalendar() {
  // Set before the save is tried, so later presses skip the permission request even if this one
  // fails.
  platform::UserDefaults::standard().setBool(kAskedForCalendar, true);
  platform::EventStore store;
  platform::CalendarEvent adding;
  adding.title = platform::stringValue(cur_event, "title");
  adding.startDate = eventStart(cur_event);
  // The end is one hour after the start, 18:30 to 19:30, and stays unset when there is no start.
  if (adding.startDate) adding.endDate = adding.startDate->addingSeconds(3600);
  // The offset is in seconds relative to the start: -1800 is half an hour before.
  adding.addAlarm(platform::EventAlarm{-1800});
  adding.calendarIdentifier = store.defaultCalendarForNewEvents().calendarIdentifier;
  // saveEvent's result tests true when the save failed, so this is the failure branch.
  if (store.saveEvent(adding, platform::EventSpan::ThisEvent)) {
    // The user pressed "+": a calendar that refused the event must say so.
    showEventAlert("Not Added", "This Event could not be added to your calendar.");
    return;
  }
  showEventAlert("Completed", "This Event is added in your calendar.");
}

}  // namespace zv
