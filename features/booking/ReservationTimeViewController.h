// The wizard's day and time step: a day picker (back and forward arrows
// around the day), a month calendar behind a Calendar button, and the free
// slots of the chosen service on the chosen day. Days before tomorrow and
// the service's closed weekdays are not bookable; all of it is counted in
// the business's time zone. A slot hands the day and the slot back and
// closes.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/booking/BookingUi.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DayPicker.h"
#include "platform/ui/MonthView.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class ReservationBookViewController;

class ServiceTimeCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(ServiceTimeCell, TableViewCell)
  ServiceTimeCell();
  std::shared_ptr<platform::Label> startTimeLabel, endTimeLabel, dashLabel;
  void layoutSubviews() override;
};

class ReservationTimeViewController : public platform::ViewController,
                                      public ReservationChild,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::PopoverControllerDelegate {
 public:
  ZV_CLASS_NAME(ReservationTimeViewController, ViewController)
  static constexpr const char* kInterfaceFile = "ReservationTimeViewController";
  // How many days a search for a bookable day looks at past tomorrow.
  static constexpr int kSearchDays = 7;

  ReservationTimeViewController();
  static void registerInterfaceFiles();

  platform::Value service;
  std::vector<std::string> rest_weekdays;
  platform::Value location;
  platform::Date selectedDate;
  std::vector<platform::Value> time_list;
  std::weak_ptr<ReservationBookViewController> prevViewController;
  std::shared_ptr<platform::DayPicker> dayPicker;
  std::shared_ptr<platform::MonthView> monthCalendar;
  std::shared_ptr<platform::BarButtonItem> calendarButton, doneButton;
  // Tablets: the month calendar floats in a popover beside the bar instead of over the slots.
  std::shared_ptr<platform::PopoverController> popOverController;
  std::shared_ptr<platform::TableView> timeTableView;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;
  std::shared_ptr<platform::Label> closedLabel;

  // The zone of the day arithmetic: the location's offset, truncated.
  int zoneOffset() const;
  // "Monday" for the date's weekday in that zone.
  std::string weekdayName(platform::Date date) const;
  platform::Date startOfTomorrow() const;
  bool isClosed(platform::Date date) const;
  bool isAvailableDate(platform::Date date) const;
  // nullopt when no day within the search is bookable.
  std::optional<platform::Date> nextAvailableDate(platform::Date date) const;
  std::optional<platform::Date> prevAvailableDate(platform::Date date) const;
  std::vector<bool> marks(platform::Date first, platform::Date last) const;
  // "2013-12-30": the date's calendar day in that zone.
  std::string dayText(platform::Date date) const;
  std::string urlForServiceTime() const;
  void loadServiceTimes();

  void datePickerDidChangeDate();
  void clickCalendarButton();
  void clickDoneButton();
  void chooseSlot(int row);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(time_list.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  // A tap outside the popover chooses as Done does.
  void popoverControllerDidDismissPopover(platform::PopoverController&) override { clickDoneButton(); }

 private:
  void showBarButton(const std::shared_ptr<platform::BarButtonItem>& item);
  bool everyDayClosed() const;
};

}  // namespace zv
