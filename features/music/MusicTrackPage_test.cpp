/*
 * Opens a track's page by tapping its row in the music list, with the list, page and fan wall
 * replies written as feeds beforehand. The fixture's openTrackPage does that work, and the cases
 * vary its page reply, the device, the layout or a server fault. They then check the requests
 * sent, the wall's frame, which tabs and Buy views show, and how artwork and failed loads are
 * handled.
 */
#include <gtest/gtest.h>

#include "features/music/MusicDetailViewController.h"
#include "features/music/MusicTableCell.h"
#include "features/music/MusicViewController.h"
#include "features/music/testing/MusicTabs.h"
#include "framework/social/AMSharing.h"
#include "framework/social/SocialSettings.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/Digest.h"
#include "platform/services/system/Application.h"
#include "platform/ui/ActionSheet.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

constexpr int kTrackPageTab = 31;
// A form-encoded record that the comment case stores through AMSharing before it picks Twitter.
constexpr const char* kTrackPageTwitterRecord =
    "oauth_token=kept-token&oauth_token_secret=kept-secret&screen_name=quay_listener";

// Holds the steps the cases share. openTrackPage returns null when the list or the page does not
// come up, so each case asserts the pointer before using it.
class MusicTrackPage : public zvtest::MusicTabs {
 protected:
  // One track on the list; its page's reply carries what the case gives.
  std::shared_ptr<MusicDetailViewController> openTrackPage(Value page) {
    // The list's own record is not on sale, so its row hides its Buy views and a tap on "Buy" is
    // meant for the page's button.
    writeFeed("music_list", kTrackPageTab,
              Value::array({Value{{"id", "77"},
                                  {"title", "Harbour Lights"},
                                  {"album", "Night Tides"},
                                  {"previewUrl", addTone("page.wav")},
                                  {"onsale", "0"}}}));
    // The id ties the three feeds together: the list row, the page reply and the wall are all
    // keyed by 77.
    page["id"] = "77";
    writeFeed("music_detail@id=77", Value::array({page}));
    writeFeed("fan_wall@yt_id=77",
              Value::array({Value{{"comments", Value::array({Value{{"id", "5"},
                                                                   {"image", ""},
                                                                   {"name", "Ana"},
                                                                   {"comment", "Played it all the way home."},
                                                                   {"time_ago", "1 hour ago"},
                                                                   {"replies", "0"}}})}}}));
    list = open<MusicViewController>(tabDescriptor("MusicViewController", "Music", kTrackPageTab));
    if (!list) return nullptr;
    EXPECT_TRUE(driver.tap("Harbour Lights"));
    // In the grid layout the page is the last screen the shell opened; otherwise it is looked up
    // as the top screen.
    auto shown = shell->grid ? std::dynamic_pointer_cast<MusicDetailViewController>(shell->opened.back())
                             : topAs<MusicDetailViewController>();
    if (!shown) return nullptr;
    settleScreen(shown);
    // The wall is a screen of its own with its own request, so it is settled separately, after the
    // page that holds it.
    settleScreen(shown->fanwallViewController);
    return shown;
  }
  // A page with both texts, on sale and without artwork. Each call returns a fresh value, so a
  // case can change its copy freely.
  static Value fullPage() {
    return Value{{"title", "Harbour Lights"},  {"artist", "The Quayside Band"}, {"album", "Night Tides"},
                 {"lyrics", "Lights on the water"}, {"note", "Recorded on the quay."}, {"onsale", "1"},
                 {"itune", "https://store.example.com/t/77"}};
  }

  std::shared_ptr<MusicViewController> list;
};

