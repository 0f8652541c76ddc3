/*
 * Runs the QR tab: it scans a code with the camera, stores the text, opens it as a web address or
 * as plain text, and lists earlier scans. The scanner reports back through delegate calls, and a
 * result is saved, re-read into historyRecords, and opened after the scanner has closed.
 * historyRecords is a copy of the database's texts that feeds the table, so changes to one must
 * reach the other. The pending task that hides the mini player is cancelled whenever the scanner
 * closes. Phone or tablet, and tab bar or grid, decide how the scanner is shown and where the bar
 * buttons go.
 */
#include "features/loyalty/QRViewController.h"

#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/helpers/HtmlEscape.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/shell/AppShell.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/screens/DetailTableViewContoller.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/screens/WebViewController.h"
#include "framework/store/ObjectStore.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/media/CameraFrameSource.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// The screen's interface file: the explanation over two colour bands, the
// scan button (tag 1) and the history below.
std::shared_ptr<platform::View> buildScannerScreen(platform::Responder& owner, bool pad) {
  // The phone and tablet layouts differ only in this frame; the rest is derived from its width and
  // height. The text labels, for instance, start at 100 and are w - 110 wide, which leaves 10
  // points at the right: 210 wide on a phone.
  Rect frame = pad ? Rect(0, 0, 768, 911) : Rect(0, 0, 320, 367);
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  // An owner of another class gets the bare white view, as there are no outlets to fill.
  auto* s = dynamic_cast<QRViewController*>(&owner);
  if (!s) return view;
  const double w = frame.width();
  s->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, w, frame.height()));
  s->imgBackground->contentMode = platform::ContentMode::ScaleAspectFill;
  s->imgBackground->clipsToBounds = true;
  view->addSubview(s->imgBackground);
  // The bands cover 0 to 100 and 100 to 156, and the table starts at 156; changing one height
  // means moving what lies below it. On a phone the table gets 367 - 156 = 211 points.
  s->oddView = std::make_shared<platform::View>(Rect(0, 0, w, 100));
  s->oddView->alpha = 0.85;
  view->addSubview(s->oddView);
  s->evenView = std::make_shared<platform::View>(Rect(0, 100, w, 56));
  s->evenView->alpha = 0.85;
  view->addSubview(s->evenView);
  s->imgBarCoder = std::make_shared<platform::ImageView>(Rect(10, 10, 80, 80));
  s->imgBarCoder->backgroundColor = platform::Color::whiteColor();
  view->addSubview(s->imgBarCoder);
  s->lblFindQRCode = std::make_shared<platform::Label>(Rect(100, 8, w - 110, 22));
  s->lblFindQRCode->font = platform::Font::boldSystemFont(17);
  s->lblFindQRCode->backgroundColor = platform::Color::clear();
  view->addSubview(s->lblFindQRCode);
  s->lblDetailQRCode = std::make_shared<platform::Label>(Rect(100, 30, w - 110, 66));
  s->lblDetailQRCode->font = platform::Font::systemFont(13);
  s->lblDetailQRCode->numberOfLines = 0;
  s->lblDetailQRCode->backgroundColor = platform::Color::clear();
  view->addSubview(s->lblDetailQRCode);
  s->btnScanQRCode = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect,
                                                        Rect((w - 200) / 2, 108, 200, 40));
  // populateFromDetail finds the button by this tag when its picture arrives.
  s->btnScanQRCode->tag = QRViewController::kScanButtonTag;
  // The screen owns the button and the button owns this handler, so a strong reference here would
  // keep the screen alive for good.
  std::weak_ptr<QRViewController> weak = s->sharedAs<QRViewController>();
  s->btnScanQRCode->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->scanCode();
  });
  view->addSubview(s->btnScanQRCode);
  s->detailTableView = std::make_shared<platform::TableView>(Rect(0, 156, w, frame.height() - 156),
                                                             platform::TableViewStyle::Plain);
  // The table alone takes up a change in the view's height; the bands above keep theirs.
  s->detailTableView->autoresizingMask = platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(s->detailTableView);
  return view;
}

