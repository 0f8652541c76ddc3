/*
 * Feeds a list of coupons and lets one button check in at all of them by position. Server rows and
 * the records store meet in m_coupons, which populateCell, showDistance, checkin and
 * displayErrorAlert read. The table is rebuilt from the records on each appearance, on a reply and
 * after a check-in, so changes have to reach the records first to survive a rebuild. Location
 * updates arrive on their own schedule; one that comes before the list has rows waits in
 * waitingLocation_ until didFinishFeed can show it.
 */
#include "features/coupons/CouponsViewController.h"

#include "features/coupons/CheckinPointsMap.h"
#include "features/coupons/CouponDetailViewController.h"
#include "features/coupons/CouponListOpening.h"
#include "features/coupons/CouponTableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/DetailTableViewContoller.h"
#include "framework/screens/ListRows.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace zv {
namespace {

// How far viewDidLoad lifts the check-in bar when the settings carry an ad id.
constexpr double kAdHeight = 50;

// Null when there is no shell or the shell has no database, so callers test the result or pass it
// to functions that accept null.
ZembraaAppDatabase* couponDatabase() {
  auto shell = appDelegate();
  return shell ? shell->database() : nullptr;
}

}  // namespace

std::string CouponsViewController::couponsFeedURL() {
  return ContentRequest::feedURL("coupons", ContentRequest::standardArgs(0, ContentRequest::kAppCodeArg));
}

void CouponsViewController::buildCheckinBar() {
  auto root = view();
  platform::Rect bounds = root->bounds();
  // The bar sits flush with the bottom edge: in a view 400 high, a bar 40 high would start at y
  // 360.
  checkinBar = std::make_shared<platform::Toolbar>(
      platform::Rect(0, bounds.height() - platform::Toolbar::kHeight, bounds.width(), platform::Toolbar::kHeight));
  checkinBar->tag = kCheckinBarTag;
  // The flexible top margin keeps the bar at the bottom when the view changes height, and the
  // flexible width keeps it spanning the view.
  checkinBar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  lblDistance = std::make_shared<platform::Label>(platform::Rect(0, 0, 200, 30));
  lblDistance->font = platform::Font::boldSystemFont(14);
  lblDistance->backgroundColor = platform::Color::clear();
  lblDistance->textColor = platform::Color::whiteColor();
  lblDistance->text = localizedString("Finding your location...");
  // This controller owns the button and the button owns its handler, so a strong capture would
  // form a cycle and neither would be released.
  auto weak = weakAs<CouponsViewController>();
  btnCheckin = std::make_shared<platform::BarButtonItem>(localizedString("Checkin"), platform::BarButtonItemStyle::Bordered,
                                                         [weak] {
                                                           if (auto self = weak.lock()) self->checkin();
                                                         });
  // The flexible space takes up the spare width, which puts the label at the left and the button
  // at the right.
  auto space = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr);
  checkinBar->setItems({std::make_shared<platform::BarButtonItem>(lblDistance), space, btnCheckin});
  root->addSubview(checkinBar);
  // A table that already exists gives up the bar's height, so its last rows do not end underneath
  // the bar.
  if (masterTableView) {
    platform::Rect table = masterTableView->frame();
    masterTableView->setFrame(
        platform::Rect(table.x(), table.y(), table.width(), table.height() - platform::Toolbar::kHeight));
  }
}

void CouponsViewController::viewDidLoad() {
  // These settings are assigned before the base viewDidLoad so that they are in place when it
  // runs.
  logMessages = false;
  cacheExpiry = kCacheSeconds;
  showReloadButton = false;
  feedURL = couponsFeedURL();
  masterTableCellClass = CouponTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  m_coupons.clear();
  buildCheckinBar();
  PullToRefreshTableViewController::viewDidLoad();

  // The count restarts with each load, which gives locationUpdate its full run of updates before
  // it lets go of the finder.
  locationFound = 0;
  auto finder = LocationManagerController::sharedInstance();
  finder->startLocationFinding();
  finder->setDelegate(weakAs<LocationManagerControllerDelegate>());

  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  if (platform::isNonEmptyString(settings, "AdWhirlID")) {
    // The bar moves up without changing height: from y 360 it would go to 310, leaving a strip 50
    // high below it.
    if (auto bar = view()->viewWithTag(kCheckinBarTag)) {
      platform::Rect at = bar->frame();
      bar->setFrame(platform::Rect(at.x(), at.y() - kAdHeight, at.width(), at.height()));
    }
  }
}

