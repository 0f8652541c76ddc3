#include "framework/media/LittleMediaPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "framework/helpers/Commons.h"

#include "framework/content/AMCache.h"
#include "framework/store/ObjectStore.h"
#include "framework/testing/BasesTestServer.h"
#include "framework/testing/ShellStandIn.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/services/media/AudioSession.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "platform/render/Renderer.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

using namespace std::chrono_literals;
using platform::Rect;

// A shell whose root is a screen, as the running shell's is.
class RootScreen : public platform::ViewController, public RootControllerValues {};

// The grid flag also switches the premium design on. The root screen is there from the start,
// while master stays null until a test fills it in.
class Shell : public zvtest::ShellStandIn {
 public:
  explicit Shell(bool grid) : ShellStandIn(grid) { premiumDesignEnabled = grid; }
  std::shared_ptr<RootControllerValues> rootViewController() override { return rootScreen; }
  std::shared_ptr<platform::ViewController> gridMasterViewController() override { return master; }
  std::shared_ptr<RootScreen> rootScreen = std::make_shared<RootScreen>();
  std::shared_ptr<platform::ViewController> master;
};

// Gives the tests a key window of 320 by 480 points, the addresses the server answers, and a
// running count of track change notifications.
class MiniPlayerTest : public zvtest::BasesTestServer {
 protected:
  void SetUp() override {
    BasesTestServer::SetUp();
    window->makeKeyAndVisible();
    // The count is kept in changes. The number this pointer holds is never read; the pointer only
    // stands for the observer when it is registered.
    trackChanges = std::make_shared<int>(0);
    platform::NotificationCenter::defaultCenter().addObserver(
        trackChanges, kMusicTrackChangeNotification, [this](const platform::Notification&) { ++changes; });
  }

  std::string listAddress(int tab) const {
    return server.baseUrl() + "/iphone/music_list.php?app_code=basestest&tab_id=" + std::to_string(tab);
  }
  std::string media(int n) const { return server.baseUrl() + "/media/harbour-" + std::to_string(n) + ".wav"; }

  // Asks for the shared player with a list address and returns once the list has been dealt with,
  // whether or not it led to any music.
  std::shared_ptr<LittleMediaPlayer> start(int tab = 40) {
    auto player = LittleMediaPlayer::sharedInstanceWithURL(listAddress(tab), kFrame, false);
    // Both halves matter: a player that has not sent its request yet may not be loading either, so
    // the request must have been seen before the end of loading means anything.
    EXPECT_TRUE(runUntil([&] { return requestCount("/iphone/music_list.php") > 0 && !player->feedLoad.isLoading(); }));
    platform::RunLoop::main().runUntilIdle();
    return player;
  }
  static std::shared_ptr<platform::AudioPlayer> audio() { return MediaPlayerStreamer::sharedInstance()->player(); }
  // A rate above zero is not enough, since a player can be told to play before its item is ready;
  // the item's status has to agree.
  static bool playing() { return audio() && audio()->rate() > 0 && audio()->currentItem() &&
                                 audio()->currentItem()->status() == platform::PlayerItem::Status::ReadyToPlay; }
  static std::string playingAddress() {
    auto item = MediaPlayerStreamer::sharedInstance()->playerItem();
    // With no item the address is empty, so a comparison with a real address fails instead of
    // reading through a null pointer.
    return item ? item->asset()->url() : "";
  }
  // A list handed over by a screen, the way the music tabs do.
  platform::Value tracks(int count) const {
    // The recordings repeat after three: tracks 0, 1 and 2 get harbour-1, harbour-2 and harbour-3,
    // track 3 gets harbour-1 again and track 4 gets harbour-2.
    platform::Value list = platform::Value::array();
    for (int i = 0; i < count; ++i)
      list.push_back({{"title", "Track " + std::to_string(i)}, {"album", "A"}, {"previewUrl", media(1 + i % 3)}});
    return list;
  }

  static inline const Rect kFrame{0, 440, 320, 20};
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(Rect(0, 0, 320, 480));
  std::shared_ptr<int> trackChanges;
  int changes = 0;
};

