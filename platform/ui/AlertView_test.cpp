/*
 * Presses buttons of alerts and an action sheet through the Driver and checks what the delegate
 * hears and what stays on screen. Each test first makes a key window, because an alert presents
 * into that. One recorder serves both delegate types and turns callbacks into strings in a single
 * list, so their order can be compared as well.
 */
#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Both bases have dismissal callbacks of the same names. Overriding the alert's would hide the
// sheet's, so the using declarations bring those back. The sheet's keep their empty bodies, so a
// sheet records only its click.
struct Answers : AlertViewDelegate, ActionSheetDelegate {
  std::vector<std::string> calls;
  void clickedButtonAtIndex(AlertView& a, int i) override { calls.push_back("clicked " + a.buttonTitleAtIndex(i)); }
  void willDismissWithButtonIndex(AlertView&, int i) override { calls.push_back("will " + std::to_string(i)); }
  void didDismissWithButtonIndex(AlertView& a, int i) override {
    calls.push_back("did " + std::to_string(i) + " tag " + std::to_string(a.tag));
  }
  void clickedButtonAtIndex(ActionSheet& s, int i) override { calls.push_back("sheet " + s.buttonTitleAtIndex(i)); }
  using ActionSheetDelegate::didDismissWithButtonIndex;
  using ActionSheetDelegate::willDismissWithButtonIndex;
};

// Every test keeps the returned pointer in a local, so the window lasts as long as the test.
std::shared_ptr<Window> shownWindow() {
  auto w = std::make_shared<Window>();
  w->makeKeyAndVisible();
  return w;
}

}  // namespace

TEST(AlertView, DriverPressesAButtonAndTheDelegateHearsIt) {
  auto window = shownWindow();
  auto answers = std::make_shared<Answers>();
  auto alert = std::make_shared<AlertView>("Mailing List", "Would you like to join our mailing list?", answers, "Yes",
                                           std::vector<std::string>{"No"});
  // The recorder reads this tag in the last callback, which shows that the alert is still usable
  // there although the test has dropped its pointer.
  alert->tag = 12;
  EXPECT_EQ(alert->cancelButtonIndex, 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  alert->show();
  alert.reset();  // a shown alert keeps itself

  Driver driver;
  EXPECT_NE(driver.findText("Would you like to join our mailing list?"), nullptr);
  // An unknown title presses nothing and leaves the alert up, as the next press needs.
  EXPECT_FALSE(driver.pressAlertButton("Maybe"));
  ASSERT_TRUE(driver.pressAlertButton("No"));
  // The click comes before both dismissal calls. "No" is index 1 because the cancel title "Yes"
  // holds 0.
  EXPECT_EQ(answers->calls, (std::vector<std::string>{"clicked No", "will 1", "did 1 tag 12"}));
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  EXPECT_EQ(driver.findText("Mailing List"), nullptr);
  EXPECT_FALSE(driver.pressAlertButton("Yes"));
}

TEST(AlertView, TappingItsButtonWorksAndCoversWhatIsBehind) {
  auto window = shownWindow();
  auto behind = Button::withType(ButtonType::RoundedRect);
  behind->setTitle("Behind");
  behind->setFrame(Rect(10, 400, 100, 40));
  int behindTaps = 0;
  behind->addTarget(ControlEvent::TouchUpInside, [&] { ++behindTaps; });
  window->addSubview(behind);

  auto answers = std::make_shared<Answers>();
  // The temporary pointer is gone after this statement; the alert lives on because it is shown.
  std::make_shared<AlertView>("Error", "Try again", answers, "OK")->show();
  Driver driver;
  // The tap fails only because the alert is in front: the same tap succeeds once "OK" has
  // dismissed it.
  EXPECT_FALSE(driver.tap("Behind"));
  EXPECT_EQ(behindTaps, 0);
  ASSERT_TRUE(driver.tap("OK"));
  EXPECT_EQ(answers->calls.front(), "clicked OK");
  EXPECT_TRUE(driver.tap("Behind"));
  EXPECT_EQ(behindTaps, 1);
}

TEST(AlertView, AGoneDelegateIsNotCalled) {
  auto window = shownWindow();
  auto answers = std::make_shared<Answers>();
  std::make_shared<AlertView>("T", "M", answers, "OK")->show();
  // This drops the last strong pointer to the delegate. The press must still dismiss the alert
  // with nobody to tell.
  answers.reset();
  EXPECT_TRUE(Driver().pressAlertButton("OK"));
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

TEST(ActionSheet, ButtonsRunDestructiveOthersThenCancel) {
  auto window = shownWindow();
  auto answers = std::make_shared<Answers>();
  auto sheet = std::make_shared<ActionSheet>("", answers, "Cancel", "Delete",
                                             std::vector<std::string>{"Take a Photo", "Choose from Library"});
  EXPECT_EQ(sheet->destructiveButtonIndex, 0);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
  EXPECT_EQ(sheet->cancelButtonIndex, 3);
  // A new button goes in before cancel: "Delete" is 0 and the two others 1 and 2, so "Later" takes
  // 3 and cancel moves from 3 to 4.
  EXPECT_EQ(sheet->addButtonWithTitle("Later"), 3);
  EXPECT_EQ(sheet->cancelButtonIndex, 4);
  sheet->showInView(window);
  Driver driver;
  ASSERT_TRUE(driver.tap("Choose from Library"));
  EXPECT_EQ(answers->calls, (std::vector<std::string>{"sheet Choose from Library"}));
  EXPECT_FALSE(sheet->isVisible());
}
