/*
 * Drives the video list, the video page and the full-screen player through a test shell and
 * content server, then checks view state, requests and golden pictures. VideosTab writes pictures
 * and feeds before a tab opens, and openFirstVideo taps the first row and returns the page with
 * its wall settled. Two parameterised suites take that same path, one varying the embed source and
 * one the device and layout. VideoPlayerScreen presents the player over a host tab and runs the
 * clock until the film is ready or over.
 */
#include <gtest/gtest.h>

#include "features/music/PodcastVideoPlayerViewController.h"
#include "features/music/VideoSettings.h"
#include "features/music/YoutubeViewController.h"
#include "features/music/testing/MusicTabs.h"
#include "framework/testing/PaintedImage.h"
#include "platform/services/system/Application.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

// The feed request check below expects this number as the text "50".
constexpr int kVideosTab = 50;

class VideosTab : public zvtest::MusicTabs {
 protected:
  void SetUp() override {
    MusicTabs::SetUp();
    // Just 0.jpg exists in each folder while video() hands out default.jpg addresses, so a
    // thumbnail loads only if the address was rewritten.
    for (const char* id : {"v1", "v2", "v3"}) {
      std::filesystem::create_directories(fixtures.path() / "static" / "pics" / "vi" / id);
      addPicture(std::string("vi/") + id + "/0.jpg", zvtest::solidPng(32, 18, {30, 30, 90, 255}));
    }
    addPicture("logo.gif", zvtest::solidPng(123, 63, {200, 30, 30, 255}));
    // The settings object outlives a single test, so the logo address is set anew before each one.
    VideoSettings::shared().youtubeLogoURL = urlOf("logo.gif");
  }
  // Without a thumbnail the imageurl is empty rather than absent, which sends the row to the logo
  // and the centred picture.
  Value video(const std::string& id, const std::string& section, const std::string& title, bool thumbnail,
              const std::string& description) const {
    return Value{{"section", section},
                 {"id", id},
                 {"title", title},
                 {"gd:feedlink_countHint", "12"},
                 {"yt:statistics_viewCount", "1,204"},
                 {"gd:rating_average", "4.8"},
                 {"published", "2012-11-30"},
                 {"imageurl", thumbnail ? urlOf("vi/" + id + "/default.jpg") : ""},
                 {"description", description}};
  }
  // The paragraph before the tag makes the source search look past other markup, and src comes
  // directly after "embed" because the search matches that exact start.
  static std::string embedding(const std::string& source) {
    return "<p>At the hall.</p><object><embed src=\"" + source + "\" type=\"application/x-shockwave-flash\"></embed></object>";
  }
  // The feed order is v1, v3, v2, so "Live" holds rows 0 and 1 and "Interviews" holds one. Row 1
  // has neither thumbnail nor embed tag and covers both fallbacks.
  Value threeVideos(const std::string& firstSource = "https://video.example.com/v/v1") const {
    return Value::array({video("v1", "Live", "Lanterns Live", true, embedding(firstSource)),
                         video("v3", "Live", "Meet the Band", false, "<p>No player yet.</p>"),
                         video("v2", "Interviews", "Brass Encore", true, embedding("https://video.example.com/v/v2"))});
  }
  // Both feeds are written before the tab opens. Only v1 gets a wall feed, since it is the video
  // openFirstVideo taps.
  std::shared_ptr<YoutubeViewController> openVideos(const Value& rows) {
    writeFeed("rss", kVideosTab, rows);
    writeFeed("fan_wall@yt_id=v1",
              Value::array({Value{{"comments", Value::array({Value{{"id", "8"},
                                                                   {"image", ""},
                                                                   {"name", "Maya"},
                                                                   {"comment", "Front row for this one!"},
                                                                   {"time_ago", "3 days ago"},
                                                                   {"replies", "0"}}})}}}));
    return open<YoutubeViewController>(tabDescriptor("YoutubeViewController", "Videos", kVideosTab));
  }
  // Uses EXPECT because a function that returns a value can't use ASSERT. The result is null when
  // the screen that opened is of another type, so callers assert on it.
  std::shared_ptr<YoutubeVideoViewController> openFirstVideo() {
    EXPECT_TRUE(driver.tap("Lanterns Live"));
    // In the grid layout the page is found in the shell's list of opened screens, otherwise on top
    // of the navigation stack.
    auto page = shell->grid ? std::dynamic_pointer_cast<YoutubeVideoViewController>(shell->opened.back())
                            : topAs<YoutubeVideoViewController>();
    if (page) settleScreen(page->fanwallViewController);
    return page;
  }
  std::shared_ptr<YoutubeTableCell> videoCell(YoutubeViewController& screen, int section, int row) {
    return std::dynamic_pointer_cast<YoutubeTableCell>(screen.masterTableView->cellForRowAtIndexPath({section, row}));
  }
};

