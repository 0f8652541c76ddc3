/*
 * Shows one coupon and carries out its check-in and redeem buttons. loadInterfaceFile builds the
 * views in code and binds them to the controller, viewDidLoad fills in first texts and the feed
 * request, and populateFromDetail draws the page from the counter stored in managedObject. checkin
 * and redeem both end in the same path: the record changes, the database saves it and
 * populateFromDetail draws it again. Pictures arrive later, through a decode or through
 * imageLoader, so each route has its own guard against late results.
 */
#include "features/coupons/CouponDetailViewController.h"

#include "features/coupons/CheckinPointsMap.h"
#include "features/coupons/GpsCheckinTable.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/location/LocationManagerController.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ZembraaAppDatabase.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

// The action button, its caption and the share line: moved up with an ad banner.
constexpr int kActionTag = 1;
constexpr int kCaptionTag = 2;
constexpr int kShareTag = 3;

// Gives null when the bundle has no such file, and the background then simply has no picture.
std::shared_ptr<platform::Image> resourcePicture(const std::string& name, const std::string& type) {
  auto path = platform::Bundle::mainBundle()->pathForResource(name, type);
  return path ? platform::Image::fromFile(*path) : nullptr;
}

std::shared_ptr<platform::Label> makeLabel(platform::Rect frame, platform::Font font, int lines = 1) {
  auto label = std::make_shared<platform::Label>(frame);
  label->font = font;
  label->numberOfLines = lines;
  label->backgroundColor = platform::Color::clear();
  return label;
}

}  // namespace

// The same isPad test picks the file name here and the measurements in loadInterfaceFile, so the
// two must agree.
CouponDetailViewController::CouponDetailViewController()
    : ParentDetailViewController(platform::Screen::main().isPad() ? kTabletInterfaceFile : kInterfaceFile) {}

std::shared_ptr<platform::View> CouponDetailViewController::loadInterfaceFile(platform::Responder& owner) {
  // Any other owner gives a null page: the view tree is still built and returned, but nothing is
  // bound and the buttons have no action.
  auto* page = dynamic_cast<CouponDetailViewController*>(&owner);
  bool pad = platform::Screen::main().isPad();
  double w = pad ? 768 : 320;
  // A phone page between the navigation bar and the tab bar; the foot follows taller room.
  double h = pad ? 960 : 367;
  auto root = std::make_shared<platform::View>(platform::Rect(0, 0, w, h));
  root->backgroundColor = platform::Color::whiteColor();
  auto background = std::make_shared<platform::ImageView>(platform::Rect(0, 0, w, h));
  background->contentMode = platform::ContentMode::ScaleToFill;
  background->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  root->addSubview(background);

  // On a phone the name ends at x 240 and the counter starts at 245, so the two share a row
  // without touching.
  auto name = makeLabel(platform::Rect(10, 8, w - 90, 44), platform::Font::boldSystemFont(18), 2);
  root->addSubview(name);
  auto counter = makeLabel(platform::Rect(w - 75, 8, 65, 44), platform::Font::boldSystemFont(18));
  counter->textAlignment = platform::TextAlignment::Right;
  root->addSubview(counter);

  auto picture = std::make_shared<platform::ImageView>(platform::Rect(10, 56, w - 20, 120));
  picture->contentMode = platform::ContentMode::ScaleAspectFit;
  root->addSubview(picture);
  // Lies on the same rectangle as the picture. populateFromDetail empties one whenever it fills
  // the other, and that must hold or text and picture would overlap.
  auto description = makeLabel(platform::Rect(10, 56, w - 20, 120), platform::Font::systemFont(16), 0);
  description->textAlignment = platform::TextAlignment::Center;
  root->addSubview(description);
  auto server = makeLabel(platform::Rect(10, 180, w - 20, 84), platform::Font::systemFont(14), 0);
  root->addSubview(server);

  // The mark and its text are two views on one frame, so they have to be shown and hidden
  // together.
  auto redeemedMark = std::make_shared<platform::ImageView>(platform::Rect(w / 2 - 100, 86, 200, 60));
  redeemedMark->backgroundColor = platform::Color::rgba(0.8, 0.1, 0.1, 0.85);
  redeemedMark->layer.cornerRadius = 8;
  redeemedMark->hidden = true;
  root->addSubview(redeemedMark);
  auto redeemedText = makeLabel(platform::Rect(w / 2 - 100, 86, 200, 60), platform::Font::boldSystemFont(26));
  redeemedText->textAlignment = platform::TextAlignment::Center;
  redeemedText->textColor = platform::Color::whiteColor();
  redeemedText->hidden = true;
  root->addSubview(redeemedText);

  // Both buttons and the caption use this frame: on a phone, 44 points high from y 271. Only one
  // button is visible at a time, and the caption is added last so that it lies on top.
  platform::Rect action(20, h - 96, w - 40, 44);
  auto checkIn = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect);
  checkIn->setFrame(action);
  checkIn->tag = kActionTag;
  root->addSubview(checkIn);
  auto redeem = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect);
  redeem->setFrame(action);
  redeem->hidden = true;
  root->addSubview(redeem);
  auto caption = makeLabel(action, platform::Font::boldSystemFont(18));
  caption->textAlignment = platform::TextAlignment::Center;
  caption->tag = kCaptionTag;
  root->addSubview(caption);
  // The caption speaks for both buttons.
  redeem->setTitleColor(platform::Color::clear());

  auto share = std::make_shared<platform::View>(platform::Rect(20, h - 44, w - 40, 40));
  share->tag = kShareTag;
  auto shareText = makeLabel(platform::Rect(0, 5, 120, 30), platform::Font::systemFont(16));
  share->addSubview(shareText);
  // Placed in the share view's own coordinates: on a phone that view is 280 wide, so the switch
  // starts at 186 and ends at the right edge.
  auto shareSwitch = std::make_shared<platform::Switch>(platform::Rect(share->bounds().width() - 94, 6, 94, 27));
  share->addSubview(shareSwitch);
  root->addSubview(share);
  // The action and the share line stay at the foot of whatever room the page gets.
  for (const auto& foot : std::initializer_list<std::shared_ptr<platform::View>>{checkIn, redeem, caption, share})
    foot->autoresizingMask = platform::ViewAutoresizingFlexibleTopMargin;

  if (page) {
    page->imgBackgroundView = background;
    page->lblName = name;
    page->lblCounterDetails = counter;
    page->imgCoupon = picture;
    page->lblDescription = description;
    page->lblSeverDescription = server;
    page->imgRedeemed = redeemedMark;
    page->lblRedeemed = redeemedText;
    page->btnCheckIn = checkIn;
    page->btnRedeem = redeem;
    page->btnText = caption;
    page->lblShareText = shareText;
    page->swtchShareWithFriends = shareSwitch;
    // The buttons hold only a weak pointer, since a strong one could keep the page alive through
    // its own button. A tap after the page is gone does nothing.
    std::weak_ptr<CouponDetailViewController> weak = page->sharedAs<CouponDetailViewController>();
    checkIn->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->checkin();
    });
    redeem->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->redeem();
    });
  }
  return root;
}

