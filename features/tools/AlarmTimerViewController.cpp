/*
 * Builds the meter screen's view in code and turns its three buttons into calls on a delegate. The
 * layout registry runs buildAlarm under a phone or a pad name, which fills the screen's picker and
 * button members; viewDidLoad then attaches the taps, titles and background image to them. A tap
 * ends in report, which passes on an action number, and a tap on set first copies the picker's
 * duration into alarmTimeInterval for the delegate to read. The screen runs no timer and doesn't
 * dismiss itself: both are left to the delegate.
 */
#include "features/tools/AlarmTimerViewController.h"

#include "framework/content/StringsBundle.h"
#include "framework/images/ImageDecoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;

namespace {

std::shared_ptr<platform::View> buildAlarm(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.12, 0.12, 0.14);
  // An owner of another class gets the bare dark view, since there are no members to fill. The
  // positions follow from the width: the 320-wide picker starts at x = 0 on the 320-wide phone
  // layout and at (540 - 320) / 2 = 110 on the pad.
  auto* screen = dynamic_cast<AlarmTimerViewController*>(&owner);
  if (!screen) return view;
  double W = frame.width();
  auto title = std::make_shared<platform::Label>(Rect(20, 20, W - 110, 30));
  title->text = localizedString("Parking Meter");
  title->textColor = platform::Color::whiteColor();
  title->font = platform::Font::boldSystemFont(20);
  title->backgroundColor = platform::Color::clear();
  view->addSubview(title);
  screen->closeButton = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, Rect(W - 80, 18, 70, 34));
  screen->closeButton->setTitle(localizedString("Close"));
  view->addSubview(screen->closeButton);
  screen->alarmTimerPicker = std::make_shared<platform::DatePicker>(Rect((W - 320) / 2, 70, 320, 216));
  screen->alarmTimerPicker->datePickerMode = platform::DatePickerMode::CountDownTimer;
  screen->alarmTimerPicker->setCountDownDuration(AlarmTimerViewController::kInitialSeconds);
  view->addSubview(screen->alarmTimerPicker);
  screen->setTimerButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(20, 306, W - 40, 46));
  screen->stopTimerButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(20, 366, W - 40, 46));
  view->addSubview(screen->setTimerButton);
  view->addSubview(screen->stopTimerButton);
  return view;
}

}  // namespace

void AlarmTimerViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildAlarm(o, Rect(0, 0, 320, 460)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildAlarm(o, Rect(0, 0, 540, 620)); });
}

AlarmTimerViewController::AlarmTimerViewController(std::string interfaceFile)
    : ViewController(std::move(interfaceFile)) {}

void AlarmTimerViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  std::weak_ptr<AlarmTimerViewController> weak = sharedAs<AlarmTimerViewController>();
  auto wire = [&weak](const std::shared_ptr<platform::Button>& button, void (AlarmTimerViewController::*action)()) {
    if (!button) return;
    // The button is owned by the screen, so a strong pointer in its handler would keep both alive
    // for good. The lock also holds the screen for the length of the action, in which the delegate
    // may drop its own pointer to it.
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
      if (auto self = weak.lock()) (self.get()->*action)();
    });
  };
  wire(setTimerButton, &AlarmTimerViewController::clickSetTimerButton);
  wire(stopTimerButton, &AlarmTimerViewController::clickStopTimerButton);
  wire(closeButton, &AlarmTimerViewController::clickCloseButton);
  if (setTimerButton) {
    setTimerButton->setTitle(localizedString("Set Timer"));
    setTimerButton->setTitleColor(platform::Color::whiteColor());
  }
  if (stopTimerButton) {
    stopTimerButton->setTitle(localizedString("Stop Timer"));
    stopTimerButton->setTitleColor(platform::Color::whiteColor());
  }
  // The image may come after the screen has gone, hence the weak pointer. Without an image the
  // buttons keep their plain look and still work.
  decodeBundleImage("blackButton.png", [weak](std::shared_ptr<platform::Image> image) {
    auto self = weak.lock();
    if (!self || !image) return;
    self->innerButtonImage = image->resizable(platform::EdgeInsets{0, 14, 46, 14});
    for (const auto& button : {self->setTimerButton, self->stopTimerButton})
      if (button) button->setBackgroundImage(self->innerButtonImage);
  });
}

void AlarmTimerViewController::report(int action) {
  if (auto d = delegate.lock()) d->actionAlarmTimerViewController(*this, action);
}

void AlarmTimerViewController::clickSetTimerButton() {
  // The duration has to be stored before report, because the delegate reads alarmTimeInterval
  // during that call. With no picker the earlier value stands, 0 at first.
  if (alarmTimerPicker) alarmTimeInterval = alarmTimerPicker->countDownDuration();
  report(AlarmTimerSettingDelegate::kSet);
}

void AlarmTimerViewController::clickStopTimerButton() { report(AlarmTimerSettingDelegate::kStop); }

void AlarmTimerViewController::clickCloseButton() { report(AlarmTimerSettingDelegate::kClose); }

}  // namespace zv