TEST_F(MusicTrackPage, ShowsTheTrackAndItsOwnWallAndSwitchesTabs) {
  // A different id is stored first, so the check further down shows that opening the page replaces
  // it with the one SocialSettings holds.
  platform::UserDefaults::standard().setString("FacebookAPPID", "an-older-id");
  addPicture("art.png", zvtest::solidPng(60, 60, {30, 60, 120, 255}));
  Value reply = fullPage();
  reply["album_art"] = urlOf("art.png");
  auto page = openTrackPage(reply);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->trackId, "77");
  EXPECT_EQ(page->tab_id, kTrackPageTab);
  EXPECT_EQ(server->requestsTo("/iphone/music_detail.php").at(0).query,
            (zvserver::NameValues{{"app_code", business}, {"device", "iphone"}, {"id", "77"}, {"version", "4"}}));
  // The wall is asked for by the track's id, passed as yt_id.
  EXPECT_EQ(server->requestsTo("/iphone/fan_wall.php").at(0).queryValue("yt_id"), "77");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("FacebookAPPID"), SocialSettings::shared().facebookAppID);
  EXPECT_EQ(requestsFor("art.png"), 1u);
  EXPECT_TRUE(page->albumart_img->image);
  EXPECT_TRUE(page->loadingView->hidden);
  EXPECT_EQ(page->fanwallViewController->view()->frame(), Rect(0, 200, 320, 180));
  EXPECT_GOLDEN(tree(), "music-track");

  // Lyrics and notes share one text view: switching between them changes its text, and Comments
  // hides it and brings the wall back.
  ASSERT_TRUE(driver.tap("Lyrics"));
  EXPECT_FALSE(page->lyricsNoteView->hidden);
  EXPECT_EQ(page->lyricsNoteView->text, "Lights on the water");
  EXPECT_TRUE(page->fanwallViewController->view()->hidden);
  EXPECT_GOLDEN(tree(), "music-track-lyrics");
  ASSERT_TRUE(driver.tap("Notes"));
  EXPECT_EQ(page->lyricsNoteView->text, "Recorded on the quay.");
  ASSERT_TRUE(driver.tap("Comments"));
  EXPECT_TRUE(page->lyricsNoteView->hidden);
  EXPECT_FALSE(page->fanwallViewController->view()->hidden);

  // Emptied first so that the count of one below belongs to this tap alone.
  platform::Application::shared().clearOpenedUrls();
  ASSERT_TRUE(driver.tap("Buy"));
  ASSERT_EQ(platform::Application::shared().openedUrls().size(), 1u);
  EXPECT_EQ(platform::Application::shared().openedUrls()[0].url, "https://store.example.com/t/77");
}

TEST_F(MusicTrackPage, WritingACommentGivesTheWallTheWholeScreenUntilCancelled) {
  AMSharing::storeTwitterAuthData(kTrackPageTwitterRecord);
  auto page = openTrackPage(fullPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  // Lets the work queued by the alert button finish before the wall's frame is measured.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(page->fanwallViewController->view()->frame(), Rect(0, 0, 320, 480));
  EXPECT_GOLDEN(tree(), "music-track-writing");
  ASSERT_TRUE(driver.tap("Cancel"));
  EXPECT_EQ(page->fanwallViewController->view()->frame(), Rect(0, 200, 320, 180));
}

// One device and layout pairing with the wall frame expected for it.
struct TrackWallCase {
  const char* name;
  bool tablet;
  bool grid;
  Rect wall;
};

class MusicTrackWalls : public MusicTrackPage, public ::testing::WithParamInterface<TrackWallCase> {};

TEST_P(MusicTrackWalls, TheWallSitsUnderTheStripForTheDeviceAndLayout) {
  const auto& c = GetParam();
  // The device and the layout are set before the page opens, since the page's layout name and the
  // wall's frame are checked as they stand after opening.
  if (c.tablet) platform::Device::setProfile(platform::DeviceProfile::tablet());
  shell->grid = c.grid;
  auto page = openTrackPage(fullPage());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->layoutName, c.tablet ? "MusicDetailViewController-iPad" : "MusicDetailViewController");
  EXPECT_EQ(page->fanwallViewController->view()->frame(), c.wall);
}

