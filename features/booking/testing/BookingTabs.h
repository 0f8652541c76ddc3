// The salon business's reservation tab on the shared feature-tab harness,
// over HTTPS too (reservations reach the server's secure address), with what
// is the booking's own: a copy of the salon fixtures on the stand-in, and its
// requests that run in the background, waited for whenever the harness settles.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "features/booking/BookingScreens.h"
#include "features/booking/ReservationLoginViewController.h"
#include "features/booking/ReservationRequest.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CalendarZone.h"
#include "server/ContentServer.h"
#include "testing/TempDir.h"

namespace zvtest {

class BookingTabs : public FeatureTabs {
 protected:
  static constexpr const char* kSalon = "salon";
  static constexpr int kSalonTab = 602;

  BookingTabs() : FeatureTabs(kSalon, zv::BookingScreens::registerScreens, OverHttps{}) {}

  // Requests time out after seconds of the test's clock: a failing server
  // fails them at once, and no reply times out on a slow machine.
  static void timeOutOnTheClockAfter(double seconds) {
    platform::UrlConnection::setTimeoutLimit(platform::Duration(seconds));
    platform::setUrlTimeoutsOnTheClock(true);
  }
  void SetUp() override {
    FeatureTabs::SetUp();
    const auto copyAll = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy(zvserver::defaultFixturesDir() / kSalon, fixtures.path() / kSalon, copyAll);
    const auto pictures = std::filesystem::path("static") / "uploads" / "images" / "601";
    std::filesystem::create_directories(fixtures.path() / pictures);
    std::filesystem::copy(zvserver::defaultFixturesDir() / pictures, fixtures.path() / pictures, copyAll);
  }

  void TearDown() override {
    settleAll();
    FeatureTabs::TearDown();
    platform::UrlConnection::setTimeoutLimit(platform::Duration(0));
    platform::Device::reset();
    platform::CalendarZone::setCalendarZoneOffset(nullptr);
  }

  void settleFeatureWork() override { zv::ReservationRequest::waitForBackgroundRequests(); }

  platform::Value salonTab() const { return tabDescriptor("ReservationViewController", "Appointments", kSalonTab); }

  std::string alertText() const {
    auto alert = shownAlert();
    return alert ? alert->title + "|" + alert->message + "|" + alert->buttonTitleAtIndex(0) : "";
  }

  void writeFixture(const std::string& name, const std::string& text) {
    zvtest::writeFile(fixtures.path() / kSalon / (name + ".json"), text);
  }

  // The demo user's e-mail and password typed into the log-in screen on top, then Log In.
  void logInAsAda() {
    auto login = std::dynamic_pointer_cast<zv::ReservationLoginViewController>(top());
    ASSERT_TRUE(login);
    ASSERT_TRUE(driver.tapView(login->username));
    ASSERT_TRUE(driver.type("ada@rosemary.example"));
    ASSERT_TRUE(driver.tapView(login->password));
    ASSERT_TRUE(driver.type("salon"));
    ASSERT_TRUE(driver.tapView(login->btnLogin));
    settleAll();
  }
};

}  // namespace zvtest
