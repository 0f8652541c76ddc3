/*
 * Shows one place as a pin and opens directions to it from the user's position. Loading the view
 * starts the position finding, whose updates go into position, and the destructor stops it. Each
 * appearance places the pin again from dict, so dict and pinColour must be set before the screen
 * is shown. "Get Here" reads both position and dict, and goes through an address sheet when the
 * place calls for one.
 */
#include "features/places/AroundUsDetailView.h"

#include "framework/helpers/DeviceLinks.h"
#include "framework/shell/AppShell.h"

namespace zv {

using platform::Value;

AroundUsDetailView::AroundUsDetailView() : ViewController(kInterfaceFile) {}

AroundUsDetailView::~AroundUsDetailView() { places::stopFinding(this); }

std::shared_ptr<platform::View> AroundUsDetailView::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 416));
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto map = std::make_shared<platform::MapView>(platform::Rect(0, 0, 320, 416));
  map->autoresizingMask = view->autoresizingMask;
  view->addSubview(map);
  // Another kind of owner still gets the view, but no map is stored and no delegate set.
  if (auto* screen = dynamic_cast<AroundUsDetailView*>(&owner)) {
    screen->mapAroundUs = map;
    map->setDelegate(screen->weakAs<platform::MapViewDelegate>());
  }
  return view;
}

void AroundUsDetailView::viewDidLoad() {
  ViewController::viewDidLoad();
  // Held weakly, so the callback does not keep the screen alive and does nothing once it is gone.
  std::weak_ptr<AroundUsDetailView> weak = sharedAs<AroundUsDetailView>();
  places::startFinding(weakAs<MyCLControllerDelegate>(), [weak] {
    if (auto self = weak.lock()) self->position.counter = 0;
  });
}

void AroundUsDetailView::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  populateMapView();
  std::weak_ptr<AroundUsDetailView> weak = sharedAs<AroundUsDetailView>();
  places::installGetHere(*this, [weak] {
    if (auto self = weak.lock()) self->openGoogleMap();
  });
  // A missing shell is treated like an older app version: the ad is hidden here and shown again in
  // viewWillDisappear.
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp())
    if (auto root = rootController()) root->hideAdView();
}

void AroundUsDetailView::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp())
    if (auto root = rootController()) root->showAdView();
}

void AroundUsDetailView::populateMapView() {
  if (!mapAroundUs) return;
  for (const auto& selected : mapAroundUs->selectedAnnotations()) mapAroundUs->deselectAnnotation(selected, false);
  auto lat = latitudeValue(dict.value("latitude", Value()));
  auto lon = longitudeValue(dict.value("longitude", Value()));
  // Without both coordinates the method ends here, leaving the map's present pin and region as
  // they are.
  if (!lat || !lon) return;
  // Shown again on every appearance: the one pin moves, no second one is added.
  if (pin_) mapAroundUs->removeAnnotation(pin_);
  pin_ = std::make_shared<Annotation>(platform::Coordinate{*lat, *lon}, platform::stringValue(dict, "name"), "");
  pin_->tag = 0;
  pin_->color = pinColour;
  mapAroundUs->addAnnotation(pin_);
  region = {{*lat, *lon}, {kPlaceSpan, kPlaceSpan}};
  mapAroundUs->setRegion(region, true);
}

std::shared_ptr<platform::AnnotationView> AroundUsDetailView::viewForAnnotation(
    platform::MapView& map, const std::shared_ptr<platform::MapAnnotation>& annotation) {
  auto pin = std::dynamic_pointer_cast<Annotation>(annotation);
  // Annotations of other kinds are left to the map by returning null.
  if (!pin) return nullptr;
  auto view = map.dequeueReusableAnnotationView("an1");
  if (!view) view = std::make_shared<platform::AnnotationView>(annotation, "an1");
  // A reused view may still carry the annotation it last showed, so it is set for new and reused
  // views alike.
  view->annotation = annotation;
  view->animatesDrop = true;
  view->canShowCallout = true;
  // Codes above 2 fall back to 0 before the cast, so 2 stays purple while 3 becomes red.
  view->pinColor = static_cast<platform::PinColor>(pin->color <= 2 ? pin->color : 0);
  return view;
}

bool AroundUsDetailView::locationUpdate(const platform::Location& location) { return position.take(location); }

void AroundUsDetailView::locationError(const platform::Error&) { places::showLocationError(); }

void AroundUsDetailView::openGoogleMap() {
  if (!position.m_foundLocation) {
    places::showNoLocation();
    return;
  }
  if (places::hasAddressChooser(dict)) {
    chooser_ = places::showAddressChooser(dict, sharedAs<platform::ActionSheetDelegate>(), view());
    chooser_->tag = kChooserTag;
    return;
  }
  places::openDirections(position, dict.value("latitude", Value()), dict.value("longitude", Value()));
}

void AroundUsDetailView::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  // Only the sheet opened last by openGoogleMap is answered; it is let go before the choice is
  // acted on.
  if (&sheet != chooser_.get()) return;
  chooser_.reset();
  // A button that stands for no address yields null, and nothing is opened.
  if (const Value* address = places::chosenAddress(dict, sheet, buttonIndex))
    places::openDirections(position, address->value("latitude", Value()), address->value("longitude", Value()));
}

}  // namespace zv
