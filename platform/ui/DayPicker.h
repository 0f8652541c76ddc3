// A one-line day picker: a back arrow, the day's title and a forward
// arrow. An arrow moves the date a day (86400 s) and reports a value
// change; setDate reports none. The title ("Tue Mar 5 2013") is the date's
// day in the calendar views' zone (CalendarZone); the picker marks today,
// counting the date's day in the device's zone against today in that zone.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/CalendarZone.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace platform {

class DayPicker : public Control {
 public:
  ZV_CLASS_NAME(DayPicker, Control)
  static constexpr double kHeight = 30;
  explicit DayPicker(Rect frame);

  Date date() const { return date_; }
  void setDate(Date date);
  bool isToday() const { return today_; }
  const std::string& title() const { return titleLabel_->text; }

  // The date's day (device zone) is today in the calendar views' zone.
  static bool isTodayDate(Date date);
  static std::string titleFor(Date date);

  void layoutSubviews() override;

  Color todayColor = Color::rgba(0.1, 0.35, 0.75);
  Color normalColor = Color::black();

 private:
  void step(int days);
  Date date_;
  bool today_ = false;
  std::shared_ptr<Button> back_, forward_;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace platform