void CouponsViewController::viewDidUnload() {
  PullToRefreshTableViewController::viewDidUnload();
  // showDistance tests each of these for null, so a location arriving after the unload simply
  // skips them. The coupon table and any waiting location are kept.
  checkinBar.reset();
  lblDistance.reset();
  btnCheckin.reset();
}

void CouponsViewController::viewDidAppear(bool animated) {
  PullToRefreshTableViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  // Without the premium design, coming back to the list clears the mark that
  // moveToCouponsDetailViewController set when it opened a page.
  if (!shell || !shell->premiumDesignEnabled) firstTimeInside = false;
  auto weak = weakAs<CouponsViewController>();
  auto help = [weak] {
    if (auto self = weak.lock()) self->infoButtonAction();
  };
  // A missing shell takes the same path as an older version, so the other branch can use the shell
  // without testing it again.
  if (!shell || shell->olderVersionOfApp()) {
    auto info = std::make_shared<platform::Button>(platform::ButtonType::InfoLight, platform::Rect(0, 0, 22, 22));
    info->accessibilityLabel = "Info";
    info->addTarget(platform::ControlEvent::TouchUpInside, help);
    navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(info);
  } else {
    shell->addNavigationBarButtonLeftWithType(-1, "", help);
  }
  // Rebuilding on each appearance brings in counters that a coupon page changed in the records
  // while the list was covered.
  childViewDidAppear(animated);
}

void CouponsViewController::childViewDidAppear(bool) {
  // The table has to be rebuilt before the redraw, because populateCell takes its counters from
  // m_coupons.
  reloadDatabaseRecordsForCoupons();
  if (masterTableView) masterTableView->reloadData();
}

void CouponsViewController::reloadDatabaseRecordsForCoupons() {
  // Without a records store the table lives on what the reply merged.
  if (auto database = couponDatabase()) m_coupons = coupons::gpsTableFromRecords(database);
}

void CouponsViewController::didFinishFeed(const std::vector<const platform::Value*>& rows) {
  PullToRefreshTableViewController::didFinishFeed(rows);
  auto database = couponDatabase();
  // Starting from the records keeps stored coupons that the reply no longer lists; the rows are
  // then merged on top. With no database, the rows go into the table as it stands.
  if (database) m_coupons = coupons::gpsTableFromRecords(database);
  for (const platform::Value* row : rows)
    if (row) coupons::mergeGpsRow(database, m_coupons, *row);
  if (masterTableView) masterTableView->reloadData();
  if (waitingLocation_ && !tableIsEmpty) {
    // The value is copied out before the reset because showDistance takes a reference, which would
    // otherwise point into an emptied optional.
    auto location = *waitingLocation_;
    waitingLocation_.reset();
    showDistance(location);
  }
}

void CouponsViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                         const platform::Value& item, platform::IndexPath indexPath) {
  // A cell being filled while a refresh is still marked as running is what ends that refresh.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<CouponTableCell>(cell);
  if (!row) return;
  row->lblName->text = platform::stringValue(item, "title");
  std::string id = platform::stringValue(item, "id");
  auto entry = m_coupons.find(id);
  // The stored target, as the counter counts towards it: a target the
  // server changed later never reaches a stored coupon.
  std::string target = entry != m_coupons.end() ? entry->second.checkin_target
                                                : platform::stringValue(item, "checkin_target");
  // A coupon missing from the table counts as not started: with a target of 5 the counter is 5. A
  // stored coupon with 3 left passes 3 along with its stored target.
  long long counter = coupons::textInteger(entry != m_coupons.end() ? entry->second.checkins_left : target);
  row->lblCheckins->text = coupons::gpsRowCounter(counter, target);
  row->accessoryType = platform::TableViewCellAccessoryType::None;

  coupons::openFilledRowByItself(*this, item, indexPath, &CouponsViewController::moveToListController);
}

void CouponsViewController::moveToListController(platform::IndexPath indexPath) {
  coupons::openCouponPageSoon(*this, indexPath);
}

std::shared_ptr<CouponDetailViewController> CouponsViewController::moveToCouponsDetailViewController(
    int section, int row, bool isOneRowOnly) {
  // Returns null without opening anything when the list has no row at this position.
  const platform::Value* found = listings::rowAt(*this, platform::IndexPath{section, row});
  if (!found) return nullptr;
  const platform::Value& item = *found;
  auto page = std::make_shared<CouponDetailViewController>();
  page->setTitle(platform::stringValue(item, "title"));
  page->masterData = item;
  // The page's fields are filled before openScreen, so they are ready if its view loads at that
  // point. Without a database, managedObject is left as the page was built.
  if (auto database = couponDatabase()) page->managedObject = database->getCouponObject(platform::stringValue(item, "id"));
  page->onlyOneRow = isOneRowOnly;
  listings::openScreen(*this, page);
  firstTimeInside = true;
  return page;
}