TEST_F(VideosTab, ListsTheVideosInSectionsAndOpensOneAboveItsWall) {
  auto screen = openVideos(threeVideos());
  ASSERT_TRUE(screen);
  // The comparison covers the whole query, so an extra argument fails it as well as a missing one.
  EXPECT_EQ(server->requestsTo("/iphone/rss.php").at(0).query,
            (zvserver::NameValues{{"app_code", business}, {"tab_id", "50"}}));
  EXPECT_EQ(screen->masterSections, (std::vector<std::string>{"Live", "Interviews"}));
  // The larger thumbnail, and the logo for a video without one.
  EXPECT_EQ(requestsFor("vi/v1/0.jpg"), 1u);
  EXPECT_EQ(requestsFor("vi/v1/default.jpg"), 0u);
  EXPECT_EQ(requestsFor("logo.gif"), 1u);
  // Row 0 takes the odd-row colours, row 1 the even-row colours.
  EXPECT_EQ(videoCell(*screen, 0, 0)->bottomView->backgroundColor, root->oddRowColour);
  EXPECT_EQ(videoCell(*screen, 0, 0)->lblComment->textColor, root->oddRowTextColour);
  EXPECT_EQ(videoCell(*screen, 0, 1)->bottomView->backgroundColor, root->evenRowColour);
  EXPECT_EQ(videoCell(*screen, 0, 1)->lblPlayCount->textColor, root->evenRowTextColour);
  EXPECT_EQ(videoCell(*screen, 0, 1)->lblDate->textColor, root->evenRowTextColour) << "the date reads on the strip";
  // The white title keeps a dark ground: the logo of a video without a
  // picture of its own shows at its size, not blown up white behind it.
  for (int row : {0, 1}) EXPECT_EQ(videoCell(*screen, 0, row)->cellImageView->backgroundColor, platform::Color::black());
  EXPECT_EQ(videoCell(*screen, 0, 1)->cellImageView->contentMode, platform::ContentMode::Center);
  EXPECT_EQ(videoCell(*screen, 0, 0)->cellImageView->contentMode, platform::ContentMode::ScaleAspectFill);
  EXPECT_GOLDEN(tree(), "videos-list");

  auto page = openFirstVideo();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->youtube_id, "v1");
  EXPECT_EQ(page->tab_id, kVideosTab);
  EXPECT_EQ(page->title(), "Lanterns Live");
  EXPECT_EQ(page->webview->html(),
            "<embed src=\"https://video.example.com/v/v1\" type=\"application/x-shockwave-flash\" "
            "allowscriptaccess=\"always\" allowfullscreen=\"true\" width=\"300\" height=\"182\"></embed>");
  // The wall takes the id from the page while the page's view loads, so this fails if openRow sets
  // youtube_id after first touching the view.
  EXPECT_EQ(server->requestsTo("/iphone/fan_wall.php").at(0).queryValue("yt_id"), "v1");
  EXPECT_EQ(page->fanwallViewController->view()->frame(), Rect(0, 200, 320, 180));
  // The last subview is the frontmost one. The order matters with ads, where the web view is 317
  // high and reaches 117 points over the wall that starts at 200.
  EXPECT_EQ(page->view()->subviews().back(), page->webview) << "the player lies in front of the wall";
  // No plug-in plays here: the area shows the row's thumbnail and says so.
  ASSERT_TRUE(page->poster);
  EXPECT_EQ(page->poster->url, urlOf("vi/v1/0.jpg"));
  // The poster knows its address at once, but its picture arrives later, so loading has to settle
  // before the image is checked.
  settleAll();
  EXPECT_TRUE(page->poster->myImageView->image);
  EXPECT_TRUE(driver.findText("Lanterns Live\nThis video can't play here."));
  EXPECT_GOLDEN(tree(), "video-page");
}

// The name becomes the test's suffix. The src is the text expected inside the finished tag,
// already escaped, and empty where the source is refused.
struct EmbedCase {
  const char* name;
  std::string description;
  std::string src;
};

