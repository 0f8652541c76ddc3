/*
 * Checks the grid home's music against a test server, a test shell and a window with the home in
 * it. The tests set a list on the shell, send remote-control events through the shared Application
 * and run the main loop until the expected address plays. Frames are compared after the device,
 * the window and the home have been given known sizes. The players, the user defaults and the
 * device are shared objects, so the order of the steps inside a test matters.
 */
#include "framework/media/GridHomeMusicBar.h"

#include <gtest/gtest.h>

#include "framework/testing/BasesTestServer.h"
#include "framework/testing/ShellStandIn.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/services/media/StreamPlayer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

using namespace std::chrono_literals;
using platform::Rect;
using platform::RemoteControlEvent;

// The window is made key and the shell set as delegate before a list can arrive, because the mini
// player adds its bar to the shell's window or, failing that, to the key window.
class GridHomeMusicBarTest : public zvtest::BasesTestServer {
 protected:
  void SetUp() override {
    BasesTestServer::SetUp();
    window->makeKeyAndVisible();
    home->setFrame(Rect(0, 0, 320, 480));
    window->addSubview(home);
    musicBar->homeView = home;
    musicBar->yPositionOfMusicBar = 45;
    setAppDelegate(shell);
  }
  // Profile and orientation belong to the whole process, so a tablet left over from one test would
  // change the frames in the next.
  void TearDown() override { platform::Device::reset(); }

  std::string media(int n) const { return server.baseUrl() + "/media/harbour-" + std::to_string(n) + ".wav"; }
  platform::Value musicList() const {
    platform::Value list = platform::Value::array();
    for (int n = 1; n <= 3; ++n) list.push_back({{"title", "T"}, {"album", "A"}, {"previewUrl", media(n)}});
    return list;
  }
  // The tracks are wrapped in an outer array, the section form that podcastTracks looks for;
  // musicList stays flat.
  platform::Value podcastList() const {
    platform::Value tracks = platform::Value::array();
    for (int n = 1; n <= 3; ++n) tracks.push_back({{"title", "Episode"}, {"audio", media(n)}});
    return platform::Value::array({tracks});
  }
  // A failed assertion here ends only this helper, not the calling test. Draining the run loop
  // lets the work queued by the event finish before the caller checks anything.
  void send(RemoteControlEvent event) {
    ASSERT_TRUE(platform::Application::shared().sendRemoteControlEvent(event));
    platform::RunLoop::main().runUntilIdle();
  }
  // A paused, loading or failed track reads as "", so comparing with an address also checks that
  // it is being played.
  static std::string musicPlaying() {
    auto streamer = MediaPlayerStreamer::sharedInstance();
    auto player = streamer->player();
    if (!player || player->rate() == 0 || !player->currentItem() ||
        player->currentItem()->status() != platform::PlayerItem::Status::ReadyToPlay)
      return "";
    return player->currentItem()->asset()->url();
  }
  // Gives back what plays after the wait instead of a yes or no, so a failed comparison prints the
  // actual address.
  std::string waitForMusic(const std::string& address) {
    runUntil([&] { return musicPlaying() == address; });
    return musicPlaying();
  }
  static std::string streamPlaying() {
    auto stream = platform::StreamPlayer::shared();
    return stream && stream->isPlaying() ? stream->url() : "";
  }

  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(Rect(0, 0, 320, 480));
  std::shared_ptr<platform::View> home = std::make_shared<platform::View>();
  std::shared_ptr<zvtest::ShellStandIn> shell = std::make_shared<zvtest::ShellStandIn>(true);
  std::shared_ptr<GridHomeMusicBar> musicBar = GridHomeMusicBar::create();
};