// Covers the whole path of a list that qualifies: the bar lands on the window, the shell receives
// the three rows, one track change is posted, and the first track starts without a call to play.
TEST_F(MiniPlayerTest, DownloadedListShowsTheBarOnTheWindowAndPlaysItsFirstTrack) {
  auto shell = std::make_shared<Shell>(false);
  setAppDelegate(shell);
  auto player = start();

  auto bar = player->view();
  EXPECT_EQ(bar->superview(), window);
  EXPECT_EQ(bar->tag, 11111);
  EXPECT_EQ(bar->frame(), kFrame);
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(kMusicOnFrontKey));
  EXPECT_EQ(shell->masterDataOfMusic.size(), 3u);
  EXPECT_FALSE(shell->podcastMusicPlayerList);
  EXPECT_EQ(shell->selectedIndexOfMusic, 0);
  EXPECT_EQ(player->playerView->musicTitleLabel->text, "Harbour Song, Harbour Album");
  EXPECT_EQ(changes, 1);
  // An empty tint keeps the interface file's colours.
  EXPECT_FALSE(player->tintColor());
  EXPECT_FALSE(player->btnClose->hidden);

  ASSERT_TRUE(runUntil(playing));
  EXPECT_EQ(playingAddress(), media(1));
  EXPECT_TRUE(player->playerView->playButton->hidden);
  EXPECT_FALSE(player->playerView->pauseButton->hidden);
  EXPECT_TRUE(player->hasTimeObserver());
  // The recording lasts one second, so half a second in the label still reads 0:00 while the
  // progress stands near 0.5.
  platform::RunLoop::main().advance(0.5s);
  EXPECT_EQ(player->playerView->musicTimeLabel->text, "0:00");
  EXPECT_NEAR(player->playerView->musicTimeProgress->progress(), 0.5, 0.05);
}

// Neither list may leave a trace: no bar on the window, no front flag, no rows, no audio player
// and no track change.
TEST_F(MiniPlayerTest, ListsThatDoNotQualifyShowAndPlayNothing) {
  // The first row has no tint (a later one does); then a list that is not there.
  for (int tab : {41, 99}) {
    SCOPED_TRACE(tab);
    auto player = start(tab);
    EXPECT_FALSE(player->view()->superview());
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(kMusicOnFrontKey));
    EXPECT_EQ(player->playList.size(), 0u);
    EXPECT_FALSE(audio());
    // Without this the second pass would be handed the player of the first one, and tab 99 would
    // not be asked for by a new player.
    LittleMediaPlayer::tearDownSharedInstance();
  }
  EXPECT_EQ(changes, 0);
}

// Two colours from two sources meet here: the list's tint goes to the background, while the stored
// ButtonBgColor goes to the title and the icons. The stored colour is set before the player
// starts, so it is there when the bar is coloured.
TEST_F(MiniPlayerTest, TintColoursTheBarAndTheButtons) {
  platform::Color button = platform::Color::rgba(0, 0, 1);
  ObjectStore::objectStore().setObject(button, "ButtonBgColor");
  auto player = start(42);
  ASSERT_TRUE(player->tintColor());
  EXPECT_EQ(player->playerView->backgroundImageView->backgroundColor, Commons::colorWithHexString("8B0000"));
  EXPECT_EQ(player->playerView->musicTitleLabel->textColor, button);
  auto icon = player->playerView->playButton->imageForState(platform::ControlStateNormal);
  ASSERT_TRUE(icon);
  // The play icon's opaque middle takes the button colour.
  auto pixel = icon->pixelAt(icon->pixelWidth() / 2, icon->pixelHeight() / 2);
  EXPECT_EQ(pixel.b, 255);
  EXPECT_EQ(pixel.r, 0);
}

// The frame and the close button flag count only when the player is created. The second call
// passes other values for both and gets the first player back with its own values untouched.
TEST_F(MiniPlayerTest, SecondRequestWithoutAnAddressChangesNothing) {
  auto first = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, kFrame, true);
  auto second = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(0, 0, 10, 10), false);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->viewFrame, kFrame);
  EXPECT_TRUE(second->hidenCloseBtn);
  EXPECT_TRUE(second->view() && second->btnClose->hidden);
  EXPECT_EQ(requestCount("/iphone/music_list.php"), 0u);
  LittleMediaPlayer::destroySharedInstance();
  EXPECT_FALSE(LittleMediaPlayer::sharedInstance());
  // The first player is still held by this test, so a new one cannot be given the same memory and
  // compare equal by accident.
  EXPECT_NE(LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, kFrame, false), first);
}