class VideoEmbeds : public VideosTab, public ::testing::WithParamInterface<EmbedCase> {};

TEST_P(VideoEmbeds, OnlyAWebSourceGoesIntoThePlayerEscaped) {
  const auto& c = GetParam();
  Value rows = threeVideos();
  // Row 0 is v1, the row openFirstVideo taps, so the description under test is the one the page
  // reads.
  rows[0]["description"] = c.description;
  openVideos(rows);
  auto page = openFirstVideo();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->webview->html(), "<embed src=\"" + c.src +
                                       "\" type=\"application/x-shockwave-flash\" allowscriptaccess=\"always\" "
                                       "allowfullscreen=\"true\" width=\"300\" height=\"182\"></embed>");
  // The page opens with its wall whatever the description held.
  EXPECT_TRUE(page->fanwallViewController);
}

// FirstOfTwo stops at the first tag. NoEmbed and EmptySource yield no source at all, while
// ScriptSource yields one whose scheme is neither http nor https; all three end as an empty src.
// MarkupInSource passes the scheme check and then has "&" turned into "&amp;" and "<i>" into
// "&lt;i&gt;".
INSTANTIATE_TEST_SUITE_P(
    Video, VideoEmbeds,
    ::testing::Values(
        EmbedCase{"FirstOfTwo", "<embed src=\"http://a.example/1\"></embed><embed src=\"http://b.example/2\">",
                  "http://a.example/1"},
        EmbedCase{"NoEmbed", "<p>No player yet.</p>", ""},
        EmbedCase{"EmptySource", "<embed src=\"\"></embed>", ""},
        EmbedCase{"ScriptSource", "<embed src=\"javascript:alert(1)\"></embed>", ""},
        EmbedCase{"MarkupInSource", "<embed src=\"https://v.example/v?a=1&b=<i>x</i>\"></embed>",
                  "https://v.example/v?a=1&amp;b=&lt;i&gt;x&lt;/i&gt;"}),
    [](const auto& info) { return std::string(info.param.name); });

// In the second address the last component also appears in the middle, and both places change. The
// third ends in a slash, so its last component is empty and the address comes back as it was.
TEST(VideoThumbnails, EveryOccurrenceOfTheLastComponentBecomesTheLargePicture) {
  EXPECT_EQ(YoutubeViewController::thumbnailAddress("http://img.example/vi/AbC/default.jpg"),
            "http://img.example/vi/AbC/0.jpg");
  EXPECT_EQ(YoutubeViewController::thumbnailAddress("http://img.example/default.jpg/vi/default.jpg"),
            "http://img.example/0.jpg/vi/0.jpg");
  EXPECT_EQ(YoutubeViewController::thumbnailAddress("http://img.example/vi/AbC/"), "http://img.example/vi/AbC/");
}

// The wall and web members are the expected frames, and size is the attribute text expected in the
// embed tag.
struct VideoPageCase {
  const char* name;
  bool tablet, grid, ads;
  Rect wall, web;
  std::string size;
};

class VideoPages : public VideosTab, public ::testing::WithParamInterface<VideoPageCase> {};

TEST_P(VideoPages, ThePlayerAndTheWallFitTheDeviceAndLayout) {
  const auto& c = GetParam();
  // The profile, layout and ad setting go in before the tab opens, because the screens read them
  // while they load.
  if (c.tablet) platform::Device::setProfile(platform::DeviceProfile::tablet());
  shell->grid = c.grid;
  if (c.ads) setSettings(Value{{"AdWhirlID", "ads-1"}});
  openVideos(threeVideos());
  auto page = openFirstVideo();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->fanwallViewController->view()->frame(), c.wall);
  EXPECT_EQ(page->webview->frame(), c.web);
  // Only the size attributes differ between these cases, so the rest of the tag is left to the
  // embed tests.
  EXPECT_NE(page->webview->html().find(c.size), std::string::npos) << page->webview->html();
}

