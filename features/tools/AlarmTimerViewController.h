// The parking meter's small modal screen: a count-down picker for the time
// bought, and buttons to set or stop the count-down or close; the car finder
// hears which.
#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ViewController.h"

namespace zv {

class AlarmTimerViewController;

class AlarmTimerSettingDelegate {
 public:
  virtual ~AlarmTimerSettingDelegate() = default;
  enum Action { kClose = 0, kSet = 1, kStop = 2 };
  virtual void actionAlarmTimerViewController(AlarmTimerViewController& screen, int action) = 0;
};

class AlarmTimerViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(AlarmTimerViewController, ViewController)
  static constexpr const char* kPhoneInterfaceFile = "AlarmTimerViewController";
  static constexpr const char* kPadInterfaceFile = "AlarmTimerViewController-iPad";
  // The picker starts at its least duration.
  static constexpr double kInitialSeconds = 60;

  explicit AlarmTimerViewController(std::string layoutName);
  static void registerInterfaceFiles();

  std::shared_ptr<platform::DatePicker> alarmTimerPicker;
  std::shared_ptr<platform::Button> setTimerButton, stopTimerButton, closeButton;
  std::shared_ptr<platform::Image> innerButtonImage;
  double alarmTimeInterval = 0;
  std::weak_ptr<AlarmTimerSettingDelegate> delegate;

  void viewDidLoad() override;
  void clickSetTimerButton();
  void clickStopTimerButton();
  void clickCloseButton();

 private:
  void report(int action);
};

}  // namespace zv
