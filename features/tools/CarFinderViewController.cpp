/*
 * Remembers where and when the car was parked, and shows that spot on a map with the time since.
 * buildCarFinder fills the screen's view members, viewDidLoad puts them in their unmarked state,
 * and markSpot moves to the marked state, either from a tap or from the spot kept in the user
 * defaults. Two repeating one-second timers redraw the labels from markedDate and alarmDate, so
 * those dates, not the ticks, carry the time. The map's position reports feed currentLocation,
 * which marking and directions both need. The meter, mail and photo screens are opened from here
 * and answer through delegate calls.
 */
#include "features/tools/CarFinderViewController.h"

#include <cmath>
#include <cstdio>

#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/images/ImageDecoding.h"
#include "framework/images/PhotoPicker.h"
#include "framework/images/PhotoSourceSheet.h"
#include "framework/shell/AppShell.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;

namespace {

constexpr const char* kMarkedAnnotationIdentifier = "markedAnnotationIdentifier";

std::shared_ptr<platform::Label> timerLabel(Rect frame) {
  auto label = std::make_shared<platform::Label>(frame);
  label->backgroundColor = platform::Color::black().withAlpha(0.6);
  label->textColor = platform::Color::whiteColor();
  label->font = platform::Font::boldSystemFont(18);
  label->textAlignment = platform::TextAlignment::Center;
  label->layer.cornerRadius = 6;
  return label;
}

// Builds the whole view for either device from the frame's width and height, and stores the parts
// in the owner's members for the other methods to use. An owner of another class gets an empty
// view.
std::shared_ptr<platform::View> buildCarFinder(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  auto* s = dynamic_cast<CarFinderViewController*>(&owner);
  if (!s) return view;
  double W = frame.width(), H = frame.height(), bar = platform::Toolbar::kHeight;
  // The screen must already be held by a shared pointer here, or shared_from_this fails. The
  // handlers made by act keep a weak pointer, as the screen owns the controls that own the
  // handlers and a strong one would close the circle.
  std::weak_ptr<CarFinderViewController> weak =
      std::dynamic_pointer_cast<CarFinderViewController>(s->shared_from_this());
  auto act = [weak](void (CarFinderViewController::*action)()) {
    return [weak, action] {
      if (auto self = weak.lock()) (self.get()->*action)();
    };
  };
  using Item = platform::BarButtonItem;
  using platform::BarButtonSystemItem;

  s->mapView = std::make_shared<platform::MapView>(Rect(0, 0, W, H - bar));
  s->mapView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(s->mapView);

  s->locationTimerLabel = timerLabel(Rect(10, 10, 130, 30));
  view->addSubview(s->locationTimerLabel);
  s->alarmTimerLabel = timerLabel(Rect(W - 140, 10, 130, 30));
  view->addSubview(s->alarmTimerLabel);

  // The control sits inside a toolbar item, so its frame matters for its size. These two titles
  // are replaced by the localized ones in viewDidLoad, and their order is what selectMapType
  // relies on: 0 for the map, 1 for the hybrid.
  s->mapTypeSegmentControl = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"Map", "Hyb."});
  s->mapTypeSegmentControl->setFrame(Rect(0, 0, 110, 30));
  s->mapTypeSegmentControl->addTarget(platform::ControlEvent::ValueChanged, act(&CarFinderViewController::selectMapType));

  s->locationMarkToolbar = std::make_shared<platform::Toolbar>(Rect(0, H - bar, W, bar));
  s->locationMarkToolbar->barStyle = platform::BarStyle::Black;
  s->locationMarkToolbar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  s->locationMarkToolbar->setItems({
      std::make_shared<Item>(localizedString("Mark"), platform::BarButtonItemStyle::Bordered,
                             act(&CarFinderViewController::clickMarkLocation)),
      std::make_shared<Item>(BarButtonSystemItem::FlexibleSpace, nullptr),
      std::make_shared<Item>(s->mapTypeSegmentControl),
      std::make_shared<Item>(BarButtonSystemItem::FlexibleSpace, nullptr),
      std::make_shared<Item>(localizedString("Locate"), platform::BarButtonItemStyle::Bordered,
                             act(&CarFinderViewController::clickPointCurrentLocation)),
  });
  view->addSubview(s->locationMarkToolbar);

  // The item starts without an image, since the alarm pictures are decoded later and put in by
  // setAlarmImage. The fixed width keeps its place in the toolbar until then.
  s->alarmBarButton = std::make_shared<Item>(std::shared_ptr<platform::Image>(), platform::BarButtonItemStyle::Bordered,
                                             act(&CarFinderViewController::clickAlarmBarButton));
  s->alarmBarButton->accessibilityLabel = "Meter";
  s->alarmBarButton->width = 44;
  s->photoTakeButton = std::make_shared<Item>(BarButtonSystemItem::Camera, act(&CarFinderViewController::clickTakePhotoButton));
  s->photoTakeButton->accessibilityLabel = "Photo";
  auto forget = std::make_shared<Item>(BarButtonSystemItem::Trash,
                                       act(&CarFinderViewController::clickDeleteMarkedLocationBarButton));
  forget->accessibilityLabel = "Forget";
  // This bar lies directly above the marking bar and covers the lowest strip of the map, which
  // reaches down to H - bar. It can overlap because it is hidden while no spot is marked.
  s->locationEditToolbar = std::make_shared<platform::Toolbar>(Rect(0, H - 2 * bar, W, bar));
  s->locationEditToolbar->barStyle = platform::BarStyle::Black;
  s->locationEditToolbar->translucent = true;
  s->locationEditToolbar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  s->locationEditToolbar->setItems({
      forget,
      std::make_shared<Item>(BarButtonSystemItem::FlexibleSpace, nullptr),
      s->alarmBarButton,
      s->photoTakeButton,
      std::make_shared<Item>(localizedString("Email"), platform::BarButtonItemStyle::Bordered,
                             act(&CarFinderViewController::clickEmailButton)),
  });
  view->addSubview(s->locationEditToolbar);

  // The marked spot's details, shown over the map.
  double pw = 280, ph = 220;
  // The panel is centred across the width: x is (320 - 280) / 2 = 20 on the phone and (768 - 280)
  // / 2 = 244 on the pad. It isn't added to the view here; viewDidLoad does that after hiding it,
  // which also puts it above the map and the toolbars.
  s->locationDetailView = std::make_shared<platform::View>(Rect((W - pw) / 2, 40, pw, ph));
  s->locationDetailView->backgroundColor = platform::Color::black().withAlpha(0.85);
  s->locationDetailView->layer.cornerRadius = 10;
  auto panelLabel = [](Rect r, double size) {
    auto label = std::make_shared<platform::Label>(r);
    label->textColor = platform::Color::whiteColor();
    label->backgroundColor = platform::Color::clear();
    label->font = platform::Font::systemFont(size);
    return label;
  };
  s->currentLocationLabel = panelLabel(Rect(15, 12, pw - 30, 26), 18);
  s->timePassedLabel = panelLabel(Rect(15, 48, pw - 30, 22), 15);
  s->locationTimeLabel = panelLabel(Rect(15, 76, pw - 30, 22), 15);
  s->directionButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(15, 112, pw - 30, 40));
  s->directionButton->setTitle(localizedString("Directions"));
  s->directionButton->addTarget(platform::ControlEvent::TouchUpInside, act(&CarFinderViewController::clickDirectionButton));
  s->doneButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(15, 164, pw - 30, 40));
  s->doneButton->setTitle(localizedString("Done"));
  s->doneButton->addTarget(platform::ControlEvent::TouchUpInside,
                           act(&CarFinderViewController::clickDoneButtonAtDetailView));
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           s->currentLocationLabel, s->timePassedLabel, s->locationTimeLabel, s->directionButton, s->doneButton})
    s->locationDetailView->addSubview(v);
  return view;
}

}  // namespace

