// The shell and the mini player: the bar follows the shell's show and hide
// requests, and a shake reload takes the player down with the interface.
#include <gtest/gtest.h>

#include "app/MotionWindow.h"
#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/media/MediaPlayerStreamer.h"
#include "platform/foundation/UserDefaults.h"

namespace zv {
namespace {

using platform::RunLoop;

TEST(MiniPlayerShell, ShakeReloadTearsThePlayerDown) {
  zvtest::AppTestServer fixture;
  zvtest::LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  auto window = shell.app->motionWindow();
  auto player = LittleMediaPlayer::sharedInstanceWithURL(LittleMediaPlayer::musicListAddress(15),
                                                         platform::Rect(0, 411, 320, 20), false);
  ASSERT_TRUE(RunLoop::main().runUntil(
      [] {
        auto audio = MediaPlayerStreamer::sharedInstance()->player();
        return audio && audio->rate() > 0;
      },
      zvtest::kNetworkPatience));
  auto bar = player->view();
  EXPECT_EQ(bar->superview(), window);
  EXPECT_EQ(shell.app->masterDataOfMusic.size(), 3u);

  // Screens hide the bar around a full-window view of their own.
  shell.app->showMusicPlayer(false);
  EXPECT_TRUE(bar->hidden);
  shell.app->showMusicPlayer(true);
  EXPECT_FALSE(bar->hidden);

  auto audio = MediaPlayerStreamer::sharedInstance()->player();
  window->motionEnded(platform::MotionEvent::Shake);
  EXPECT_FALSE(LittleMediaPlayer::sharedInstance());
  EXPECT_FALSE(bar->superview());
  EXPECT_EQ(audio->rate(), 0);
  EXPECT_NE(MediaPlayerStreamer::sharedInstance()->player(), audio);
  // The old player's track ends in silence: nothing starts again.
  RunLoop::main().advance(platform::Duration(5.0));
  EXPECT_FALSE(LittleMediaPlayer::sharedInstance());
  EXPECT_FALSE(MediaPlayerStreamer::sharedInstance()->player());
}

}  // namespace
}  // namespace zv