// Ads make the phone's web view 317 high instead of 200 but change neither the wall nor the embed
// size. The grid layout gives the wall more height: 200 against 180 on the phone, 560 against 520
// on the tablet.
INSTANTIATE_TEST_SUITE_P(
    Video, VideoPages,
    ::testing::Values(VideoPageCase{"PhoneWithAds", false, false, true, Rect(0, 200, 320, 180), Rect(0, 0, 320, 317),
                                    "width=\"300\" height=\"182\""},
                      VideoPageCase{"PhoneGrid", false, true, false, Rect(0, 200, 320, 200), Rect(0, 0, 320, 200),
                                    "width=\"300\" height=\"182\""},
                      VideoPageCase{"TabletTabBar", true, false, false, Rect(0, 400, 768, 520),
                                    Rect(0, 0, 768, 400), "width=\"750\" height=\"380\""},
                      VideoPageCase{"TabletGrid", true, true, false, Rect(0, 400, 768, 560), Rect(0, 0, 768, 400),
                                    "width=\"750\" height=\"380\""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the video player

class VideoPlayerScreen : public zvtest::MusicTabs {
 protected:
  // The player presented over a tab with an address, as a screen hands it one.
  std::shared_ptr<PodcastVideoPlayerViewController> presentPlayer(const std::string& address) {
    // An empty feed is enough, as the tab only serves as the screen underneath.
    writeFeed("rss", kVideosTab, Value::array());
    host = open<platform::ViewController>(tabDescriptor("YoutubeViewController", "Videos", kVideosTab));
    // The mini player's bar on the window, when there is one.
    if (auto bar = LittleMediaPlayer::sharedInstance()) window->addSubview(bar->view());
    auto player = std::make_shared<PodcastVideoPlayerViewController>();
    // The address goes in before presentation. A player that loads without one makes no video, as
    // the last test shows.
    player->urlToLoad = address;
    // Presented without animation and laid out at once, so the caller can inspect the player
    // straight away.
    navigation->presentModalViewController(std::make_shared<platform::NavigationController>(player), false);
    window->layoutIfNeeded();
    return player;
  }
  std::shared_ptr<platform::ViewController> host;
};

TEST_F(VideoPlayerScreen, PlaysFullScreenHidesTheBarAndClosesAtTheEnd) {
  // The bar is made before presentPlayer, which puts an existing bar on the window. It starts
  // visible there, so hiding and showing it can be followed.
  auto bar = LittleMediaPlayer::sharedInstanceWithURL(std::nullopt, Rect(0, 460, 320, 20), false);
  auto player = presentPlayer(addTone("film.wav"));
  ASSERT_TRUE(player->video);
  EXPECT_EQ(player->video->contentURL(), server->baseUrl() + "/media/film.wav");
  EXPECT_TRUE(player->video->isFullscreen());
  EXPECT_TRUE(bar->view()->hidden);
  EXPECT_TRUE(player->movieActivityIndicatorView) << "the spinner shows until the film can play";
  // The spinner's pointer is cleared when the film can play, which serves as the ready signal.
  ASSERT_TRUE(runUntil([&] { return !player->movieActivityIndicatorView; }));
  EXPECT_GOLDEN(tree(), "video-player");

  advance(0.2);
  EXPECT_FALSE(navigation->modalViewController()) << "the end closes the player";
  // The test still holds the player, so the film's view must have been taken off the screen and
  // not merely released.
  EXPECT_FALSE(player->video->view()->superview());
  EXPECT_FALSE(bar->view()->hidden);
  // Exactly one dismissal: the film's end must not be reported twice.
  EXPECT_EQ(shell->dismissals, 1);
}

TEST_F(VideoPlayerScreen, DoneClosesBeforeTheEnd) {
  auto player = presentPlayer(addTone("film.wav"));
  ASSERT_TRUE(runUntil([&] { return !player->movieActivityIndicatorView; }));
  // Tapped as soon as the film is ready, so the button and not the film's end closes the player.
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_FALSE(navigation->modalViewController());
  EXPECT_EQ(shell->dismissals, 1);
}

TEST_F(VideoPlayerScreen, MadeFromATabItHasNothingToPlayAndDoneStillCloses) {
  // Opened as a tab, the player gets no urlToLoad, hence neither a video nor a spinner. Done must
  // still report its dismissal to the shell.
  auto screen = open<PodcastVideoPlayerViewController>(
      tabDescriptor("PodcastVideoPlayerViewController", "Film", kVideosTab));
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->video);
  EXPECT_FALSE(screen->movieActivityIndicatorView);
  EXPECT_GOLDEN(tree(), "video-player-no-address");
  ASSERT_TRUE(driver.tap("Done"));
  EXPECT_EQ(shell->dismissals, 1);
}

}  // namespace
}  // namespace zv