// Gives nullptr when there is no shell, and callers then skip the storage step, so the screen
// still works without a history.
ZembraaAppDatabase* recordsDatabase() {
  auto shell = appDelegate();
  return shell ? shell->database() : nullptr;
}

}  // namespace

// The tab's id and row colours are handed over here because viewDidLoad reads both, for the feed's
// arguments and for the two bands; they must be set before the view loads.
void QRViewController::registerClass() {
  TabScreenRegistry::add<QRViewController>([](QRViewController& screen, const TabScreenRegistry::Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.takeRowColours(tab.root);
  });
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildScannerScreen(o, false); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildScannerScreen(o, true); });
}

// The device is asked once, at construction, so the layout does not change for a screen that
// already exists.
QRViewController::QRViewController()
    : AMDetailViewController(platform::Device::isPad() ? kPadInterfaceFile : kPhoneInterfaceFile) {}

QRViewController::~QRViewController() {
  // Zero means that no task was posted or that closeScanner has cancelled it.
  if (hideMusicBarTask_) platform::RunLoop::main().cancel(hideMusicBarTask_);
  listings::dropLoader(feedPictureLoader);
}

// --- texts

std::string QRViewController::scannedText(const std::string& result) {
  return result.rfind("www", 0) == 0 ? "http://" + result : result;
}

bool QRViewController::isWebAddress(const std::string& text) {
  for (std::string_view scheme : {"http://", "https://"})
    if (text.size() > scheme.size() && platform::equalsIgnoringAsciiCase(text.substr(0, scheme.size()), scheme))
      return true;
  return false;
}

// The text goes into HTML and has to be escaped here, since openText passes the scanned text on as
// it is.
std::string QRViewController::textPage(const std::string& text) {
  return "<meta name='viewport' content='width=320' /> " + htmlEscaped(text) + " ";
}

// --- screen

void QRViewController::viewDidLoad() {
  // The feed's address and arguments are set before the base class's viewDidLoad is called further
  // down, so that it finds them ready.
  feedArgs = ContentRequest::standardArgs(tab_id);
  feedURL = ContentRequest::address("qr_reader");
  // Without its feed the screen is half built: a failed load says so, with a retry.
  showsLoadFailure = true;
  logMessages = false;
  if (oddView) oddView->backgroundColor = oddRowColour;
  if (evenView) evenView->backgroundColor = evenRowColour;
  if (lblFindQRCode) {
    lblFindQRCode->textColor = oddRowTextColour;
    lblFindQRCode->text = localizedString("Find a QR code?");
  }
  if (lblDetailQRCode) {
    lblDetailQRCode->textColor = oddRowTextColour;
    lblDetailQRCode->text = localizedString(
        "Scan the code with QR scanner and get linked directly to content or unlock hidden items.");
  }
  if (imgBarCoder) {
    imgBarCoder->layer.borderColor = platform::Color::whiteColor();
    imgBarCoder->layer.borderWidth = 2;
    // The decoded picture is handed over through a callback. Holding the view weakly means that a
    // screen closed in the meantime is not kept alive, and a failed decode leaves the view without
    // a picture.
    std::weak_ptr<platform::ImageView> target = imgBarCoder;
    decodeBundleImage("qrcode-sample.png", [target](std::shared_ptr<platform::Image> image) {
      if (auto v = target.lock(); v && image) v->image = image;
    });
  }
  if (btnScanQRCode) {
    // The settings' button text colour is for the button's picture, which
    // comes with the feed; until then (or when the feed fails) the white
    // button keeps its own dark title rather than white on white.
    btnScanQRCode->setTitle(localizedString("Scan a QR code"));
  }
  if (detailTableView) {
    detailTableView->backgroundColor = platform::Color::clear();
    auto footer = std::make_shared<platform::View>(Rect(0, 0, 320, 10));
    footer->backgroundColor = platform::Color::clear();
    detailTableView->setTableFooterView(footer);
    detailTableView->setDataSource(weakAs<platform::TableViewDataSource>().lock());
    detailTableView->setDelegate(weakAs<platform::TableViewDelegate>().lock());
  }
  // The table stays empty until viewDidAppear reads the database.
  historyRecords.clear();
  AMDetailViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
}