void CarFinderViewController::registerClass() {
  // The registry runs this function on a screen to give it the id of its tab.
  TabScreenRegistry::add<CarFinderViewController>(
      [](CarFinderViewController& screen, const TabScreenRegistry::Tab& tab) {
        screen.tab_id = static_cast<int>(tab.tab_id());
      });
}

void CarFinderViewController::registerInterfaceFiles() {
  // Both builders must be registered before a screen that names one of these layouts loads its
  // view.
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildCarFinder(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildCarFinder(o, Rect(0, 0, 768, 911)); });
}

CarFinderViewController::~CarFinderViewController() {
  // The run loop holds scheduled timers: a screen that goes stops its own.
  stopLocationTimer();
  stopAlarmTimer();
}

// Sets the unmarked state first and restores a stored spot last. The order matters: markSpot shows
// the edit bar and the alarm label and sets markedDate, all of which the earlier lines would hide
// or clear again. Each part is checked for null, so a layout without it still loads.
void CarFinderViewController::viewDidLoad() {
  if (auto navigation = navigationController()) navigation->navigationBar()->barStyle = platform::BarStyle::Black;
  if (locationEditToolbar) locationEditToolbar->hidden = true;
  if (alarmTimerLabel) {
    alarmTimerLabel->hidden = true;
    alarmTimerLabel->text = localizedString("Set Timer");
  }
  if (locationTimerLabel) locationTimerLabel->text = localizedString("Set");
  if (mapView) {
    mapView->mapType = platform::MapType::Standard;
    mapView->setDelegate(weakAs<platform::MapViewDelegate>());
    mapView->setShowsUserLocation(true);
  }
  if (mapTypeSegmentControl) {
    mapTypeSegmentControl->setSelectedSegmentIndex(0);
    mapTypeSegmentControl->setTitle(localizedString("Map"), 0);
    mapTypeSegmentControl->setTitle(localizedString("Hyb."), 1);
  }
  markedAnnotation.reset();
  markedDate.reset();
  alarmDate.reset();
  if (locationDetailView) {
    locationDetailView->hidden = true;
    // On the pad the panel is centred in both directions. In bounds of 768 by 911 the 280 by 220
    // panel lands at x = 244 and y = 345.5, and the four flexible margins keep it in the middle
    // when the view changes size.
    if (platform::Device::isPad()) {
      Rect f = locationDetailView->frame();
      Rect b = view()->bounds();
      locationDetailView->setFrame(Rect((b.width() - f.width()) / 2, (b.height() - f.height()) / 2, f.width(), f.height()));
      locationDetailView->autoresizingMask =
          platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin |
          platform::ViewAutoresizingFlexibleTopMargin | platform::ViewAutoresizingFlexibleBottomMargin;
    }
    view()->addSubview(locationDetailView);
  }
  std::weak_ptr<CarFinderViewController> weak = sharedAs<CarFinderViewController>();
  decodeBundleImage("blackButton.png", [weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self || !image) return;
    // Looks at the first character alone: "5.1" matches, while "15.0" does not. The two branches
    // choose between two ways of stretching the same image.
    bool five = platform::Device::systemVersion().rfind('5', 0) == 0;
    self->innerButtonImage = five ? image->resizable(platform::EdgeInsets{0, 14, 46, 14}) : image->stretchable(14, 0);
    for (const auto& button : {self->directionButton, self->doneButton})
      if (button) button->setBackgroundImage(self->innerButtonImage);
  });
  // Either alarm picture may arrive after the meter has already asked for it. Each callback
  // therefore stores its picture and applies the current name again, so the button catches up
  // whichever order they come in.
  decodeBundleImage("alarm_on.png", [weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self) return;
    self->alarmOnImage_ = image;
    self->setAlarmImage(self->alarmImageName);
  });
  decodeBundleImage("alarm_red.png", [weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self) return;
    self->alarmRedImage_ = image;
    self->setAlarmImage(self->alarmImageName);
  });
  AMDetailViewController::viewDidLoad();
  // The stored date is the sign that a spot is marked. Coordinates alone do not count, as
  // forgetting a spot removes the date and leaves them in the defaults.
  if (platform::UserDefaults::standard().hasKey(kStoredMarkedDate)) restoreStoredSpot();
}