// The list wraps both ways: back from track 0 leads to track 4, and the end of track 4 leads to
// track 0.
TEST_F(MiniPlayerTest, NextPreviousAndTheEndOfTheListGoRound) {
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), false);
  player->view();
  player->setPlayList(tracks(5));
  player->playMusicQueue();
  ASSERT_TRUE(runUntil(playing));

  player->prev();  // from track 0 to the last
  EXPECT_EQ(player->currentMusicIndex(), 4);
  EXPECT_EQ(player->playerView->musicTitleLabel->text, "Track 4, A");
  ASSERT_TRUE(runUntil(playing));
  // Track 4 has recording 1 + 4 % 3 = 2.
  EXPECT_EQ(playingAddress(), media(2));

  // Each track lasts a second; the end of the last starts the first.
  platform::RunLoop::main().advance(1s);
  EXPECT_EQ(player->currentMusicIndex(), 0);
  ASSERT_TRUE(runUntil(playing));
  EXPECT_EQ(playingAddress(), media(1));

  player->next();
  EXPECT_EQ(player->currentMusicIndex(), 1);
  // Four starts so far: the queue itself, the step back to track 4, the wrap to track 0 at its
  // end, and the step to track 1.
  EXPECT_EQ(changes, 4);

  // Outside the list, or with no list, nothing happens.
  for (int index : {-1, 5}) player->playMusicInQueue(index);
  EXPECT_EQ(player->currentMusicIndex(), 1);
  player->setPlayList(platform::Value::array());
  player->nextMusicInQueue();
  player->prevMusicInQueue();
  // The index was 1 before the list was emptied. It now reads 0, and stepping either way neither
  // moves it nor posts a change.
  EXPECT_EQ(player->currentMusicIndex(), 0);
  EXPECT_EQ(changes, 4);
}

// Each file under the data root, with its size and when it was last written.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> filesWritten() {
  // Writes still under way are waited for first; one landing between two snapshots would otherwise
  // look like a write made by playback.
  zv::AMCache::waitForWrites();
  platform::files::waitForLaterWrites();
  std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::AppFolders::root()))
    if (entry.is_regular_file()) files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
  return files;
}

// The bar follows the time several times a second while a track plays;
// none of that asks the server for anything or writes to the disk. Only
// the next track's stream is asked for.
TEST_F(MiniPlayerTest, PlayingAsksAndWritesNothingUntilTheNextTrack) {
  auto player = start();
  ASSERT_TRUE(runUntil(playing));
  // The starting work has to settle before the two snapshots are taken, or its requests and files
  // would be counted against the playing that follows.
  platform::RunLoop::main().runUntilIdle();
  const std::size_t asked = server.requests().size();
  const auto written = filesWritten();
  // Nine steps of 0.1 s make 0.9 s, which stays inside the one-second track, so the bar moves
  // several times without reaching the next track.
  for (int tick = 0; tick < 9; ++tick) platform::RunLoop::main().advance(0.1s);
  EXPECT_GT(player->playerView->musicTimeProgress->progress(), 0.5);  // the bar followed
  EXPECT_EQ(player->currentMusicIndex(), 0);
  EXPECT_EQ(server.requests().size(), asked);
  EXPECT_EQ(filesWritten(), written);

  // This brings the total to 1.1 s, past the end of the first track, and the one extra request is
  // the stream of the second.
  platform::RunLoop::main().advance(0.2s);
  ASSERT_TRUE(runUntil(playing));
  EXPECT_EQ(player->currentMusicIndex(), 1);
  EXPECT_EQ(server.requests().size(), asked + 1);
}