TEST_F(GridHomeMusicBarTest, HomeStartsTheMiniPlayerOnlyWithAMusicTabAndTheSetting) {
  struct Case {
    long long tab;
    const char* setting;
    bool starts;
  };
  // The starting case has to come last: the player is shared and stays once made, so a case after
  // it would find one whatever its settings.
  for (auto c : {Case{0, "1", false}, Case{40, "0", false}, Case{40, "", false}, Case{40, "1", true}}) {
    SCOPED_TRACE(std::to_string(c.tab) + "/" + c.setting);
    musicBar->musicControllerTabId = c.tab;
    musicBar->startMiniPlayer({{"MusicOnFront", c.setting}});
    EXPECT_EQ(LittleMediaPlayer::sharedInstance() != nullptr, c.starts);
  }
  auto player = LittleMediaPlayer::sharedInstance();
  ASSERT_TRUE(player);
  // The top is 480 - 45 = 435, and the height is the bar's fixed 20.
  EXPECT_EQ(player->viewFrame, Rect(0, 435, 320, 20));
  EXPECT_TRUE(player->hidenCloseBtn);
  EXPECT_EQ(player->yPositionOfMusicBar, 45);
  // Waiting for the first track makes sure the list has come, since it is playListArrived that
  // loads the view and adds the bar to the window.
  ASSERT_TRUE(waitForMusic(media(1)) == media(1));
  EXPECT_EQ(player->view()->superview(), window);
  EXPECT_TRUE(player->btnClose->hidden);
}

TEST_F(GridHomeMusicBarTest, TheListAddressCarriesTheAppCodeEncoded) {
  // The code holds an & and an = of its own, so without escaping it would add a second tab_id to
  // the query. The é becomes its two UTF-8 bytes, C3 and A9.
  platform::UserDefaults::standard().setString("appCode", "harbour café&tab_id=1");
  musicBar->musicControllerTabId = 40;
  musicBar->startMiniPlayer({{"MusicOnFront", "1"}});
  auto player = LittleMediaPlayer::sharedInstance();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->feedURL,
            server.baseUrl() + "/iphone/music_list.php?app_code=harbour%20caf%C3%A9%26tab_id%3D1&tab_id=40");
}

TEST_F(GridHomeMusicBarTest, BarSitsAgainstTheHomeAndMakesWayForOpenedScreens) {
  // No address is given, so nothing loads and the bar moves only when the test asks for it.
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(0, 0, 320, 20), true);
  auto bar = player->view();
  window->addSubview(bar);
  musicBar->placeMiniPlayerBar();  // not on front yet: stays
  EXPECT_EQ(bar->frame().y(), 0);

  platform::UserDefaults::standard().setBool(kMusicOnFrontKey, true);
  musicBar->placeMiniPlayerBar();
  EXPECT_EQ(bar->frame(), Rect(0, 435, 320, 20));
  EXPECT_EQ(player->viewFrame, bar->frame());
  musicBar->adjustLittleMediaPlayerFrame();
  EXPECT_EQ(bar->frame(), Rect(0, 480, 320, 20));

  // A tablet held upside down: the bar goes to the top, the container below the status bar.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  platform::Device::setOrientation(platform::InterfaceOrientation::PortraitUpsideDown);
  window->setFrame(Rect(0, 0, 768, 1024));
  // The home is 20 points shorter than the window, so the results tell which height was used: 1004
  // - 45 = 959 comes from the home, 1024 - 20 = 1004 from the window.
  home->setFrame(Rect(0, 0, 768, 1004));
  auto container = std::make_shared<platform::View>(Rect(0, 0, 10, 10));
  musicBar->placeMiniPlayerBar();
  EXPECT_EQ(bar->frame().y(), 45);
  musicBar->adjustLittleMediaPlayerFrame(container);
  // 20 + 1004 = 1024, so the moved container still ends at the window's bottom edge.
  EXPECT_EQ(container->frame(), Rect(0, 20, 768, 1004));
  EXPECT_EQ(bar->frame().y(), 0);
  platform::Device::setOrientation(platform::InterfaceOrientation::Portrait);
  musicBar->placeMiniPlayerBar();
  EXPECT_EQ(bar->frame().y(), 1004 - 45);
  musicBar->adjustLittleMediaPlayerFrame(container);
  EXPECT_EQ(container->frame(), Rect(0, 0, 768, 1004));
  EXPECT_EQ(bar->frame().y(), 1024 - 20);
}