// Stops the timers before the views they write to are released. The stored date and coordinates
// are left alone, so the next viewDidLoad can mark the spot again; a photo on the pin is not
// stored and goes with the annotation.
void CarFinderViewController::viewDidUnload() {
  stopLocationTimer();
  stopAlarmTimer();
  if (mapView) mapView->setShowsUserLocation(false);
  mapView.reset();
  locationMarkToolbar.reset();
  locationEditToolbar.reset();
  locationDetailView.reset();
  markedAnnotation.reset();
  AMDetailViewController::viewDidUnload();
}

// --- the map

void CarFinderViewController::showRegionAround(platform::Coordinate centre) {
  if (!mapView) return;
  // The same span is asked for in latitude and longitude, and regionThatFits then adapts it to the
  // shape of the map view.
  platform::CoordinateRegion region{centre, {kSpanDegrees, kSpanDegrees}};
  mapView->setRegion(mapView->regionThatFits(region), true);
}

// Each position report recentres the map, even if the user has scrolled away, and becomes the
// position that marking and directions use. Until the first one currentLocation is empty, which
// those methods test for.
void CarFinderViewController::didUpdateUserLocation(platform::MapView&, const platform::Location& location) {
  showRegionAround(location.coordinate);
  currentLocation = location.coordinate;
}

