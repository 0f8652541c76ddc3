// One event: its HTML description from event_detail.php, and an add
// button that writes the event into the device calendar, then offers to
// show it there. The row it was opened from gives the title and times.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/screens/AMDetailViewController.h"
#include "platform/services/system/CalendarEvent.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zv {

class EventDetailViewController : public AMDetailViewController, public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(EventDetailViewController, AMDetailViewController)
  static constexpr const char* kInterfaceFile = "EventDetailViewController";
  static constexpr const char* kTabletInterfaceFile = "EventDetailViewController-iPad";

  EventDetailViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblDate;
  std::shared_ptr<platform::Label> lblDescription;
  // Part of the interface file; the screen leaves it as it is.
  std::shared_ptr<platform::ImageView> imgEvent;
  std::shared_ptr<platform::WebView> webview;
  // The event last added to the calendar.
  std::optional<platform::CalendarEvent> event;

  struct Times {
    std::optional<platform::Date> start;
    std::optional<platform::Date> end;
  };
  // The row's "date" (dd-MM-yyyy, device zone) at its "timefrom" and
  // "timeto" (hours:minutes, a missing part 0); an end earlier than the
  // start falls on the next day. Nothing for a date that does not read.
  static Times eventTimes(const platform::Value& row);
  // Every tag of html (from "<" to the next ">") as one space; nothing for
  // an empty text, a text of white space as it stands.
  static std::optional<std::string> flattenHTML(const std::optional<std::string>& html);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void populateFromMaster() override {}
  void populateFromDetail() override;

  // The add button's action: asks for the calendar, then saves the event
  // off the main thread and tells the user how it went.
  void addEvent();
  // "Yes" (0) on the added alert shows the event in the calendar's own screen.
  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;

 private:
  void saveEvent(platform::CalendarEvent event);
  void eventSaved(const platform::CalendarEvent& saved, const std::optional<platform::Error>& error);
};

}  // namespace zv
