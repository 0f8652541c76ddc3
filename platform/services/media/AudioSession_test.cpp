/*
 * Checks what listeners hear when the session's device side changes, and in which order. The
 * fixture gathers all three session notifications in one list, so a test can compare the sequence
 * across different names, while Listener records the delegate's calls separately. The session is a
 * shared object, so the tests take its default category, volume and headphone state as their
 * starting point.
 */
#include "platform/services/media/AudioSession.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"

namespace platform {
namespace {

struct Listener : AudioSessionDelegate {
  std::vector<std::string> calls;
  void beginInterruption() override { calls.push_back("begin"); }
  void endInterruption() override { calls.push_back("end"); }
};

class AudioSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {kAudioSessionInterruptionNotification, kAudioSessionRouteChangeNotification,
                             kAudioSessionInputAvailabilityNotification}) {
      // The handler captures this, so it must not be called once the fixture is gone. token_,
      // passed as the observer, is a member and is released together with the fixture.
      NotificationCenter::defaultCenter().addObserver(token_, name,
                                                      [this](const Notification& n) { heard_.push_back(n); });
    }
  }
  std::shared_ptr<int> token_ = std::make_shared<int>();
  std::vector<Notification> heard_;
};

TEST_F(AudioSessionTest, InterruptionsReachTheDelegateAndObservers) {
  auto& session = AudioSession::shared();
  auto listener = std::make_shared<Listener>();
  session.setDelegate(listener);
  ASSERT_FALSE(session.setActive(true));
  session.beginInterruption();
  // The repeat must add neither a delegate call nor a notification, which the exact counts below
  // would show.
  session.beginInterruption();  // already interrupted
  EXPECT_FALSE(session.isActive());
  EXPECT_TRUE(session.setActive(true));  // cannot activate during a call
  session.endInterruption();
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"begin", "end"}));
  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_TRUE(heard_[0].userInfo["began"].get<bool>());
  EXPECT_FALSE(heard_[1].userInfo["began"].get<bool>());
}

TEST_F(AudioSessionTest, UnpluggingHeadphonesReportsTheOldDeviceGone) {
  auto& session = AudioSession::shared();
  // Makes the headset the only possible microphone, so plugging and unplugging it flips
  // availability. This call posts a notification of its own, which clear() then drops.
  session.setInputAvailable(false);
  heard_.clear();
  session.plugHeadphones(true);
  EXPECT_TRUE(session.isInputAvailable());  // the headset's microphone
  EXPECT_EQ(session.currentRoute(), "Headphones");
  session.unplugHeadphones();
  EXPECT_FALSE(session.isInputAvailable());
  std::vector<std::pair<std::string, int>> seen;
  for (const auto& n : heard_) {
    // Reduces each notification to its name and one number: the reason for a route change, or 1
    // and 0 for input available or not. That lets the whole sequence be compared at once.
    int detail = n.name == kAudioSessionRouteChangeNotification ? n.userInfo["reason"].get<int>()
                                                                : n.userInfo["available"].get<bool>();
    seen.push_back({n.name, detail});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                      {kAudioSessionRouteChangeNotification, int(AudioRouteChangeReason::NewDeviceAvailable)},
                      {kAudioSessionInputAvailabilityNotification, 1},
                      {kAudioSessionRouteChangeNotification, int(AudioRouteChangeReason::OldDeviceUnavailable)},
                      {kAudioSessionInputAvailabilityNotification, 0},
                  }));
}

TEST_F(AudioSessionTest, CategoryRouteAndVolume) {
  auto& session = AudioSession::shared();
  // The returned error means the category was refused.
  EXPECT_TRUE(session.setCategory("Karaoke"));
  ASSERT_FALSE(session.setCategory(kAudioSessionCategoryPlayAndRecord));
  // Play-and-record goes to the receiver as long as there are no headphones and no speaker
  // override.
  EXPECT_EQ(session.currentRoute(), "Receiver");
  session.overrideOutputToSpeaker(true);
  EXPECT_EQ(session.currentRoute(), "Speaker");
  // Volumes outside 0..1 are clamped to the nearer end, so 1.7 becomes 1.0 and -1 becomes 0.0.
  session.setMusicVolume(1.7);
  EXPECT_EQ(session.musicVolume(), 1.0);
  session.setMusicVolume(-1);
  EXPECT_EQ(session.musicVolume(), 0.0);
}

}  // namespace
}  // namespace platform