void CarFinderViewController::clickPointCurrentLocation() {
  if (currentLocation) showRegionAround(*currentLocation);
}

void CarFinderViewController::selectMapType() {
  if (!mapView || !mapTypeSegmentControl) return;
  mapView->mapType =
      mapTypeSegmentControl->selectedSegmentIndex() == 1 ? platform::MapType::Hybrid : platform::MapType::Standard;
}

std::shared_ptr<platform::AnnotationView> CarFinderViewController::viewForAnnotation(
    platform::MapView&, const std::shared_ptr<platform::MapAnnotation>& annotation) {
  auto marked = std::dynamic_pointer_cast<MarkedAnnotation>(annotation);
  // Other annotations, such as the user's own position, get no view from here, which leaves their
  // look to the map.
  if (!marked) return nullptr;
  auto pin = std::make_shared<platform::AnnotationView>(annotation, kMarkedAnnotationIdentifier);
  pin->canShowCallout = true;
  auto details = std::make_shared<platform::Button>(platform::ButtonType::DetailDisclosure);
  details->accessibilityLabel = "Details";
  pin->rightCalloutAccessoryView = details;
  // The photo is read when the pin is built, so a pin already on the map doesn't pick up a later
  // one. The image delegate method removes and adds the annotation for that reason.
  if (marked->image) {
    auto photo = std::make_shared<platform::ImageView>(Rect(0, 0, 31, 31));
    photo->image = marked->image;
    pin->leftCalloutAccessoryView = photo;
    pin->image = marked->image;
  }
  return pin;
}

void CarFinderViewController::calloutAccessoryControlTapped(platform::MapView&, platform::AnnotationView& view,
                                                           platform::Control&) {
  // Compared by identity, so a callout that belongs to some other annotation doesn't open the
  // panel.
  if (view.annotation == markedAnnotation) showLocationDetails();
}

// --- marking the spot

void CarFinderViewController::clickMarkLocation() {
  if (!currentLocation) {
    // No position yet: marking would put the car at whatever spot was stored last (or at 0,0).
    alert(localizedString("No Location"),
          localizedString("Sorry, I don't have your current location so I can't mark where your car is."));
    return;
  }
  markSpot(*currentLocation, false);
}

void CarFinderViewController::restoreStoredSpot() {
  auto& defaults = platform::UserDefaults::standard();
  // The caller has checked the date; both coordinates are needed as well. With one missing nothing
  // is marked, rather than a spot with a zero in it.
  if (!defaults.hasKey(kStoreLatitude) || !defaults.hasKey(kStoreLogitude)) return;
  markSpot({defaults.doubleForKey(kStoreLatitude), defaults.doubleForKey(kStoreLogitude)}, true);
}

