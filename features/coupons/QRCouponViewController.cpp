/*
 * Lists the QR coupons and counts check-ins from scanned codes. Feed rows supply what the list
 * shows, while progress is kept in database records and mirrored in m_coupons, which is rebuilt
 * from the records when the list appears, when a feed arrives and after a scan. camera() opens the
 * scanner, in a popover on a tablet and as a modal screen elsewhere, and both scanner callbacks
 * end in closeScanner. A scan is counted and saved before the table is rebuilt and the result
 * shown.
 */
#include "features/coupons/QRCouponViewController.h"

#include "features/coupons/CouponListOpening.h"
#include "features/coupons/CouponTableCell.h"
#include "features/coupons/QRCouponDetailViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/images/PhotoPicker.h"
#include "framework/screens/DetailTableViewContoller.h"
#include "framework/screens/ListRows.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

// Null when there is no shell, so callers test the result or hand it on to the coupons helpers as
// it is.
ZembraaAppDatabase* qrCouponDatabase() {
  auto shell = appDelegate();
  return shell ? shell->database() : nullptr;
}

std::string qrSetting(const std::string& key) {
  return platform::stringValue(platform::UserDefaults::standard().objectForKey("settings"), key);
}

}  // namespace

// pending_ holds the only lasting reference to the token, and the queued hide has just a weak one.
// Dropping or replacing the token is therefore enough to call the hide off, with no timer to
// cancel.
void ScannerMusicBar::hideAfter(double seconds) {
  auto token = std::make_shared<int>(0);
  pending_ = token;
  std::weak_ptr<int> weak = token;
  auto hide = [weak] {
    // Fails once the scanner has closed, a newer hide has been asked for or the owner is gone, and
    // the late call then does nothing.
    if (!weak.lock()) return;
    platform::Application::shared().setStatusBarHidden(false);
    if (auto shell = appDelegate()) shell->showMusicPlayer(false);
  };
  // Zero or less hides at once, within this call, and not on a later turn of the run loop.
  if (seconds <= 0) {
    hide();
    return;
  }
  platform::RunLoop::main().postAfter(platform::Duration(seconds), hide);
}

void ScannerMusicBar::scannerClosed() {
  // Without this, a scanner closed after one second would see the player shown and then hidden
  // again when the two seconds ran out.
  pending_.reset();
  if (auto shell = appDelegate()) shell->showMusicPlayer(true);
}

std::string QRCouponViewController::couponsFeedURL() {
  return ContentRequest::feedURL("qrcoupons", ContentRequest::standardArgs(0, ContentRequest::kAppCodeArg));
}

void QRCouponViewController::viewDidLoad() {
  logMessages = false;
  // 2592000 seconds, which is 30 days.
  cacheExpiry = kCacheSeconds;
  showReloadButton = false;
  feedURL = couponsFeedURL();
  masterTableCellClass = CouponTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  m_coupons.clear();
  // The feed address, cell class and cache time above are set first, so that they are in place
  // when the base class runs its own loading.
  PullToRefreshTableViewController::viewDidLoad();
  auto info = std::make_shared<platform::Button>(platform::ButtonType::InfoLight, platform::Rect(0, 0, 22, 22));
  info->accessibilityLabel = "Info";
  // The button belongs to this screen's navigation item, so a strong pointer in its action would
  // keep the screen alive through its own button.
  std::weak_ptr<QRCouponViewController> weak = sharedAs<QRCouponViewController>();
  info->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->infoButtonAction();
  });
  // In the tab-bar layout, viewDidAppear puts the camera button in this place. In the other layout
  // the camera goes to the left and this one stays.
  navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(info);
}

void QRCouponViewController::viewDidAppear(bool animated) {
  // The tab-bar layout opens a single coupon again each time the list is back.
  if (!appDelegate() || appDelegate()->olderVersionOfApp()) firstTimeInside = false;
  std::weak_ptr<QRCouponViewController> weak = sharedAs<QRCouponViewController>();
  auto open = [weak] {
    if (auto self = weak.lock()) self->camera();
  };
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp()) {
    auto button = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Camera, open);
    button->accessibilityLabel = "Camera";
    navigationItem()->rightBarButtonItem = button;
  } else {
    shell->addNavigationBarButtonLeftWithType(15, "", open);
  }
  // Runs before the base class so that the rows already show progress made on a coupon's page
  // while the list was covered.
  childViewDidAppear(animated);
  PullToRefreshTableViewController::viewDidAppear(animated);
}

