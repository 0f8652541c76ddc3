/*
 * Checks delivery, expiry and removal on the shared default center. Since that center outlives
 * each test, the tests use different names, and their observers die with them, which keeps later
 * posts from reaching lambdas that refer to finished locals.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Observer {
  std::vector<std::string> got;
};

TEST(NotificationCenter, DeliversByNameAndHonoursTheSenderFilter) {
  auto& center = NotificationCenter::defaultCenter();
  int x = 0, y = 0;
  auto anyone = std::make_shared<Observer>();
  auto onlyX = std::make_shared<Observer>();
  // Captures a plain pointer: a shared one stored in the center would keep the observer alive for
  // good.
  center.addObserver(anyone, "Changed", [&, o = anyone.get()](const Notification& n) {
    o->got.push_back(n.sender == &x ? "x" : n.sender == &y ? "y" : "none");
  });
  center.addObserver(onlyX, "Changed", [o = onlyX.get()](const Notification& n) {
    o->got.push_back(stringValue(n.userInfo, "what"));
  }, &x);

  center.post("Changed", &y);
  center.post("Changed", &x, Value{{"what", "colour"}});
  // No sender: the unfiltered observer gets "none", and the one bound to x gets nothing.
  center.post("Changed");
  center.post("Other", &x);
  EXPECT_EQ(anyone->got, (std::vector<std::string>{"y", "x", "none"}));
  EXPECT_EQ(onlyX->got, (std::vector<std::string>{"colour"}));
  EXPECT_EQ(center.observerCount("Changed"), 2u);
}

TEST(NotificationCenter, ObserverThatIsGoneIsNeitherCalledNorKept) {
  auto& center = NotificationCenter::defaultCenter();
  int calls = 0;
  auto observer = std::make_shared<Observer>();
  center.addObserver(observer, "Gone", [&](const Notification&) { ++calls; });
  // Drops the only strong reference, leaving the center's weak one expired.
  observer.reset();
  center.post("Gone");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(center.observerCount("Gone"), 0u);
}

TEST(NotificationCenter, RemovalTakesEffectAtOnceEvenDuringAPost) {
  auto& center = NotificationCenter::defaultCenter();
  std::vector<std::string> calls;
  auto first = std::make_shared<Observer>();
  auto second = std::make_shared<Observer>();
  center.addObserver(first, "N", [&](const Notification&) {
    calls.push_back("first");
    // second was already picked for this round, so this tests the check made just before each
    // call.
    center.removeObserver(second.get());
  });
  center.addObserver(second, "N", [&](const Notification&) { calls.push_back("second"); });
  center.addObserver(first, "M", [&](const Notification&) { calls.push_back("first on M"); });
  center.post("N");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));

  // Removes first from "N" only; its entry for "M" must stay.
  center.removeObserver(first.get(), "N");
  center.post("N");
  center.post("M");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first on M"}));
}

}  // namespace
}  // namespace platform