// Shared by a fresh mark and a restored one. With restoring true the time comes from the defaults,
// so the elapsed time runs on from the original parking, and nothing is written back. With false
// the present time and the given place replace what was stored.
void CarFinderViewController::markSpot(platform::Coordinate coordinate, bool restoring) {
  if (!mapView) return;
  // The old pin must be taken off while markedAnnotation still points to it. Once the pointer is
  // replaced there is no handle left to remove it by, and two cars would show.
  if (markedAnnotation) mapView->removeAnnotation(markedAnnotation);
  markedAnnotation = std::make_shared<MarkedAnnotation>(coordinate);
  mapView->addAnnotation(markedAnnotation);
  showRegionAround(coordinate);
  if (locationEditToolbar) locationEditToolbar->hidden = false;
  if (alarmTimerLabel) alarmTimerLabel->hidden = false;
  auto& defaults = platform::UserDefaults::standard();
  if (restoring) {
    markedDate = platform::Date{defaults.doubleForKey(kStoredMarkedDate)};
  } else {
    // A new mark is a new parking: its own time and place, whatever was stored before.
    markedDate = platform::Date::now();
    defaults.setObject(kStoredMarkedDate, markedDate->secondsSince1970);
    // The coordinates are narrowed to float before they are stored, so a restored spot can differ
    // slightly from the one marked. Between 128 and 180 degrees neighbouring float values lie
    // about 0.000015 degrees apart, which is under two metres on the ground.
    defaults.setObject(kStoreLatitude, static_cast<double>(static_cast<float>(coordinate.latitude)));
    defaults.setObject(kStoreLogitude, static_cast<double>(static_cast<float>(coordinate.longitude)));
    defaults.setNeedsSave();
  }
  // A second mark would otherwise leave the earlier timer running beside the new one. The new
  // timer holds the screen weakly, as the run loop holds the timer and would keep the screen from
  // ever being destroyed.
  stopLocationTimer();
  std::weak_ptr<CarFinderViewController> weak = sharedAs<CarFinderViewController>();
  locationTimer = platform::Timer::scheduledTimer(platform::Duration(1.0), true, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->timerFireMethodForLocationTimer();
  });
}

// Expects zero or more seconds; the meter passes the negated value and writes the minus sign
// itself. 3725 gives "01:02:05", from 3725 / 3600 = 1, 125 / 60 = 2 and a remainder of 5. Hours do
// not wrap into days: 90000 gives "25:00:00", and three-digit hours simply widen the text.
std::string CarFinderViewController::clockText(long long seconds) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
  return buf;
}

void CarFinderViewController::timerFireMethodForLocationTimer() {
  if (!markedDate || !locationTimerLabel) return;
  // Worked out afresh from the marked date at each tick, so late or missed ticks and a restart of
  // the app do not make the clock drift. Fractions are cut off: 59.9 seconds still reads
  // "00:00:59".
  double elapsed = platform::Date::now().secondsSince1970 - markedDate->secondsSince1970;
  locationTimerLabel->text = clockText(static_cast<long long>(std::trunc(elapsed)));
}

void CarFinderViewController::stopLocationTimer() {
  if (locationTimer) locationTimer->invalidate();
  locationTimer.reset();
}

// Returns the screen to the state viewDidLoad sets up, with both timers stopped and their labels
// reset. A running meter ends too, since its label and button are hidden along with the spot.
void CarFinderViewController::clickDeleteMarkedLocationBarButton() {
  if (mapView && markedAnnotation) mapView->removeAnnotation(markedAnnotation);
  markedAnnotation.reset();
  stopLocationTimer();
  if (locationTimerLabel) locationTimerLabel->text = localizedString("Set");
  auto& defaults = platform::UserDefaults::standard();
  // Removing the date is enough to forget the spot, because viewDidLoad restores nothing without
  // it. The next mark overwrites the coordinates that remain.
  defaults.removeObjectForKey(kStoredMarkedDate);
  defaults.setNeedsSave();
  if (locationEditToolbar) locationEditToolbar->hidden = true;
  stopAlarmTimer();
  if (alarmTimerLabel) {
    alarmTimerLabel->text = localizedString("Set Timer");
    alarmTimerLabel->hidden = true;
  }
  markedDate.reset();
  alarmDate.reset();
}