// Runs at each appearance, so a return from a page or from help rebuilds the buttons and reads the
// history again.
void QRViewController::viewDidAppear(bool animated) {
  AMDetailViewController::viewDidAppear(animated);
  installBarButtons();
  reloadDatabaseRecordsForQRCoupons();
}

void QRViewController::installBarButtons() {
  std::weak_ptr<QRViewController> weak = sharedAs<QRViewController>();
  helpButton = std::make_shared<platform::BarButtonItem>(localizedString("Help"), platform::BarButtonItemStyle::Bordered,
                                                         [weak] {
                                                           if (auto self = weak.lock()) self->moveToNextView();
                                                         });
  // The buttons are made anew at each appearance while the table may still be in editing mode, so
  // the title follows the table instead of starting at "Edit".
  const bool editing = detailTableView && detailTableView->isEditing();
  editButton = std::make_shared<platform::BarButtonItem>(localizedString(editing ? "Done" : "Edit"),
                                                         platform::BarButtonItemStyle::Bordered, [weak] {
                                                           if (auto self = weak.lock()) self->editTable();
                                                         });
  // No taller than the navigation bar: a holder of 48 points stood out of
  // it by two at either edge and left a line over the status bar.
  auto toolbar = std::make_shared<platform::Toolbar>(Rect(0, 0, 110, 44));
  // Kept so that editTable can ask for a new layout when the button's title changes.
  barToolbar_ = toolbar;
  toolbar->backgroundColor = platform::Color::clear();
  toolbar->setItems({std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr),
                     helpButton, editButton});
  // With a tab bar the buttons become the screen's own right bar item and take the navigation
  // bar's tint. Otherwise they are given a background from the settings and handed to the shell's
  // bar.
  if (tabBarLayout()) {
    auto holder = std::make_shared<platform::View>(Rect(0, 0, 115, 44));
    holder->clipsToBounds = true;
    holder->backgroundColor = platform::Color::clear();
    if (auto navigation = navigationController()) toolbar->tintColor = navigation->navigationBar()->tintColor;
    holder->addSubview(toolbar);
    navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(holder);
    return;
  }
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  std::string barColour = platform::stringValue(settings, "NavigationBarColor");
  auto holder = std::make_shared<platform::View>(Rect(0, 0, 95, 44));
  holder->backgroundColor = platform::Color::clear();
  toolbar->tintColor = Commons::colorWithHexString(barColour);
  auto shell = appDelegate();
  // The holder is filled from back to front: the header picture, the tinted band, then the
  // toolbar. In another order the band would cover the buttons or the picture would hide the band.
  if (shell && shell->headerImage) {
    auto header = std::make_shared<platform::ImageView>(shell->headerImage);
    header->setFrame(Rect(0, 0, view()->bounds().width(), 44));
    header->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
    holder->addSubview(header);
  }
  auto band = std::make_shared<platform::View>(Rect(0, 0, 115, 44));
  band->backgroundColor = Commons::colorWithHexString(barColour);
  // The setting is a percentage: 40 gives an alpha of 0.4. Zero or less gives 0, which leaves the
  // band invisible.
  double opacity = platform::doubleValue(settings, "nav_tint_opacity");
  band->alpha = opacity > 0 ? opacity / 100 : 0;
  holder->addSubview(band);
  holder->addSubview(toolbar);
  shell->addNavigationBarButtonWithItem(std::make_shared<platform::BarButtonItem>(holder));
}

// Applies the feed's reply: the background picture, then the scan button's picture. Before the
// view is loaded there is nothing to apply it to, so it returns.
void QRViewController::populateFromDetail() {
  if (!isViewLoaded()) return;
  startFeedPicture(detailData, imgBackground, false);

  // The scan button: the root controller's custom picture, else the reply's.
  auto root = rootController();
  // This picture wins: when the root controller has one, the reply's CustomButton is not even
  // decoded.
  std::shared_ptr<platform::Image> rootPicture = root ? root->customButtonImage : nullptr;
  std::weak_ptr<QRViewController> weak = sharedAs<QRViewController>();
  // Shared by both sources, because the root's picture is at hand while the reply's has to be
  // decoded first. By the time it is called the screen may be gone or the decode may have failed,
  // hence the checks.
  auto apply = [weak](std::shared_ptr<platform::Image> picture) {
    auto self = weak.lock();
    if (!self || !picture || !self->isViewLoaded()) return;
    if (auto button = std::dynamic_pointer_cast<platform::Button>(self->view()->viewWithTag(kScanButtonTag))) {
      // The cap of 12 keeps the picture's ends from being distorted when it is widened to the
      // button. The title colour is set along with the picture, so the two change together.
      button->setBackgroundImage(picture->stretchable(12, 0));
      button->setTitleColor(ObjectStore::objectStore().get<platform::Color>("ButtonTextColor"));
    }
  };
  const Value* custom = platform::find(detailData, "CustomButton");
  if (!rootPicture && custom && custom->is_string()) {
    const std::string& text = custom->get_ref<const std::string&>();
    // A text that holds no inline image leaves the button as it was built.
    if (!ContentRequest::holdsInlineImage(text)) return;
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(text)) decodeImageData(std::move(*bytes), apply);
    return;
  }
  // Without a picture from the root this passes nullptr, which apply ignores, so the button keeps
  // its plain look.
  apply(rootPicture);
}

// --- scanning

void QRViewController::scanCode() {
  // Checked before anything is created, so that without a camera there is no scanner to close and
  // no mini player to bring back.
  if (!platform::CameraFrameSource::isAvailable()) {
    auto alert = std::make_shared<platform::AlertView>(
        localizedString("No Camera"), localizedString("To use QR Coupons you need a camera on your device"),
        weakAs<platform::AlertViewDelegate>().lock(), localizedString("OK"));
    alert->show();
    return;
  }
  const bool pad = platform::Device::isPad();
  // On a tablet the scan button stays within reach while the popover is open, so a second tap
  // counts as a cancel instead of opening another scanner.
  if (pad && popOverController && popOverController->isPopoverVisible()) {
    scannerCancelled();
    return;
  }
  scanner = std::make_shared<platform::ZXingWidgetController>(weakAs<platform::ZXingDelegate>(), true, false);
  // The sound is optional; if the bundle lacks it, the scanner is shown all the same.
  if (auto sound = platform::Bundle::mainBundle()->pathForResource("beep-beep", "wav")) scanner->soundToPlay = *sound;
  if (pad) {
    popOverController = std::make_shared<platform::PopoverController>(scanner);
    popOverController->setDelegate(weakAs<platform::PopoverControllerDelegate>().lock());
    popOverController->popoverContentSize = platform::Size{320, 480};
    Rect b = view()->bounds();
    // The popover is anchored to a point, the middle of the view at the scan button's lower edge.
    // With a view 768 wide and the button at 108 with a height of 40, that is (384, 148).
    double bottom = btnScanQRCode ? btnScanQRCode->frame().maxY() : 0;
    popOverController->presentFromRect(Rect(b.width() / 2, bottom, 0, 0), view(), platform::PopoverArrowDirectionAny,
                                       true);
  } else {
    ContainerModalRouting::present(*this, scanner);
  }
  // Only a phone without the tab bar layout waits; a tablet, or a phone with tabs, gets a delay of
  // 0. Even then the task goes through the run loop, so the mini player is hidden after this
  // method has returned.
  const bool later = !pad && !tabBarLayout();
  std::weak_ptr<QRViewController> weak = sharedAs<QRViewController>();
  hideMusicBarTask_ = platform::RunLoop::main().postAfter(platform::Duration(later ? kPhoneGridMusicBarDelay : 0), [weak] {
    if (auto self = weak.lock()) self->hideMusicBar();
  });
}

