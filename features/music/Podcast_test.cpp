#include <gtest/gtest.h>

#include <fstream>

#include "features/music/MusicViewController.h"
#include "features/music/PodcastVideoPlayerViewController.h"
#include "features/music/PodcastViewController.h"
#include "features/music/testing/MusicTabs.h"
#include "framework/testing/PaintedImage.h"
#include "platform/services/system/Device.h"
#include "platform/ui/TabBarController.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

constexpr int kPodcastTab = 40;
constexpr int kPodcastMusicTab = 41;

class PodcastTab : public zvtest::MusicTabs {
 protected:
  void SetUp() override {
    MusicTabs::SetUp();
    for (int i = 1; i <= 4; ++i) episodes.push_back(addTone("e" + std::to_string(i) + ".wav", 250 + 40 * i));
    addPicture("e1.png", zvtest::solidPng(40, 40, {200, 90, 40, 255}));
    addPicture("e2.png", zvtest::solidPng(40, 40, {40, 120, 160, 255}));
    addPicture("icon.png", zvtest::solidPng(40, 40, {120, 40, 160, 255}));
  }
  // Four episodes; the third has no audio, the fourth no picture.
  Value fourEpisodes() const {
    Value rows = Value::array();
    for (int i = 1; i <= 4; ++i)
      rows.push_back(Value{{"title", "Episode " + std::to_string(i)},
                           {"summary", "Summary " + std::to_string(i)},
                           {"subtitle", "Mon, 0" + std::to_string(i) + " Dec 2012"},
                           {"imageurl", i <= 2 ? urlOf("e" + std::to_string(i) + ".png") : ""},
                           {"audio", i == 3 ? "" : episodes.at(static_cast<std::size_t>(i - 1))}});
    rows[0]["tint"] = "1E0B2E";
    return rows;
  }
  std::shared_ptr<PodcastViewController> openPodcast(const Value& rows) {
    writeFeed("rss", kPodcastTab, rows);
    auto screen = open<PodcastViewController>(tabDescriptor("PodcastViewController", "Podcast", kPodcastTab));
    platform::RunLoop::main().runUntilIdle();
    return screen;
  }
  std::shared_ptr<PodCastTableCell> episodeCell(PodcastViewController& screen, int row) {
    return std::dynamic_pointer_cast<PodCastTableCell>(screen.masterTableView->cellForRowAtIndexPath({0, row}));
  }

  std::vector<std::string> episodes;
};

// A list longer than the screen still opens on its first episode's title.
TEST_F(PodcastTab, ALongListOpensOnItsFirstEpisode) {
  Value rows = Value::array();
  for (std::size_t i = 0; i < 12; ++i)
    rows.push_back(Value{{"title", "Episode " + std::to_string(i + 1)},
                         {"summary", "Summary"},
                         {"subtitle", "Mon, 01 Dec 2012"},
                         {"imageurl", ""},
                         {"audio", episodes.at(i % episodes.size())}});
  auto screen = openPodcast(rows);
  ASSERT_TRUE(screen);
  const auto& table = *screen->masterTableView;
  ASSERT_GT(table.contentSize.height, table.bounds().height()) << "the list scrolls";
  EXPECT_GE(table.rectForRowAtIndexPath({0, 0}).y(), table.contentOffset().y);
}

// On a tablet the film fills the player's screen, not a phone's share of it.
TEST_F(PodcastTab, OnATabletTheFilmFillsItsScreen) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  Value rows = fourEpisodes();
  rows[1]["audio"] = addTone("film.mp4");
  platform::MediaAsset::declare(episodes[0], platform::MediaInfo::lasting(600));
  auto screen = openPodcast(rows);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.tap("Episode 2"));
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(navigation->modalViewController());
  ASSERT_TRUE(presented);
  auto film = std::dynamic_pointer_cast<PodcastVideoPlayerViewController>(presented->topViewController());
  ASSERT_TRUE(film && film->video);
  ASSERT_TRUE(runUntil([&] { return !film->movieActivityIndicatorView; }));
  EXPECT_EQ(film->video->view()->frame().width(), 768);
  EXPECT_GOLDEN(tree(), "podcast-video-playing-tablet");
  platform::MediaAsset::resetDeclarations();
  platform::Device::reset();
}