// --- directions, mail and details

std::string CarFinderViewController::mapsUrl(const std::string& query) const {
  // The parts are joined with nothing between them, so kMapsAddress has to end where "maps?" can
  // follow. The query isn't escaped here; the two callers pass fixed names with formatted numbers,
  // which need none.
  return std::string(kMapsAddress) + "maps?" + query;
}

void CarFinderViewController::clickDirectionButton() {
  if (!markedAnnotation) return;
  if (!currentLocation) {
    // A route from 0,0 leads nowhere near the user.
    alert(localizedString("No Location"),
          localizedString("Sorry, I don't have your current location so I can't show you directions"));
    return;
  }
  char query[160];
  auto spot = markedAnnotation->coordinate();
  // The marked car is the destination and the current position the start. Coordinates are written
  // with six decimals, and even -90 and -180 in both pairs come to 57 characters, well within the
  // buffer.
  std::snprintf(query, sizeof query, "daddr=%f,%f&saddr=%f,%f", spot.latitude, spot.longitude,
                currentLocation->latitude, currentLocation->longitude);
  platform::Application::shared().openURL(mapsUrl(query));
}

void CarFinderViewController::clickEmailButton() {
  // Without a marked spot there is nothing to send, and without a mail account set up the composer
  // can't be used. In both cases the tap does nothing.
  if (!markedAnnotation || !platform::MailComposeViewController::canSendMail()) return;
  char query[96];
  auto spot = markedAnnotation->coordinate();
  std::snprintf(query, sizeof query, "q=%f,%f", spot.latitude, spot.longitude);
  // The composer is kept in a member until mailComposeController lets it go. The link in its body
  // points to the marked spot, not to the user's present position.
  mailViewController = std::make_shared<platform::MailComposeViewController>();
  mailViewController->setMailComposeDelegate(weakAs<platform::MailComposeViewControllerDelegate>());
  mailViewController->setSubject(localizedString("Current Location"));
  mailViewController->setMessageBody(
      localizedString("Please click on the link below to find out where I am.") + " \n\n " + mapsUrl(query), false);
  ContainerModalRouting::present(*this, mailViewController);
}

void CarFinderViewController::mailComposeController(platform::MailComposeViewController&,
                                                    platform::MailComposeResult result,
                                                    const std::optional<platform::Error>& error) {
  // The draft stays open and the person is told why.
  if (result == platform::MailComposeResult::Failed) {
    alert(localizedString("Email"), localizedString("Sending failed") + (error ? ": " + error->message : ""));
    return;
  }
  // Every result but a failure closes the composer, so a cancelled draft ends here just as a sent
  // one does.
  ContainerModalRouting::dismiss(*this, true);
  mailViewController.reset();
}

// Fills the panel once, as it opens; the passed time in it doesn't tick on while it is shown. On
// the pad the panel itself flips, on the phone the whole view, and clickDoneButtonAtDetailView
// makes the same choice for the way back.
void CarFinderViewController::showLocationDetails() {
  if (!locationDetailView || !markedDate) return;
  auto target = platform::Device::isPad() ? locationDetailView : view();
  platform::View::transition(target, kPanelFlipSeconds, [] {});
  locationDetailView->hidden = false;
  view()->bringSubviewToFront(locationDetailView.get());
  long long elapsed =
      static_cast<long long>(std::trunc(platform::Date::now().secondsSince1970 - markedDate->secondsSince1970));
  char passed[96];
  // Hours and whole minutes, the seconds dropped: 3725 seconds give " 01:02 hh:mm" after the
  // localized words.
  std::snprintf(passed, sizeof passed, " %02lld:%02lld hh:mm", elapsed / 3600, (elapsed % 3600) / 60);
  timePassedLabel->text = localizedString("Time Passed") + passed;
  locationTimeLabel->text = MarkedAnnotation::mediumDateShortTime(*markedDate);
  currentLocationLabel->text = localizedString("Current Location");
}

