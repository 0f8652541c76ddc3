/*
 * Drives the shared finder with a simulated location source and a manual clock, checking the fix
 * it keeps, the fixes its delegate hears and the number of timers left pending. The timer count
 * serves as the sign of a running search: one while it lasts, none after a fresh fix or a stop.
 * Tests set a location or a failure on the source, then run the loop to have it delivered.
 */
#include "framework/location/LocationManagerController.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/services/location/LocationSource.h"

using namespace std::chrono_literals;
using platform::Coordinate;
using platform::Location;
using platform::LocationSource;
using platform::RunLoop;
using zv::LocationManagerController;

namespace {

const Coordinate kShop{51.5007, -0.1246};

// Turns metres into degrees of latitude, so 1000 m is about 0.009 degrees. Longitude is untouched,
// which keeps the distance free of any correction for latitude.
Coordinate north(Coordinate c, double metres) { return {c.latitude + metres / 111195.0, c.longitude}; }

// The age is relative to the loop's clock at the time of the call; a negative age gives a
// timestamp in the future.
Location fixAged(double seconds, Coordinate where = kShop) {
  Location fix;
  fix.coordinate = where;
  fix.horizontalAccuracy = 65;
  fix.timestamp = RunLoop::main().now() - platform::Duration(seconds);
  return fix;
}

struct Recorder : zv::LocationManagerControllerDelegate {
  std::vector<Location> fixes;
  void locationUpdate(const Location& location) override { fixes.push_back(location); }
};

// The finder holds its delegate weakly, so the fixture's own pointer is what keeps the recorder
// alive during a test.
struct LocationManagerControllerTest : ::testing::Test {
  std::shared_ptr<LocationManagerController> finder = LocationManagerController::sharedInstance();
  std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
  void SetUp() override { finder->setDelegate(delegate); }
};

TEST_F(LocationManagerControllerTest, IsOneInstanceForTheProcess) {
  EXPECT_EQ(LocationManagerController::sharedInstance(), finder);
  EXPECT_EQ(finder->locationManager->desiredAccuracy, platform::kLocationAccuracyKilometer);
  EXPECT_EQ(finder->locationManager->distanceFilter, 500);
}

TEST_F(LocationManagerControllerTest, WithServicesOffStartsNoSearch) {
  LocationSource::shared().setServicesEnabled(false);
  // Set beforehand so that the false below shows the start cleared it.
  finder->m_foundLocation = true;
  finder->startLocationFinding();
  // Long enough for five retries, had a timer been made.
  RunLoop::main().advance(10s);
  EXPECT_FALSE(finder->m_foundLocation);
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
  EXPECT_FALSE(finder->locationManager->isUpdatingLocation());
  EXPECT_TRUE(delegate->fixes.empty());
}

TEST_F(LocationManagerControllerTest, StaleFixReachesTheDelegateButOnlyAFreshOneEndsTheSearch) {
  LocationSource::shared().setLocation(fixAged(30));
  finder->startLocationFinding();
  RunLoop::main().runUntilIdle();
  ASSERT_FALSE(delegate->fixes.empty());
  // Calling fixAged(30) again gives the same timestamp because runUntilIdle does not move the
  // manual clock.
  EXPECT_EQ(delegate->fixes.back().timestamp, fixAged(30).timestamp);
  EXPECT_FALSE(finder->location);
  EXPECT_FALSE(finder->m_foundLocation);

  RunLoop::main().advance(6s);  // the restart timer keeps asking
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 1u);
  EXPECT_TRUE(finder->locationManager->isUpdatingLocation());

  // Two seconds old is fresh, and 1000 m from the shop is beyond the 500 m distance filter.
  Location fresh = fixAged(2, north(kShop, 1000));
  LocationSource::shared().setLocation(fresh);
  RunLoop::main().runUntilIdle();
  ASSERT_TRUE(finder->location);
  EXPECT_EQ(finder->location->coordinate, fresh.coordinate);
  EXPECT_TRUE(finder->m_foundLocation);
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
  EXPECT_FALSE(finder->locationManager->isUpdatingLocation());
  EXPECT_EQ(delegate->fixes.back().coordinate, fresh.coordinate);

  // Found: moves of half a kilometre and more still arrive and a fresh one
  // replaces the fix; smaller ones are filtered out.
  EXPECT_TRUE(finder->locationManager->isMonitoringSignificantLocationChanges());
  std::size_t heard = delegate->fixes.size();
  // 200 m from the last fix at 1000 m, so under the filter of 500.
  LocationSource::shared().setLocation(north(kShop, 1200));
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate->fixes.size(), heard);
  EXPECT_EQ(finder->location->coordinate, fresh.coordinate);
  // 2000 m from that fix, which passes the filter.
  LocationSource::shared().setLocation(north(kShop, 3000));
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(finder->location->coordinate, north(kShop, 3000));
  EXPECT_EQ(delegate->fixes.back().coordinate, north(kShop, 3000));
}