// The buttons swap with the shared player's rate: pausing shows play and hides pause, and playing
// does the reverse.
TEST_F(MiniPlayerTest, PauseAndPlayFollowTheSharedPlayer) {
  auto player = start();
  ASSERT_TRUE(runUntil(playing));
  platform::RunLoop::main().advance(0.5s);
  player->pause();
  EXPECT_EQ(audio()->rate(), 0);
  EXPECT_FALSE(player->playerView->playButton->hidden);
  EXPECT_TRUE(player->playerView->pauseButton->hidden);
  platform::RunLoop::main().advance(5s);  // paused: no end, no next track
  EXPECT_EQ(player->currentMusicIndex(), 0);
  // The position is still exactly the half second played before the pause, although five more
  // seconds have gone by.
  EXPECT_DOUBLE_EQ(audio()->currentTime(), 0.5);

  player->play();
  EXPECT_GT(audio()->rate(), 0);
  EXPECT_TRUE(player->playerView->playButton->hidden);
  // The flag works once: the next play starts from zero and clears it, so a later pause and play
  // would carry on from where the track stood.
  player->seekToZeroBeforePlay = true;
  player->pause();
  player->play();
  EXPECT_DOUBLE_EQ(audio()->currentTime(), 0.0);
  EXPECT_FALSE(player->seekToZeroBeforePlay);
}

// Both buttons follow the metadata of the current stream, so they go off with the sponsored track
// and must come back on when the player returns to the first one.
TEST_F(MiniPlayerTest, AStreamWithALinkOfItsOwnCannotBePausedOrPlayed) {
  // The stand-in server's first recording carries a title and no link, the
  // second a sponsor's link (the stream's in-band metadata).
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), false);
  player->view();
  player->setPlayList(tracks(2));
  player->playMusicQueue();
  ASSERT_TRUE(runUntil(playing));
  // The buttons are checked only after queued work has run, so that the metadata has had its
  // chance to reach the player.
  platform::RunLoop::main().runUntilIdle();
  auto item = MediaPlayerStreamer::sharedInstance()->playerItem();
  ASSERT_EQ(item->timedMetadata().size(), 1u);
  EXPECT_EQ(item->timedMetadata()[0].value.at("title"), "Harbour Radio - Morning Tide");
  EXPECT_NEAR(*item->duration(), 1.0, 1e-9) << "the metadata blocks are not audio";
  EXPECT_TRUE(player->playerView->playButton->enabled);
  EXPECT_TRUE(player->playerView->pauseButton->enabled);

  player->next();
  // The address is checked along with the playing state, because right after a step the previous
  // track could still satisfy playing() by itself.
  ASSERT_TRUE(runUntil([] { return playing() && playingAddress().find("harbour-2") != std::string::npos; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(player->playerView->playButton->enabled);
  EXPECT_FALSE(player->playerView->pauseButton->enabled);

  player->prev();
  ASSERT_TRUE(runUntil([] { return playing() && playingAddress().find("harbour-1") != std::string::npos; }));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(player->playerView->playButton->enabled);
}

// An address with raw characters must reach the stream percent-encoded byte by byte: é is two
// bytes in UTF-8 and becomes %C3%A9, and the space becomes %20.
TEST_F(MiniPlayerTest, StreamAddressesAreEscapedAsUtf8) {
  std::string escaped = server.baseUrl() + "/media/Caf%C3%A9%20Song.wav";
  // The asset is declared under the escaped address, which is the one the player is expected to
  // ask for.
  platform::MediaAsset::declare(escaped, platform::MediaInfo::lasting(60));
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), false);
  player->setPlayList(platform::Value::array(
      {{{"title", "Café"}, {"album", "B"}, {"previewUrl", server.baseUrl() + "/media/Café Song.wav"}}}));
  player->playMusicQueue();
  ASSERT_TRUE(runUntil(playing));
  EXPECT_EQ(playingAddress(), escaped);

  // No scheme: nothing plays and nothing is said, but the track still counts.
  player->setPlayList(platform::Value::array({{{"title", "T"}, {"album", "A"}, {"previewUrl", "no scheme.wav"}},
                                              {{"title", "U"}, {"album", "A"}}}));
  player->playMusicInQueue(0);
  player->playMusicInQueue(1);
  platform::RunLoop::main().runUntilIdle();
  // The item of the earlier track is still in place, as neither the address without a scheme nor
  // the row without any address replaced it.
  EXPECT_EQ(playingAddress(), escaped);
  // One change came from the track that played and one from each of the two that could not.
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

// Two kinds of failure end in an alert: an asset that loads but is not playable gets a fixed title
// and message, while one that fails to load shows its own error text as the title. Either way the
// play button goes off and no time observer is left.
TEST_F(MiniPlayerTest, TracksThatCannotPlayAreReported) {
  struct Case {
    const char* name;
    platform::MediaInfo info;
    std::string title;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unplayable", platform::MediaInfo::unplayable(), "Item cannot be played",
       "The assets tracks were loaded, but could not be made playable."},
      {"failing", platform::MediaInfo::failing({platform::kMediaErrorDomain, 3, "The stream went away"}),
       "The stream went away", ""},
  };
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), false);
  player->view();
  // The same player takes both cases in turn, so the second also shows that a failed track does
  // not keep the next list from being tried.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string url = server.baseUrl() + "/media/" + c.name + ".wav";
    platform::MediaAsset::declare(url, c.info);
    player->setPlayList(platform::Value::array({{{"title", "T"}, {"album", "A"}, {"previewUrl", url}}}));
    player->playMusicQueue();
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    auto alert = platform::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->title, c.title);
    EXPECT_EQ(alert->message, c.message);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_FALSE(player->playerView->playButton->enabled);
    EXPECT_FALSE(player->hasTimeObserver());
    // The alert must be gone before the next case, whose wait ends as soon as any alert is visible
    // and would otherwise pick up this one.
    alert->dismissWithClickedButtonIndex(0, false);
  }
}

