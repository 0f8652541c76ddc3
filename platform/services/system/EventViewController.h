// The calendar's own screen for one event, as the system shows it: title,
// start, end, place and notes, read from the event it was given. Pushed by
// screens that have just added an event.
#pragma once
#include <memory>

#include "platform/services/system/CalendarEvent.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace platform {

class EventViewController : public ViewController {
 public:
  ZV_CLASS_NAME(EventViewController, ViewController)
  EventViewController();

  CalendarEvent event;
  // Asked for by the caller; editing is not offered here.
  bool allowsEditing = false;

  // "Sat, 24 Dec 2013 18:30" in the device's zone.
  static std::string displayDate(Date date);

  void loadView() override;
};

}  // namespace platform