TEST_F(GridHomeMusicBarTest, RemoteControlsStepThroughAMusicList) {
  musicBar->becomeRemoteControlReceiver();
  shell->masterDataOfMusic = musicList();
  shell->selectedIndexOfMusic = 0;
  musicBar->loadMusicWithURL(media(1));
  ASSERT_EQ(waitForMusic(media(1)), media(1));

  send(RemoteControlEvent::PreviousTrack);  // on the first track: the first again
  EXPECT_EQ(shell->selectedIndexOfMusic, 0);
  send(RemoteControlEvent::NextTrack);
  EXPECT_EQ(shell->selectedIndexOfMusic, 1);
  EXPECT_EQ(waitForMusic(media(2)), media(2));
  // The next press does not wait for track 3 to play, so the check on track 1 must also hold when
  // one load is replaced by another.
  send(RemoteControlEvent::NextTrack);
  send(RemoteControlEvent::NextTrack);  // past the last: the first
  EXPECT_EQ(shell->selectedIndexOfMusic, 0);
  EXPECT_EQ(waitForMusic(media(1)), media(1));
  send(RemoteControlEvent::PreviousTrack);
  EXPECT_EQ(shell->selectedIndexOfMusic, 0);

  // Play, pause, stop and toggle all toggle the shared player.
  ASSERT_EQ(waitForMusic(media(1)), media(1));
  // Each event flips the state, so the expected rates depend on playback having been confirmed
  // just before: paused, playing, paused.
  send(RemoteControlEvent::Play);
  EXPECT_EQ(MediaPlayerStreamer::sharedInstance()->player()->rate(), 0);
  send(RemoteControlEvent::TogglePlayPause);
  EXPECT_GT(MediaPlayerStreamer::sharedInstance()->player()->rate(), 0);
  send(RemoteControlEvent::Stop);
  EXPECT_EQ(MediaPlayerStreamer::sharedInstance()->player()->rate(), 0);

  // The track's end advances by itself.
  send(RemoteControlEvent::Pause);
  // The Pause above set the stopped player going again, and one second of loop time takes it past
  // the end of the track.
  platform::RunLoop::main().advance(1s);
  EXPECT_EQ(shell->selectedIndexOfMusic, 1);
  EXPECT_EQ(waitForMusic(media(2)), media(2));
}

TEST_F(GridHomeMusicBarTest, RemoteControlsStepThroughAPodcastListFromThePlayingTrack) {
  musicBar->becomeRemoteControlReceiver();
  shell->podcastMusicPlayerList = true;
  shell->masterDataOfMusic = podcastList();
  shell->selectedIndexOfMusic = 0;
  musicBar->playMusicAtIndex(0);
  ASSERT_TRUE(runUntil([&] { return streamPlaying() == media(1); }));
  // Held so that it can still be read after the shared stream has been replaced.
  auto first = platform::StreamPlayer::shared();

  // Before the first: the first again, from its start, and the list stays on it.
  platform::RunLoop::main().advance(0.5s);
  send(RemoteControlEvent::PreviousTrack);
  EXPECT_EQ(shell->selectedIndexOfMusic, 0);
  ASSERT_TRUE(runUntil([&] { return streamPlaying() == media(1); }));
  EXPECT_NE(platform::StreamPlayer::shared(), first);
  EXPECT_EQ(first->state(), platform::StreamPlayer::State::Stopped);
  // The first stream had half a second behind it, so 0 here shows that playback began again.
  EXPECT_DOUBLE_EQ(platform::StreamPlayer::shared()->progress(), 0);
  send(RemoteControlEvent::NextTrack);
  EXPECT_EQ(shell->selectedIndexOfMusic, 1);
  ASSERT_TRUE(runUntil([&] { return streamPlaying() == media(2); }));

  send(RemoteControlEvent::Pause);
  EXPECT_TRUE(platform::StreamPlayer::shared()->isPaused());
  send(RemoteControlEvent::TogglePlayPause);
  EXPECT_TRUE(platform::StreamPlayer::shared()->isPlaying());
  send(RemoteControlEvent::Stop);
  EXPECT_EQ(platform::StreamPlayer::shared()->state(), platform::StreamPlayer::State::Stopped);
  // Stop leaves the shared stream in place, so Play can start the same address again.
  send(RemoteControlEvent::Play);
  EXPECT_TRUE(runUntil([&] { return streamPlaying() == media(2); }));
}