// A film opens a full-screen movie player instead of the audio stream. Its view goes on the grid
// master's view in the grid layout and on the root screen's view otherwise.
TEST_F(MiniPlayerTest, FilmTracksPlayFullScreenOverTheRootOrTheGridMaster) {
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid" : "tab bar");
    auto shell = std::make_shared<Shell>(grid);
    if (grid) shell->master = std::make_shared<platform::ViewController>();
    setAppDelegate(shell);
    // The query after the extension is deliberate: the address must still be recognised as a film
    // with ?x=1 behind .mp4.
    std::string film = server.baseUrl() + "/media/tour.mp4?x=1";
    platform::MediaAsset::declare(film, platform::MediaInfo::lasting(20));
    auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), false);
    player->setPlayList(platform::Value::array({{{"title", "Tour"}, {"album", "A"}, {"previewUrl", film}}}));
    player->playMusicQueue();

    auto movie = player->moviePlayer();
    ASSERT_TRUE(movie);
    auto host = grid ? shell->master->view() : shell->rootScreen->view();
    EXPECT_EQ(movie->view()->superview(), host);
    EXPECT_TRUE(movie->isFullscreen());
    EXPECT_EQ(movie->contentURL(), film);
    // A film posts no track change and creates no audio player. The count is not reset between the
    // passes, so the second pass also covers both showings of the first.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(audio());

    movie->userTappedDone();
    // The movie player is let go through queued work, so the loop has to run before its absence
    // can be checked.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(player->moviePlayer());
    EXPECT_FALSE(movie->view()->superview());

    // Played to its end, the film goes by itself.
    player->playMusicQueue();
    movie = player->moviePlayer();
    ASSERT_TRUE(movie);
    // The film was declared to last 20 seconds, so 21 carry it past its end.
    platform::RunLoop::main().advance(21s);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(player->moviePlayer());
    EXPECT_FALSE(movie->view()->superview());
    // The next pass uses another shell and needs a player of its own.
    LittleMediaPlayer::tearDownSharedInstance();
  }
}

