/*
 * Checks tap handling and value limits for the segmented control and, through one shared table,
 * for the switch, slider and page control. The tests call handleTap directly with a point in the
 * control's own coordinates and count the ValueChanged actions that result.
 */
#include "platform/ui/SegmentedControl.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/PageControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"

using namespace platform;

TEST(SegmentedControl, TapSelectsTheSegmentUnderTheFinger) {
  auto control = std::make_shared<SegmentedControl>(std::vector<std::string>{"Day", "Week", "Month"});
  control->setFrame(Rect(0, 0, 300, 30));
  int changes = 0;
  control->addTarget(ControlEvent::ValueChanged, [&] { ++changes; });
  // Three segments share 300 points, so x 250 falls in the third, which covers 200 to 300.
  control->handleTap({250, 10});
  EXPECT_EQ(control->selectedSegmentIndex(), 2);
  control->setEnabled(false, 0);
  // The first segment is disabled, so this tap neither moves the selection nor adds to the count.
  control->handleTap({50, 10});
  EXPECT_EQ(control->selectedSegmentIndex(), 2);
  control->setWidth(200, 0);  // the others share the remaining 100
  // The second segment now covers 200 to 250 and the third 250 to 300.
  EXPECT_EQ(control->segmentAt(210), 1);
  EXPECT_EQ(control->segmentAt(260), 2);
  control->removeSegmentAtIndex(1);
  EXPECT_EQ(control->selectedSegmentIndex(), 1);  // "Month" moved down
  control->momentary = true;
  // "Month" now covers 200 to 300, so the tap lands on it and is reported before momentary clears
  // the selection.
  control->handleTap({250, 10});
  EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  // The two are the first tap and the momentary one; removing a segment shifted the index without
  // sending anything.
  EXPECT_EQ(changes, 2);
}

TEST(Control, TapsChangeValuesAndSendValueChanged) {
  struct Case {
    const char* name;
    std::shared_ptr<Control> control;
    Point at;
    std::function<std::string()> value;
    const char* expected;
  };
  auto sw = std::make_shared<Switch>();
  auto slider = std::make_shared<Slider>(Rect(0, 0, 200, 23));
  slider->minimumValue = 10;
  slider->maximumValue = 20;
  auto pages = std::make_shared<PageControl>(Rect(0, 0, 100, 36));
  pages->setNumberOfPages(3);
  // For the slider, 150 of 200 points is 0.75 of the range 10 to 20, which is 17.5 and is cut to
  // 17.
  const Case cases[] = {
      {"switch flips", sw, {1, 1}, [&] { return std::string(sw->isOn() ? "on" : "off"); }, "on"},
      {"slider goes where tapped", slider, {150, 5}, [&] { return std::to_string(static_cast<int>(slider->value())); }, "17"},
      {"right half pages on", pages, {80, 5}, [&] { return std::to_string(pages->currentPage()); }, "1"},
  };
  for (auto& c : cases) {
    int changes = 0;
    c.control->addTarget(ControlEvent::ValueChanged, [&] { ++changes; });
    c.control->handleTap(c.at);
    EXPECT_EQ(c.value(), c.expected) << c.name;
    EXPECT_EQ(changes, 1) << c.name;
    c.control->enabled = false;
    c.control->handleTap(c.at);
    EXPECT_EQ(changes, 1) << c.name << " while disabled";
  }
  // The loop left the slider disabled, yet a programmatic value is still accepted and clamped to
  // the maximum.
  slider->setValue(99);
  EXPECT_EQ(slider->value(), 20);
  pages->setCurrentPage(-3);
  EXPECT_EQ(pages->currentPage(), 0);
}