void CouponDetailViewController::viewDidLoad() {
  // These texts are placeholders from the strings bundle; the title and description are replaced
  // once the coupon's own data is drawn. The views must already be bound by loadInterfaceFile, as
  // none is checked for null here.
  btnRedeem->setTitle(localizedString("Redeem"));
  lblRedeemed->text = localizedString("REDEEMED!");
  lblDescription->text = localizedString("Description");
  lblName->text = localizedString("Coupon Title");
  lblShareText->text = localizedString("Share");
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  swtchShareWithFriends->setOn(true);
  // The feed's address and arguments are set before the parent's viewDidLoad runs. The id comes
  // from masterData, which must therefore be in place before the view loads.
  feedURL = ContentRequest::address(detailFeedName());
  feedArgs = ContentRequest::standardArgs(
      0, ContentRequest::kAppCodeArg | ContentRequest::kDeviceArg | ContentRequest::kVersionArg,
      {{"id", platform::stringValue(masterData, "id")}});
  updateCouponDetailsCounter();
  if (findsLocation()) LocationManagerController::sharedInstance()->startLocationFinding();
  ParentDetailViewController::viewDidLoad();

  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  // Only a non-empty text under this key moves the views. On a phone they rise by 50 points, which
  // takes the share line from y 323 to 273 at its built height.
  if (platform::isNonEmptyString(settings, "AdWhirlID")) {
    double up = platform::Screen::main().isPad() ? 90 : 50;
    for (int tag : {kActionTag, kCaptionTag, kShareTag}) {
      if (auto moved = view()->viewWithTag(tag)) {
        platform::Rect at = moved->frame();
        moved->setFrame(platform::Rect(at.x(), at.y() - up, at.width(), at.height()));
      }
    }
  }
}

void CouponDetailViewController::dropLoader() {
  // The delegate is cleared before the pointer is let go, so a loader that something else still
  // holds can no longer report to this page.
  if (imageLoader) imageLoader->delegate.reset();
  imageLoader.reset();
}

void CouponDetailViewController::viewDidUnload() {
  ParentDetailViewController::viewDidUnload();
  dropLoader();
}