TEST(LocationManagerControllerFreshness, FreshMeansUnderFiveWholeSecondsEitherWay) {
  struct Case {
    double age;
    // Ages lose their fraction before the comparison with 5: 4.9 and -4.9 become 4 and -4 and
    // pass, while 5.5 becomes 5 and does not.
    bool fresh;
  } cases[] = {{0, true}, {4.9, true}, {5.0, false}, {5.5, false}, {-4.9, true}, {-5.0, false}, {3600, false}};
  for (const auto& c : cases) {
    // Each case needs a new finder, or the fix and flag of the case before would still be set.
    LocationManagerController::resetForTesting();
    LocationSource::shared().reset();
    RunLoop::main().runUntilIdle();
    auto finder = LocationManagerController::sharedInstance();
    LocationSource::shared().setLocation(fixAged(c.age));
    finder->startLocationFinding();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(finder->m_foundLocation, c.fresh) << c.age;
    EXPECT_EQ(finder->location.has_value(), c.fresh) << c.age;
    // A stale fix leaves the retry timer running; a fresh one removes it.
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), c.fresh ? 0u : 1u) << c.age;
  }
}

TEST_F(LocationManagerControllerTest, FailureClearsTheFindingAndTheTimerRetriesEveryTwoSeconds) {
  // Services stay on and only permission is denied, so the start goes ahead and the refusal
  // arrives as a failure, which leaves the timer running.
  LocationSource::shared().setAuthorizationStatus(platform::AuthorizationStatus::Denied);
  LocationSource::shared().setLocation(kShop);
  finder->m_foundLocation = true;
  finder->startLocationFinding();
  RunLoop::main().runUntilIdle();
  EXPECT_FALSE(finder->m_foundLocation);
  EXPECT_TRUE(delegate->fixes.empty());
  ASSERT_EQ(RunLoop::main().pendingTimerCount(), 1u);

  // The user allows access; the next tick, not before, asks again.
  LocationSource::shared().setAuthorizationStatus(platform::AuthorizationStatus::Authorized);
  // The first request went out at 0 s, so the next tick is due at 2 s: nothing at 1.9, the fix at
  // 2.0.
  RunLoop::main().advance(1.9s);
  EXPECT_FALSE(finder->m_foundLocation);
  RunLoop::main().advance(0.1s);
  EXPECT_TRUE(finder->m_foundLocation);
  ASSERT_TRUE(finder->location);
  EXPECT_EQ(finder->location->coordinate, kShop);
  EXPECT_FALSE(delegate->fixes.empty());
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);

  // A failure after the finding clears it again; the delegate hears nothing of it.
  std::size_t heard = delegate->fixes.size();
  // The search has ended, but the finder is still the manager's delegate, so the error reaches it.
  LocationSource::shared().failWithError({platform::kLocationErrorDomain, platform::kLocationErrorLocationUnknown, "lost"});
  RunLoop::main().runUntilIdle();
  EXPECT_FALSE(finder->m_foundLocation);
  EXPECT_EQ(delegate->fixes.size(), heard);
}

TEST_F(LocationManagerControllerTest, TwoStartsLeaveOneTimerAndStopEndsEverything) {
  finder->startLocationFinding();
  finder->startLocationFinding();
  // The second start drops the first one's timer before making its own.
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 1u);

  finder->stopLocationFinding();
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
  EXPECT_FALSE(finder->locationManager->isUpdatingLocation());
  EXPECT_FALSE(finder->locationManager->isMonitoringSignificantLocationChanges());
  // Stopping also detached the finder from its manager, so this new position goes unheard through
  // the 5 s that two retries would have needed.
  LocationSource::shared().setLocation(kShop);
  RunLoop::main().advance(5s);
  EXPECT_TRUE(delegate->fixes.empty());

  // Back from the background: a screen starts it again and hears fixes.
  finder->startLocationFinding();
  RunLoop::main().runUntilIdle();
  // Hearing fixes again depends on the start attaching the finder to its manager once more.
  EXPECT_FALSE(delegate->fixes.empty());
  EXPECT_TRUE(finder->m_foundLocation);
}

TEST_F(LocationManagerControllerTest, AClosedScreenIsNotKeptAliveNorCalled) {
  std::weak_ptr<Recorder> watch = delegate;
  // This was the only strong reference, so the recorder dies although the finder still points to
  // it.
  delegate.reset();
  EXPECT_TRUE(watch.expired());
  LocationSource::shared().setLocation(kShop);
  finder->startLocationFinding();
  RunLoop::main().runUntilIdle();
  // The search completes and keeps its fix with nobody listening.
  EXPECT_TRUE(finder->m_foundLocation);
  EXPECT_FALSE(finder->delegate());
}

}  // namespace
