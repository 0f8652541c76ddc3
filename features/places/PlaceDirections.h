// What the location and map screens do alike: follow the user through the
// shared location finder for five positions, install "Get Here", and turn
// a place's record into directions (straight to its coordinates, or through
// a chooser when the business has several addresses).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/location/MyCLController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"

namespace zv::places {

// The positions a screen takes before it lets the finder stop.
inline constexpr int kPositionsWanted = 5;

// What a screen keeps of the user's position.
struct UserPosition {
  float m_curLatitude = 0;
  float m_curLongitude = 0;
  bool m_foundLocation = false;
  int counter = 0;

  // Stores a position; true (enough) from the fifth on.
  bool take(const platform::Location& location);
};

// Right after the current main-loop task: counts from 0, starts the shared
// finder and makes delegate its delegate.
void startFinding(std::weak_ptr<MyCLControllerDelegate> delegate, std::function<void()> resetCounter);
// Stops the shared finder and lets it forget delegate, if it is still that.
void stopFinding(const MyCLControllerDelegate* delegate);

// "Alert!" / "Your current location can not be determined."
void showLocationError();
// "No Location": directions need a position first.
void showNoLocation();

// "Get Here" on the right of the navigation bar, or the container's button.
void installGetHere(platform::ViewController& screen, std::function<void()> action);

// The record's "addresses" when it has two or more: then directions ask.
bool hasAddressChooser(const platform::Value& record);
// "Which location would you like directions to?" with "city, state" per address.
std::shared_ptr<platform::ActionSheet> showAddressChooser(const platform::Value& record,
                                                          const std::shared_ptr<platform::ActionSheetDelegate>& delegate,
                                                          const std::shared_ptr<platform::View>& inView);
// The address chosen in the sheet (nullptr for Cancel or no such address).
const platform::Value* chosenAddress(const platform::Value& record, const platform::ActionSheet& sheet, int buttonIndex);

// Opens the maps service from the position to latitude, longitude (numbers
// or their texts); false, and nothing opened, when they are no numbers.
bool openDirections(const UserPosition& from, const platform::Value& latitude, const platform::Value& longitude);

}  // namespace zv::places