// The knob's top runs from 6 at full volume to 56 at silence, so the volume is (56 - y) / 50.
TEST_F(MiniPlayerTest, VolumeDragSetsTheSystemVolumeAndMovesTheKnob) {
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, kFrame, false);
  // At the foot of the window, as the shell puts the bar, so the pop-up above it is in reach.
  window->addSubview(player->view());
  player->view()->setFrame(kFrame);
  auto view = player->playerView;
  EXPECT_TRUE(view->volumeBarView->hidden);
  player->clickVolumeButton();
  EXPECT_FALSE(view->volumeBarView->hidden);
  struct Case {
    double y, volume, knobY;
  };
  platform::Driver driver;
  // Dragging to 31 gives (56 - 31) / 50 = 0.5. The ends are clamped: 3 becomes 6 and 60 becomes
  // 56. The last case expects 6.9 to count as 6, giving full volume and not 0.982.
  for (auto c : {Case{3, 1.0, 6}, Case{31, 0.5, 31}, Case{60, 0.0, 56}, Case{6.9, 1.0, 6}}) {
    SCOPED_TRACE(c.y);
    // A finger on the knob, dragged to y in the pop-up.
    auto knob = view->adjustButton;
    // The knob is measured again in each pass, because the previous drag moved it. Both ends of
    // the drag are turned into window coordinates, which the driver works in.
    Rect onKnob = knob->convertRect(knob->bounds(), nullptr);
    platform::Point to = view->volumeBarView->convertPoint({14, c.y}, nullptr);
    auto dragged = driver.drag({onKnob.midX(), onKnob.midY()}, to.x - onKnob.midX(), to.y - onKnob.midY());
    ASSERT_TRUE(dragged) << dragged.message;
    EXPECT_DOUBLE_EQ(platform::AudioSession::shared().musicVolume(), c.volume);
    EXPECT_DOUBLE_EQ(view->adjustButton->frame().y(), c.knobY);
    // The blue part starts 4 points below the knob's top and keeps its foot level with the
    // background's, so it grows and shrinks from the top only.
    EXPECT_DOUBLE_EQ(view->volumeBlue->frame().y(), c.knobY + 4);
    EXPECT_DOUBLE_EQ(view->volumeBlue->frame().maxY(), view->volumeBack->frame().maxY());
  }
  player->clickVolumeButton();
  EXPECT_TRUE(view->volumeBarView->hidden);
}

TEST_F(MiniPlayerTest, OnlyTheBarAndTheOpenVolumePopUpTakeTouches) {
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(0, 0, 320, 120), false);
  auto bar = player->view();
  bar->setFrame(Rect(0, 0, 320, 120));
  bar->layoutIfNeeded();
  auto& v = *player->playerView;
  // The bar proper fills the bottom 20 of the view's 120 points, which leaves the area above it to
  // be let through.
  v.playerBarView->setFrame(Rect(0, 100, 320, 20));
  platform::Rect popUp = v.volumeBarView->frame();
  // The pop-up's frame is in the bar's coordinates, and the bar starts at y = 100 in the view, so
  // 100 is added to y and nothing to x.
  platform::Point inPopUp{popUp.midX(), 100 + popUp.midY()};
  EXPECT_TRUE(v.pointInside({10, 110}));
  EXPECT_FALSE(v.pointInside({10, 50}));
  EXPECT_FALSE(v.pointInside(inPopUp));
  player->clickVolumeButton();
  EXPECT_TRUE(v.pointInside(inPopUp));
  auto hit = bar->hitTest(inPopUp);
  ASSERT_TRUE(hit);
  // The touch may land on a control inside the pop-up, so any descendant of it will do.
  EXPECT_TRUE(hit->isDescendantOfView(v.volumeBarView.get()));
}

TEST_F(MiniPlayerTest, CollapseLeavesAStripAndComesBack) {
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), false);
  auto bar = player->view();
  bar->setFrame(Rect(0, 440, 320, 20));
  player->close();
  // The bar slides left by 290 of its 320 points, leaving a strip 30 points wide to tap, at half
  // opacity.
  EXPECT_EQ(bar->frame(), Rect(-290, 440, 320, 20));
  EXPECT_DOUBLE_EQ(bar->alpha, 0.5);
  player->close();
  EXPECT_EQ(bar->frame(), Rect(0, 440, 320, 20));
  EXPECT_DOUBLE_EQ(bar->alpha, 1.0);

  setAppDelegate(std::make_shared<Shell>(true));  // the grid layout keeps the bar
  player->close();
  EXPECT_EQ(bar->frame().x(), 0);
}

// Hiding works only once the front flag is set. A bar that a screen placed itself, with the flag
// unset, stays visible when told to hide.
TEST_F(MiniPlayerTest, ShowAndHideOnlyWhileTheBarIsOnFront) {
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(), false);
  window->addSubview(player->view());  // a screen embedded it itself
  player->showMusicPlayer(false);
  EXPECT_FALSE(player->view()->hidden);
  platform::UserDefaults::standard().setBool(kMusicOnFrontKey, true);
  player->showMusicPlayer(false);
  EXPECT_TRUE(player->view()->hidden);
  player->showMusicPlayer(true);
  EXPECT_FALSE(player->view()->hidden);
}