void CouponsViewController::locationUpdate(const platform::Location& location) {
  auto finder = LocationManagerController::sharedInstance();
  // The test comes before the increment, so with a fix found the first six updates see 0 to 5 and
  // the seventh sees 6 and detaches this screen. That seventh update is still shown. Until a fix
  // is found the screen stays attached, however many updates arrive.
  if (locationFound >= 6 && finder->m_foundLocation) finder->setDelegate({});
  ++locationFound;
  if (tableIsEmpty || masterData.empty()) {
    // A later update overwrites an earlier one, so the newest location is the one shown when rows
    // arrive.
    waitingLocation_ = location;
    return;
  }
  showDistance(location);
}

void CouponsViewController::showDistance(const platform::Location& location) {
  // The distance and the highlight may come from different coupons: the label can show a point 120
  // m away that is out of range, while another coupon with a wider radius is in range at 300 m.
  auto nearest = coupons::nearestPoint(m_coupons, location.coordinate);
  // No check-in point anywhere: the label keeps saying it is looking.
  if (!nearest) return;
  // Once near enough, the button stays highlighted for the screen's life.
  if (nearest->anyInRange && btnCheckin) btnCheckin->style = platform::BarButtonItemStyle::Done;
  if (lblDistance) lblDistance->text = coupons::distanceText(nearest->metres);
  // The label's text has changed inside the bar, so the bar is asked to lay its items out again.
  if (checkinBar) checkinBar->setNeedsLayout();
}

void CouponsViewController::checkin() {
  auto finder = LocationManagerController::sharedInstance();
  // Both the flag and a position are required; lacking either, the user gets the same map and
  // alert as someone too far away.
  if (!finder->m_foundLocation || !finder->location) {
    displayErrorAlert();
    return;
  }
  auto database = couponDatabase();
  coupons::CheckinOutcome outcome =
      coupons::checkInAll(database, m_coupons, finder->location->coordinate, platform::Date::now());
  // Saved before the reload, which discards m_coupons and reads the counters back from the
  // records. Without a database the reload does nothing and the counts made in the table remain.
  if (database) database->saveContext();
  reloadDatabaseRecordsForCoupons();
  if (masterTableView) masterTableView->reloadData();
  coupons::CheckinReport report = coupons::gpsReport(outcome);
  if (report.notQuiteThere) {
    displayErrorAlert();
    return;
  }
  // This controller is the alert's delegate, so choosing Tell Friends reaches
  // didDismissWithButtonIndex.
  auto alert = std::make_shared<platform::AlertView>(report.title, report.message,
                                                     weakAs<platform::AlertViewDelegate>().lock(),
                                                     localizedString("OK"),
                                                     std::vector<std::string>{localizedString("Tell Friends")});
  alert->show();
}

std::shared_ptr<coupons::MapViewController> CouponsViewController::displayErrorAlert() {
  auto map = std::make_shared<coupons::MapViewController>();
  listings::openScreen(*this, map);
  for (const auto& [id, entry] : m_coupons)
    for (const auto& point : entry.locations)
      map->addLocation(std::strtof(point.latitude.c_str(), nullptr), std::strtof(point.longitude.c_str(), nullptr),
                       "Checkin Point", "");
  if (map->mapView) map->mapView->setShowsUserLocation(true);
  // No delegate is passed, so dismissing this alert cannot open the share sheet.
  auto alert = std::make_shared<platform::AlertView>(localizedString("Not Quite There"),
                                                     localizedString("You need to get closer to the location marked"),
                                                     nullptr, localizedString("OK"));
  alert->show();
  return map;
}

std::shared_ptr<DetailTableViewContoller> CouponsViewController::infoButtonAction() {
  return DetailTableViewContoller::openHelp(
      *this, *this, {"Check in", "Unlock coupons", "Present to the business", "Redeem your coupon"});
}

void CouponsViewController::didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) {
  // OK is the cancel button of the check-in alert, which leaves Tell Friends as the other choice.
  if (buttonIndex != alert.cancelButtonIndex) btnTellFriend();
}

}  // namespace zv