void QRViewController::hideMusicBar() {
  platform::Application::shared().setStatusBarHidden(false);
  if (auto shell = appDelegate()) shell->showMusicPlayer(false);
}

// The one way to take the scanner down, used after a result and after a cancel. It brings nothing
// back itself: showing the mini player again is left to the callers.
void QRViewController::closeScanner() {
  // A scan or cancel before the mini player went away must not hide it after it came back.
  if (hideMusicBarTask_) platform::RunLoop::main().cancel(hideMusicBarTask_);
  hideMusicBarTask_ = 0;
  if (platform::Device::isPad()) {
    // The popover controller is kept after it closes, and scanCode asks its visibility at the next
    // tap to choose between opening and closing.
    if (popOverController) popOverController->dismissPopover(true);
  } else {
    auto shell = appDelegate();
    if (shell) shell->dismissModelViewInMasterContainer(false);
    // Whoever presented the scanner (the container or the controller that
    // fills the screen), it leaves with its presenter; gone already, nothing happens.
    if (scanner) scanner->dismissModalViewController(false);
  }
  // Released last, since the phone path above still needs it to dismiss itself.
  scanner.reset();
}

void QRViewController::zxingControllerDidScanResult(platform::ZXingWidgetController&, const std::string& result) {
  // The text is a string of its own, so it outlives the scanner, which closeScanner lets go before
  // openText uses it.
  std::string text = scannedText(result);
  // The order matters: the reload reads the database, so the save comes first, and the scanner has
  // to be gone before the page is opened over this screen.
  saveQRCodeInDataBase(text);
  reloadDatabaseRecordsForQRCoupons();
  closeScanner();
  openText(text);
  if (auto shell = appDelegate()) shell->showMusicPlayer(true);
}

void QRViewController::zxingControllerDidCancel(platform::ZXingWidgetController&) { scannerCancelled(); }

// Reached when the user taps outside the popover; the same clean-up as a cancel brings the mini
// player back.
void QRViewController::popoverControllerDidDismissPopover(platform::PopoverController&) { scannerCancelled(); }

void QRViewController::scannerCancelled() {
  closeScanner();
  if (auto shell = appDelegate()) shell->showMusicPlayer(true);
}

void QRViewController::saveQRCodeInDataBase(const std::string& text) {
  if (auto* database = recordsDatabase()) {
    // The same text may be stored more than once; each scan adds a record. The save that follows
    // is what makes it last beyond this run.
    database->addQRCodeObject(text);
    database->saveContext();
  }
}

void QRViewController::present(const std::shared_ptr<platform::ViewController>& screen) {
  listings::openScreen(*this, screen);
}

// Serves both a fresh scan and a tapped history row, and does not store anything, so reopening a
// row adds no record.
void QRViewController::openText(const std::string& text) {
  auto page = std::make_shared<WebViewController>();
  if (isWebAddress(text)) {
    // Set before the page is shown, so that it has its address when its view loads.
    page->strURL = text;
    present(page);
    return;
  }
  present(page);
  // Shown as written: a scanned text is never markup or script for the page.
  page->view();
  if (page->webview) page->webview->loadHTMLString(textPage(text));
}

// --- history

void QRViewController::reloadDatabaseRecordsForQRCoupons() {
  // Rebuilds the whole copy from the database, in the order the list comes in. With no database or
  // no list the table ends up empty. The table is reloaded last, when the rows it will ask for
  // exist.
  historyRecords.clear();
  if (auto* database = recordsDatabase())
    if (auto list = database->getQRCodeHistoryList())
      for (const auto& record : *list) historyRecords.push_back(record->stringValue("text"));
  if (detailTableView) detailTableView->reloadData();
}

int QRViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(historyRecords.size());
}