TEST_F(MiniPlayerTest, TearDownStopsTheMusicAndTheNextRequestStartsAfresh) {
  auto player = start();
  ASSERT_TRUE(runUntil(playing));
  // Holding the old audio player lets the test see it stop, and keeps its memory from being reused
  // by a new one before the last comparison.
  auto sharedAudio = audio();
  auto bar = player->view();
  LittleMediaPlayer::tearDownSharedInstance();
  EXPECT_EQ(sharedAudio->rate(), 0);
  EXPECT_FALSE(bar->superview());
  EXPECT_FALSE(LittleMediaPlayer::sharedInstance());
  EXPECT_FALSE(player->hasTimeObserver());
  // The old player hears nothing more: the item's end starts no track.
  platform::RunLoop::main().advance(5s);
  // The only change is the one posted by the first track.
  EXPECT_EQ(changes, 1);
  EXPECT_NE(MediaPlayerStreamer::sharedInstance()->player(), sharedAudio);
}

// With the container closed the bar sits 45 points above the given edge, at 1004 - 45 = 959; with
// it open the bar moves down to 1004. In neither portrait orientation is the bar itself turned by
// half a circle.
TEST_F(MiniPlayerTest, TabletRotationKeepsTheBarUprightAboveTheTabBarAsTheScreensStay) {
  auto player = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(0, 979, 768, 20), true);
  window->setFrame(Rect(0, 0, 768, 1024));
  auto bar = player->view();
  bar->setFrame(Rect(0, 979, 768, 20));
  window->addSubview(bar);
  player->yPositionOfMusicBar = 45;
  struct Case {
    platform::InterfaceOrientation orientation;
    bool containerOpen;
    double y;
    bool turned;
  };
  using O = platform::InterfaceOrientation;
  for (auto c : {Case{O::PortraitUpsideDown, false, 1004 - 45, false}, Case{O::PortraitUpsideDown, true, 1004, false},
                 Case{O::Portrait, true, 1004, false}, Case{O::Portrait, false, 1004 - 45, false}}) {
    player->placeForRotation(c.orientation, c.containerOpen, 1004);
    EXPECT_EQ(bar->frame(), Rect(0, c.y, 768, 20));
    EXPECT_EQ(bar->transform == platform::AffineTransform::rotation(M_PI), c.turned);
  }
}

TEST(CustomProgressBar, FillEndsAtTheProgress) {
  // Red makes the fill easy to tell from the track, which isTrack expects to be a dark grey with
  // equal red and green.
  ObjectStore::objectStore().setObject(platform::Color::rgba(1, 0, 0), "ButtonBgColor");
  auto barView = std::make_shared<CustomProgressBar>(Rect(0, 0, 120, 10));
  auto& bar = *barView;
  EXPECT_FLOAT_EQ(bar.progress(), 0);
  auto isFill = [](const platform::Image::Pixel& p) { return p.a > 200 && p.r > 200 && p.g < 60; };
  auto isTrack = [](const platform::Image::Pixel& p) { return p.a > 200 && p.r == p.g && p.r < 150; };

  bar.setProgress(0.5f);
  auto half = bar.drawnImage(1);
  ASSERT_TRUE(half);
  EXPECT_TRUE(isFill(half->pixelAt(40, 5)));
  // Half of 120 points ends at x = 60. The samples at 59 and 66 sit on either side, with a few
  // pixels between them for the shape of the edge.
  EXPECT_TRUE(isFill(half->pixelAt(59, 5)));
  EXPECT_TRUE(isTrack(half->pixelAt(66, 5)));
  EXPECT_TRUE(isTrack(half->pixelAt(110, 5)));

  bar.setProgress(1);
  auto full = bar.drawnImage(1);
  for (int x : {2, 60, 110, 117}) EXPECT_TRUE(isFill(full->pixelAt(x, 5))) << x;
  // Round ends: the corners stay clear.
  EXPECT_LT(full->pixelAt(0, 0).a, 50);
}