void CarFinderViewController::clickDoneButtonAtDetailView() {
  if (!locationDetailView) return;
  auto target = platform::Device::isPad() ? locationDetailView : view();
  platform::View::transition(target, kPanelFlipSeconds, [] {});
  locationDetailView->hidden = true;
}

// --- the parking meter

void CarFinderViewController::clickAlarmBarButton() {
  bool pad = platform::Device::isPad();
  alarmScreen = std::make_shared<AlarmTimerViewController>(pad ? AlarmTimerViewController::kPadInterfaceFile
                                                               : AlarmTimerViewController::kPhoneInterfaceFile);
  if (pad) alarmScreen->modalPresentationStyle = platform::ModalPresentationStyle::FormSheet;
  // The meter screen reports back through this weak pointer, and alarmScreen holds the screen
  // until that report has been handled.
  alarmScreen->delegate = weakAs<AlarmTimerSettingDelegate>();
  ContainerModalRouting::present(*this, alarmScreen);
}

// Handles the three actions of the meter screen and closes it after each. Close leaves a running
// count-down as it was; set starts one from the picked duration, replacing any earlier one; stop
// ends it and restores the label.
void CarFinderViewController::actionAlarmTimerViewController(AlarmTimerViewController& screen, int action) {
  if (action == kSet) {
    // The end is kept as a point in time. A pick of 600 seconds sets alarmDate ten minutes ahead,
    // and each tick takes the difference from the clock. The label changes with the first tick,
    // about a second later.
    alarmDate = platform::Date::now().addingSeconds(screen.alarmTimeInterval);
    stopAlarmTimer();
    std::weak_ptr<CarFinderViewController> weak = sharedAs<CarFinderViewController>();
    alarmTimer = platform::Timer::scheduledTimer(platform::Duration(1.0), true, [weak](platform::Timer&) {
      if (auto self = weak.lock()) self->timerFireMethodForAlarmTimer();
    });
  } else if (action == kStop) {
    if (alarmTimerLabel) {
      alarmTimerLabel->textColor = platform::Color::whiteColor();
      alarmTimerLabel->text = localizedString("Set Timer");
    }
    stopAlarmTimer();
    alarmDate.reset();
  }
  ContainerModalRouting::dismiss(*this, true);
  alarmScreen.reset();
}

void CarFinderViewController::setAlarmImage(const std::string& name) {
  if (!alarmBarButton) return;
  // The name is remembered even while its picture is still being decoded, so that the decoding
  // callback can apply it. Any name other than the red one selects the normal picture, and a
  // missing picture leaves the button's image as it is.
  alarmImageName = name;
  auto image = name == "alarm_red.png" ? alarmRedImage_ : alarmOnImage_;
  if (image) alarmBarButton->image = image;
  if (locationEditToolbar) locationEditToolbar->setNeedsLayout();
}

void CarFinderViewController::timerFireMethodForAlarmTimer() {
  if (!alarmDate || !alarmTimerLabel) return;
  // Cutting towards zero makes everything within a second of the end count as 0, which already
  // takes the red branch. With 65.8 seconds left the label reads "00:01:05"; 65.2 seconds past the
  // end it reads "-00:01:05". The timer isn't stopped at zero, so the overrun goes on counting
  // until the meter is stopped or set again.
  long long r = static_cast<long long>(std::trunc(alarmDate->secondsSince1970 - platform::Date::now().secondsSince1970));
  if (r >= 1) {
    setAlarmImage("alarm_on.png");
    alarmTimerLabel->textColor = platform::Device::isPad() ? platform::Color::black() : platform::Color::whiteColor();
    alarmTimerLabel->text = clockText(r);
  } else {
    setAlarmImage("alarm_red.png");
    alarmTimerLabel->textColor = platform::Color::red();
    alarmTimerLabel->text = "-" + clockText(-r);
  }
}

void CarFinderViewController::stopAlarmTimer() {
  if (alarmTimer) alarmTimer->invalidate();
  alarmTimer.reset();
}

// --- the spot's photo