void QRCouponViewController::childViewDidAppear(bool) {
  reloadDatabaseRecordsForQRCoupons();
  if (masterTableView) masterTableView->reloadData();
}

void QRCouponViewController::reloadDatabaseRecordsForQRCoupons() {
  // Without a database the table keeps what it had.
  if (auto database = qrCouponDatabase()) m_coupons = coupons::qrTableFromRecords(database);
}

void QRCouponViewController::didFinishFeed(const std::vector<const platform::Value*>& rows) {
  PullToRefreshTableViewController::didFinishFeed(rows);
  auto database = qrCouponDatabase();
  // The table starts from the stored records and the feed's rows are merged in afterwards, so
  // check-ins already counted are there before the server's list is applied.
  if (database) m_coupons = coupons::qrTableFromRecords(database);
  for (const platform::Value* row : rows)
    if (row) coupons::mergeQrRow(database, m_coupons, *row);
  if (masterTableView) masterTableView->reloadData();
}

void QRCouponViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                          const platform::Value& item, platform::IndexPath indexPath) {
  // The first row filled after a pull to refresh ends the refreshing state.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<CouponTableCell>(cell);
  if (!row) return;
  row->lblName->text = platform::stringValue(item, "title");
  row->accessoryType = platform::TableViewCellAccessoryType::None;
  // A cell may come back from another coupon, so the counter is cleared before the early return
  // for the placeholder row and for rows without a record.
  row->lblCheckins->text = "";
  if (row->lblName->text == coupons::kNoCouponsTitle) return;
  auto database = qrCouponDatabase();
  auto record = database ? database->getQRCouponObject(platform::stringValue(item, "id")) : nullptr;
  // For example, a target of 3 with 2 left gives "1/3", and 0 left gives "Unlocked!".
  if (record) row->lblCheckins->text = coupons::qrRowCounter(*record);

  // Filling a row can also open its page, which is how a lone coupon opens without a tap. The
  // placeholder row has already returned, so it cannot open one.
  coupons::openFilledRowByItself(*this, item, indexPath, &QRCouponViewController::moveToCouponDetailViewInBackGround);
}

void QRCouponViewController::moveToCouponDetailViewInBackGround(platform::IndexPath indexPath) {
  coupons::openCouponPageSoon(*this, indexPath);
}

// Gives null, and opens nothing, for a position without a row and for the placeholder row.
// Otherwise the new page gets its row, record, flag and title before it goes on screen.
std::shared_ptr<QRCouponDetailViewController> QRCouponViewController::moveToCouponsDetailViewController(
    int section, int row, bool isOneRowOnly) {
  const platform::Value* found = listings::rowAt(*this, platform::IndexPath{section, row});
  if (!found) return nullptr;
  const platform::Value& item = *found;
  if (platform::stringValue(item, "title") == coupons::kNoCouponsTitle) return nullptr;
  auto page = std::make_shared<QRCouponDetailViewController>();
  page->masterData = item;
  if (auto database = qrCouponDatabase())
    page->managedObject = database->getQRCouponObject(platform::stringValue(item, "id"));
  page->onlyOneRow = isOneRowOnly;
  page->setTitle(platform::stringValue(item, "title"));
  listings::openScreen(*this, page);
  return page;
}

std::string QRCouponViewController::formatTwitterUpdate() {
  // This tab's tweet is not translated.
  return utf8DataWithFormat("I just checked into %@ using their mobile app, check it out! %@", qrSetting("AppName"),
                            qrSetting("AppStoreURL"));
}

void QRCouponViewController::showAlert(const std::string& title, const std::string& message, bool tellFriends) {
  std::vector<std::string> others;
  // OK is the cancel button, so Tell Friends is the only other choice, which
  // didDismissWithButtonIndex relies on.
  if (tellFriends) others.push_back(localizedString("Tell Friends"));
  auto alert = std::make_shared<platform::AlertView>(title, message, weakAs<platform::AlertViewDelegate>().lock(),
                                                     localizedString("OK"), others);
  alert->show();
}

