/*
 * Lists places from a feed and opens a maps page with the route from the device's position to the
 * chosen one. Locating starts before the list loads, and the first recent enough fix is kept and
 * ends it. A list with a single place may be ready before that fix, so its row waits in
 * waitingRow_ until a position arrives or is refused. A chosen row without a position brings up an
 * alert instead.
 */
#include "features/contact/DirectionViewController.h"

#include <cstdio>

#include "framework/content/StringsBundle.h"
#include "framework/helpers/DeviceLinks.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/location/MapsService.h"

namespace zv {

DirectionViewController::~DirectionViewController() { stopLocating(); }

std::string DirectionViewController::directionsFeedURL() const {
  return ContentRequest::feedURL(
      "direction_list", ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg |
                                                                 ContentRequest::kVersionArg));
}

// Gives an empty string when a coordinate is missing or can't be read, and btnDirections then
// opens nothing. Coordinates print with six decimals, so a start of 51.5, -0.12 becomes
// "saddr=51.500000,-0.120000".
std::string DirectionViewController::mapsURL(double fromLatitude, double fromLongitude, const platform::Value& row) {
  const platform::Value* latitudeText = platform::find(row, "latitude");
  const platform::Value* longitudeText = platform::find(row, "longitude");
  if (!latitudeText || !longitudeText) return "";
  auto latitude = latitudeValue(*latitudeText);
  auto longitude = longitudeValue(*longitudeText);
  if (!latitude || !longitude) return "";
  char query[160];
  std::snprintf(query, sizeof query, "saddr=%f,%f&daddr=%f,%f", fromLatitude, fromLongitude, *latitude, *longitude);
  return std::string(platform::kMapsServiceBase) + "maps?" + query;
}

void DirectionViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedURL = directionsFeedURL();
  useSections = true;
  masterTableCellClass = StandardTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  // Located before the list loads, so a cached single row can wait for it.
  m_foundLocation = false;
  locationManager = platform::LocationManager::create();
  locationManager->desiredAccuracy = platform::kLocationAccuracyKilometer;
  locationManager->distanceFilter = 500;
  locationManager->setDelegate(weakAs<platform::LocationManagerDelegate>());
  locationManager->startUpdatingLocation();
  PullToRefreshTableViewController::viewDidLoad();
  clearFooter(view()->bounds().width());
}

void DirectionViewController::viewDidUnload() {
  ContactList::viewDidUnload();
  stopLocating();
}

// Runs on unload and again on destruction, so it must cope with a missing manager and with being
// called twice. Clearing the delegate keeps later callbacks away from this screen.
void DirectionViewController::stopLocating() {
  if (!locationManager) return;
  locationManager->stopUpdatingLocation();
  locationManager->setDelegate({});
}

void DirectionViewController::actOnSingleRow(const platform::Value& item) {
  // The list's one place opens when the position is there; until then it waits
  // rather than tell the user at once that there is none.
  if (!m_foundLocation && locationManager && locationManager->isUpdatingLocation()) {
    waitingRow_ = item;
    return;
  }
  btnDirections(item);
}

void DirectionViewController::btnDirections(const platform::Value& item) {
  if (!m_foundLocation) {
    showNoLocation();
    return;
  }
  std::string url = mapsURL(m_curLatitude, m_curLongitude, item);
  if (!url.empty()) platform::Application::shared().openURL(url);
}

void DirectionViewController::showNoLocation() {
  alert_ = std::make_shared<platform::AlertView>(
      localizedString("No Location"), localizedString("Sorry, I don't have your current location so I can't show you directions"),
      nullptr, localizedString("Dismiss"));
  alert_->show();
}

void DirectionViewController::didUpdateToLocation(platform::LocationManager& manager,
                                                  const platform::Location& newLocation,
                                                  const std::optional<platform::Location>&) {
  double age = std::chrono::duration<double>(newLocation.timestamp - platform::RunLoop::main().clock().now()).count();
  // The age is negative for a past fix, hence the absolute value, and fractions are cut off. A fix
  // that is too old is ignored while locating goes on, so a waiting row keeps waiting.
  if (std::abs(static_cast<long long>(age)) > kMaxFixAgeSeconds) return;
  manager.stopUpdatingLocation();
  m_curLatitude = static_cast<float>(newLocation.coordinate.latitude);
  m_curLongitude = static_cast<float>(newLocation.coordinate.longitude);
  m_foundLocation = true;
  if (auto row = std::move(waitingRow_)) {
    // Moving out of an optional leaves it holding a value, so it needs this reset to count as
    // empty.
    waitingRow_.reset();
    btnDirections(*row);
  }
}

void DirectionViewController::didFailWithError(platform::LocationManager& manager, const platform::Error& error) {
  // Refused: no position will come, so a waiting row says so now.
  if (error.code != platform::kLocationErrorDenied) return;
  // With updating stopped, actOnSingleRow no longer holds a row back, so a list that loads after
  // the refusal shows the alert at once.
  manager.stopUpdatingLocation();
  if (waitingRow_) {
    waitingRow_.reset();
    showNoLocation();
  }
}

}  // namespace zv