TEST_F(PodcastTab, PlaysTheFirstEpisodeAndATapPlaysTheTappedOne) {
  auto screen = openPodcast(fourEpisodes());
  ASSERT_TRUE(screen);
  EXPECT_EQ(server->requestsTo("/iphone/rss.php").at(0).query,
            (zvserver::NameValues{{"app_code", business}, {"device", "iphone"}, {"tab_id", "40"}, {"version", "4"}}));
  auto player = LittleMediaPlayer::sharedInstance();
  ASSERT_TRUE(player);
  // Only the episodes with audio, each as the player reads it.
  EXPECT_EQ(player->playList,
            Value::array({Value{{"previewUrl", episodes[0]}, {"title", "Episode 1"}, {"album", "Summary 1"}},
                          Value{{"previewUrl", episodes[1]}, {"title", "Episode 2"}, {"album", "Summary 2"}},
                          Value{{"previewUrl", episodes[3]}, {"title", "Episode 4"}, {"album", "Summary 4"}}}));
  EXPECT_EQ(player->view()->superview(), screen->view());
  EXPECT_TRUE(shell->podcastMusicPlayerList);
  ASSERT_TRUE(plays(episodes[0]));
  EXPECT_GE(screen->masterTableView->rectForRowAtIndexPath({0, 0}).y(), screen->masterTableView->contentOffset().y)
      << "the first episode's title in sight";
  EXPECT_GOLDEN(tree(), "podcast-list");

  // The third has no audio: marked and handed to the delegate, nothing new plays.
  ASSERT_TRUE(driver.tap("Episode 3"));
  EXPECT_EQ(screen->selectedIndexPath, (platform::IndexPath{0, 2}));
  EXPECT_EQ(shell->selectedIndexOfMusic, 2);
  ASSERT_TRUE(shell->masterDataOfMusic.is_array());
  EXPECT_EQ(shell->masterDataOfMusic.at(0).size(), 4u) << "the delegate holds the rows, in sections";
  EXPECT_EQ(playingAddress(), episodes[0]);

  // The fourth is the third playable episode.
  ASSERT_TRUE(driver.tap("Episode 4"));
  EXPECT_TRUE(plays(episodes[3]));
  EXPECT_EQ(player->currentMusicIndex(), 2);
  EXPECT_EQ(navigation->title(), "Podcast - Episode 4") << "the tab's own navigation controller";
  EXPECT_GOLDEN(tree(), "podcast-fourth");
}

// Opened from the More list (another's navigation), an episode played
// titles the bar only: the screen keeps the tab's name, which its More row shows.
TEST_F(PodcastTab, FromTheMoreListAnEpisodeTitlesTheBarNotTheTabsRow) {
  writeFeed("rss", kPodcastTab, fourEpisodes());
  auto more = std::make_shared<platform::ViewController>();
  more->setTitle("More");
  // The screen as the factory makes it for a tab without a navigation of its own.
  auto screen = open<PodcastViewController>(
      Value{{"ViewController", "PodcastViewController"}, {"TabLabel", "Podcast"}, {"tab_id", std::to_string(kPodcastTab)}});
  ASSERT_TRUE(screen);
  auto moreNavigation = std::make_shared<platform::NavigationController>(more);
  window->setRootViewController(moreNavigation);
  moreNavigation->pushViewController(screen, false);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.tap("Episode 4"));
  EXPECT_EQ(screen->title(), "Podcast");
  EXPECT_EQ(screen->navigationItem()->title, "Podcast - Episode 4");
}

TEST_F(PodcastTab, AFeedWithoutAudioListsItsRowsAndPlaysNothing) {
  Value rows = fourEpisodes();
  for (auto& row : rows) row["audio"] = "";
  auto screen = openPodcast(rows);
  EXPECT_EQ(screen->masterData.at(0).size(), 4u);
  EXPECT_FALSE(LittleMediaPlayer::sharedInstance());
  EXPECT_EQ(playingAddress(), "");
  EXPECT_GOLDEN(tree(), "podcast-no-audio");
}

// A video episode plays on the video player over the tab: Done in its bar,
// closed at the film's end; one the player can't play closes it with an
// alert, and the list takes taps again.
TEST_F(PodcastTab, AVideoEpisodeOpensThePlayerWhichClosesAtTheEndOrOnAFailure) {
  Value rows = fourEpisodes();
  rows[1]["audio"] = addTone("film.mp4");
  rows[3]["audio"] = server->baseUrl() + "/media/gone.mp4";
  rows[2]["audio"] = server->baseUrl() + "/media/garbled.mp4";
  std::ofstream(fixtures.path() / "static" / "media" / "garbled.mp4") << "these bytes are no film of any kind";
  // The first episode plays on until the films are done, so its end moves the queue to none of them.
  platform::MediaAsset::declare(episodes[0], platform::MediaInfo::lasting(600));
  auto screen = openPodcast(rows);
  ASSERT_TRUE(plays(episodes[0]));

  ASSERT_TRUE(driver.tap("Episode 2"));
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(navigation->modalViewController());
  ASSERT_TRUE(presented) << "the film has a screen of its own";
  auto film = std::dynamic_pointer_cast<PodcastVideoPlayerViewController>(presented->topViewController());
  ASSERT_TRUE(film);
  EXPECT_EQ(film->urlToLoad, platform::stringValue(rows[1], "audio"));
  ASSERT_TRUE(runUntil([&] { return !film->movieActivityIndicatorView; }));
  EXPECT_GOLDEN(tree(), "podcast-video-playing");
  advance(0.5);
  EXPECT_FALSE(navigation->modalViewController()) << "the end closes it";
  EXPECT_FALSE(shownAlert());

  ASSERT_TRUE(driver.tap("Episode 4"));
  ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
  advance(0.5);
  EXPECT_FALSE(navigation->modalViewController()) << "a failed film closes its player";
  EXPECT_EQ(shownAlert()->message, "This video can't be played.");
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  // Bytes came, but no film: said as for a film that never came.
  ASSERT_TRUE(driver.tap("Episode 3"));
  ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
  advance(0.5);
  EXPECT_FALSE(navigation->modalViewController());
  EXPECT_EQ(shownAlert()->message, "This video can't be played.");
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  ASSERT_TRUE(driver.tap("Episode 1"));
  EXPECT_TRUE(plays(episodes[0]));
  EXPECT_EQ(shell->presented.size(), 3u);
  platform::MediaAsset::resetDeclarations();
}

