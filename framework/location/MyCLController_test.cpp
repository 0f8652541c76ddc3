/*
 * Drives the process-wide finder from a location source the tests control and checks what reaches
 * a recording delegate. Each position or error is set on the source, then the main loop runs until
 * idle so that it is delivered before the checks. The tests share one finder without resetting it,
 * and the first leaves it updating.
 */
#include "framework/location/MyCLController.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/services/location/LocationSource.h"

using platform::Coordinate;
using platform::Location;
using platform::LocationSource;
using platform::RunLoop;
using zv::MyCLController;

namespace {

const Coordinate kStart{40.4168, -3.7038};

Coordinate north(double metres) { return {kStart.latitude + metres / 111195.0, kStart.longitude}; }

// Answers "enough" once it has seen enoughAfter fixes.
struct Screen : zv::MyCLControllerDelegate {
  // High enough that a screen which doesn't lower it never ends updates in these tests.
  std::size_t enoughAfter = 1000;
  std::vector<Location> fixes;
  std::vector<platform::Error> errors;
  bool locationUpdate(const Location& location) override {
    fixes.push_back(location);
    return fixes.size() >= enoughAfter;
  }
  void locationError(const platform::Error& error) override { errors.push_back(error); }
};

void moveTo(Coordinate c) {
  LocationSource::shared().setLocation(c);
  RunLoop::main().runUntilIdle();
}

TEST(MyCLController, UpdatesFromCreationUntilTheDelegateHasEnough) {
  LocationSource::shared().setLocation(kStart);
  auto finder = MyCLController::getLocationFinder();
  EXPECT_EQ(MyCLController::getLocationFinder(), finder);
  EXPECT_TRUE(finder->locationManager->isUpdatingLocation());
  auto screen = std::make_shared<Screen>();
  screen->enoughAfter = 3;
  finder->setDelegate(screen);
  // The fix at kStart arrives only as the loop runs, so the delegate set just above still gets it;
  // north(10) then makes the second.
  RunLoop::main().runUntilIdle();
  moveTo(north(10));
  EXPECT_EQ(screen->fixes.size(), 2u);  // answering no keeps every fix coming
  EXPECT_TRUE(finder->delegate());

  // The third fix meets enoughAfter (3 >= 3), so the answer is true and north(30) goes unseen.
  moveTo(north(20));
  EXPECT_EQ(screen->fixes.size(), 3u);
  EXPECT_FALSE(finder->delegate());
  EXPECT_FALSE(finder->locationManager->isUpdatingLocation());
  moveTo(north(30));
  EXPECT_EQ(screen->fixes.size(), 3u);

  // A caller starts updates again before it takes the fixes.
  finder->locationManager->startUpdatingLocation();
  auto next = std::make_shared<Screen>();
  finder->setDelegate(next);
  RunLoop::main().runUntilIdle();
  // Starting again reports the current position, north(30), set while updates were stopped.
  ASSERT_EQ(next->fixes.size(), 1u);
  EXPECT_EQ(next->fixes[0].coordinate, north(30));
}

TEST(MyCLController, ErrorLetsTheDelegateGoButUpdatesGoOn) {
  auto finder = MyCLController::getLocationFinder();
  auto screen = std::make_shared<Screen>();
  finder->setDelegate(screen);
  LocationSource::shared().failWithError({platform::kLocationErrorDomain, platform::kLocationErrorLocationUnknown, "no fix"});
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(screen->errors.size(), 1u);
  EXPECT_EQ(screen->errors[0].code, platform::kLocationErrorLocationUnknown);
  EXPECT_FALSE(finder->delegate());

  moveTo(kStart);  // no delegate: dropped, and nothing stops
  EXPECT_TRUE(screen->fixes.empty());
  EXPECT_TRUE(finder->locationManager->isUpdatingLocation());
  // The error cleared the delegate, so the same screen has to be set again.
  finder->setDelegate(screen);
  moveTo(north(50));
  ASSERT_EQ(screen->fixes.size(), 1u);
  EXPECT_EQ(screen->fixes[0].coordinate, north(50));
}

TEST(MyCLController, AClosedScreenIsNotKeptAliveNorCalled) {
  auto finder = MyCLController::getLocationFinder();
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<Screen> watch = screen;
  finder->setDelegate(screen);
  // This was the last shared pointer, since the finder holds only a weak one.
  screen.reset();
  EXPECT_TRUE(watch.expired());
  moveTo(kStart);
  EXPECT_TRUE(finder->locationManager->isUpdatingLocation());
}

}  // namespace
