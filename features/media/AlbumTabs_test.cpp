/*
 * Drives the two album tabs from their settings reply to an opened album, against a local server
 * that plays the outside services. A test first writes the replies it needs as files, then opens a
 * tab, waits for the spinner to stop and checks the records, the requests sent or the painted
 * tree. Tapping an album hands its record to a grid or cover flow, which fetches the photos from
 * the record's own address. The later tests cover failures and retries, the parsing of photo lists
 * without a server, and objects dropped while a reply is on its way.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "features/media/AlbumSettings.h"
#include "features/media/FlickrJSONForLibraryDownloader.h"
#include "features/media/FlickrViewController.h"
#include "features/media/GalleryCoverFlowViewController.h"
#include "features/media/GalleryViewController.h"
#include "features/media/PicasaViewController.h"
#include "features/media/testing/MediaTabs.h"
#include "framework/testing/PaintedImage.h"
#include "testing/Golden.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using platform::Value;

// The number also appears as text in the settings address one test expects ("tab_id=73"), so the
// two change together.
constexpr int kFlickrTab = 73;
constexpr int kPicasaTab = 74;
// SetUp's REST base ends in "/flickr"; the "/services/rest/" that the chain adds makes this path.
// It ends in a slash, so the files that answer it are named "index".
constexpr const char* kRestPath = "/flickr/services/rest/";

// A photoset of a list reply: farm 5, server 4012, its primary photo and secret.
Value photosetOf(const std::string& id, const std::string& title, const std::string& description, int photos,
                 const std::string& primary = "123", const std::string& secret = "abc") {
  // The farm is a number and the ids are strings, and the title and description sit one level down
  // in "_content". With the defaults the cover is farm5/4012/123_abc_s.jpg.
  return Value{{"id", id},         {"primary", primary}, {"secret", secret},  {"server", "4012"},
               {"farm", 5},        {"photos", photos}, {"title", {{"_content", title}}},
               {"description", {{"_content", description}}}};
}

// An album feed entry (a user's album) or a photo entry (an album's photo).
std::string albumEntry(const std::string& albumId, const std::string& title, const std::string& summary, int photos) {
  // The server puts its own address in place of {{base}}. The entry has two ids: the full address
  // in <id> becomes the record's "id", while the bare gphoto:id ends the photo list's address
  // (".../albumid/5001"). Title and summary go in as raw XML, so callers escape them ("&amp;").
  return "<entry><id>{{base}}/picasa/entry/" + albumId + "</id><title type='text'>" + title +
         "</title><summary type='text'>" + summary + "</summary><gphoto:id>" + albumId +
         "</gphoto:id><gphoto:numphotos>" + std::to_string(photos) +
         "</gphoto:numphotos><media:group><media:thumbnail url='{{base}}/picasa-photos/" + albumId +
         "-cover.png' height='160' width='160'/></media:group></entry>";
}
std::string atomFeed(const std::string& entries) {
  // The namespaces are made up, so an entry that is read properly shows that the parser does not
  // depend on the services' real namespace addresses. The feed's own title, "Albums", stands
  // outside the entries and must not turn up as an album.
  return "<?xml version='1.0' encoding='UTF-8'?><feed xmlns='urn:test:atom' xmlns:media='urn:test:media' "
         "xmlns:gphoto='urn:test:gphoto'><title>Albums</title>" +
         entries + "</feed>";
}

// Fixture that mounts the imitated services and points the shared album settings at them. Its
// helpers write replies, open tabs and wait for their fetches.
class AlbumTabs : public zvtest::MediaTabs {
 protected:
  void SetUp() override {
    MediaTabs::SetUp();
    // Each folder is made before it is mounted, and the mount name equals the folder name: what is
    // written to imitations/picasa/x is served under /picasa/x.
    for (const char* service : {"flickr", "flickr-photos", "picasa", "picasa-photos"}) {
      std::filesystem::create_directories(fixtures.path() / "imitations" / service);
      server->mount(std::string("/") + service, fixtures.path() / "imitations" / service);
    }
    // These settings are one object for the whole program. All five fields are assigned before
    // each test of this fixture, so a value left by another test, such as the photo host set in
    // AlbumPhotoLists, does not carry over.
    auto& settings = AlbumSettings::shared();
    settings.flickrRestURL = server->baseUrl() + "/flickr";
    // The placeholder works in a path as well as in a host name: farm 5 gives
    // ".../flickr-photos/farm5", which is a plain folder of the imitation.
    settings.flickrPhotoHostURL = server->baseUrl() + "/flickr-photos/farm{farm}";
    settings.picasaFeedURL = server->baseUrl() + "/picasa";
    settings.flickrAPIKey = "firstkey";
    settings.flickrSecondAPIKey = "secondkey";
  }
  void writeImitation(const std::string& path, const std::string& text) {
    // writeStatic works from its own folder, so the path climbs out of it to reach the sibling
    // "imitations" that SetUp mounted.
    writeStatic("../imitations/" + path, text);
  }
  // A REST reply for a method, asked with a key.
  void writeRest(const std::string& method, const std::string& key, const Value& reply) {
    // The file name carries the key and the method, in name order, and none of the other
    // parameters such as find_email. A reply is thus picked by those two alone, and a key with no
    // file written for it finds no member.
    writeImitation("flickr/services/rest/index@api_key=" + key + "&method=" + method + ".json", reply.dump());
  }
  // Makes the member look-up succeed for one key. The same "4242@N01" comes back whatever address
  // was asked for, so tests can use any userId.
  void writeMember(const std::string& key) {
    writeRest("flickr.people.findByEmail", key, Value{{"user", {{"nsid", "4242@N01"}}}, {"stat", "ok"}});
  }
  // Gives the keys of the member look-ups in the order they were sent. The other REST methods use
  // the same path and carry a key too, so each request's method is checked before its key is
  // counted.
  std::vector<std::string> lookupKeys() const {
    std::vector<std::string> keys;
    for (const auto& request : server->requestsTo(kRestPath))
      for (const auto& [name, value] : request.query)
        if (name == "api_key" && !request.query.empty()) {
          bool lookup = false;
          for (const auto& [n, v] : request.query) lookup |= n == "method" && v == "flickr.people.findByEmail";
          if (lookup) keys.push_back(value);
        }
    return keys;
  }
  std::shared_ptr<FlickrViewController> openFlickr() {
    // The cast gives null when the tab opened some other kind of screen, which is why each test
    // asserts the pointer before using it.
    return std::dynamic_pointer_cast<FlickrViewController>(open(tabDescriptor("FlickrViewController", "Photos", kFlickrTab)));
  }
  std::shared_ptr<PicasaViewController> openPicasa() {
    return std::dynamic_pointer_cast<PicasaViewController>(open(tabDescriptor("PicasaViewController", "Albums", kPicasaTab)));
  }
  // Runs the main loop until the condition holds (the fetches run on workers).
  bool waitFor(const std::function<bool()>& condition) {
    // The result says whether the condition came true within kPatience. Callers assert it, so a
    // fetch that hangs fails the test at that line.
    return platform::RunLoop::main().runUntil(condition, zvtest::kPatience);
  }
  // A stopped spinner means the chain is over, not that it succeeded: it stops after a failure
  // too. Tests therefore check the list or the notice afterwards.
  bool chainEnded(const AlbumListViewController& screen) {
    return waitFor([&] { return !screen.spiner->isAnimating(); });
  }
};

// --- The photo service's chain

TEST_F(AlbumTabs, AnEmptyKeyUsesTheBuiltInOneAndListsThePhotosetsThatOpenInTheGrid) {
  // A key that is there but empty falls back to flickrAPIKey, so the replies below are written for
  // "firstkey". A settings reply with no APIKEY field at all behaves differently; the next test
  // covers it.
  writeFeed("flickr", kFlickrTab,
            Value::array({Value{{"APIKEY", ""}, {"display", "photo_set"}, {"gallery_type", "grid"},
                                {"userId", "bookings+gigs@quay.example"}}}));
  writeMember("firstkey");
  // The second photoset has its own primary photo and secret, 124 and abd. No image is written for
  // them, so its row has to appear without a cover.
  writeRest("flickr.photosets.getList", "firstkey",
            Value{{"photosets", {{"photoset", Value::array({photosetOf("901", "Opening night", "The first gig", 12),
                                                            photosetOf("902", "Summer", "", 3, "124", "abd")})}}}});
  writeRest("flickr.photosets.getPhotos", "firstkey",
            Value{{"photoset", {{"photo", Value::array({Value{{"id", "123"}, {"secret", "abc"}, {"server", "4012"},
                                                               {"farm", 5}, {"title", "Doors & lights"}}})}}}});
  // Photo 123 is both the cover of album 901 and its only photo, so this one file serves the list
  // row and the grid's thumbnail.
  writeImitation("flickr-photos/farm5/4012/123_abc_s.jpg", zvtest::solidPng(75, 75, {200, 80, 40, 255}));

  auto list = openFlickr();
  ASSERT_TRUE(list);
  ASSERT_TRUE(chainEnded(*list));
  settleScreen(list);
  EXPECT_EQ(list->settingsAddress("flickr"),
            server->baseUrl() + "/iphone/flickr.php?app_code=" + kBusiness + "&tab_id=73");
  // The look-up is the first REST request of the chain. Its query is compared whole, so an added
  // or lost parameter fails here.
  auto lookup = server->requestsTo(kRestPath).at(0).query;
  EXPECT_EQ(lookup, (zvserver::NameValues{{"api_key", "firstkey"},
                                          {"find_email", "bookings+gigs@quay.example"},
                                          {"format", "json"},
                                          {"method", "flickr.people.findByEmail"},
                                          {"nojsoncallback", "1"}}))
      << "the address arrives whole: its + and @ were encoded";
  ASSERT_EQ(list->flickrArray.size(), 2u);
  const Value& summer = list->flickrArray[1];
  EXPECT_EQ(summer["url"], server->baseUrl() + "/flickr-photos/farm5/4012/124_abd_s.jpg") << "its cover is missing";
  // The reply had the number 3; the record keeps counts as text.
  EXPECT_EQ(summer["count_photos"], "3");
  EXPECT_EQ(summer["setname"], "photo_set");
  // The record already holds the full address of its photo list, key included, so the screen it
  // opens needs nothing else to fetch it. The address is compared as text, so the name order of
  // its parameters matters.
  EXPECT_EQ(summer["list_url"], server->baseUrl() + kRestPath +
                                    "?api_key=firstkey&format=json&method=flickr.photosets.getPhotos"
                                    "&nojsoncallback=1&photoset_id=902");
  EXPECT_GOLDEN(tree(), "flickr-photosets");

  ASSERT_TRUE(driver.tap("Opening night"));
  auto grid = topAs<GalleryViewController>();
  ASSERT_TRUE(grid);
  // The grid is on top before its photos are there; they come from a second fetch, so reading
  // "images" without this wait could find nothing.
  ASSERT_TRUE(waitFor([&] { return platform::find(grid->detailData, "images") != nullptr; }));
  settleScreen(grid);
  const Value& photo = grid->detailData["images"][0];
  EXPECT_EQ(photo["url_small"], server->baseUrl() + "/flickr-photos/farm5/4012/123_abc_s.jpg");
  EXPECT_EQ(photo["url_big"], server->baseUrl() + "/flickr-photos/farm5/4012/123_abc.jpg");
  EXPECT_EQ(photo["info"], "Doors & lights");
  EXPECT_EQ(grid->layoutName, "GalleryViewController") << "the photo service's albums open the phone file";
  EXPECT_GOLDEN(tree(), "flickr-album-grid");
}

// With no APIKEY field the first look-up goes out with an empty key, not with "firstkey". No
// member reply is written for either key, so the second attempt is also the last.
TEST_F(AlbumTabs, WithoutAKeyTheSecondIsTriedOnceAndTheSpinnerStops) {
  writeFeed("flickr", kFlickrTab, Value::array({Value{{"display", "photo_set"}, {"userId", "nobody@quay.example"}}}));
  auto list = openFlickr();
  ASSERT_TRUE(list);
  ASSERT_TRUE(chainEnded(*list)) << "no member with either key ends the chain";
  // The exact list checks the order of the keys and that no third look-up follows.
  EXPECT_EQ(lookupKeys(), (std::vector<std::string>{"", "secondkey"}));
  EXPECT_TRUE(list->flickrArray.empty());
}

TEST_F(AlbumTabs, AMissingSettingsReplyEndsTheChainToo) {
  // With the settings refused there is neither a key nor a userId, yet the chain goes on to the
  // look-ups just as in the test above and has to stop by itself.
  server->setFault("/iphone/flickr.php", zvserver::Fault::httpStatus(500));
  auto list = openFlickr();
  ASSERT_TRUE(list);
  ASSERT_TRUE(chainEnded(*list));
  EXPECT_EQ(lookupKeys(), (std::vector<std::string>{"", "secondkey"}));
}

TEST_F(AlbumTabs, AMemberWithoutPhotosetsGetsAnEmptyList) {
  writeFeed("flickr", kFlickrTab,
            Value::array({Value{{"APIKEY", "businesskey"}, {"display", "photo_set"}, {"userId", "m@quay.example"}}}));
  writeMember("businesskey");
  // The empty array is a proper answer, which makes this an album list of no rows. A reply with
  // "stat": "fail" is treated as a failure instead, as a later test shows.
  writeRest("flickr.photosets.getList", "businesskey", Value{{"photosets", {{"photoset", Value::array()}}}});
  auto list = openFlickr();
  ASSERT_TRUE(list);
  ASSERT_TRUE(chainEnded(*list));
  // The business's own key finds the member, so the second key is not tried.
  EXPECT_EQ(lookupKeys(), (std::vector<std::string>{"businesskey"}));
  EXPECT_TRUE(list->flickrArray.empty());
  EXPECT_EQ(list->masterTableView->numberOfRowsInSection(0), 0);
}

TEST_F(AlbumTabs, GalleriesMakeAlbumRecordsOfTheirOwnAndOpenInTheCoverFlow) {
  writeFeed("flickr", kFlickrTab,
            Value::array({Value{{"APIKEY", "businesskey"}, {"display", "galleries"}, {"gallery_type", "coverflow"},
                                {"userId", "m@quay.example"}}}));
  writeMember("businesskey");
  // A gallery names its cover differently from a photoset: iconfarm 3, primary_photo_server 88,
  // primary_photo_id 55 and primary_photo_secret ff become farm3/88/55_ff_s.jpg.
  writeRest("flickr.galleries.getList", "businesskey",
            Value{{"galleries",
                   {{"gallery", Value::array({Value{{"id", "77-gal"},
                                                    {"iconfarm", 3},
                                                    {"primary_photo_server", "88"},
                                                    {"primary_photo_id", "55"},
                                                    {"primary_photo_secret", "ff"},
                                                    {"count_photos", "9"},
                                                    {"title", {{"_content", "Favourites"}}},
                                                    {"description", {{"_content", "Picked by the staff"}}}}})}}}});
  auto list = openFlickr();
  ASSERT_TRUE(list);
  ASSERT_TRUE(chainEnded(*list));
  ASSERT_EQ(list->flickrArray.size(), 1u);
  // The whole record is compared, so a field too many fails as well. The setname "gallery_set"
  // tells the photo list's parser which reply to expect, and the address asks by gallery_id where
  // a photoset's asks by photoset_id.
  EXPECT_EQ(list->flickrArray[0],
            (Value{{"title", "Favourites"},
                   {"description", "Picked by the staff"},
                   {"url", server->baseUrl() + "/flickr-photos/farm3/88/55_ff_s.jpg"},
                   {"count_photos", "9"},
                   {"id", "77-gal"},
                   {"setname", "gallery_set"},
                   {"list_url", server->baseUrl() + kRestPath +
                                    "?api_key=businesskey&format=json&gallery_id=77-gal&method=flickr.galleries."
                                    "getPhotos&nojsoncallback=1"}}));
  ASSERT_TRUE(driver.tap("Favourites"));
  auto coverFlow = topAs<GalleryCoverFlowViewController>();
  ASSERT_TRUE(coverFlow);
  // Only the hand-over is checked here: the flag that makes the screen fetch its photos and the
  // record it fetches them with. No photo list is written for this gallery.
  EXPECT_TRUE(coverFlow->loadFromThirdPartyAPI);
  EXPECT_EQ(coverFlow->dictionaryFORAPI["id"], "77-gal");
}

// --- The album feed tab

TEST_F(AlbumTabs, AUsersAlbumsListFromTheFeedAndOpenInTheCoverFlowWithoutNotes) {
  writeFeed("picasa", kPicasaTab, Value::array({Value{{"userId", "quayside"}, {"gallery_type", "coverflow"}}}));
  // The files end in .xml though the addresses asked for do not. The album's own feed, written
  // next, lies in a folder named after the user, beside this file.
  writeImitation("picasa/data/feed/api/user/quayside.xml",
                 atomFeed(albumEntry("5001", "Jazz brunch", "Sundays &amp; coffee", 2) +
                          albumEntry("5002", "Folk festival", "", 1)));
  // There are two thumbnails, and the first, p1-72.png, is the one expected as url_small below.
  // The &#39; checks that character references in a title are decoded.
  writeImitation("picasa/data/feed/api/user/quayside/albumid/5001.xml",
                 atomFeed("<entry><id>p1</id><title>Piano &#39;n&#39; sax</title><media:group>"
                          "<media:content url='{{base}}/picasa-photos/p1.png'/>"
                          "<media:thumbnail url='{{base}}/picasa-photos/p1-72.png'/>"
                          "<media:thumbnail url='{{base}}/picasa-photos/p1-144.png'/></media:group></entry>"));
  writeImitation("picasa-photos/5001-cover.png", zvtest::solidPng(80, 80, {40, 120, 200, 255}));
  writeImitation("picasa-photos/p1.png", zvtest::solidPng(64, 96, {90, 30, 120, 255}));

  auto list = openPicasa();
  ASSERT_TRUE(list);
  ASSERT_TRUE(chainEnded(*list));
  settleScreen(list);
  ASSERT_EQ(list->picasaArray.size(), 2u);
  EXPECT_EQ(list->picasaArray[0],
            (Value{{"title", "Jazz brunch"},
                   {"description", "Sundays & coffee"},
                   {"url", server->baseUrl() + "/picasa-photos/5001-cover.png"},
                   {"count_photos", "2"},
                   {"id", server->baseUrl() + "/picasa/entry/5001"},
                   {"list_url", server->baseUrl() + "/picasa/data/feed/api/user/quayside/albumid/5001"},
                   {"setname", "picasa_gallery"}}));
  // Only the separators are encoded: the dots stay, but "%2F..%2F" is part of a longer segment, so
  // it cannot climb out of the user's path.
  EXPECT_EQ(PicasaViewController::feedAddress("quay side/../x", "7?"),
            server->baseUrl() + "/picasa/data/feed/api/user/quay%20side%2F..%2Fx/albumid/7%3F")
      << "the user name and the album id stay one path segment each";
  EXPECT_EQ(list->picasaArray[1]["description"], "") << "an empty summary is an empty line";
  EXPECT_GOLDEN(tree(), "picasa-albums");

  ASSERT_TRUE(driver.tap("Jazz brunch"));
  auto coverFlow = topAs<GalleryCoverFlowViewController>();
  ASSERT_TRUE(coverFlow);
  ASSERT_TRUE(waitFor([&] { return coverFlow->carousel->numberOfItems() == 1; }));
  settleScreen(coverFlow);
  // The record compared earlier had no "withnote"; opening the album adds it to the list's own
  // record, not just to the copy shown.
  EXPECT_EQ(list->picasaArray[0]["withnote"], "n") << "the record keeps it for the next opening";
  EXPECT_EQ(coverFlow->detailData["images"][0]["url_small"], server->baseUrl() + "/picasa-photos/p1-72.png");
  EXPECT_EQ(coverFlow->detailData["images"][0]["info"], "Piano 'n' sax");
  EXPECT_GOLDEN(tree(), "picasa-album-coverflow");
  ASSERT_TRUE(driver.tap("Photo 1"));
  EXPECT_EQ(topAs<GalleryCoverFlowViewController>(), coverFlow) << "an album's photo opens no note";
}

TEST_F(AlbumTabs, AFeedThatFailsLeavesTheAlbumListEmptyAndStill) {
  writeFeed("picasa", kPicasaTab, Value::array({Value{{"userId", "ghost"}}}));
  auto list = openPicasa();
  ASSERT_TRUE(list);
  ASSERT_TRUE(chainEnded(*list));
  EXPECT_TRUE(list->picasaArray.empty());
  // One request shows that the feed was asked for and that its failure was not followed by a
  // retry.
  EXPECT_EQ(server->requestsTo("/picasa/data/feed/api/user/ghost").size(), 1u);
}

TEST_F(AlbumTabs, OnlyAlbumsAreListedAndAFeedDeclaringAnEntityIsRefused) {
  writeFeed("picasa", kPicasaTab, Value::array({Value{{"userId", "quayside"}}}));
  const std::string kind = "<category scheme='http://schemas.google.com/g/2005#kind' "
                           "term='http://schemas.google.com/photos/2007#";
  // The three entries cover the three cases: 5001 has no category and counts as an album, p9 is
  // marked as a photo and is left out, 5002 is marked as an album. The 7 is the length of
  // "<entry>", so the category lands just inside the tag.
  writeImitation("picasa/data/feed/api/user/quayside.xml",
                 atomFeed(albumEntry("5001", "Jazz brunch", "", 2) +
                          "<entry><id>p9</id>" + kind + "photo'/><title>IMG_0042.jpg</title></entry>" +
                          albumEntry("5002", "Folk festival", "", 1).insert(7, kind + "album'/>")));
  std::string refs;
  // Written out, these 1000 references to an entity of 1000 characters would come to 1,000,000
  // characters from a feed of a few thousand.
  for (int i = 0; i < 1000; ++i) refs += "&t;";
  // An XML declaration may stand only at the very start of a document. The one atomFeed writes is
  // cut off, since here the DOCTYPE comes before it.
  writeImitation("picasa/data/feed/api/user/hostile.xml",
                 "<!DOCTYPE feed [<!ENTITY t '" + std::string(1000, 'T') + "'>]>" +
                     atomFeed(albumEntry("6001", "Hostile", "", 1).insert(7, "<category term='" + refs + "'/>"))
                         .substr(std::string("<?xml version='1.0' encoding='UTF-8'?>").size()));

  auto list = openPicasa();
  ASSERT_TRUE(list);
  ASSERT_TRUE(chainEnded(*list));
  std::vector<std::string> titles;
  for (const auto& album : list->picasaArray) titles.push_back(platform::stringValue(album, "title"));
  EXPECT_EQ(titles, (std::vector<std::string>{"Jazz brunch", "Folk festival"})) << "the photo entry is no album";

  // This replaces the tab's settings reply, so the second opening asks for the other user's feed.
  writeFeed("picasa", kPicasaTab, Value::array({Value{{"userId", "hostile"}}}));
  auto refused = openPicasa();
  ASSERT_TRUE(refused);
  ASSERT_TRUE(chainEnded(*refused));
  EXPECT_TRUE(refused->picasaArray.empty());
  // The feed was fetched, so the empty list comes from refusing its content and not from a request
  // that was left out.
  EXPECT_EQ(server->requestsTo("/picasa/data/feed/api/user/hostile").size(), 1u);
}

// --- A chain that fails

// A step whose reply is dropped, cut or garbled ends the chain with the
// failure said over the empty page; a tap, once the services answer again,
// runs the chain anew and lists the albums.
TEST_F(AlbumTabs, AFailedStepSaysSoAndATapRunsTheChainAgain) {
  writeFeed("flickr", kFlickrTab,
            Value::array({Value{{"APIKEY", "businesskey"}, {"display", "photo_set"}, {"userId", "m@quay.example"}}}));
  writeMember("businesskey");
  writeRest("flickr.photosets.getList", "businesskey",
            Value{{"photosets", {{"photoset", Value::array({photosetOf("901", "Opening night", "The first gig", 12)})}}}});
  writeFeed("picasa", kPicasaTab, Value::array({Value{{"userId", "quayside"}}}));
  writeImitation("picasa/data/feed/api/user/quayside.xml", atomFeed(albumEntry("5001", "Jazz brunch", "Sundays", 2)));
  // Each case breaks one path and names the album that must appear after the retry. The REST
  // methods share kRestPath, so a fault there is met at the member look-up, the chain's first REST
  // request.
  struct Case {
    const char* name;
    bool flickr;
    const char* path;
    zvserver::Fault fault;
    const char* album;
  } cases[] = {
      {"flickr-settings-dropped", true, "/iphone/flickr.php", zvserver::Fault::droppedConnection(), "Opening night"},
      {"flickr-list-garbled", true, kRestPath, zvserver::Fault::garbageBody(), "Opening night"},
      {"picasa-settings-cut", false, "/iphone/picasa.php", zvserver::Fault::truncatedBody(), "Jazz brunch"},
      {"picasa-feed-dropped", false, "/picasa/data/feed/api/user/quayside", zvserver::Fault::droppedConnection(),
       "Jazz brunch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearFaults();
    server->setFault(c.path, c.fault);
    std::shared_ptr<AlbumListViewController> list;
    // The two calls return pointers to different classes with no conversion between them, so a
    // conditional expression would not compile.
    if (c.flickr) list = openFlickr(); else list = openPicasa();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return driver.findText("The content could not be loaded.\nTap here to retry") != nullptr; }));
    EXPECT_FALSE(list->spiner->isAnimating());
    if (std::string(c.name) == "flickr-settings-dropped") EXPECT_GOLDEN(tree(), "album-list-failed");
    // The fault has to go before the tap, or the new run would meet it again.
    server->clearFaults();
    ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
    ASSERT_TRUE(waitFor([&] { return driver.findText(c.album) != nullptr; }));
    EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
    // Both services list a single album, so one row shows that the retry did not add to what was
    // there.
    EXPECT_EQ(list->masterTableView->numberOfRowsInSection(0), 1);
  }
}

// The photo service refusing a step ({"stat": "fail", ...}) is a failure
// said on the page, not an empty list.
TEST_F(AlbumTabs, AStepThePhotoServiceRefusesSaysSo) {
  const Value refusal{{"stat", "fail"}, {"code", 100}, {"message", "Invalid API Key (Key has expired)"}};
  writeFeed("flickr", kFlickrTab,
            Value::array({Value{{"APIKEY", "businesskey"}, {"display", "photo_set"}, {"userId", "m@quay.example"}}}));
  struct Case {
    const char* name;
    std::function<void()> write;
  } cases[] = {
      {"the look-up, with both keys",
       [&] {
         // A refused look-up is tried again with the second key, so both keys need the refusal for
         // the chain to end in failure.
         for (const char* key : {"businesskey", "secondkey"}) writeRest("flickr.people.findByEmail", key, refusal);
       }},
      {"the album list",
       [&] {
         // The case before left a refusal in this key's look-up file. It is overwritten here, so
         // that the chain gets as far as the album list.
         writeMember("businesskey");
         writeRest("flickr.photosets.getList", "businesskey", refusal);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    auto list = openFlickr();
    ASSERT_TRUE(list);
    ASSERT_TRUE(chainEnded(*list));
    settleScreen(list);
    EXPECT_TRUE(driver.findText("The content could not be loaded.\nTap here to retry"));
    EXPECT_TRUE(alertTitles().empty());
  }
}

// An album whose photo list fails says so in the grid and in the cover flow
// (the grid offers no Slideshow of nothing), and a tap loads it; an album
// with no photos says it is empty, which is no failure.
TEST_F(AlbumTabs, AnAlbumsPhotoListThatFailsSaysSoAndAnEmptyAlbumSaysItIsEmpty) {
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  writeMember("businesskey");
  writeRest("flickr.photosets.getList", "businesskey",
            Value{{"photosets", {{"photoset", Value::array({photosetOf("901", "Opening night", "The first gig", 1)})}}}});
  // The working reply, written only after each case has shown its failure. Its single photo is the
  // "Photo 1" waited for after the tap.
  const Value photos{{"photoset", {{"photo", Value::array({Value{{"id", "123"}, {"secret", "abc"}, {"server", "4012"},
                                                                 {"farm", 5}, {"title", "Doors"}}})}}},
                     {"stat", "ok"}};
  struct Case {
    const char* layout;
    std::function<void()> fail;
  } cases[] = {
      {"grid", [&] { writeRest("flickr.photosets.getPhotos", "businesskey", Value{{"stat", "fail"}, {"code", 1}}); }},
      {"grid", [&] { server->setFault(kRestPath, zvserver::Fault::droppedConnection()); }},
      {"coverflow", [&] { server->setFault(kRestPath, zvserver::Fault::garbageBody()); }},
      {"coverflow", [&] { writeRest("flickr.photosets.getPhotos", "businesskey", Value{{"stat", "fail"}, {"code", 1}}); }},
  };
  for (const auto& c : cases) {
    // Layouts repeat among the cases, so the index is added: the pointer difference gives "grid
    // 0", "grid 1", "coverflow 2", "coverflow 3".
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(&c - cases));
    server->clearFaults();
    writeFeed("flickr", kFlickrTab,
              Value::array({Value{{"APIKEY", "businesskey"}, {"display", "photo_set"}, {"gallery_type", c.layout},
                                  {"userId", "m@quay.example"}}}));
    auto list = openFlickr();
    ASSERT_TRUE(list);
    ASSERT_TRUE(chainEnded(*list));
    // The failure is set only once the albums are listed. The look-up and the list use kRestPath
    // as well, so a fault set earlier would stop the chain before there was an album to tap.
    c.fail();
    ASSERT_TRUE(driver.tap("Opening night"));
    ASSERT_TRUE(waitFor([&] { return driver.findText(notice) != nullptr; }));
    settleAll();
    // For the cover flow cases this gives null and the Slideshow check is skipped.
    if (auto grid = topAs<GalleryViewController>()) {
      auto item = grid->navigationItem()->rightBarButtonItem;
      ASSERT_TRUE(item);
      EXPECT_FALSE(item->enabled) << "no Slideshow of nothing";
      if (&c == cases) EXPECT_GOLDEN(tree(), "flickr-album-grid-failed");
    }
    server->clearFaults();
    // Clearing the faults mends the dropped and garbled cases; the refusals are files and need
    // overwriting. The file then stays good for the next case, where the fault alone makes the
    // fetch fail.
    writeRest("flickr.photosets.getPhotos", "businesskey", photos);
    ASSERT_TRUE(driver.tap(notice));
    // Both halves are needed: the notice could be gone while the photos are still loading.
    ASSERT_TRUE(waitFor([&] { return driver.findText(notice) == nullptr && driver.findText("Photo 1") != nullptr; }));
    if (auto grid = topAs<GalleryViewController>()) {
      EXPECT_TRUE(grid->navigationItem()->rightBarButtonItem->enabled);
    }
  }

  for (const char* layout : {"grid", "coverflow"}) {
    SCOPED_TRACE(layout);
    writeFeed("flickr", kFlickrTab,
              Value::array({Value{{"APIKEY", "businesskey"}, {"display", "photo_set"}, {"gallery_type", layout},
                                  {"userId", "m@quay.example"}}}));
    // The album list still says this album has 1 photo. The reply to the photo list decides that
    // it is empty.
    writeRest("flickr.photosets.getPhotos", "businesskey", Value{{"photoset", {{"photo", Value::array()}}}, {"stat", "ok"}});
    auto list = openFlickr();
    ASSERT_TRUE(list);
    ASSERT_TRUE(chainEnded(*list));
    ASSERT_TRUE(driver.tap("Opening night"));
    ASSERT_TRUE(waitFor([&] { return driver.findText("This album has no photos.") != nullptr; }));
    EXPECT_FALSE(driver.findText(notice));
    if (std::string(layout) == "coverflow") EXPECT_GOLDEN(tree(), "flickr-album-coverflow-empty");
  }
}

// --- The album photo lists

TEST(AlbumPhotoLists, EachSetnameReadsItsOwnReply) {
  // These checks call the parser directly, with no server, so the one setting it reads is given
  // here by hand.
  AlbumSettings::shared().flickrPhotoHostURL = "http://photos.example/farm{farm}";
  auto photoset = FlickrJSONForLibraryDownloader::galleryListFromReply(
      "photo_set", R"({"photoset":{"photo":[{"id":"123","secret":"abc","server":"4012","farm":5,"title":"A"}]}})");
  ASSERT_TRUE(photoset);
  // The reply has no sizes: the "320", "480" and the outer "100" are fixed texts that the parser
  // puts in itself.
  EXPECT_EQ(*photoset, (Value{{"images", Value::array({Value{{"info", "A"},
                                                              {"url_small", "http://photos.example/farm5/4012/123_abc_s.jpg"},
                                                              {"id", "123"},
                                                              {"url_big", "http://photos.example/farm5/4012/123_abc.jpg"},
                                                              {"width", "320"},
                                                              {"height", "480"}}})},
                              {"width", "100"},
                              {"height", "100"}}));
  // A gallery's photos stand under "photos", a photoset's under "photoset". The second photo has
  // nothing but an id and is still kept, so the count is 2.
  auto gallery = FlickrJSONForLibraryDownloader::galleryListFromReply(
      "gallery_set", R"({"photos":{"photo":[{"id":"9","secret":"s","server":"1","farm":2},{"id":"10"}]}})");
  ASSERT_TRUE(gallery);
  ASSERT_EQ((*gallery)["images"].size(), 2u);
  EXPECT_EQ((*gallery)["images"][0]["url_big"], "http://photos.example/farm2/1/9_s.jpg");
  EXPECT_EQ((*gallery)["images"][1]["info"], "") << "an absent title is an empty caption";

  auto one = FlickrJSONForLibraryDownloader::galleryListFromReply(
      "picasa_gallery", "<feed xmlns:media='urn:m'><entry><id>e1</id><media:group><media:content url='http://p/1.jpg'/>"
                        "<media:thumbnail url='http://p/1s.jpg'/></media:group></entry></feed>");
  ASSERT_TRUE(one);
  ASSERT_EQ((*one)["images"].size(), 1u) << "a single entry is a list of one";
  EXPECT_EQ((*one)["images"][0]["url_small"], "http://p/1s.jpg");
  EXPECT_EQ((*one)["images"][0]["info"], "") << "no title, no caption";

  // An empty reply with a known setname still gives a gallery, with an empty "images" list. An
  // unknown setname, checked next, gives no result at all.
  EXPECT_EQ(FlickrJSONForLibraryDownloader::galleryListFromReply("photo_set", "")->at("images"), Value::array())
      << "a failed fetch is an empty gallery";
  EXPECT_FALSE(FlickrJSONForLibraryDownloader::galleryListFromReply("some_set", "{}")) << "an unknown setname delivers nothing";
}

// Counts deliveries and ignores what they contain. The test below holds it to the end, so a count
// of 0 comes from the builder's going, not from a delegate that went first.
class PhotoListRecorder : public FlickrJSONForLibraryDownloaderDelegate {
 public:
  void downloadDidFinish(Value) override { ++deliveries; }
  int deliveries = 0;
};

TEST_F(AlbumTabs, ABuilderThatGoesBeforeItsReplyDeliversNothing) {
  writeImitation("flickr/services/rest/index.json", R"({"photoset":{"photo":[]}})");
  // The 400 ms leave time to drop the builder after the request has arrived and before its reply
  // is sent.
  server->setFault(kRestPath, zvserver::Fault::delayed(std::chrono::milliseconds(400)));
  auto recorder = std::make_shared<PhotoListRecorder>();
  Value album{{"setname", "photo_set"}, {"list_url", server->baseUrl() + kRestPath}};
  auto builder = std::make_shared<FlickrJSONForLibraryDownloader>(album, recorder);
  builder->downloadPhotoList();
  // Without this wait the builder could be dropped before it had asked for anything, and the test
  // would show nothing about a late reply.
  ASSERT_TRUE(waitFor([&] { return server->requestsTo(kRestPath).size() == 1; }));
  builder.reset();  // the gallery went, and its builder with it
  // The count is read only after the delayed reply has had its chance to arrive; read at once, it
  // would be 0 in any case.
  settleWorkUnderWay();
  EXPECT_EQ(recorder->deliveries, 0);

  // The same album, recorder and delay with a builder that is kept: the count goes from 0 to 1, so
  // the silence above was due to the dropped builder.
  auto kept = std::make_shared<FlickrJSONForLibraryDownloader>(album, recorder);
  kept->downloadPhotoList();
  ASSERT_TRUE(waitFor([&] { return recorder->deliveries == 1; })) << "one that stays delivers";
}

TEST_F(AlbumTabs, AGalleryClosedWhileItsAlbumLoadsIsNotReportedTo) {
  writeImitation("flickr/services/rest/index.json", R"({"photoset":{"photo":[{"id":"1"}]}})");
  server->setFault(kRestPath, zvserver::Fault::delayed(std::chrono::milliseconds(400)));
  auto grid = std::make_shared<GalleryViewController>();
  // The grid is made by hand with the two fields an opened album would set, so that the test holds
  // the only owner it knows of.
  grid->loadFromThirdPartyAPI = true;
  grid->dictionaryFORAPI = Value{{"setname", "photo_set"}, {"list_url", server->baseUrl() + kRestPath}};
  std::weak_ptr<GalleryViewController> gone = grid;
  // Asking for the view is what starts the fetch, so both fields are set before it.
  grid->view();
  ASSERT_TRUE(waitFor([&] { return server->requestsTo(kRestPath).size() == 1; }));
  grid.reset();
  EXPECT_TRUE(gone.expired()) << "nothing but the screen's owner keeps it";
  settleWorkUnderWay();  // the late reply comes and reaches no one
}

}  // namespace
}  // namespace zv