void CarFinderViewController::showMusicPlayer(bool visible) {
  if (auto shell = appDelegate()) shell->showMusicPlayer(visible);
}

void CarFinderViewController::clickTakePhotoButton() {
  // Without a camera there is no choice to offer, so the picker opens at once with 1, the same
  // number the sheet uses for the library.
  if (!platform::Device::hasCamera()) {
    auto picker = PhotoSourceSheet::getImagePickerController(weakAs<platform::ImagePickerControllerDelegate>(), 1);
    PhotoSourceSheet::Sender sender;
    sender.barButtonItem = photoTakeButton;
    if (picker)
      PhotoSourceSheet::presentPopOverController(sharedAs<platform::ViewController>(), sender,
                                                 platform::PopoverArrowDirectionUp, picker);
    return;
  }
  // On the phone the music player is hidden while the sheet and the picker are up. Each way out,
  // whether cancel, no picker, a chosen photo or a cancelled picker, has to show it again.
  if (!platform::Device::isPad()) showMusicPlayer(false);
  photoSheet_ = std::make_shared<platform::ActionSheet>(
      "", sharedAs<platform::ActionSheetDelegate>(), localizedString("Cancel"), "",
      std::vector<std::string>{localizedString("Take a Photo"), localizedString("Choose from Library")});
  // The order of the two titles is a contract: clickedButtonAtIndex passes the button's index, 0
  // or 1, straight on as the kind of picker.
  photoSheet_->actionSheetStyle = platform::ActionSheetStyle::BlackTranslucent;
  if (platform::Device::isPad())
    photoSheet_->showFromBarButtonItem(photoTakeButton, true);
  else
    photoSheet_->showInView(view());
}

void CarFinderViewController::clickedButtonAtIndex(platform::ActionSheet& sheet, int buttonIndex) {
  // Answers from any sheet but the one opened for the photo are ignored.
  if (&sheet != photoSheet_.get()) return;
  photoSheet_.reset();
  if (buttonIndex == sheet.cancelButtonIndex || buttonIndex < 0 || buttonIndex > 1) {
    showMusicPlayer(true);
    return;
  }
  auto picker = PhotoSourceSheet::getImagePickerController(weakAs<platform::ImagePickerControllerDelegate>(), buttonIndex);
  if (!picker) {
    showMusicPlayer(true);
    return;
  }
  PhotoSourceSheet::Sender sender;
  sender.barButtonItem = photoTakeButton;
  PhotoSourceSheet::presentPopOverController(sharedAs<platform::ViewController>(), sender,
                                             platform::PopoverArrowDirectionUp, picker);
}

void CarFinderViewController::imagePickerController(platform::ImagePickerController&,
                                                    const platform::ImagePickerMediaInfo& info) {
  auto photo = info.originalImage ? correctOrientation(*info.originalImage) : nullptr;
  showMusicPlayer(true);
  PhotoSourceSheet::dismissImagePickerController(sharedAs<platform::ViewController>());
  // The picker has been closed by now whatever it returned. A photo is dropped if it couldn't be
  // read, or if the spot or the map has gone in the meantime.
  if (!photo || !markedAnnotation || !mapView) return;
  // Taking the annotation off and adding it again makes the map ask viewForAnnotation for a new
  // pin, which then carries the photo. The picture is scaled to 45 by 45 first, as it serves as
  // the pin itself.
  mapView->removeAnnotation(markedAnnotation);
  markedAnnotation->image = Commons::scaleImage(photo, {45, 45});
  mapView->addAnnotation(markedAnnotation);
}

void CarFinderViewController::imagePickerControllerDidCancel(platform::ImagePickerController&) {
  PhotoSourceSheet::dismissImagePickerController(sharedAs<platform::ViewController>());
  showMusicPlayer(true);
}

void CarFinderViewController::alert(const std::string& title, const std::string& message) {
  // The box has no delegate, so nothing in this screen runs when it is dismissed.
  auto box = std::make_shared<platform::AlertView>(title, message, nullptr, localizedString("Dismiss"));
  box->show();
}

}  // namespace zv
