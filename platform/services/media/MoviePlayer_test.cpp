/*
 * Drives MoviePlayer through whole playbacks on the main run loop, moving its clock by hand
 * instead of waiting. Most durations come from MediaAsset::declare, so those films need neither
 * file nor network. Where the order of notifications matters, listen records them in heard_ for
 * the test to compare.
 */
#include "platform/services/media/MoviePlayer.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "testing/TestEnvironment.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

struct Heard {
  std::string name;
  // -1 marks a notification that carries no finish reason.
  int reason = -1;
};

class MoviePlayerTest : public ::testing::Test {
 protected:
  void listen(const std::shared_ptr<MoviePlayer>& player) {
    // Observes just the given player as sender, so notifications from others are not recorded.
    // Call it before the actions under test, as earlier posts are missed.
    for (const char* name : {kMoviePlayerPlaybackDidFinishNotification, kMoviePlayerLoadStateDidChangeNotification,
                             kMoviePlayerDidExitFullscreenNotification}) {
      NotificationCenter::defaultCenter().addObserver(
          token_, name,
          [this](const Notification& n) {
            const Value* r = find(n.userInfo, kMoviePlayerPlaybackDidFinishReasonUserInfoKey);
            heard_.push_back({n.name, r ? r->get<int>() : -1});
          },
          player.get());
    }
  }
  std::shared_ptr<int> token_ = std::make_shared<int>();
  std::vector<Heard> heard_;
};

TEST_F(MoviePlayerTest, SplashVideoPlaysToItsEndAndSaysSo) {
  MediaAsset::declare("/res/DefaultVideo.mp4", MediaInfo::lasting(6));
  auto player = MoviePlayer::create("/res/DefaultVideo.mp4");
  listen(player);
  player->scalingMode = MovieScalingMode::AspectFill;
  player->controlStyle = MovieControlStyle::None;
  player->setFullscreen(true, true);
  player->prepareToPlay();
  // Runs the posted completion, which sets the load state and autoplays, without using up any of
  // the six seconds.
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(player->loadState() & kMovieLoadStatePlayable, kMovieLoadStatePlayable);
  EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);  // autoplay
  RunLoop::main().advance(5s);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 5.0);
  // 5 + 1 reaches the declared 6 seconds, so the end timer fires. Entering full screen posted
  // nothing, which leaves two notifications.
  RunLoop::main().advance(1s);
  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_EQ(heard_[0].name, kMoviePlayerLoadStateDidChangeNotification);
  EXPECT_EQ(heard_[1].name, kMoviePlayerPlaybackDidFinishNotification);
  EXPECT_EQ(heard_[1].reason, int(MovieFinishReason::PlaybackEnded));
}

TEST_F(MoviePlayerTest, DoneLeavesFullScreenAndFinishesAsUserExited) {
  MediaAsset::declare("http://video.test/a.mp4", MediaInfo::lasting(100));
  auto player = MoviePlayer::create("http://video.test/a.mp4");
  listen(player);
  player->setFullscreen(true);
  // Play comes before any load, so it prepares the asset first and starts once that is done.
  player->play();
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(MoviePlayer::livePlayers().size(), 1u);
  MoviePlayer::livePlayers()[0]->userTappedDone();
  // Load state, leaving full screen, then the finish, in that order.
  ASSERT_EQ(heard_.size(), 3u);
  EXPECT_EQ(heard_[1].name, kMoviePlayerDidExitFullscreenNotification);
  EXPECT_EQ(heard_[2].reason, int(MovieFinishReason::UserExited));
  EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
  // Well past the film's 100 seconds: Done cancelled the end timer, so no second finish follows.
  RunLoop::main().advance(200s);
  EXPECT_EQ(heard_.size(), 3u);
}

TEST_F(MoviePlayerTest, MissingFileFinishesWithAnError) {
  // This path is not declared, so the load really looks for the file. The failure gives a finish
  // and no load-state change.
  auto player = MoviePlayer::create((AppFolders::documents() / "none.mp4").string());
  listen(player);
  player->prepareToPlay();
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0].reason, int(MovieFinishReason::PlaybackError));
  EXPECT_EQ(player->loadState(), kMovieLoadStateUnknown);
}

TEST_F(MoviePlayerTest, NoAutoplayWaitsForPlay) {
  MediaAsset::declare("http://video.test/a.mp4", MediaInfo::lasting(10));
  auto player = MoviePlayer::create("http://video.test/a.mp4");
  player->shouldAutoplay = false;
  player->prepareToPlay();
  RunLoop::main().runUntilIdle();
  // Loaded, but still stopped: with autoplay off and no earlier play call, nothing starts the
  // clock.
  EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
  player->play();
  RunLoop::main().advance(4s);
  player->pause();
  // Pausing stores the 4 seconds played, which is then read back from the stored position.
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 4.0);
}

}  // namespace
}  // namespace platform
