/*
 * Shows one coupon whose check-ins are made by scanning a code with the camera instead of by
 * position. The record's counter decides what populateFromDetail displays, from check-ins
 * remaining, through ready to redeem, to redeemed. A scan updates the record, saves it, redraws
 * the page from it and then reports the outcome. The scanner is held here while it is up, in a
 * popover on a tablet or a modal screen on a phone, and both a result and a cancel end in
 * closeScanner.
 */
#include "features/coupons/QRCouponDetailViewController.h"

#include "features/coupons/GpsCheckinTable.h"
#include "features/coupons/QrCheckinTable.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace zv {

QRCouponDetailViewController::QRCouponDetailViewController()
    : CouponDetailViewController(platform::Screen::main().isPad() ? kTabletInterfaceFile : kInterfaceFile) {}

void QRCouponDetailViewController::viewDidLoad() {
  // The base call comes first because the lines below use the page's controls directly, without
  // null tests.
  CouponDetailViewController::viewDidLoad();
  // No caption over the buttons here: each says what it does.
  btnText->hidden = true;
  btnCheckIn->setTitle(localizedString("Check In"));
  btnRedeem->setTitleColor(platform::Color::black());
  // A page opened with the one-row flag gets its own Back button, which returns to the root screen
  // and not to the one just beneath. The handler holds the page weakly, since the page's
  // navigation item keeps the button.
  if (onlyOneRow) {
    std::weak_ptr<QRCouponDetailViewController> weak = sharedAs<QRCouponDetailViewController>();
    navigationItem()->leftBarButtonItem =
        std::make_shared<platform::BarButtonItem>(localizedString("Back"), platform::BarButtonItemStyle::Bordered, [weak] {
          if (auto self = weak.lock()) self->moveBack();
        });
  }
}

void QRCouponDetailViewController::moveBack() {
  if (auto navigation = navigationController()) navigation->popToRootViewController(true);
}

void QRCouponDetailViewController::populateFromDetail() {
  // The counter text is refreshed even without a record; the rest of the layout depends on the
  // record and is left as it was.
  updateCouponDetailsCounter();
  if (!managedObject) return;
  long long left = coupons::storedCounter(*managedObject);
  auto background = [&](const char* name) {
    auto path = platform::Bundle::mainBundle()->pathForResource(name, "png");
    // A picture missing from the bundle clears the background, so the one from an earlier state
    // does not linger.
    imgBackgroundView->image = path ? platform::Image::fromFile(*path) : nullptr;
  };
  auto buttons = [&](bool redeemable) {
    // The two buttons exclude each other: Redeem appears when the counter has reached 0, and Check
    // In in the other states.
    btnRedeem->hidden = !redeemable;
    btnCheckIn->hidden = redeemable;
  };
  bool reusable = managedObject->boolValue("reusable");
  if (left == 0) {
    // No check-ins are left, so the description and picture are revealed and the coupon can be
    // redeemed.
    lblSeverDescription->text = platform::stringValue(detailData, "description");
    lblDescription->text = "";
    loadPicture();
    imgRedeemed->hidden = lblRedeemed->hidden = true;
    buttons(true);
    background("white");
  } else if (left == -1 && reusable) {
    // A reusable coupon that has been redeemed hides its contents again and offers Check In for
    // another round.
    clearPicture();
    lblSeverDescription->text = "";
    lblDescription->text = "";
    buttons(false);
    background("grey");
  } else if (left == -1) {
    // A coupon that cannot be reused keeps its description on view after redemption, with the
    // redeemed mark shown over the page.
    lblSeverDescription->text = platform::stringValue(detailData, "description");
    lblDescription->text = "";
    imgRedeemed->hidden = lblRedeemed->hidden = false;
    buttons(false);
    background("white");
  } else {
    lblSeverDescription->text = "";
    std::string message = localizedString("You need to check in another %d times before you can use this coupon");
    // With 3 left the text reads "another 3 times". The find guards against a translation without
    // the placeholder, which is shown unchanged.
    if (auto at = message.find("%d"); at != std::string::npos) message.replace(at, 2, std::to_string(left));
    lblDescription->text = message;
    imgRedeemed->hidden = lblRedeemed->hidden = true;
    buttons(false);
    background("grey");
  }
}

void QRCouponDetailViewController::checkin() { camera(); }

void QRCouponDetailViewController::camera() {
  // Without a camera no scanner is created, and the user is told why.
  if (!platform::ImagePickerController::isSourceTypeAvailable(platform::ImagePickerSourceType::Camera)) {
    showAlert(localizedString("No Camera"), localizedString("To use QR Coupons you need a camera on your device"), {},
              localizedString("OK"));
    return;
  }
  scanner = std::make_shared<platform::ZXingWidgetController>(weakAs<platform::ZXingDelegate>(), true, false);
  // The sound is optional: if it is not in the bundle, the scanner keeps its default.
  if (auto sound = platform::Bundle::mainBundle()->pathForResource("beep-beep", "wav")) scanner->soundToPlay = *sound;
  auto shell = appDelegate();
  bool grid = shell && !shell->olderVersionOfApp();
  if (platform::Screen::main().isPad()) {
    // The popover is kept in a member because closeScanner needs it later, and its presence there
    // tells a popover from a modal scanner.
    popOverController = std::make_shared<platform::PopoverController>(scanner);
    popOverController->popoverContentSize = platform::Size{320, 480};
    auto host = grid && shell->currentViewController ? shell->currentViewController->view() : view();
    // The anchor is a point with no size, 60 left of the middle: in a view 768 wide, x is 324.
    popOverController->presentFromRect(platform::Rect(view()->bounds().width() / 2 - 60, 640, 0, 0), host,
                                       platform::PopoverArrowDirectionLeft, true);
    musicBar_.hideAfter(0);
    return;
  }
  presentModalViewController(scanner);
  musicBar_.hideAfter(grid ? QRCouponViewController::kPhoneHideDelay : 0);
}

void QRCouponDetailViewController::closeScanner() {
  if (popOverController) {
    popOverController->dismissPopover(true);
    // Clearing both members means a further call finds nothing to dismiss.
    popOverController.reset();
  } else if (scanner) {
    dismissModalViewController(false);
  }
  scanner.reset();
  musicBar_.scannerClosed();
}

void QRCouponDetailViewController::zxingControllerDidScanResult(platform::ZXingWidgetController&,
                                                                const std::string& result) {
  coupons::CheckinOutcome outcome;
  // Without a record the outcome keeps its initial values, and the report is made from those.
  if (managedObject) outcome = coupons::scanCoupon(*managedObject, result, platform::Date::now());
  if (auto shell = appDelegate(); shell && shell->database()) shell->database()->saveContext();
  // Redrawn after the scan has changed the record, so the counter and buttons behind the alert
  // already match what it says.
  populateFromDetail();
  coupons::CheckinReport report = coupons::qrReport(outcome);
  auto alert = showAlert(report.title, report.message, {localizedString("Tell Friends")}, localizedString("OK"));
  alert->tag = 2;
  // Closing comes last because it releases this page's hold on the scanner that is making this
  // call.
  closeScanner();
}

void QRCouponDetailViewController::zxingControllerDidCancel(platform::ZXingWidgetController&) { closeScanner(); }

void QRCouponDetailViewController::redeem() {
  auto alert = showAlert(localizedString("Redeem"), localizedString("Are you sure you want to redeem this coupon?"),
                         {"Yes"}, "No");
  // Nothing is redeemed yet, as this just asks. Tag 1 tells the question apart from the scan
  // report, which carries 2.
  alert->tag = 1;
  redeemAlert_ = alert;
}

}  // namespace zv
