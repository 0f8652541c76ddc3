/*
 * Opens the music tab on feeds that the tests write to a local server, then taps and scrolls it as
 * a user would. The checks follow one list of tracks through the places that must agree on it: the
 * rows, the album bar, the app's shared list and the player. The shared fixture makes the tones
 * and the tracks, and its openMusic writes the feed, opens the screen and waits for the header
 * picture to settle. Some tests also compare the whole view tree with a stored golden text, so a
 * change in layout shows up there even where no single check names it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "features/music/PodcastViewController.h"

#include "features/music/MusicDetailViewController.h"
#include "features/music/MusicPictures.h"
#include "features/music/MusicTableCell.h"
#include "features/music/MusicViewController.h"
#include "features/music/testing/MusicTabs.h"
#include "framework/helpers/Commons.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "framework/testing/PaintedImage.h"
#include "platform/services/system/Application.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

// The first test spells this number as text in the query it expects, so the two must change
// together.
constexpr int kMusicListTab = 30;

// Gives each test five tones on the server and the means to build a feed, open the screen and read
// back its rows. The header, Buy and album bar fixtures below build on it.
class MusicListTab : public zvtest::MusicTabs {
 protected:
  void SetUp() override {
    MusicTabs::SetUp();
    // The second argument runs 350, 400, 450, 500, 550, so no two tones are made alike. tones[0]
    // belongs to track 1.
    for (int i = 1; i <= 5; ++i) tones.push_back(addTone("t" + std::to_string(i) + ".wav", 300 + 50 * i));
  }

  // n counts from 1 to 5: track 3 gets id "103" and tones[2]. A number outside that range makes
  // at() throw.
  Value musicTrack(int n, const std::string& title, const std::string& album, const std::string& onsale = "0") const {
    return Value{{"id", std::to_string(100 + n)},
                 {"title", title},
                 {"album", album},
                 {"previewUrl", tones.at(static_cast<std::size_t>(n - 1))},
                 {"itune", "https://store.example.com/t/" + std::to_string(n)},
                 {"onsale", onsale}};
  }
  // Two albums, the first named again later, and a track of no album.
  Value fiveTracks(const std::string& header = "") const {
    // Tests count on this order: rows 0 and 2 are on sale and row 1 is not, and the last track
    // returns to the first album after others have come between.
    Value list = Value::array({musicTrack(1, "Harbour Lights", "Night Tides", "1"),
                               musicTrack(2, "Low Water", "Night Tides"),
                               musicTrack(3, "Brass Bell", "Quay Songs", "1"),
                               musicTrack(4, "Loose Tune", ""),
                               musicTrack(5, "Night Tides Reprise", "Night Tides")});
    // The tint and the header belong to the whole list but travel in its first record.
    list[0]["tint"] = "7A2E9E";
    if (!header.empty()) list[0]["header"] = header;
    return list;
  }
  // The feed must be written before the screen opens and asks for it. The wait ends when the
  // header has come or failed, so a test that needs a header still loading cannot use this helper.
  // The result may be null.
  std::shared_ptr<MusicViewController> openMusic(const Value& tracks) {
    writeFeed("music_list", kMusicListTab, tracks);
    auto screen = open<MusicViewController>(tabDescriptor("MusicViewController", "Music", kMusicListTab));
    platform::RunLoop::main().runUntilIdle();
    if (screen) {
      EXPECT_TRUE(runUntil([&] { return !screen->headerOnItsWay(); }));
    }
    return screen;
  }
  std::shared_ptr<MusicTableCell> rowCell(MusicViewController& screen, int row) {
    return std::dynamic_pointer_cast<MusicTableCell>(screen.masterTableView->cellForRowAtIndexPath({0, row}));
  }
  // Reads the records behind the rows rather than the cells, so rows scrolled out of sight count
  // too.
  std::vector<std::string> shownTitles(MusicViewController& screen) {
    std::vector<std::string> titles;
    auto& table = *screen.masterTableView;
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row)
      titles.push_back(platform::stringValue(*screen.itemAt(table, {0, row}), "title"));
    return titles;
  }

  // The names of a row's play button pictures, and those of the look for a
  // mark in the colours stored now.
  static std::pair<std::string, std::string> lookOf(MusicTableCell& row) {
    // A missing picture gives an empty name, which lets a comparison fail cleanly instead of
    // crashing on a null image.
    auto background = row.playButton->backgroundImageForState(platform::ControlStateNormal);
    return {row.playPauseIconView->image ? row.playPauseIconView->image->name() : "",
            background ? background->name() : ""};
  }
  // Reads the stored colours when called, so a test that changes them gets the look in the new
  // ones.
  static std::pair<std::string, std::string> expectedLook(bool playing) {
    return {music::tintedPicture(playing ? "pauseIconPressed.png" : "playIcon.png",
                                 music::storedColour("ButtonTextColor"))->name(),
            music::tintedPicture(playing ? "playPasueBox.png" : "playBox.png",
                                 music::storedColour("ButtonBgColor"))->name()};
  }

  std::vector<std::string> tones;
};

TEST_F(MusicListTab, ShowsTheHeaderAndAlbumsAndPlaysTheFirstTrackInItsOwnBar) {
  // The picture has to be on the server before the feed that names it is opened.
  addPicture("header.png", zvtest::solidPng(640, 200, {40, 20, 60, 255}));
  auto screen = openMusic(fiveTracks(urlOf("header.png")));
  ASSERT_TRUE(screen);
  EXPECT_EQ(root->musicControllerTabId, kMusicListTab);
  EXPECT_EQ(server->requestsTo("/iphone/music_list.php").at(0).query,
            (zvserver::NameValues{{"app_code", business}, {"tab_id", "30"}}));
  // Each album once, in order; a track of no album adds no name.
  EXPECT_EQ(*screen->albumBar->albums(), (std::vector<std::string>{"All Tracks", "Night Tides", "Quay Songs"}));
  // 640 x 200 on 320 points: 320 x 100 under the album bar, the table under it.
  EXPECT_EQ(screen->headerImage->frame(), Rect(0, 44, 320, 100));
  // The table starts at 44 + 100 = 144 and is 272 high, down to 416; the player's bar, checked
  // below, lies over its last 20 points.
  EXPECT_EQ(screen->masterTableView->frame(), Rect(0, 144, 320, 416 - 100 - 44));

  auto player = LittleMediaPlayer::sharedInstance();
  ASSERT_TRUE(player);
  // True here, where no player existed before the tab opened; the test with an app-wide player
  // expects false.
  EXPECT_TRUE(screen->musicPlayerWasHidden);
  const std::vector<std::string> all{"Harbour Lights", "Low Water", "Brass Bell", "Loose Tune", "Night Tides Reprise"};
  EXPECT_EQ(titlesOf(player->playList), all);
  EXPECT_EQ(titlesOf(shell->masterDataOfMusic), all);
  EXPECT_EQ(shownTitles(*screen), all);
  // One list of the tracks: the rows, the app and the player read the same one.
  EXPECT_TRUE(player->playList.sharesWith(screen->musicItems));
  EXPECT_TRUE(shell->masterDataOfMusic.sharesWith(screen->musicItems));
  EXPECT_TRUE(screen->masterData.at(0).empty()) << "the rows are not held twice";
  EXPECT_FALSE(shell->podcastMusicPlayerList);
  EXPECT_EQ(player->view()->superview(), screen->view());
  EXPECT_EQ(player->view()->tag, LittleMediaPlayer::kBarTag);
  EXPECT_EQ(player->view()->frame(), Rect(0, 396, 320, 20));
  EXPECT_EQ(player->tintColor(), Commons::colorWithHexString("7A2E9E"));
  ASSERT_TRUE(plays(tones[0]));
  // Lets the pending work run before the rows are asked for their marks.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(rowCell(*screen, 0)->isMusicPlaying());
  EXPECT_FALSE(rowCell(*screen, 1)->isMusicPlaying());
  EXPECT_GOLDEN(tree(), "music-list");

  // The player this tab made goes with it.
  closeTab();
  // The test's own pointer would keep the screen alive after the tab is closed, so it goes before
  // the player is checked.
  screen.reset();
  EXPECT_FALSE(LittleMediaPlayer::sharedInstance());
}

// Both media tabs put the app-wide bar into their own views: once left,
// nothing of a screen may stay reachable through it.
TEST_F(MusicListTab, AClosedMusicOrPodcastScreenLetsGoOfEverything) {
  // The podcast feed stays the same for all six rounds, while openMusic writes the music feed
  // again in each.
  writeFeed("rss", 40, Value::array({Value{{"title", "Episode 1"}, {"audio", tones[0]}}}));
  std::shared_ptr<LittleMediaPlayer> appWide;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Rounds 3 to 5: the app owns the player, which outlives every screen that showed its bar.
    if (round == 3) {
      setSettings(Value{{"MusicOnFront", "1"}});
      appWide = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(0, 460, 320, 20), false);
    }
    // Odd rounds use the grid. Rounds 0 to 2 run tab bar, grid, tab bar, and rounds 3 to 5 grid,
    // tab bar, grid, so both kinds of player ownership are tried in both layouts.
    shell->grid = round % 2 == 1;
    auto musicScreen = openMusic(fiveTracks());
    ASSERT_TRUE(musicScreen);
    // With an app-wide player, opening the list does not start its first track, so there is
    // nothing to wait for in rounds 3 to 5.
    if (!appWide) {
      ASSERT_TRUE(plays(tones[0]));
    }
    // Only weak pointers are kept from here on. A strong one held by the test would itself keep
    // the screen alive and make the checks below meaningless.
    std::weak_ptr<platform::ViewController> music = musicScreen;
    std::weak_ptr<platform::TableViewCell> musicRow = rowCell(*musicScreen, 0);
    musicScreen.reset();
    auto podcastScreen = open<PodcastViewController>(tabDescriptor("PodcastViewController", "Podcast", 40));
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(podcastScreen);
    std::weak_ptr<platform::ViewController> podcast = podcastScreen;
    std::weak_ptr<platform::TableViewCell> podcastRow = podcastScreen->masterTableView->cellForRowAtIndexPath({0, 0});
    podcastScreen.reset();
    closeTab();
    shell->opened.clear();
    settleAll();
    EXPECT_TRUE(music.expired()) << "the music screen stays alive";
    EXPECT_TRUE(musicRow.expired()) << "a music row stays alive";
    EXPECT_TRUE(podcast.expired()) << "the podcast screen stays alive";
    EXPECT_TRUE(podcastRow.expired()) << "a podcast row stays alive";
  }
}

TEST_F(MusicListTab, AnAlbumPlaysItsFirstTrackAndAllTracksStartsTheListAgain) {
  auto screen = openMusic(fiveTracks());
  ASSERT_TRUE(plays(tones[0]));
  auto player = LittleMediaPlayer::sharedInstance();

  // "Quay Songs" is the third name, after "All Tracks" and "Night Tides", hence the selected index
  // 2 checked below.
  ASSERT_TRUE(driver.tap("Quay Songs"));
  EXPECT_EQ(shownTitles(*screen), (std::vector<std::string>{"Brass Bell"}));
  EXPECT_EQ(titlesOf(player->playList), (std::vector<std::string>{"Brass Bell"}));
  EXPECT_EQ(titlesOf(shell->masterDataOfMusic), (std::vector<std::string>{"Brass Bell"}));
  EXPECT_TRUE(plays(tones[2]));
  EXPECT_EQ(screen->albumBar->selectedIndex, 2);
  // The album bar still names every album.
  EXPECT_EQ(screen->albumBar->albums()->size(), 3u);
  EXPECT_GOLDEN(tree(), "music-album");

  // The album collects tracks 1, 2 and 5, although the last stands apart from the others in the
  // feed.
  ASSERT_TRUE(driver.tap("Night Tides"));
  const std::vector<std::string> nightTides{"Harbour Lights", "Low Water", "Night Tides Reprise"};
  EXPECT_EQ(shownTitles(*screen), nightTides);
  EXPECT_EQ(titlesOf(player->playList), nightTides);
  EXPECT_TRUE(plays(tones[0]));

  // Place 2 in this album's list is track 5, so tones[4] plays. Moving off the first place
  // matters: only then does index 0 after "All Tracks" prove that the list started again.
  player->playMusicInQueue(2);
  ASSERT_TRUE(plays(tones[4]));
  ASSERT_TRUE(driver.tap("All Tracks"));
  EXPECT_EQ(shownTitles(*screen).size(), 5u);
  EXPECT_EQ(titlesOf(player->playList).size(), 5u);
  EXPECT_EQ(titlesOf(shell->masterDataOfMusic).size(), 5u);
  EXPECT_TRUE(player->playList.sharesWith(screen->musicAlbums)) << "All Tracks plays the one whole list again";
  EXPECT_EQ(player->currentMusicIndex(), 0);
  EXPECT_TRUE(plays(tones[0]));
}

TEST_F(MusicListTab, OnlyTheRowOfThePlayingTrackShowsThePauseLook) {
  auto screen = openMusic(fiveTracks());
  ASSERT_TRUE(plays(tones[0]));

  // Starts from row 2 while track 1 plays, so the mark has to leave one row as well as reach
  // another.
  ASSERT_TRUE(driver.tapView(rowCell(*screen, 2)->playButton));
  ASSERT_TRUE(plays(tones[2]));
  for (int row = 0; row < 5; ++row) EXPECT_EQ(rowCell(*screen, row)->isMusicPlaying(), row == 2) << row;
  EXPECT_GOLDEN(tree(), "music-row-playing");

  // Its button again pauses the player.
  ASSERT_TRUE(driver.tapView(rowCell(*screen, 2)->playButton));
  EXPECT_FALSE(rowCell(*screen, 2)->isMusicPlaying());
  EXPECT_EQ(MediaPlayerStreamer::sharedInstance()->player()->rate(), 0);

  // The player moving on by itself (the track ended) moves the mark.
  ASSERT_TRUE(driver.tap("Play"));
  // Longer than the tenth of a second a tone lasts, so track 3 ends within this step. The next may
  // end too, so the test reads where the player stands and asks only that it is past 2.
  advance(0.15);
  auto player = LittleMediaPlayer::sharedInstance();
  const int now = player->currentMusicIndex();
  ASSERT_GT(now, 2);
  ASSERT_TRUE(plays(tones.at(static_cast<std::size_t>(now))));
  platform::RunLoop::main().runUntilIdle();
  for (int row = 0; row < 5; ++row) EXPECT_EQ(rowCell(*screen, row)->isMusicPlaying(), row == now) << row;
}

// Each track change moves the mark on the rows already shown,
// not new ones while the old pile up unused.
TEST_F(MusicListTab, TrackChangesFillTheRowsAlreadyShown) {
  auto screen = openMusic(fiveTracks());
  ASSERT_TRUE(plays(tones[0]));
  platform::RunLoop::main().runUntilIdle();
  auto& table = *screen->masterTableView;
  // Collects the cells by address, so two equal sets mean the very same cells, not merely as many.
  auto cellsShown = [&table] {
    std::set<const platform::TableViewCell*> cells;
    for (const auto& cell : table.visibleCells()) cells.insert(cell.get());
    return cells;
  };
  const auto shown = cellsShown();
  // The set can stand for the whole list only if all five rows fit on screen at once.
  ASSERT_EQ(shown.size(), 5u);
  const std::size_t pooled = table.pooledCellCount();
  auto player = LittleMediaPlayer::sharedInstance();
  for (int change = 1; change <= 3; ++change) {
    SCOPED_TRACE(change);
    // Small steps: a tone is a tenth of a second, so one long step could see
    // the next track end too once it starts within that step.
    for (int step = 0; step < 100 && player->currentMusicIndex() == change - 1; ++step) advance(0.01);
    const int now = player->currentMusicIndex();
    ASSERT_EQ(now, change);
    ASSERT_TRUE(plays(tones.at(static_cast<std::size_t>(now))));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cellsShown(), shown);
    // If each change made new cells and put the old ones aside, this count would grow even though
    // the screen looked right.
    EXPECT_EQ(table.pooledCellCount(), pooled);
    for (int row = 0; row < 5; ++row) {
      EXPECT_EQ(rowCell(*screen, row)->isMusicPlaying(), row == now) << row;
      EXPECT_EQ(lookOf(*rowCell(*screen, row)), expectedLook(row == now)) << row;
    }
  }
}

// A row keeps its look while its mark stays, and takes new colours when
// the rows are filled again, playing or not.
TEST_F(MusicListTab, RowsShowTheirMarkInTheColoursOfTheirLastFill) {
  auto screen = openMusic(fiveTracks());
  ASSERT_TRUE(plays(tones[0]));
  platform::RunLoop::main().runUntilIdle();
  // The colours change after the rows were first filled, so the rows still carry pictures in the
  // earlier ones until the reload.
  ObjectStore::objectStore().setObject(platform::Color::rgba(0, 0.5, 0), "ButtonBgColor");
  ObjectStore::objectStore().setObject(platform::Color::rgba(1, 1, 0), "ButtonTextColor");
  screen->masterTableView->reloadData();
  // Has the reloaded rows laid out now, before the notification reaches them.
  screen->view()->layoutIfNeeded();
  // The same track is still playing, so no row's mark changes; the notification must not disturb
  // the new colours either.
  platform::NotificationCenter::defaultCenter().post(kMusicTrackChangeNotification);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(rowCell(*screen, row)->isMusicPlaying(), row == 0) << row;
    EXPECT_EQ(lookOf(*rowCell(*screen, row)), expectedLook(row == 0)) << row;
  }
}

TEST_F(MusicListTab, AnAppWidePlayerIsOnlyHandedTheLists) {
  setSettings(Value{{"MusicOnFront", "1"}});
  // The player is made before the tab opens, so the screen finds one in place instead of making
  // its own.
  auto appWide = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(0, 460, 320, 20), false);
  auto screen = openMusic(fiveTracks());
  EXPECT_FALSE(screen->musicPlayerWasHidden);
  EXPECT_NE(appWide->view()->superview(), screen->view());
  EXPECT_TRUE(appWide->playList.empty()) << "the list alone does not restart the app's music";
  EXPECT_EQ(titlesOf(shell->masterDataOfMusic).size(), 5u);
  EXPECT_GOLDEN(tree(), "music-list-app-wide");

  ASSERT_TRUE(driver.tap("Quay Songs"));
  EXPECT_EQ(titlesOf(appWide->playList), (std::vector<std::string>{"Brass Bell"}));
  EXPECT_TRUE(plays(tones[2]));

  closeTab();
  screen.reset();
  // This player came before the screen and must outlast it, unlike the one in the first test,
  // which goes with its tab.
  EXPECT_EQ(LittleMediaPlayer::sharedInstance(), appWide);
}

// The header picture is asked for without waiting: a slow one holds neither
// the rows nor the first track, and the table keeps its frame unfixed until
// the picture comes or fails.
TEST_F(MusicListTab, AHeaderPictureOnItsWayHoldsNeitherTheRowsNorTheTrack) {
  addPicture("header.png", zvtest::solidPng(640, 200, {40, 20, 60, 255}));
  // The delay is far longer than the test should take, so the header stays on its way throughout.
  server->setFault("/pics/header.png", zvserver::Fault::delayed(std::chrono::minutes(5)));
  writeFeed("music_list", kMusicListTab, fiveTracks(urlOf("header.png")));
  // Opened directly because openMusic would wait for the header to settle, which is just what must
  // not happen here.
  auto screen = open<MusicViewController>(tabDescriptor("MusicViewController", "Music", kMusicListTab));
  ASSERT_TRUE(screen);
  ASSERT_TRUE(plays(tones[0]));
  ASSERT_TRUE(runUntil([&] { return tree().find("\"Pause\"") != std::string::npos; }));
  EXPECT_TRUE(screen->headerOnItsWay());
  // A height of 0 means the table's final frame is not settled yet; the header tests below see it
  // filled in once the picture has failed.
  EXPECT_EQ(screen->tableFrame.height(), 0);
  EXPECT_EQ(shownTitles(*screen).size(), 5u);
  EXPECT_EQ(server->requestsTo("/pics/header.png").size(), 1u);

  // Closed meanwhile, the screen drops the request; nothing comes back to it.
  closeTab();
  screen.reset();
  // Gives anything still queued for the closed screen its chance to run while the test is
  // watching.
  platform::RunLoop::main().runUntilIdle();
}

// A feed with or without a header address, and the table frame expected once it is clear that no
// picture comes. The name becomes part of both the test's and the golden text's name.
struct MusicHeaderCase {
  const char* name;
  bool namesHeader;
  Rect table;
};

class MusicHeaders : public MusicListTab, public ::testing::WithParamInterface<MusicHeaderCase> {};

TEST_P(MusicHeaders, AHeaderThatGivesNoPictureLeavesTheListWhereItWas) {
  const auto& c = GetParam();
  // No test puts missing.png on the server, so the second case asks for a picture and fails, while
  // the first asks for none.
  auto screen = openMusic(fiveTracks(c.namesHeader ? urlOf("missing.png") : ""));
  EXPECT_TRUE(screen->headerImage->hidden);
  EXPECT_EQ(screen->masterTableView->frame(), c.table);
  EXPECT_EQ(screen->tableFrame, c.table);
  // The first track starts once its stream answers, which a slow header fetch can outlast.
  EXPECT_TRUE(runUntil([&] { return tree().find("\"Pause\"") != std::string::npos; }));
  EXPECT_GOLDEN(tree(), std::string("music-header-") + c.name);
}

// Both tables start right under the album bar at 44. The first ends at 44 + 352 = 396, the second
// at 44 + 348 = 392.
INSTANTIATE_TEST_SUITE_P(Music, MusicHeaders,
                         ::testing::Values(MusicHeaderCase{"none", false, Rect(0, 44, 320, 352)},
                                           MusicHeaderCase{"unreachable", true, Rect(0, 44, 320, 348)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MusicBuyCase {
  const char* name;
  std::string address;
  bool leaves;
};

class MusicBuyLinks : public MusicListTab, public ::testing::WithParamInterface<MusicBuyCase> {};

TEST_P(MusicBuyLinks, BuyLeavesOnlyForWebAndStoreLinks) {
  const auto& c = GetParam();
  Value tracks = fiveTracks();
  // Row 0 is on sale in the standard feed, so its Buy button can be tapped; only the address
  // behind it differs from case to case.
  tracks[0]["itune"] = c.address;
  auto screen = openMusic(tracks);
  // Empties the record of opened addresses, so the count below comes from this one tap.
  platform::Application::shared().clearOpenedUrls();
  ASSERT_TRUE(driver.tapView(rowCell(*screen, 0)->buyButton));
  const auto& opened = platform::Application::shared().openedUrls();
  EXPECT_EQ(opened.size(), c.leaves ? 1u : 0u);
  // The count is checked with EXPECT, which lets the test go on after a failure, so an empty list
  // has to be ruled out before its first entry is read.
  if (c.leaves && !opened.empty()) {
    EXPECT_EQ(opened[0].url, c.address);
  }
  // A row not on sale shows no Buy button.
  EXPECT_TRUE(rowCell(*screen, 1)->buyButton->hidden);
}

// The last three are working links of other kinds; a feed that carries one must not make the Buy
// button start a call, a text or a mail.
INSTANTIATE_TEST_SUITE_P(
    Music, MusicBuyLinks,
    ::testing::Values(MusicBuyCase{"Web", "https://store.example.com/t/1", true},
                      MusicBuyCase{"Store", "itms-apps://store.example.com/album/9", true},
                      MusicBuyCase{"Telephone", "tel:+441752000000", false},
                      MusicBuyCase{"Text", "sms:+441752000000", false},
                      MusicBuyCase{"Mail", "mailto:sales@example.com", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Tracks each on an album of its own ("Album 1" ...): a bar many screens wide.
Value albumATrack(const std::vector<std::string>& tones, int tracks) {
  // Album n holds just Track n and stands at index n of the bar, since index 0 is "All Tracks".
  // With five tones, track 6 uses tones[0] again, so the list can be longer than the tones; the
  // tones must not be empty.
  Value list = Value::array();
  for (int n = 1; n <= tracks; ++n)
    list.push_back(Value{{"id", std::to_string(n)},
                         {"title", "Track " + std::to_string(n)},
                         {"album", "Album " + std::to_string(n)},
                         {"previewUrl", tones.at(static_cast<std::size_t>(n - 1) % tones.size())},
                         {"onsale", "0"}});
  return list;
}

class AlbumBarScrolling : public MusicListTab {
 protected:
  // 22 is half of the bar's 44 points, so scrolls land in its middle.
  static constexpr double kBarMiddleY = 64 + 22;
  // Each name the bar shows, with where its button stands along the bar.
  std::vector<std::pair<std::string, double>> shownAlbums(const MusicViewController& screen) {
    std::vector<std::pair<std::string, double>> shown;
    for (const auto& view : driver.visibleViews()) {
      // A name is drawn by a view inside the button, so the button is that view's parent and must
      // itself lie directly in the bar's scroll view. Its x counts from the start of the bar's
      // content and does not change as the bar scrolls.
      auto button = view->superview();
      if (!std::dynamic_pointer_cast<platform::Button>(button) || button->superview() != screen.albumBar->scrollView)
        continue;
      shown.emplace_back(view->visibleText(), button->frame().x());
    }
    return shown;
  }
  // The bar's lines of the tree.
  std::string barTree() {
    std::istringstream lines(tree());
    std::string out, line;
    std::size_t depth = std::string::npos;
    while (std::getline(lines, line)) {
      // The depth of a line in the tree is its indentation. Copying starts at the AlbumBar line
      // and ends at the next line indented no deeper: with the bar at 4, lines at 6 or more belong
      // to it and another at 4 stops the loop.
      const std::size_t indent = line.find_first_not_of(' ');
      if (depth == std::string::npos && line.compare(indent, 9, "AlbumBar ") == 0) depth = indent;
      else if (depth != std::string::npos && indent <= depth) break;
      if (depth != std::string::npos) out += line + "\n";
    }
    return out;
  }
  // Counts everything below the view but not the view itself: two buttons with one label each make
  // 4.
  static std::size_t viewsUnder(const platform::View& view) {
    std::size_t n = 0;
    for (const auto& sub : view.subviews()) n += 1 + viewsUnder(*sub);
    return n;
  }
};

TEST_F(AlbumBarScrolling, EachAlbumShowsInItsOwnPlaceWhereverTheBarIsScrolledAndATapPicksIt) {
  constexpr int kAlbums = 60;
  auto screen = openMusic(albumATrack(tones, kAlbums));
  ASSERT_TRUE(screen);
  auto& bar = *screen->albumBar->scrollView;
  // Where each name was first seen: a view handed to another album shows it there again, or not at all.
  std::map<std::string, double> seenAt;
  std::size_t mostViews = 0;
  auto look = [&] {
    for (const auto& [name, x] : shownAlbums(*screen)) {
      // emplace keeps the first place noted for a name and hands that back on later sightings, so
      // a reused view that turns up in the wrong spot differs from it.
      const auto [at, first] = seenAt.emplace(name, x);
      EXPECT_EQ(at->second, x) << name << " moved, the bar at " << bar.contentOffset().x;
    }
    mostViews = std::max(mostViews, viewsUnder(bar));
  };
  look();
  // Steps of 150 are less than half of the 320 points on screen, so neighbouring looks overlap and
  // no album is passed over unseen. The limit of 100 steps ends the loop if the bar stops moving.
  for (int step = 0; step < 100 && bar.contentOffset().x < bar.maxContentOffset().x; ++step) {
    ASSERT_TRUE(driver.scrollAt({160, kBarMiddleY}, -150, 0));
    look();
  }
  ASSERT_EQ(bar.contentOffset().x, bar.maxContentOffset().x) << "the bar scrolls to its end";
  // Every name once, in the list's order along the bar.
  std::vector<std::pair<double, std::string>> along;
  // The map is sorted by text, where "Album 10" comes before "Album 2"; sorting by position gives
  // the order along the bar.
  for (const auto& [name, x] : seenAt) along.emplace_back(x, name);
  std::sort(along.begin(), along.end());
  ASSERT_EQ(along.size(), std::size_t(kAlbums + 1));
  EXPECT_EQ(along.front().second, "All Tracks");
  for (int n = 1; n <= kAlbums; ++n) EXPECT_EQ(along[std::size_t(n)].second, "Album " + std::to_string(n));
  // One button for each of the 61 names would already break this limit, so it holds only while
  // views are reused.
  EXPECT_LT(mostViews, 30u) << "views for the names on screen only";

  // Back towards the middle, the bar shows what one scrolled straight there shows.
  for (int step = 0; step < 8; ++step) ASSERT_TRUE(driver.scrollAt({160, kBarMiddleY}, 170, 0));
  const double middle = bar.contentOffset().x;
  // Taken before the second screen opens, because the tree is read from what is shown at that
  // moment.
  const std::string walked = barTree();
  auto fresh = openMusic(albumATrack(tones, kAlbums));
  ASSERT_TRUE(driver.scrollAt({160, kBarMiddleY}, -middle, 0));
  // The two texts can be compared only if both bars stand at exactly the same offset.
  ASSERT_EQ(fresh->albumBar->scrollView->contentOffset().x, middle);
  EXPECT_EQ(barTree(), walked);

  // A name far along the bar picks its own album.
  const auto shown = shownAlbums(*fresh);
  ASSERT_GE(shown.size(), 3u);
  // Takes the second name shown, since the first may be cut off by the bar's left edge.
  const std::string picked = shown[1].first;
  ASSERT_TRUE(driver.tap(picked));
  // The number ties the three together: "Album 27" must list "Track 27" alone and select index 27.
  const std::string number = picked.substr(std::string("Album ").size());
  EXPECT_EQ(shownTitles(*fresh), (std::vector<std::string>{"Track " + number}));
  EXPECT_EQ(fresh->albumBar->selectedIndex, std::stoi(number));
  EXPECT_GOLDEN(tree(), "music-album-far-along");
}

TEST_F(MusicListTab, AFailedListShowsTheRetryRowUncovered) {
  // Set before the screen opens, so the tracks openMusic writes are not delivered: the request for
  // them is answered with status 500.
  server->setFault("/iphone/music_list.php", zvserver::Fault::httpStatus(500));
  auto screen = openMusic(fiveTracks());
  EXPECT_TRUE(screen->loadingView->hidden);
  EXPECT_FALSE(LittleMediaPlayer::sharedInstance()) << "no list, no player";
  EXPECT_GOLDEN(tree(), "music-list-failed");
}

}  // namespace
}  // namespace zv