// The wall starts at 200 in each case; its bottom edge is 380 with the tab bar, 400 in the grid
// and 960 on the tablet.
INSTANTIATE_TEST_SUITE_P(Music, MusicTrackWalls,
                         ::testing::Values(TrackWallCase{"PhoneTabBar", false, false, Rect(0, 200, 320, 180)},
                                           TrackWallCase{"PhoneGrid", false, true, Rect(0, 200, 320, 200)},
                                           TrackWallCase{"Tablet", true, false, Rect(0, 200, 768, 760)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The changes are laid over the full page: a null erases its key, and another value replaces it.
// That lets a case tell an absent text from an empty one.
struct TrackTextsCase {
  const char* name;
  Value changes;
  bool lyricsShown, notesShown, notesTakeLyricsPlace, buyShown;
};

class MusicTrackTexts : public MusicTrackPage, public ::testing::WithParamInterface<TrackTextsCase> {};

TEST_P(MusicTrackTexts, OnlyAnEmptyTextHidesItsTab) {
  const auto& c = GetParam();
  Value reply = fullPage();
  for (const auto& [key, value] : c.changes.items()) {
    if (value.is_null())
      reply.erase(key);
    else
      reply[key] = value;
  }
  auto page = openTrackPage(reply);
  ASSERT_TRUE(page);
  EXPECT_EQ(!page->lyricsButton->hidden, c.lyricsShown);
  EXPECT_EQ(!page->noteButton->hidden, c.notesShown);
  // Equal frames mean that the notes button has moved into the place of the hidden lyrics button.
  EXPECT_EQ(page->noteButton->frame() == page->lyricsButton->frame(), c.notesTakeLyricsPlace);
  EXPECT_FALSE(page->commentsButton->hidden);
  EXPECT_EQ(!page->saleButton->hidden, c.buyShown);
  EXPECT_EQ(!page->lblSalesText->hidden, c.buyShown);
}

// Empty lyrics hide their tab and notes move into its place, but with both texts empty the notes
// button is hidden and not moved. Erasing both keys leaves both tabs shown. The sale flag works
// the other way: absent counts the same as "0", and Buy is hidden.
INSTANTIATE_TEST_SUITE_P(
    Music, MusicTrackTexts,
    ::testing::Values(TrackTextsCase{"NoLyrics", Value{{"lyrics", ""}}, false, true, true, true},
                      TrackTextsCase{"NeitherText", Value{{"lyrics", ""}, {"note", ""}}, false, false, false, true},
                      TrackTextsCase{"TextsMissing", Value{{"lyrics", nullptr}, {"note", nullptr}}, true, true, false,
                                     true},
                      TrackTextsCase{"NotOnSale", Value{{"onsale", "0"}}, true, true, false, false},
                      TrackTextsCase{"OnSaleAbsent", Value{{"onsale", nullptr}}, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicTrackPage, ArtLongerThanAnAddressIsThePictureItself) {
  const std::string inline64 = platform::base64Encode(zvtest::solidPng(24, 24, {200, 120, 30, 255}));
  // Guards the case's premise: the page tells a picture from an address by length, so the encoded
  // picture has to be longer than the limit.
  ASSERT_GT(inline64.size(), MusicDetailViewController::kInlineArtLength);
  Value reply = fullPage();
  reply["album_art"] = inline64;
  auto page = openTrackPage(reply);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->albumart_img->image);
  // The width of 24 matches the encoded picture, which shows that the text was decoded into the
  // image on the page.
  EXPECT_EQ(page->albumart_img->image->size().width, 24);
  EXPECT_FALSE(page->artLoader) << "no request for a picture given in place";
}

// A track that did not come says so over the empty page, its wall still
// there below; a tap loads it.
TEST_F(MusicTrackPage, AFailedTrackLoadSaysSoAndATapLoadsIt) {
  // Only the track's request fails. The wall's feed still answers, which is why the wall is
  // expected to be visible below the message.
  server->setFault("/iphone/music_detail.php", zvserver::Fault::httpStatus(500));
  auto page = openTrackPage(fullPage());
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->loadingView->hidden);
  EXPECT_TRUE(page->titleLabel->hidden);
  EXPECT_FALSE(page->fanwallViewController->view()->hidden);
  EXPECT_GOLDEN(tree(), "music-track-failed");
  // The fault has to go before the tap, or the retry would meet the same 500. The page's feed was
  // already written by openTrackPage, so the second request finds the full reply.
  server->clearFaults();
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  settleScreen(page);
  EXPECT_FALSE(page->titleLabel->hidden);
  EXPECT_EQ(page->artistLabel->text, "The Quayside Band");
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
}

}  // namespace
}  // namespace zv