// Which picture a row shows: its own; after any picture failed, the feed's
// icon, else the settings' RSSIcon; none without a picture at all.
TEST_F(PodcastTab, AFailedRowPictureTurnsEveryPictureRowToTheFallback) {
  setSettings(Value{{"RSSIcon", urlOf("icon.png")}});
  Value rows = fourEpisodes();
  rows[1]["imageurl"] = urlOf("gone.png");
  auto screen = openPodcast(rows);
  advance(0.1);
  EXPECT_TRUE(screen->errorDownloadingImage);
  settleScreen(screen);
  // Without a feed icon the settings' RSSIcon serves the rows with pictures.
  EXPECT_GE(requestsFor("icon.png"), 1u);
  EXPECT_TRUE(episodeCell(*screen, 0)->cellImageView->image);
  // The rows without a picture move their texts to the left edge.
  EXPECT_EQ(episodeCell(*screen, 2)->lblTitle->frame().x(), 5);
  EXPECT_FALSE(episodeCell(*screen, 2)->cellImageView->image);
}

TEST_F(PodcastTab, TheFeedIconServesRowsOnceAPictureFailed) {
  Value rows = fourEpisodes();
  rows[0]["icon"] = urlOf("icon.png");
  rows[1]["imageurl"] = urlOf("gone.png");
  auto screen = openPodcast(rows);
  advance(0.1);
  settleScreen(screen);
  EXPECT_TRUE(screen->errorDownloadingImage);
  EXPECT_GE(requestsFor("icon.png"), 1u);
  // The icon stands in for every row, the picture-less ones too.
  EXPECT_TRUE(episodeCell(*screen, 3)->cellImageView->image);
  EXPECT_EQ(episodeCell(*screen, 3)->lblTitle->frame().x(), 88);
}

struct PodcastLeaveCase {
  const char* name;
  const char* musicOnFront;
  bool musicListAsked;
};

class PodcastLeaving : public PodcastTab, public ::testing::WithParamInterface<PodcastLeaveCase> {};

TEST_P(PodcastLeaving, LeavingPausesAndAnAppWidePlayerGetsTheMusicListBack) {
  const auto& c = GetParam();
  setSettings(Value{{"MusicOnFront", c.musicOnFront}});
  root->musicControllerTabId = kPodcastMusicTab;
  const std::string musicTone = addTone("m.wav");
  writeFeed("music_list", kPodcastMusicTab,
            Value::array({Value{{"title", "Harbour Lights"}, {"album", "Night Tides"}, {"previewUrl", musicTone},
                                {"tint", "1E0B2E"}}}));
  if (std::string(c.musicOnFront) == "1") LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(0, 460, 320, 20), false);
  auto screen = openPodcast(fourEpisodes());
  ASSERT_TRUE(plays(episodes[0]));
  auto player = LittleMediaPlayer::sharedInstance();
  // Another screen over the podcast: it disappears.
  navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
  window->layoutIfNeeded();
  EXPECT_EQ(MediaPlayerStreamer::sharedInstance()->player()->rate(), 0);
  if (c.musicListAsked) {
    EXPECT_TRUE(runUntil([&] { return !server->requestsTo("/iphone/music_list.php").empty(); }));
  }
  settleAll();
  EXPECT_EQ(server->requestsTo("/iphone/music_list.php").size(), c.musicListAsked ? 1u : 0u);
  if (c.musicListAsked) {
    EXPECT_TRUE(plays(musicTone));
    EXPECT_EQ(titlesOf(player->playList), (std::vector<std::string>{"Harbour Lights"}));
    EXPECT_FALSE(shell->podcastMusicPlayerList);
  } else {
    EXPECT_TRUE(player->playList.empty());
  }
  // Back on the podcast, its first episode starts again.
  navigation->popViewController(false);
  EXPECT_TRUE(plays(episodes[0]));
  EXPECT_TRUE(shell->podcastMusicPlayerList);
}

INSTANTIATE_TEST_SUITE_P(Podcast, PodcastLeaving,
                         ::testing::Values(PodcastLeaveCase{"OwnPlayer", "0", false},
                                           PodcastLeaveCase{"AppWidePlayer", "1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv
