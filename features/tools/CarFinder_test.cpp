/*
 * Drives the car finder tab through its own buttons on a simulated device and checks the labels,
 * the stored defaults, the opened addresses and golden pictures of the view tree. The fixture
 * opens the screen, moves the reported position and lets the screen go as at a relaunch. Time
 * passes through advance, so the expected counts are exact sums of the steps before them. Tests
 * that watch a timer stop keep their own pointer to it, since the screen replaces or drops its
 * own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "features/tools/AlarmTimerViewController.h"
#include "features/tools/CarFinderViewController.h"
#include "features/tools/ToolsScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/images/PhotoSourceSheet.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/location/LocationSource.h"
#include "platform/services/system/Application.h"
#include "platform/ui/AlertView.h"
#include "testing/Golden.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

// Both spots have six decimals, the precision that fixed() prints, so the expected addresses show
// them unrounded.
const platform::Coordinate kParked{50.720412, -1.880251};
const platform::Coordinate kBeach{50.716838, -1.871452};

class CarFinder : public zvtest::FeatureTabs {
 protected:
  CarFinder() : FeatureTabs("toolstest", ToolsScreens::registerScreens) {}
  // The screen goes first, while the device profile it was opened under and the base fixture still
  // stand.
  void TearDown() override {
    screen.reset();
    platform::Device::reset();
    FeatureTabs::TearDown();
  }
  void openFinder() {
    screen = std::dynamic_pointer_cast<CarFinderViewController>(open(tabDescriptor("CarFinderViewController", "Car Finder", 71)));
    ASSERT_TRUE(screen);
  }
  // The screen goes, as when the app ends.
  void closeFinder() {
    // Driver, window and navigation go before our own pointer, so that the fixture does not keep
    // the screen alive and its destructor can stop the timers.
    driver = platform::Driver();
    window.reset();
    navigation.reset();
    screen.reset();
    settleAll();
  }
  void moveTo(platform::Coordinate where) {
    platform::LocationSource::shared().setLocation(where);
    settleAll();
  }
  // Gives the newest visible alert as "title: message", or an empty string when none is up.
  std::string alertText() const {
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? "" : alerts.back()->title + ": " + alerts.back()->message;
  }
  // Keeps only the parked car's pins; annotations of other kinds on the map are left out by the
  // cast.
  std::vector<std::shared_ptr<MarkedAnnotation>> pins() const {
    std::vector<std::shared_ptr<MarkedAnnotation>> out;
    for (const auto& a : screen->mapView->annotations())
      if (auto marked = std::dynamic_pointer_cast<MarkedAnnotation>(a)) out.push_back(marked);
    return out;
  }
  std::shared_ptr<AlarmTimerViewController> openMeter() {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this helper has one to
    // return. The result is null if the meter did not open.
    EXPECT_TRUE(driver.tap("Meter"));
    settleAll();
    return screen->alarmScreen;
  }
  // Prints a coordinate as the screen's map addresses do, six decimals each: kParked gives
  // "50.720412,-1.880251".
  static std::string fixed(platform::Coordinate c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f,%f", c.latitude, c.longitude);
    return buf;
  }
  platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  std::shared_ptr<CarFinderViewController> screen;
};

TEST_F(CarFinder, MarkingWithoutAPositionSaysSoAndStoresNothing) {
  // A spot from an earlier parking is no stand-in for where the car is now.
  defaults().setObject(kStoreLatitude, 48.0);
  // Latitude and longitude are stored but no parking date, so opening the screen must not bring
  // back a pin.
  defaults().setObject(kStoreLogitude, 2.0);
  openFinder();
  EXPECT_GOLDEN(driver.tree(), "car-finder-start");
  ASSERT_TRUE(driver.tap("Mark"));
  EXPECT_EQ(alertText(),
            "No Location: Sorry, I don't have your current location so I can't mark where your car is.");
  ASSERT_TRUE(driver.pressAlertButton("Dismiss"));
  EXPECT_TRUE(pins().empty());
  // The date key is what a mark would have added, so its absence shows that the failed mark wrote
  // nothing.
  EXPECT_FALSE(defaults().hasKey(kStoredMarkedDate));
  EXPECT_TRUE(screen->locationEditToolbar->hidden);
  EXPECT_EQ(screen->locationTimerLabel->text, "Set");
  ASSERT_TRUE(driver.tap("Hyb."));
  EXPECT_EQ(screen->mapView->mapType, platform::MapType::Hybrid);
  ASSERT_TRUE(driver.tap("Map"));
  EXPECT_EQ(screen->mapView->mapType, platform::MapType::Standard);
}

TEST_F(CarFinder, TheMarkedSpotCountsTheTimeAndSurvivesARelaunch) {
  // The position is set before the screen opens, so the map has already reported it when Mark is
  // tapped.
  moveTo(kParked);
  openFinder();
  EXPECT_EQ(screen->currentLocation, kParked);
  ASSERT_TRUE(driver.tap("Mark"));
  // Read right after the tap and compared exactly below, which holds only as long as no time
  // passes between the two.
  auto parkedAt = platform::Date::now();
  ASSERT_EQ(pins().size(), 1u);
  EXPECT_EQ(pins()[0]->coordinate(), kParked);
  EXPECT_EQ(defaults().doubleForKey(kStoredMarkedDate), parkedAt.secondsSince1970);
  // The place is stored in single precision. Near 50 degrees neighbouring floats lie about
  // 0.000004 apart, so a comparison with the unrounded double would fail.
  EXPECT_EQ(defaults().doubleForKey(kStoreLatitude), static_cast<double>(static_cast<float>(kParked.latitude)));
  EXPECT_EQ(defaults().doubleForKey(kStoreLogitude), static_cast<double>(static_cast<float>(kParked.longitude)));
  EXPECT_FALSE(screen->locationEditToolbar->hidden);
  EXPECT_FALSE(screen->alarmTimerLabel->hidden);
  advance(1);
  EXPECT_EQ(screen->locationTimerLabel->text, "00:00:01");
  // With the second already counted this makes 7507 seconds, which is 2 hours, 5 minutes and 7
  // seconds.
  advance(2 * 3600 + 5 * 60 + 6);
  EXPECT_EQ(screen->locationTimerLabel->text, "02:05:07");
  EXPECT_GOLDEN(driver.tree(), "car-finder-marked");

  // A pointer of our own outlives the screen, so the timer can still be asked after closeFinder.
  auto timer = screen->locationTimer;
  ASSERT_TRUE(timer && timer->isValid());
  closeFinder();
  EXPECT_FALSE(timer->isValid()) << "the parking count ends with its screen";

  // Back a few days later, somewhere else: the pin stands where the car was
  // stored and the count goes on from the first parking time.
  moveTo(kBeach);
  // Seconds since parking so far. The next step brings the total to 359999, one second short of
  // 100 hours, so that a single tick after reopening crosses into three-digit hours.
  double now = platform::Date::now().secondsSince1970 - parkedAt.secondsSince1970;
  advance(100 * 3600 - 1 - now);
  openFinder();
  ASSERT_EQ(pins().size(), 1u);
  // The restored pin is built from the stored floats, unlike the fresh pin above, which had the
  // exact reported position.
  EXPECT_EQ(pins()[0]->coordinate().latitude, static_cast<double>(static_cast<float>(kParked.latitude)));
  EXPECT_EQ(pins()[0]->coordinate().longitude, static_cast<double>(static_cast<float>(kParked.longitude)));
  advance(1);
  EXPECT_EQ(screen->locationTimerLabel->text, "100:00:00");
  // Restoring must not write a new date, or the count would start again at each launch.
  EXPECT_EQ(defaults().doubleForKey(kStoredMarkedDate), parkedAt.secondsSince1970);
}

TEST_F(CarFinder, ANewMarkTakesItsOwnTimeAndPlaceAndForgettingClearsIt) {
  moveTo(kParked);
  openFinder();
  ASSERT_TRUE(driver.tap("Mark"));
  // Ten minutes set the two marks apart; a second mark that kept the old date would show 00:10:01
  // below and not 00:00:01.
  advance(600);
  auto first = screen->locationTimer;
  moveTo(kBeach);
  ASSERT_TRUE(driver.tap("Mark"));
  EXPECT_FALSE(first->isValid()) << "the earlier count stops";
  ASSERT_TRUE(screen->locationTimer && screen->locationTimer->isValid());
  // The second mark replaces the pin and does not add another.
  ASSERT_EQ(pins().size(), 1u);
  EXPECT_EQ(pins()[0]->coordinate(), kBeach);
  EXPECT_EQ(defaults().doubleForKey(kStoredMarkedDate), platform::Date::now().secondsSince1970);
  EXPECT_EQ(defaults().doubleForKey(kStoreLatitude), static_cast<double>(static_cast<float>(kBeach.latitude)));
  advance(1);
  EXPECT_EQ(screen->locationTimerLabel->text, "00:00:01");

  auto timer = screen->locationTimer;
  ASSERT_TRUE(driver.tap("Forget"));
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(pins().empty());
  EXPECT_EQ(screen->locationTimerLabel->text, "Set");
  EXPECT_TRUE(screen->locationEditToolbar->hidden);
  EXPECT_TRUE(screen->alarmTimerLabel->hidden);
  // Removing the date is enough to forget the spot, since a place without a date is not restored.
  EXPECT_FALSE(defaults().hasKey(kStoredMarkedDate));
  EXPECT_TRUE(defaults().hasKey(kStoreLatitude)) << "the place stays until the next mark";
  // A timer still running would overwrite "Set" within these five seconds.
  advance(5);
  EXPECT_EQ(screen->locationTimerLabel->text, "Set");
  EXPECT_GOLDEN(driver.tree(), "car-finder-forgotten");
  // Marking again must work after forgetting, with a new timer and a count from zero.
  ASSERT_TRUE(driver.tap("Mark"));
  advance(1);
  EXPECT_EQ(screen->locationTimerLabel->text, "00:00:01");
}

TEST_F(CarFinder, TheDetailsPanelGuidesBackToTheCar) {
  moveTo(kParked);
  openFinder();
  ASSERT_TRUE(driver.tap("Mark"));
  // 5420 seconds; the panel shows hours and minutes only, so the 20 seconds are dropped and it
  // reads 01:30.
  advance(3600 + 30 * 60 + 20);
  // Details sits in the pin's callout, so the pin has to be tapped before that button can be
  // found.
  ASSERT_TRUE(driver.tapView(screen->mapView->viewForAnnotation(pins()[0])));
  ASSERT_TRUE(driver.tap("Details"));
  // The user walks off; the map follows the user, the panel stays.
  moveTo(kBeach);
  EXPECT_FALSE(screen->locationDetailView->hidden);
  EXPECT_EQ(screen->timePassedLabel->text, "Time Passed 01:30 hh:mm");
  EXPECT_EQ(screen->locationTimeLabel->text, MarkedAnnotation::mediumDateShortTime(*screen->markedDate));
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "car-finder-details");
  // Cleared so that the count of one below can come only from the Directions tap.
  platform::Application::shared().clearOpenedUrls();
  ASSERT_TRUE(driver.tap("Directions"));
  ASSERT_EQ(platform::Application::shared().openedUrls().size(), 1u);
  const auto& opened = platform::Application::shared().openedUrls()[0];
  // The route runs from the user's present position, saddr, to the car, daddr. Swapped values
  // would lead away from the car.
  EXPECT_EQ(opened.url, std::string(CarFinderViewController::kMapsAddress) + "maps?daddr=" + fixed(kParked) +
                            "&saddr=" + fixed(kBeach));
  EXPECT_EQ(opened.kind, platform::UrlKind::Maps);
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_TRUE(screen->locationDetailView->hidden);

  // After a relaunch with no position yet, no route from nowhere.
  closeFinder();
  // Cleared while no screen is open, so the new one starts without a reported position but still
  // restores the pin from the defaults.
  platform::LocationSource::shared().clearLocation();
  openFinder();
  ASSERT_EQ(pins().size(), 1u);
  // Opens the panel directly, without going through the pin's callout.
  screen->showLocationDetails();
  ASSERT_TRUE(driver.tap("Directions"));
  EXPECT_EQ(alertText(),
            "No Location: Sorry, I don't have your current location so I can't show you directions");
  // Still the one address from the first part; the refused request opened nothing.
  EXPECT_EQ(platform::Application::shared().openedUrls().size(), 1u);
}

TEST_F(CarFinder, TheSpotIsMailedAsAMapLink) {
  moveTo(kParked);
  openFinder();
  ASSERT_TRUE(driver.tap("Mark"));
  ASSERT_TRUE(driver.tap("Email"));
  ASSERT_EQ(shell->presented.size(), 1u);
  auto composer = std::dynamic_pointer_cast<platform::MailComposeViewController>(shell->presented[0]);
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->message().subject, "Current Location");
  // The link carries the spot after "maps?q=", with the same six decimals as the directions.
  EXPECT_EQ(composer->message().body, "Please click on the link below to find out where I am. \n\n " +
                                          std::string(CarFinderViewController::kMapsAddress) + "maps?q=" +
                                          fixed(kParked));
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "car-finder-mail");
  composer->setToRecipients({"partner@example.com"});
  // Sending reports the result back to the screen, which must then close the composer exactly
  // once.
  ASSERT_TRUE(composer->send());
  settleAll();
  EXPECT_EQ(shell->dismissals, 1);
  EXPECT_FALSE(screen->modalViewController());

  auto device = platform::DeviceProfile::phone();
  // Only the mail ability changes; the count of presented screens must stay at the one composer
  // from before.
  device.canSendMail = false;
  platform::Device::setProfile(device);
  ASSERT_TRUE(driver.tap("Email"));
  EXPECT_EQ(shell->presented.size(), 1u) << "no mail account: nothing opens";
}

TEST_F(CarFinder, TheMeterCountsDownThenCountsTheOverrunInRed) {
  moveTo(kParked);
  openFinder();
  ASSERT_TRUE(driver.tap("Mark"));
  auto meter = openMeter();
  ASSERT_TRUE(meter);
  EXPECT_EQ(shell->presented.back(), meter);
  EXPECT_GOLDEN(driver.tree(), "car-finder-meter");
  // 900 seconds. The steps below add up to 1, 2 and 899 seconds gone, leaving 14:59, 14:58 and
  // 00:01.
  meter->alarmTimerPicker->userSetCountDownDuration(15 * 60);
  ASSERT_TRUE(driver.tap("Set Timer"));
  EXPECT_FALSE(screen->modalViewController()) << "the meter screen closes";
  advance(1);
  EXPECT_EQ(screen->alarmTimerLabel->text, "00:14:59");
  EXPECT_EQ(screen->alarmTimerLabel->textColor, platform::Color::whiteColor());
  EXPECT_EQ(screen->alarmImageName, "alarm_on.png");
  advance(1);
  EXPECT_EQ(screen->alarmTimerLabel->text, "00:14:58");
  advance(897);
  EXPECT_EQ(screen->alarmTimerLabel->text, "00:00:01");
  // Two half steps reach 900 seconds exactly. Nothing left already counts as run out, so the text
  // has its minus sign and red colour at zero.
  advance(0.5);
  advance(0.5);
  EXPECT_EQ(screen->alarmTimerLabel->text, "-00:00:00") << "the meter has run out";
  EXPECT_EQ(screen->alarmTimerLabel->textColor, platform::Color::red());
  EXPECT_EQ(screen->alarmImageName, "alarm_red.png");
  // After the end the count runs upwards: 90 seconds over reads as one and a half minutes with a
  // minus sign.
  advance(90);
  EXPECT_EQ(screen->alarmTimerLabel->text, "-00:01:30");
  EXPECT_GOLDEN(driver.tree(), "car-finder-meter-expired");

  // Closing the meter screen leaves the count alone.
  ASSERT_TRUE(openMeter());
  ASSERT_TRUE(driver.tap("Close"));
  advance(1);
  EXPECT_EQ(screen->alarmTimerLabel->text, "-00:01:31");

  // A new setting replaces the running count.
  auto running = screen->alarmTimer;
  meter = openMeter();
  meter->alarmTimerPicker->userSetCountDownDuration(30 * 60);
  ASSERT_TRUE(driver.tap("Set Timer"));
  // The old timer must stop, or two of them would write the same label.
  EXPECT_FALSE(running->isValid());
  advance(1);
  EXPECT_EQ(screen->alarmTimerLabel->text, "00:29:59");

  ASSERT_TRUE(openMeter());
  // Taken anew, because the 30-minute setting put another timer in the screen.
  running = screen->alarmTimer;
  ASSERT_TRUE(driver.tap("Stop Timer"));
  EXPECT_EQ(screen->alarmTimerLabel->text, "Set Timer");
  EXPECT_EQ(screen->alarmTimerLabel->textColor, platform::Color::whiteColor());
  EXPECT_FALSE(running->isValid());
  // The label must keep its resting text, which a timer left running would replace.
  advance(5);
  EXPECT_EQ(screen->alarmTimerLabel->text, "Set Timer");
}

TEST_F(CarFinder, ForgettingTheSpotOrClosingTheScreenStopsTheMeter) {
  moveTo(kParked);
  openFinder();
  ASSERT_TRUE(driver.tap("Mark"));
  auto meter = openMeter();
  meter->alarmTimerPicker->userSetCountDownDuration(5 * 60);
  ASSERT_TRUE(driver.tap("Set Timer"));
  // Kept here because forgetting the spot may clear the screen's own pointer.
  auto running = screen->alarmTimer;
  ASSERT_TRUE(driver.tap("Forget"));
  EXPECT_FALSE(running->isValid());
  EXPECT_TRUE(screen->alarmTimerLabel->hidden);
  EXPECT_EQ(screen->alarmTimerLabel->text, "Set Timer");
  EXPECT_FALSE(screen->alarmDate);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "car-finder-forgotten-meter-stopped");

  ASSERT_TRUE(driver.tap("Mark"));
  meter = openMeter();
  // No duration is chosen this time; the picker's starting value is enough to get a timer running.
  ASSERT_TRUE(driver.tap("Set Timer"));
  running = screen->alarmTimer;
  closeFinder();
  EXPECT_FALSE(running->isValid()) << "the meter ends with its screen";
}

TEST_F(CarFinder, APhotoOfTheSpotGoesOnThePin) {
  zvtest::TempDir folder;
  auto photo = folder.path() / "spot.png";
  // The stream is a temporary, so the file is closed and complete at the end of this statement,
  // before the picker reads it.
  std::ofstream(photo, std::ios::binary) << zvtest::solidPng(90, 60, {40, 90, 160, 255});
  platform::ImagePickerController::setPhotoLibrary({photo});
  auto device = platform::DeviceProfile::phone();
  // Without a camera there is no choice of source to offer, so the Photo button leads straight to
  // the library.
  device.hasCamera = false;
  platform::Device::setProfile(device);
  moveTo(kParked);
  openFinder();
  ASSERT_TRUE(driver.tap("Mark"));
  ASSERT_TRUE(driver.tap("Photo"));
  auto picker = PhotoSourceSheet::imagePicker();
  ASSERT_TRUE(picker) << "no camera: the library at once";
  // An empty result means that the picker accepted the picture.
  ASSERT_FALSE(picker->pickImageAtPath(photo));
  settleAll();
  ASSERT_EQ(pins().size(), 1u);
  ASSERT_TRUE(pins()[0]->image);
  // The 90 by 60 photo becomes a 45 by 45 square, so the pin has the same size whatever the
  // photo's shape.
  EXPECT_EQ(pins()[0]->image->size(), (platform::Size{45, 45}));
  auto pin = screen->mapView->viewForAnnotation(pins()[0]);
  ASSERT_TRUE(pin);
  // The pin's view shows the very image object held by the annotation, not a second one.
  EXPECT_EQ(pin->image, pins()[0]->image);
  EXPECT_EQ(shell->musicBarShown.back(), true);
  // The picker goes, and only the picker: the finder shows again with its pin.
  EXPECT_FALSE(picker->presentingViewController());
  EXPECT_GOLDEN(driver.tree(), "carfinder-photo-pin");
}

TEST_F(CarFinder, OnATabletTheDetailsSitCentredAndTheMeterIsAFormSheet) {
  // The profile is set before the screen opens, since the layout is chosen by device as it loads.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  moveTo(kParked);
  openFinder();
  ASSERT_TRUE(driver.tap("Mark"));
  // 125 seconds are 2 minutes and 5 seconds, shown as 00:02.
  advance(125);
  ASSERT_TRUE(driver.tapView(screen->mapView->viewForAnnotation(pins()[0])));
  ASSERT_TRUE(driver.tap("Details"));
  auto panel = screen->locationDetailView->frame();
  auto bounds = screen->view()->bounds();
  // Comparing midpoints checks the centring without fixing the panel's size.
  EXPECT_EQ(panel.x() + panel.width() / 2, bounds.width() / 2);
  EXPECT_EQ(panel.y() + panel.height() / 2, bounds.height() / 2);
  EXPECT_EQ(screen->timePassedLabel->text, "Time Passed 00:02 hh:mm");
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "car-finder-tablet-details");
  ASSERT_TRUE(driver.tap("Done"));
  auto meter = openMeter();
  ASSERT_TRUE(meter);
  EXPECT_EQ(meter->layoutName, AlarmTimerViewController::kPadInterfaceFile);
  EXPECT_EQ(meter->modalPresentationStyle, platform::ModalPresentationStyle::FormSheet);
  ASSERT_TRUE(driver.tap("Set Timer"));
  advance(1);
  // The untouched picker stands at one minute, so 59 seconds remain after one.
  EXPECT_EQ(screen->alarmTimerLabel->text, "00:00:59");
  EXPECT_EQ(screen->alarmTimerLabel->textColor, platform::Color::black()) << "tablets count down in black";
}

}  // namespace
}  // namespace zv