void CouponDetailViewController::viewDidAppear(bool animated) {
  ParentDetailViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  // A missing shell is treated like an older version, and the test for null must come first
  // because the second half uses the pointer.
  if (!shell || shell->olderVersionOfApp())
    if (auto root = rootController()) root->hideAdView();
}

void CouponDetailViewController::viewDidDisappear(bool animated) {
  ParentDetailViewController::viewDidDisappear(animated);
  auto shell = appDelegate();
  // Mirrors the condition in viewDidAppear, so the ad view hidden on the way in comes back on the
  // way out.
  if (!shell || shell->olderVersionOfApp())
    if (auto root = rootController()) root->showAdView();
}

void CouponDetailViewController::populateFromMaster() { lblName->text = platform::stringValue(masterData, "title"); }

void CouponDetailViewController::updateCouponDetailsCounter() {
  // Called from viewDidLoad, when the record may not be there yet, and from each redraw; without a
  // label or record the old text stays.
  if (lblCounterDetails && managedObject) lblCounterDetails->text = coupons::pageCounter(*managedObject);
}

void CouponDetailViewController::populateFromDetail() {
  updateCouponDetailsCounter();
  if (!managedObject) return;
  // The stored counter alone picks the state: 1 or more locked, 0 ready to redeem, -1 redeemed,
  // lower values inert. Only at -1 does reusable matter as well.
  long long left = coupons::storedCounter(*managedObject);
  auto grey = [&] { imgBackgroundView->image = resourcePicture("grey", "png"); };
  auto white = [&] { imgBackgroundView->image = resourcePicture("white", "png"); };
  auto showCheckIn = [&] {
    btnRedeem->hidden = true;
    btnCheckIn->hidden = false;
    btnText->text = localizedString("Check In");
  };
  // A locked coupon shows neither its picture nor its server description, only how many check-ins
  // are left: a counter of 3 fills the message with 3.
  if (left >= 1) {
    clearPicture();
    lblSeverDescription->text = "";
    std::string message = localizedString("You need to check in another %d times before you can use this coupon");
    if (auto at = message.find("%d"); at != std::string::npos) message.replace(at, 2, std::to_string(left));
    lblDescription->text = message;
    imgRedeemed->hidden = true;
    lblRedeemed->hidden = true;
    showCheckIn();
    grey();
    return;
  }

  // Past this point the coupon is not locked, so its own description and picture are set first;
  // the reusable branch below takes them away again.
  lblSeverDescription->text = platform::stringValue(detailData, "description");
  lblDescription->text = "";
  loadPicture();

  bool reusable = managedObject->boolValue("reusable");
  if (left == 0) {
    imgRedeemed->hidden = true;
    lblRedeemed->hidden = true;
    btnRedeem->hidden = false;
    btnCheckIn->hidden = true;
    btnText->text = localizedString("Redeem");
    white();
  } else if (left == -1 && reusable) {
    // Looks like a locked coupon, because the next counted check-in starts it over. clearPicture
    // also makes an inline decode begun by loadPicture just above go out of date.
    clearPicture();
    lblSeverDescription->text = "";
    showCheckIn();
    grey();
  } else if (left == -1) {
    // Redeemed for good: the mark goes over the picture, and the description stays readable.
    imgRedeemed->hidden = false;
    lblRedeemed->hidden = false;
    showCheckIn();
    white();
  } else {
    imgRedeemed->hidden = true;
    lblRedeemed->hidden = true;
    showCheckIn();
    grey();
  }
}

void CouponDetailViewController::loadPicture() {
  std::string image = platform::stringValue(detailData, "image");
  // The same field carries either the picture itself as base64 or an address, and only the length
  // tells them apart. An empty field leaves the current picture alone.
  if (image.size() > kInlineImageLength) {
    std::weak_ptr<CouponDetailViewController> weak = sharedAs<CouponDetailViewController>();
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(image)) {
      // Each decode takes a new number and may deliver only while it is still the latest. If this
      // one gets 5 and clearPicture then moves the count to 6, its result is dropped.
      unsigned ticket = ++pictureDecode_;
      decodeImageData(*bytes, [weak, ticket](std::shared_ptr<platform::Image> picture) {
        auto self = weak.lock();
        if (self && self->imgCoupon && self->pictureDecode_ == ticket) self->imgCoupon->image = std::move(picture);
      });
    }
  } else if (!image.empty()) {
    // The previous loader is cut off first, so its picture cannot arrive after the new one.
    dropLoader();
    platform::Rect bounds = view()->bounds();
    imageLoader = std::make_shared<AsyncImageView>(platform::Rect(0, 0, bounds.width(), bounds.height()), false);
    imageLoader->backgroundColor = platform::Color::clear();
    imageLoader->tag = kPictureTag;
    // The tag and delegate are set before loading starts, so a load that finishes at once is still
    // recognised and reported. The loader is never added to the page; it only fetches the picture
    // for imgCoupon.
    imageLoader->delegate = weakAs<AsyncImageViewDelegate>();
    imageLoader->loadImageFromURL(image);
  }
}

