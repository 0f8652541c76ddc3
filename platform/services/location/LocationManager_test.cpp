/*
 * Checks what a location manager passes on to its delegate, when it does so and with which
 * timestamp, along with the coordinate parsing and distance arithmetic beneath it. The tests set
 * positions, permissions and failures on the shared LocationSource, then run the main loop until
 * idle, because callbacks are queued rather than made directly. A recording delegate keeps what
 * arrived for comparison. Moves are made due north, which turns metres into degrees by a plain
 * division.
 */
#include "platform/services/location/LocationManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Keeps updates and failures in order of arrival, so tests can check both their number and their
// contents. Managers hold it weakly, so each test must keep its own shared_ptr.
struct LocationRecorder : LocationManagerDelegate {
  struct Update {
    Location now;
    std::optional<Location> old;
  };
  std::vector<Update> updates;
  std::vector<Error> errors;
  void didUpdateToLocation(LocationManager&, const Location& n, const std::optional<Location>& o) override {
    updates.push_back({n, o});
  }
  void didFailWithError(LocationManager&, const Error& e) override { errors.push_back(e); }
};

// About 111 metres of latitude per 0.001 degree.
Coordinate north(Coordinate c, double metres) { return {c.latitude + metres / 111195.0, c.longitude}; }

// The reference point that moves are measured from.
const Coordinate kHome{48.8566, 2.3522};

TEST(LocationManager, FixReachesTheDelegateOnTheMainLoopWithTheClocksTime) {
  auto manager = LocationManager::create();
  auto delegate = std::make_shared<LocationRecorder>();
  manager->setDelegate(delegate);
  // Set before the manager starts, so this broadcast reaches nobody and the single update below
  // comes from the start itself.
  LocationSource::shared().setLocation(kHome, 65);
  manager->startUpdatingLocation();
  EXPECT_TRUE(delegate->updates.empty());
  // Time passes between queueing and delivery; the timestamp check below then shows that a live
  // fix is stamped when delivered, not when set.
  zvtest::manualClock()->advance(3s);
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate->updates.size(), 1u);
  EXPECT_EQ(delegate->updates[0].now.coordinate, kHome);
  EXPECT_EQ(delegate->updates[0].now.horizontalAccuracy, 65);
  EXPECT_EQ(delegate->updates[0].now.timestamp, RunLoop::main().now());
  EXPECT_FALSE(delegate->updates[0].old);

  // With no distance filter a move of 50 metres passes, and the earlier fix comes along as the old
  // location.
  LocationSource::shared().setLocation(north(kHome, 50));
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate->updates.size(), 2u);
  ASSERT_TRUE(delegate->updates[1].old);
  EXPECT_EQ(delegate->updates[1].old->coordinate, kHome);
  EXPECT_EQ(manager->location()->coordinate, north(kHome, 50));
}

// A complete Location set on the source keeps its own timestamp, here 30 seconds old, whereas a
// bare coordinate is stamped with the current time. The test goes from the first kind to the
// second.
TEST(LocationManager, StartingHandsOverACachedFixWithItsOwnAge) {
  Location cached;
  cached.coordinate = kHome;
  cached.timestamp = RunLoop::main().now() - Duration(30);
  LocationSource::shared().setLocation(cached);
  auto manager = LocationManager::create();
  auto delegate = std::make_shared<LocationRecorder>();
  manager->setDelegate(delegate);
  manager->startUpdatingLocation();
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate->updates.size(), 1u);
  EXPECT_EQ(delegate->updates[0].now.timestamp, cached.timestamp);

  // The same place again still counts as an update, since no distance filter is set.
  LocationSource::shared().setLocation(kHome);
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate->updates.size(), 2u);
  EXPECT_EQ(delegate->updates[1].now.timestamp, RunLoop::main().now());
}

// Distances count from the last delivered fix. After home, 520 passes and becomes the new
// reference, so 600 is only 80 metres away and is dropped, while 1100 is 580 away and passes.
TEST(LocationManager, DistanceFilterDropsSmallMoves) {
  auto manager = LocationManager::create();
  // The desired accuracy plays no part in the filtering; distanceFilter alone decides.
  manager->desiredAccuracy = kLocationAccuracyKilometer;
  manager->distanceFilter = 500;
  auto delegate = std::make_shared<LocationRecorder>();
  manager->setDelegate(delegate);
  LocationSource::shared().setLocation(kHome);
  manager->startUpdatingLocation();
  RunLoop::main().runUntilIdle();
  struct Move {
    double metresNorth;
    bool delivered;
  } moves[] = {{100, false}, {499, false}, {520, true}, {600, false}, {1100, true}};
  std::size_t expected = 1;
  for (const auto& m : moves) {
    LocationSource::shared().setLocation(north(kHome, m.metresNorth));
    RunLoop::main().runUntilIdle();
    // Adds 1 for a move that should be delivered and 0 for one that should not.
    expected += m.delivered;
    EXPECT_EQ(delegate->updates.size(), expected) << m.metresNorth;
  }
}

// The start delivers home as the first fix. The move to 200 metres stays under the 500 limit and
// leaves the reference at home, so the one to 800 is measured from home and passes.
TEST(LocationManager, SignificantChangesNeedHalfAKilometre) {
  auto manager = LocationManager::create();
  auto delegate = std::make_shared<LocationRecorder>();
  manager->setDelegate(delegate);
  LocationSource::shared().setLocation(kHome);
  manager->startMonitoringSignificantLocationChanges();
  RunLoop::main().runUntilIdle();
  LocationSource::shared().setLocation(north(kHome, 200));
  RunLoop::main().runUntilIdle();
  LocationSource::shared().setLocation(north(kHome, 800));
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(delegate->updates.size(), 2u);
  EXPECT_EQ(delegate->updates[1].now.coordinate, north(kHome, 800));
}

