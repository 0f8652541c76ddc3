// The home screens' strip of background pictures: the advance by sliding
// and by cross-fading on the manual clock, the pause while the user
// scrolls, and the tabs its pictures link to.
#include "framework/images/SlidingImageView.h"

#include <gtest/gtest.h>

#include "framework/testing/PaintedImage.h"
#include "framework/testing/PictureServer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

// Keeps every descriptor it is handed, so a test can check both the number of openings and their
// exact fields.
class Opener : public SlidingImageViewDelegate {
 public:
  void moveToControllerWithDic(const Value& tab) override { opened.push_back(tab); }
  std::vector<Value> opened;
};

// Strips over three served pictures of different solid colours, so that a pixel tells which
// picture is shown.
class SlidingStrip : public zvtest::PictureServer {
 protected:
  void SetUp() override {
    PictureServer::SetUp();
    addPicture("a.png", zvtest::solidPng(32, 46, {255, 0, 0, 255}));
    addPicture("b.png", zvtest::solidPng(32, 46, {0, 255, 0, 255}));
    addPicture("c.png", zvtest::solidPng(32, 46, {0, 0, 255, 255}));
  }

  // A strip of 320 x 460 with these pictures, its advance mode set.
  std::shared_ptr<SlidingImageView> strip(const std::vector<std::string>& names, const std::string& mode,
                                          Value linked = Value::array()) {
    // The mode must be stored before initializeSlidingView, which reads it only then.
    platform::UserDefaults::standard().setObject("settings", Value{{"slidingEnabled", mode}});
    Value images = Value::array();
    for (auto& n : names) images.push_back(urlOf(n));
    detail = Value{{"manyImages", "YES"}, {"imagesInOrder", images}, {"linkedTabs", linked}};
    auto view = std::make_shared<SlidingImageView>(Rect(0, 0, 320, 460));
    view->pagingEnabled = true;
    view->initializeSlidingView(detail, opener);
    // Returns once every picture has reported. The timer's first firing is then still waiting on
    // the loop, so tests see offset 0 until they call after(0).
    EXPECT_TRUE(runUntil([&] { return view->countOfimagesInOrder == 0; }));
    return view;
  }
  // Moves the manual clock; 0 seconds just runs what is already due.
  static void after(double seconds) { platform::RunLoop::main().advance(platform::Duration(seconds)); }