void CouponDetailViewController::clearPicture() {
  // Raising the count matters as much as emptying the view: without it, a decode still running
  // would put the old picture back.
  ++pictureDecode_;
  if (imgCoupon) imgCoupon->image = nullptr;
}

void CouponDetailViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  if (loaded.tag != kPictureTag) return;
  if (imgCoupon && loaded.myImageView) imgCoupon->image = loaded.myImageView->image;
  // One delivery is all the page wants, so the loader is detached once its picture has been taken.
  loaded.delegate.reset();
}

std::shared_ptr<platform::AlertView> CouponDetailViewController::showAlert(const std::string& title,
                                                                         const std::string& message,
                                                                         const std::vector<std::string>& others,
                                                                         const std::string& cancel) {
  // The page is the delegate of each alert made here, so the delegate methods must tell them
  // apart. The alert is returned for that purpose, and redeem keeps it.
  auto alert = std::make_shared<platform::AlertView>(title, message, weakAs<platform::AlertViewDelegate>().lock(),
                                                     cancel, others);
  alert->show();
  return alert;
}

void CouponDetailViewController::checkin() {
  auto finder = LocationManagerController::sharedInstance();
  // Without a position or a record there is nothing to measure or change, so the user gets the map
  // and its alert straight away.
  if (!finder->m_foundLocation || !finder->location || !managedObject) {
    displayErrorAlert();
    return;
  }
  coupons::CheckinOutcome outcome = coupons::checkInCoupon(*managedObject, coupons::pointsOf(masterData),
                                                           finder->location->coordinate, platform::Date::now());
  // The record is saved and the page drawn again before any alert appears, so the user sees the
  // new counter behind the message.
  if (auto shell = appDelegate(); shell && shell->database()) shell->database()->saveContext();
  populateFromDetail();
  coupons::CheckinReport report = coupons::gpsReport(outcome);
  // displayErrorAlert shows the same title and message as this report, so returning here avoids a
  // second alert.
  if (report.notQuiteThere) {
    displayErrorAlert();
    return;
  }
  showAlert(report.title, report.message, {}, localizedString("OK"));
}

std::shared_ptr<coupons::MapViewController> CouponDetailViewController::displayErrorAlert() {
  auto map = std::make_shared<coupons::MapViewController>();
  auto shell = appDelegate();
  // The map is pushed here when there is no shell or when the shell answers true; on false, this
  // page leaves the navigation alone.
  bool pushHere = shell ? shell->addViewToContainer(map, true, view()->frame()) : true;
  if (pushHere)
    if (auto navigation = navigationController()) navigation->pushViewController(map, true);
  // The degrees are read with strtof, as metresTo reads them, so each pin stands exactly where the
  // distance is measured from.
  for (const auto& point : coupons::pointsOf(masterData))
    map->addLocation(std::strtof(point.latitude.c_str(), nullptr), std::strtof(point.longitude.c_str(), nullptr),
                     "Checkin Point", "");
  if (map->mapView) map->mapView->setShowsUserLocation(true);
  showAlert(localizedString("Not Quite There"), localizedString("You need to get closer to the location marked"), {},
            localizedString("OK"));
  return map;
}

void CouponDetailViewController::redeem() {
  // Nothing is redeemed yet; the change waits for the answer in clickedButtonAtIndex, which
  // recognises this alert by the pointer kept here.
  redeemAlert_ = showAlert(localizedString("Redeem"), localizedString("Are you sure you want to redeem this coupon?"),
            {localizedString("Yes")}, localizedString("No"));
}

void CouponDetailViewController::clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) {
  // Comparing the address keeps a button on a check-in or map alert from being taken for the
  // answer to the redeem question.
  if (redeemAlert_.lock().get() != &alert) return;
  // Index 1 is "Yes", the first entry of the other buttons; "No" is the cancel button and changes
  // nothing.
  if (buttonIndex != 1 || !managedObject) return;
  // The counter is stored as text, so -1 is written as a string to match how the rules read it.
  managedObject->setValue("checkins_left", std::string("-1"));
  if (auto shell = appDelegate(); shell && shell->database()) shell->database()->saveContext();
  populateFromDetail();
}

void CouponDetailViewController::didDismissWithButtonIndex(platform::AlertView&, int) {
  // Sharing waits until the alert has gone, and only happens while the switch is on, as
  // viewDidLoad sets it at the start.
  if (swtchShareWithFriends && swtchShareWithFriends->isOn()) btnTellFriend();
}

}  // namespace zv