void QRCouponViewController::camera() {
  // The tests run from left to right, so front() is not called on an empty list of sections or an
  // empty first section. A loaded list counts as empty when its first row is the placeholder.
  bool none = tableIsEmpty || masterData.empty() || masterData.front().empty() ||
              platform::stringValue(masterData.front().front(), "title") == coupons::kNoCouponsTitle;
  if (none) {
    showAlert(localizedString("No coupons"), localizedString("Currently there are no coupons available"), false);
    return;
  }
  // Comes after the coupon check, so a device without a camera and without coupons is told about
  // the coupons.
  if (!platform::ImagePickerController::isSourceTypeAvailable(platform::ImagePickerSourceType::Camera)) {
    showAlert(localizedString("No Camera"), localizedString("To use QR Coupons you need a camera on your device"),
              false);
    return;
  }
  scanner = std::make_shared<platform::ZXingWidgetController>(weakAs<platform::ZXingDelegate>(), true, false);
  // If the bundle lacks the sound file, the scanner's own setting is left alone.
  if (auto sound = platform::Bundle::mainBundle()->pathForResource("beep-beep", "wav")) scanner->soundToPlay = *sound;
  auto shell = appDelegate();
  if (platform::Screen::main().isPad()) {
    popOverController = std::make_shared<platform::PopoverController>(scanner);
    popOverController->popoverContentSize = platform::Size{320, 480};
    // Only this layout has the camera button as the right bar item to point at. Otherwise the
    // popover points at a zero-sized spot in the view's top right corner.
    if (!shell || shell->olderVersionOfApp()) {
      popOverController->presentFromBarButtonItem(navigationItem()->rightBarButtonItem,
                                                  platform::PopoverArrowDirectionAny, true);
    } else {
      popOverController->presentFromRect(platform::Rect(view()->bounds().width(), 0, 0, 0), view(),
                                         platform::PopoverArrowDirectionUp, true);
    }
    // Over a popover the player is hidden at once, while the modal scanner below gives it
    // kPhoneHideDelay first.
    musicBar_.hideAfter(0);
    return;
  }
  presentModalViewController(scanner);
  musicBar_.hideAfter(kPhoneHideDelay);
}

void QRCouponViewController::closeScanner() {
  // camera() makes a popover only on a tablet, so its presence tells how the scanner was shown. It
  // is cleared here so that the next closing does not act on an old one.
  if (popOverController) {
    popOverController->dismissPopover(true);
    popOverController.reset();
  } else if (scanner) {
    dismissModalViewController(false);
  }
  scanner.reset();
  musicBar_.scannerClosed();
}

void QRCouponViewController::zxingControllerDidScanResult(platform::ZXingWidgetController&,
                                                          const std::string& result) {
  auto database = qrCouponDatabase();
  // The whole table is checked, not one row: scanning a code shared by coupons with 3 and 1
  // check-ins left takes them to 2 and 0 together.
  coupons::CheckinOutcome outcome = coupons::scanAll(database, m_coupons, result, platform::Date::now());
  if (database) database->saveContext();
  // Rebuilt after the save, so the rows and the next scan work from the stored counters.
  reloadDatabaseRecordsForQRCoupons();
  if (masterTableView) masterTableView->reloadData();
  coupons::CheckinReport report = coupons::qrReport(outcome);
  showAlert(report.title, report.message, true);
  closeScanner();
}

// Cancelling counts nothing and shows no alert. The player still comes back through closeScanner.
void QRCouponViewController::zxingControllerDidCancel(platform::ZXingWidgetController&) { closeScanner(); }

std::shared_ptr<DetailTableViewContoller> QRCouponViewController::infoButtonAction() {
  return DetailTableViewContoller::openHelp(
      *this, *this, {"Scan QR codes", "Unlock coupons", "Present to the business", "Redeem your coupon"});
}

void QRCouponViewController::didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) {
  // Reached for each of this screen's alerts, but those without Tell Friends have only the cancel
  // button and so do not start sharing.
  if (buttonIndex != alert.cancelButtonIndex) btnTellFriend();
}

}  // namespace zv