  Value detail;
  std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(SlidingStrip, SlidesToTheNextPictureEveryFourSecondsAndBackToTheFirst) {
  auto view = strip({"a.png", "b.png", "c.png"}, "1");
  // Three reports of 320 each.
  EXPECT_EQ(view->contentSize.width, 960);
  after(0);  // the first firing is due at once
  EXPECT_EQ(view->contentOffset().x, 320);
  after(4);
  EXPECT_EQ(view->contentOffset().x, 640);
  after(4);
  // From 640 the next page would begin at 960, the end of the content, so the strip wraps.
  EXPECT_EQ(view->contentOffset().x, 0);

  // A scroll by hand pauses the advance until 4 s after it comes to rest.
  view->userDrag(200, 0);
  // Paging settles the 200-point drag on the nearest page edge, 320.
  EXPECT_EQ(view->contentOffset().x, 320);
  after(3.9);
  EXPECT_EQ(view->contentOffset().x, 320);
  after(0.1);
  // The delayed start comes at 4 s and only posts the first firing; this extra pass runs it.
  after(0);
  EXPECT_EQ(view->contentOffset().x, 640);

  view->hidden = true;
  after(4);
  EXPECT_EQ(view->contentOffset().x, 640);
}

TEST_F(SlidingStrip, CrossFadesThroughACopyOfThePictureShownBefore) {
  auto view = strip({"a.png", "b.png"}, "2");
  // Taken before the first firing, so the copy laid over the next page is the one extra view.
  std::size_t before = view->subviews().size();
  after(0);
  EXPECT_EQ(view->contentOffset().x, 320);
  ASSERT_EQ(view->subviews().size(), before + 1);
  auto copy = std::dynamic_pointer_cast<platform::ImageView>(view->subviews().back());
  ASSERT_TRUE(copy && copy->image);
  // The copy covers the second page, where the offset has already jumped.
  EXPECT_EQ(copy->frame(), Rect(320, 0, 320, 460));
  EXPECT_EQ(copy->image->pixelAt(1, 1).r, 255);  // the first picture
  // The property holds its final value at once, while the copy stays a subview until the fade ends
  // after 0.7 s.
  EXPECT_EQ(copy->alpha, 0);
  after(0.7);
  EXPECT_EQ(view->subviews().size(), before);
}

TEST_F(SlidingStrip, WithoutAdvanceModeOrWithOnePictureNothingMovesByItself) {
  // Mode "0" never starts the timer. The single picture in mode "1" does start it, but content of
  // 320 is not wider than the strip, so each tick returns early.
  for (auto [names, mode] : {std::pair{std::vector<std::string>{"a.png", "b.png"}, std::string("0")},
                             std::pair{std::vector<std::string>{"a.png", "b.png"}, std::string("")},
                             std::pair{std::vector<std::string>{"a.png"}, std::string("1")}}) {
    auto view = strip(names, mode);
    after(8);
    EXPECT_EQ(view->contentOffset().x, 0) << mode;
  }
}

TEST_F(SlidingStrip, APictureThatFailsStillCountsSoTheAdvanceStarts) {
  // No picture named missing.png was added in SetUp; its failed load must still bring the count to
  // zero and add a page.
  auto view = strip({"a.png", "missing.png"}, "1");
  EXPECT_EQ(view->contentSize.width, 640);
  after(0);
  EXPECT_EQ(view->contentOffset().x, 320);
}

TEST_F(SlidingStrip, ATapOpensTheLinkedTabWithItsLabelOrWebAddress) {
  // One id is stored as text and one as a number, while the links below use text for both;
  // matching has to work across the two.
  platform::UserDefaults::standard().setObject(
      "tabs", Value::parse(R"([
        {"ViewController": "MessagesViewController", "TabLabel": "Breads", "tab_id": "43"},
        {"ViewController": "WebViewController", "TabLabel": "About", "tab_id": 42, "URL": "http://x.example/about"}
      ])"));
  Value linked = Value::parse(R"([
    {"view": "MessagesViewController", "tab_id": "43", "item_id": "7"},
    {"view": "WebViewController", "tab_id": "42"},
    {"view": "", "tab_id": "43"}
  ])");
  // Four pictures against three links leave index 3 without an entry. Mode "0" keeps the strip on
  // its first page, so the tap below lands on picture 0.
  auto view = strip({"a.png", "b.png", "c.png", "a.png"}, "0", linked);
  auto window = std::make_shared<platform::Window>(Rect(0, 0, 320, 480));
  window->makeKeyAndVisible();
  window->addSubview(view);
  platform::Driver driver(window);

  ASSERT_TRUE(driver.tapAt({100, 100}));
  ASSERT_EQ(opener->opened.size(), 1u);
  // The whole descriptor is compared, so a stray URL or cat_id would fail here.
  EXPECT_EQ(opener->opened[0], (Value{{"ViewController", "MessagesViewController"},
                                      {"tab_id", "43"},
                                      {"item_id", "7"},
                                      {"TabLabel", "Breads"}}));
  // The other pages are off screen, so the tap handler is called directly.
  view->slidingImage(1);
  ASSERT_EQ(opener->opened.size(), 2u);
  // The link carries no address; it comes from the stored tab with the same id.
  EXPECT_EQ(platform::stringValue(opener->opened[1], "URL"), "http://x.example/about");
  EXPECT_EQ(platform::stringValue(opener->opened[1], "TabLabel"), "About");
  view->slidingImage(2);  // no view named
  view->slidingImage(3);  // no entry
  EXPECT_EQ(opener->opened.size(), 2u);
}

}  // namespace
}  // namespace zv