std::shared_ptr<platform::TableViewCell> QRViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                                  platform::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCell("Cell");
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "Cell");
  const int row = indexPath.row;
  // Every time, not only for a new cell: a reused cell comes from a row of the other parity.
  auto band = std::make_shared<platform::View>(Rect(0, 0, cell->frame().width(), kRowHeight));
  band->backgroundColor = rowColour(row);
  band->alpha = 0.6;
  cell->setBackgroundView(band);
  cell->textLabel()->backgroundColor = platform::Color::clear();
  cell->textLabel()->textColor = rowTextColour(row);
  // Guards against a row number that lies outside the list.
  if (row >= 0 && static_cast<std::size_t>(row) < historyRecords.size())
    cell->textLabel()->text = historyRecords[static_cast<std::size_t>(row)];
  if (tableView.isEditing()) {
    // The row's delete control, shown only while editing.
    cell->accessoryType = platform::TableViewCellAccessoryType::None;
    auto remove = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, Rect(0, 0, 64, 30));
    remove->setTitle(localizedString("Delete"));
    remove->setTitleColor(platform::Color::whiteColor());
    remove->backgroundColor = platform::Color::rgba(0.85, 0.15, 0.1);
    // The table holds the cell and the cell holds this button, so the handler refers to the table
    // weakly. The captured position stays right because commitEditingStyle reloads the table after
    // each deletion, which gives the remaining rows new handlers.
    std::weak_ptr<platform::TableView> table = tableView.sharedAs<platform::TableView>();
    remove->addTarget(platform::ControlEvent::TouchUpInside, [table, indexPath] {
      if (auto t = table.lock()) t->userDeleteRow(indexPath);
    });
    cell->setAccessoryView(remove);
  } else {
    // A reused cell may still carry the delete button from editing, so it is taken off explicitly.
    cell->setAccessoryView(nullptr);
    cell->accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  }
  return cell;
}

void QRViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= historyRecords.size()) return;
  // The stored text already went through scannedText when it was scanned, so it is opened as it
  // stands.
  openText(historyRecords[static_cast<std::size_t>(indexPath.row)]);
}

void QRViewController::editTable() {
  if (!detailTableView) return;
  const bool editing = !detailTableView->isEditing();
  // The mode is switched before the reload because cellForRowAtIndexPath asks the table whether it
  // is editing to choose between the delete button and the arrow.
  detailTableView->setEditing(editing, true);
  detailTableView->reloadData();
  if (editButton) editButton->title = localizedString(editing ? "Done" : "Edit");
  // "Done" and "Edit" differ in width, so the toolbar has to place its items again.
  if (barToolbar_) barToolbar_->setNeedsLayout();
}

platform::TableViewCellEditingStyle QRViewController::editingStyleForRowAtIndexPath(platform::TableView& tableView,
                                                                                    platform::IndexPath) {
  // Answering None outside editing is what rules out deleting a row by a swipe.
  return tableView.isEditing() ? platform::TableViewCellEditingStyle::Delete : platform::TableViewCellEditingStyle::None;
}

void QRViewController::commitEditingStyle(platform::TableView& tableView, platform::TableViewCellEditingStyle style,
                                          platform::IndexPath indexPath) {
  if (style != platform::TableViewCellEditingStyle::Delete) return;
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= historyRecords.size()) return;
  // Copied out because the entry is erased below. The database is asked to remove by text, not by
  // position; of two equal texts one record goes, and as they read the same the list on the screen
  // still matches.
  const std::string text = historyRecords[static_cast<std::size_t>(indexPath.row)];
  if (auto* database = recordsDatabase()) {
    database->removeQRCodeObject(text);
    database->saveContext();
  }
  // The copy is shortened in step with the database rather than read again, and the reload then
  // renumbers the rows.
  historyRecords.erase(historyRecords.begin() + indexPath.row);
  tableView.reloadData();
}

std::shared_ptr<DetailTableViewContoller> QRViewController::moveToNextView() {
  // The steps are given in reading order, and the help list numbers them 1 to 5 by position, so a
  // step added or moved here changes the numbers shown.
  return DetailTableViewContoller::openHelp(*this, *this,
                                            {"Find a QR code for this app.", "Make sure you have good lighting.",
                                             "Line up the camera view finder on the code.",
                                             "Wait for the camera to detect the code.",
                                             // Spelt as the strings bundle has it.
                                             "The app will display the scaned code."});
}

}  // namespace zv