// The bar keeps what does not move between draws; a bar drawn again and
// again as a track plays, resized and recoloured shows what a new one would.
TEST(CustomProgressBar, RedrawnBarMatchesAFreshOne) {
  // A missing image counts as a difference, so two bars that both draw nothing do not pass as
  // equal.
  auto samePixels = [](const std::shared_ptr<platform::Image>& a, const std::shared_ptr<platform::Image>& b) {
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) return false;
    for (int y = 0; y < a->pixelHeight(); ++y)
      for (int x = 0; x < a->pixelWidth(); ++x)
        if (!(a->pixelAt(x, y) == b->pixelAt(x, y))) return false;
    return true;
  };
  // The reference is a bar that has never been drawn before, so nothing kept from an earlier draw
  // can be in it.
  auto fresh = [](Rect frame, float progress, double scale) {
    CustomProgressBar bar(frame);
    bar.setProgress(progress);
    return bar.drawnImage(scale);
  };
  ObjectStore::objectStore().setObject(platform::Color::rgba(1, 0, 0), "ButtonBgColor");
  CustomProgressBar bar(Rect(0, 0, 24, 8));
  // The steps include a tiny one, from 0.3 to 0.31, which is about a quarter of a point on 24, and
  // a fall from 1.0 to 0.1. Switching scale on the same bar shows that parts kept for one scale
  // are not used for the other.
  for (float progress : {0.0f, 0.3f, 0.31f, 0.75f, 1.0f, 0.1f})
    for (double scale : {1.0, 2.0}) {
      bar.setProgress(progress);
      EXPECT_TRUE(samePixels(bar.drawnImage(scale), fresh(Rect(0, 0, 24, 8), progress, scale))) << progress << " " << scale;
    }
  // The progress is still 0.1 from the last round of the loop, which is why the fresh bars below
  // are given 0.1.
  bar.setFrame(Rect(0, 0, 120, 10));
  EXPECT_TRUE(samePixels(bar.drawnImage(2), fresh(Rect(0, 0, 120, 10), 0.1f, 2)));
  // The bar is not told about the new colour; the next draw has to notice it by itself.
  ObjectStore::objectStore().setObject(platform::Color::rgba(0, 0, 1), "ButtonBgColor");
  auto blue = bar.drawnImage(2);
  EXPECT_TRUE(samePixels(blue, fresh(Rect(0, 0, 120, 10), 0.1f, 2)));
  // At scale 2 this pixel is the point (3, 5), well inside a fill that ends at 12 points.
  EXPECT_GT(blue->pixelAt(6, 10).b, 200);
}

// The bar's picture is painted where the screen draws it: off the
// screen's origin, over what lies under it, it shows what its picture drawn
// there as a bitmap would.
TEST(CustomProgressBar, OnAScreenItShowsWhatItsPictureHolds) {
  ObjectStore::objectStore().setObject(platform::Color::rgba(1, 0, 0), "ButtonBgColor");
  const platform::Color under = platform::Color::rgba(0.2, 0.4, 0.9);
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    platform::Screen::main().scale = scale;
    auto screen = std::make_shared<platform::View>(Rect(0, 0, 60, 20));
    screen->backgroundColor = under;
    // The bar is placed away from the origin, so a drawing that ignored its position would show up
    // as differing pixels.
    auto bar = std::make_shared<CustomProgressBar>(Rect(10, 6, 24, 8));
    screen->addSubview(bar);
    screen->layoutIfNeeded();
    bar->setProgress(0.4f);
    auto shot = platform::Renderer(scale).render(*screen);
    // The expected picture is put together by hand: the same background, then the bar's own image
    // drawn at the bar's frame.
    platform::BitmapContext expected(platform::Size{60, 20}, scale);
    expected.fillRect(Rect(0, 0, 60, 20), under);
    auto own = bar->drawnImage(scale);
    ASSERT_TRUE(own && own->surface());  // its pixels made: drawn as a bitmap
    own->draw(expected.cairo(), Rect(10, 6, 24, 8), 1);
    auto want = expected.image();
    ASSERT_TRUE(shot && want);
    // The match must be exact. Counting the differences, instead of stopping at the first, shows
    // in a failure how far off the drawing is.
    int differing = 0;
    for (int y = 0; y < want->pixelHeight(); ++y)
      for (int x = 0; x < want->pixelWidth(); ++x) differing += !(shot->pixelAt(x, y) == want->pixelAt(x, y));
    EXPECT_EQ(differing, 0);
  }
  // The scale belongs to the shared main screen and would otherwise carry over into tests that run
  // later.
  platform::Screen::main().reset();
}

}  // namespace
}  // namespace zv