// Covers both ways a stop silences a manager: the fix queued by the start is dropped because the
// generation has changed, and the later position is not even queued because the manager is
// detached.
TEST(LocationManager, StopDropsQueuedAndLaterFixes) {
  auto manager = LocationManager::create();
  auto delegate = std::make_shared<LocationRecorder>();
  manager->setDelegate(delegate);
  LocationSource::shared().setLocation(kHome);
  manager->startUpdatingLocation();
  manager->stopUpdatingLocation();
  RunLoop::main().runUntilIdle();
  LocationSource::shared().setLocation(north(kHome, 1000));
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(delegate->updates.empty());

  // The new start takes the current generation and hands over the position set while the manager
  // was stopped.
  manager->startUpdatingLocation();  // a later start hears again
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate->updates.size(), 1u);
}

// Any one of the three conditions is enough for a refusal. Each start gives exactly one failure
// and no fix, although a position is available, and leaves the manager not updating.
TEST(LocationManager, DisabledOrDeniedServicesReportDenied) {
  struct Case {
    bool enabled;
    AuthorizationStatus status;
  } cases[] = {{false, AuthorizationStatus::Authorized},
               {true, AuthorizationStatus::Denied},
               {true, AuthorizationStatus::Restricted}};
  for (const auto& c : cases) {
    // Both settings are written on each pass because the source is shared and would otherwise
    // carry over the previous case.
    LocationSource::shared().setServicesEnabled(c.enabled);
    LocationSource::shared().setAuthorizationStatus(c.status);
    LocationSource::shared().setLocation(kHome);
    auto manager = LocationManager::create();
    auto delegate = std::make_shared<LocationRecorder>();
    manager->setDelegate(delegate);
    manager->startUpdatingLocation();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate->updates.empty());
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].domain, kLocationErrorDomain);
    EXPECT_EQ(delegate->errors[0].code, kLocationErrorDenied);
    EXPECT_FALSE(manager->isUpdatingLocation());
  }
}

// Relies on the shared source starting out undetermined. The grant happens inside the start call,
// so the loop need not run before the check.
TEST(LocationManager, FirstStartGrantsAnUndeterminedAuthorisation) {
  EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined);
  auto manager = LocationManager::create();
  manager->startUpdatingLocation();
  EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Authorized);
}

// The idle manager never started, so it is not attached and hears nothing. The running one gets
// the failure and then still receives the next fix without being started again.
TEST(LocationManager, InjectedFailureReachesUpdatingManagersAndUpdatesGoOn) {
  auto running = LocationManager::create();
  auto idle = LocationManager::create();
  auto d1 = std::make_shared<LocationRecorder>(), d2 = std::make_shared<LocationRecorder>();
  running->setDelegate(d1);
  idle->setDelegate(d2);
  running->startUpdatingLocation();
  // No position is set yet, so the starting fix finds nothing to deliver and the failure is the
  // first thing to arrive.
  LocationSource::shared().failWithError({kLocationErrorDomain, kLocationErrorLocationUnknown, "no fix"});
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(d1->errors.size(), 1u);
  EXPECT_EQ(d1->errors[0].code, kLocationErrorLocationUnknown);
  EXPECT_TRUE(d2->errors.empty());
  LocationSource::shared().setLocation(kHome);
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(d1->updates.size(), 1u);
}

// Takes the two lifetimes in turn: first the delegate goes while fixes are queued, then the
// manager itself. The queued calls hold weak references, so they neither keep either object alive
// nor touch one that is gone.
TEST(LocationManager, ManagerOrDelegateThatIsGoneIsNotCalled) {
  auto manager = LocationManager::create();
  auto delegate = std::make_shared<LocationRecorder>();
  manager->setDelegate(delegate);
  manager->startUpdatingLocation();
  LocationSource::shared().setLocation(kHome);
  delegate.reset();
  RunLoop::main().runUntilIdle();
  manager->startMonitoringSignificantLocationChanges();
  LocationSource::shared().setLocation(north(kHome, 900));
  // Two calls are still queued at this point, one from the start and one from the new position.
  manager.reset();
  EXPECT_NO_FATAL_FAILURE(RunLoop::main().runUntilIdle());
}

TEST(Location, GreatCircleDistances) {
  struct Case {
    Coordinate a, b;
    double metres, tolerance;
  } cases[] = {
      {kHome, kHome, 0, 1e-6},
      {{0, 0}, {1, 0}, 111195, 1},
      {{48.8566, 2.3522}, {51.5074, -0.1278}, 343900, 1500},  // two capitals
      {{0, 0}, {0, 180}, 20015114, 10},                       // half the circumference
      {{89.9, 0}, {89.9, 180}, 22239, 5},                     // across the pole
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(distanceBetween(c.a, c.b), c.metres, c.tolerance);
    // Swapping the ends must not change the distance.
    EXPECT_NEAR(distanceBetween(c.b, c.a), c.metres, c.tolerance);
  }
}

TEST(Location, ParsesRunnerCoordinates) {
  EXPECT_EQ(Coordinate::parse("40.0,-3.5"), (Coordinate{40.0, -3.5}));
  // A space after the comma is accepted because strtod skips leading blanks.
  EXPECT_EQ(Coordinate::parse("40.0, -3.5"), (Coordinate{40.0, -3.5}));
  // Covers missing parts, text that is no number, values out of range, a third part and a NaN.
  for (const char* bad : {"", "40", "40,", "a,b", "91,0", "0,181", "1,2,3", "nan,0"}) {
    EXPECT_FALSE(Coordinate::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace platform
