// The QR scanner tab: a camera scanner for any QR code, and the history of
// what was scanned, newest first, kept on the device. A scanned web address
// (or a text starting "www") opens in the in-app web view; any other text
// shows as a page there, as text. History rows open again, and Edit lets
// the user delete them. The screen's picture and the scan button's come
// from qr_reader.php; scanning and the history work without them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/shell/RowColours.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/media/ZXingWidgetController.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Toolbar.h"

namespace zv {

class DetailTableViewContoller;

class QRViewController : public AMDetailViewController,
                         public RowColours,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public platform::ZXingDelegate,
                         public platform::AlertViewDelegate,
                         public platform::PopoverControllerDelegate {
 public:
  ZV_CLASS_NAME(QRViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "QRViewController";
  static constexpr const char* kPadInterfaceFile = "QRViewController-iPad";
  static constexpr int kScanButtonTag = 1;
  static constexpr int kBackgroundTag = 1999;
  static constexpr double kRowHeight = 44;
  // The scanner opens before the mini player hides on a phone in the grid layout.
  static constexpr double kPhoneGridMusicBarDelay = 2.0;

  QRViewController();
  ~QRViewController() override;
  static void registerClass();

  int tab_id = 0;
  // The history texts, newest first, one a row.
  std::vector<std::string> historyRecords;
  std::shared_ptr<platform::BarButtonItem> editButton;
  std::shared_ptr<platform::BarButtonItem> helpButton;
  std::shared_ptr<platform::PopoverController> popOverController;
  // The scanner while it is open.
  std::shared_ptr<platform::ZXingWidgetController> scanner;

  // Outlets of the interface file.
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::ImageView> imgBarCoder;
  std::shared_ptr<platform::Label> lblFindQRCode;
  std::shared_ptr<platform::Label> lblDetailQRCode;
  std::shared_ptr<platform::Button> btnScanQRCode;
  std::shared_ptr<platform::View> oddView;
  std::shared_ptr<platform::View> evenView;

  // A scanned text as the history keeps it and opens it: "www..." gains "http://".
  static std::string scannedText(const std::string& result);
  // Only http and https addresses open as pages; every other text shows as text.
  static bool isWebAddress(const std::string& text);
  // The page that shows a text: the text escaped, so it shows as written.
  static std::string textPage(const std::string& text);

  void scanCode();
  void saveQRCodeInDataBase(const std::string& text);
  void hideMusicBar();
  void reloadDatabaseRecordsForQRCoupons();
  void editTable();
  // The numbered help list of scanning.
  std::shared_ptr<DetailTableViewContoller> moveToNextView();
  // Opens a scanned or listed text in the in-app web view.
  void openText(const std::string& text);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void populateFromDetail() override;
  // Under the heading and the scan button, which work without the feed.
  double loadFailureTop() const override { return detailTableView ? detailTableView->frame().y() : 0; }

  void zxingControllerDidScanResult(platform::ZXingWidgetController& controller, const std::string& result) override;
  void zxingControllerDidCancel(platform::ZXingWidgetController& controller) override;
  // A tap outside the scanner's popover (on the scan button too) closes it as Cancel does.
  void popoverControllerDidDismissPopover(platform::PopoverController& popover) override;

  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  platform::TableViewCellEditingStyle editingStyleForRowAtIndexPath(platform::TableView& tableView,
                                                                    platform::IndexPath indexPath) override;
  void commitEditingStyle(platform::TableView& tableView, platform::TableViewCellEditingStyle style,
                          platform::IndexPath indexPath) override;

 private:
  void closeScanner();
  // Closed without a scan: the mini player comes back.
  void scannerCancelled();
  void present(const std::shared_ptr<platform::ViewController>& screen);
  void installBarButtons();

  std::shared_ptr<platform::Toolbar> barToolbar_;
  platform::TaskId hideMusicBarTask_ = 0;
};

}  // namespace zv