TEST_F(GridHomeMusicBarTest, AnEmptyListOrATrackWithoutAudioPlaysNothing) {
  musicBar->becomeRemoteControlReceiver();
  // No list has been set on the shell yet, so the handler leaves before it reaches a player.
  for (auto event : {RemoteControlEvent::Play, RemoteControlEvent::NextTrack, RemoteControlEvent::PreviousTrack})
    send(event);
  EXPECT_EQ(shell->selectedIndexOfMusic, 0);
  EXPECT_FALSE(MediaPlayerStreamer::sharedInstance()->player());

  shell->podcastMusicPlayerList = true;
  // Next from 0 asks for track 1, which falls back to 0 in a list of one. That track has no audio,
  // so no stream is made.
  shell->masterDataOfMusic = platform::Value::array({platform::Value::array({{{"title", "No audio"}}})});
  send(RemoteControlEvent::NextTrack);
  EXPECT_FALSE(platform::StreamPlayer::isSharedActive());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

TEST_F(GridHomeMusicBarTest, StoppingAStreamStillStartingIsBounded) {
  // The delay keeps the stream waiting for its data when it is stopped, the state in which a
  // single stop() is not enough.
  server.setFault("/media/harbour-1.wav", zvserver::Fault::delayed(std::chrono::milliseconds(3000)));
  ASSERT_TRUE(musicBar->createStreamerWithURLString(media(1)));
  EXPECT_FALSE(musicBar->createStreamerWithURLString(media(1)));  // the active one plays it
  auto stream = platform::StreamPlayer::shared();
  stream->start();
  ASSERT_TRUE(stream->isWaiting());
  musicBar->destroyStreamer();
  EXPECT_FALSE(platform::StreamPlayer::isSharedActive());
  EXPECT_EQ(stream->state(), platform::StreamPlayer::State::Stopped);
}

TEST_F(GridHomeMusicBarTest, AMusicTrackThatCannotPlayIsShownAndTheListWaits) {
  std::string url = server.baseUrl() + "/media/broken.wav";
  // Declared unplayable rather than missing, so the load itself succeeds and the isPlayable branch
  // supplies the alert's text.
  platform::MediaAsset::declare(url, platform::MediaInfo::unplayable());
  // The second track could be played, so an unwanted advance would show up as index 1.
  shell->masterDataOfMusic = platform::Value::array({{{"previewUrl", url}}, {{"previewUrl", media(2)}}});
  musicBar->loadMusicWithURL(url);
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  auto alert = platform::AlertView::visibleAlerts().front();
  EXPECT_EQ(alert->title, "Item cannot be played");
  EXPECT_EQ(alert->message, "The assets tracks were loaded, but could not be made playable.");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
  EXPECT_EQ(shell->selectedIndexOfMusic, 0);
  EXPECT_FALSE(MediaPlayerStreamer::sharedInstance()->player());

  // A music address without a scheme plays nothing and says nothing.
  alert->dismissWithClickedButtonIndex(0, false);
  musicBar->loadMusicWithURL("harbour-2.wav");
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

}  // namespace
}  // namespace zv
