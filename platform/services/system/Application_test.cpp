/*
 * Exercises the process-wide Application through its public calls: link classification and
 * recording, lifecycle events, the badge and remote-control events. Because the tests work on the
 * one shared object, some rely on its initial values, such as an empty link record, the Active
 * state and remote events not being received. Small delegate and receiver types log what they are
 * told, and the assertions compare those logs with the expected sequence.
 */
#include "platform/services/system/Application.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/system/Device.h"

namespace platform {
namespace {

TEST(Application, OpenUrlRecordsEachLinkWithItsKind) {
  auto& app = Application::shared();
  // Makes "apps.store.example.com" below a store link through the subdomain rule; without it the
  // link would be plain Web.
  app.setStoreHosts({"store.example.com"});
  struct Case {
    const char* url;
    UrlKind kind;
    bool opens;
  } cases[] = {
      {"tel://5551234567", UrlKind::Telephone, true},
      {"sms:5551234", UrlKind::Sms, true},
      {"mailto:info@example.com?subject=Hi", UrlKind::Mail, true},
      {"http://maps.example.org/maps?saddr=1.000000,2.000000&daddr=3,4", UrlKind::Maps, true},
      {"https://example.org/maps?q=1,2", UrlKind::Maps, true},
      {"https://apps.store.example.com/app/id123", UrlKind::Store, true},
      {"http://www.example.com/page", UrlKind::Web, true},
      {"unknownapp://x", UrlKind::Other, false},
      {"tel://555 123", UrlKind::Other, false},  // blanks make it no URL at all
      {"http://", UrlKind::Web, false},
  };
  std::vector<OpenedUrl> heard;
  app.setOpenUrlListener([&](const OpenedUrl& u) { heard.push_back(u); });
  for (const auto& c : cases) {
    // canOpenURL only answers while openURL records, so ten cases asked both ways must leave ten
    // records, as checked after the loop.
    EXPECT_EQ(app.canOpenURL(c.url), c.opens) << c.url;
    EXPECT_EQ(app.openURL(c.url), c.opens) << c.url;
    // back() is this case's record even when the link did not open, since failed attempts are
    // recorded too.
    EXPECT_EQ(app.openedUrls().back().kind, c.kind) << c.url;
  }
  ASSERT_EQ(app.openedUrls().size(), std::size(cases));
  EXPECT_EQ(heard.size(), std::size(cases));
  EXPECT_EQ(heard[0].url, "tel://5551234567");
}

TEST(Application, TelephoneAndSmsLinksNeedADeviceThatSendsTexts) {
  // The tablet profile has canSendText false, which is what blocks both kinds; mail does not
  // depend on it.
  Device::setProfile(DeviceProfile::tablet());
  auto& app = Application::shared();
  EXPECT_FALSE(app.openURL("tel://5551234567"));
  EXPECT_FALSE(app.canOpenURL("sms:5551234"));
  EXPECT_TRUE(app.canOpenURL("mailto:a@b.c"));
  // Kind Other would normally not open; a registered scheme is accepted before the kind is looked
  // at.
  app.registerScheme("fb", UrlKind::Other);
  EXPECT_TRUE(app.canOpenURL("fb://profile"));
}

struct LifecycleDelegate : ApplicationDelegate {
  std::vector<std::string> calls;
  void applicationDidEnterBackground() override { calls.push_back("background"); }
  void applicationWillEnterForeground() override { calls.push_back("foreground"); }
  void applicationWillTerminate() override { calls.push_back("terminate"); }
};

TEST(Application, LifecycleEventsReachDelegateThenObservers) {
  auto& app = Application::shared();
  auto delegate = std::make_shared<LifecycleDelegate>();
  app.setDelegate(delegate);
  auto observer = std::make_shared<int>(0);
  std::vector<std::string> notes;
  // One list collects all three notification names in the order they are posted, separately from
  // the delegate's own log.
  for (const char* name : {kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification,
                           kApplicationWillTerminateNotification}) {
    NotificationCenter::defaultCenter().addObserver(observer, name,
                                                    [&](const Notification& n) { notes.push_back(n.name); });
  }
  app.sendWillEnterForeground();  // already active: nothing
  app.sendDidEnterBackground();
  app.sendDidEnterBackground();  // repeated: nothing
  app.sendWillEnterForeground();
  // Sent from Active here, since the foreground call just above has ended the background state.
  app.sendWillTerminate();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"background", "foreground", "terminate"}));
  EXPECT_EQ(notes, (std::vector<std::string>{kApplicationDidEnterBackgroundNotification,
                                             kApplicationWillEnterForegroundNotification,
                                             kApplicationWillTerminateNotification}));
  EXPECT_EQ(app.state(), Application::State::Terminated);
}

TEST(Application, BadgeNeverGoesBelowZero) {
  auto& app = Application::shared();
  app.setApplicationIconBadgeNumber(3);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
  // Clamped rather than ignored: the earlier 3 must be replaced by 0.
  app.setApplicationIconBadgeNumber(-1);
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

struct Receiver : RemoteControlReceiver {
  std::vector<RemoteControlEvent> events;
  void remoteControlReceivedWithEvent(RemoteControlEvent e) override { events.push_back(e); }
};

TEST(Application, RemoteControlEventsReachTheReceiverOnlyWhileReceiving) {
  auto& app = Application::shared();
  auto receiver = std::make_shared<Receiver>();
  app.setRemoteControlReceiver(receiver);
  // A receiver is set, but receiving has not begun, and both are needed.
  EXPECT_FALSE(app.sendRemoteControlEvent(RemoteControlEvent::Play));
  app.beginReceivingRemoteControlEvents();
  EXPECT_TRUE(app.sendRemoteControlEvent(RemoteControlEvent::NextTrack));
  EXPECT_TRUE(receiver->events.empty());  // delivered on the loop, not inline
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(receiver->events, std::vector<RemoteControlEvent>{RemoteControlEvent::NextTrack});
  // This was the only strong reference, so the application's weak one expires and the next event
  // is refused even though receiving is still on.
  receiver.reset();
  EXPECT_FALSE(app.sendRemoteControlEvent(RemoteControlEvent::Pause));
}

}  // namespace
}  // namespace platform
