#include <gtest/gtest.h>

#include "features/community/CommentVC.h"
#include "features/community/EmptyRowCell.h"
#include "features/community/RepliesController.h"
#include "features/community/UserCommentCell.h"
#include "features/community/WallPostVC.h"
#include "features/community/testing/WallTabs.h"
#include "features/media/PhotoViewController.h"
#include "framework/social/TwitterSignInController.h"
#include "framework/testing/PaintedImage.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/ui/ActionSheet.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;
using zvtest::wallPosts;

// Long enough to pass 100 points at 10 points within the phone's 220.
std::string longWallText() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "The encore ran past midnight and nobody left. ";
  return text;
}

// A post with a photo, answered twice; a post nobody answered.
Value answeredPost() {
  return Value{{"id", "57"},
               {"name", "Maya Quay"},
               {"comment", "Front row for the harbour session"},
               {"time_ago", "5 min ago"},
               {"image", ""},
               {"uploadedImage", "{{base}}/pics/front-row.png"},
               {"latitude", "50.365"},
               {"longitude", "-4.14"}};
}

Value twoReplies() {
  return Value::array({Value{{"id", "58"}, {"name", "Tom"}, {"comment", "Jealous!"}, {"time_ago", "3 min ago"}, {"image", ""}},
                       Value{{"id", "59"},
                             {"name", "Ana"},
                             {"comment", "Saw you from the balcony"},
                             {"time_ago", "1 min ago"},
                             {"image", ""}}});
}

class WallListTab : public zvtest::WallTabs {
 protected:
  void SetUp() override {
    WallTabs::SetUp();
    // The file names match the ends of the uploadedImage addresses in the test records, so those
    // photos can be loaded.
    addPicture("front-row.png", zvtest::solidPng(40, 30, {200, 80, 40, 255}));
    addPicture("balcony.png", zvtest::solidPng(40, 30, {40, 80, 200, 255}));
  }
  std::shared_ptr<FanWallManagerViewController> openWallWith(const Value& firstPage) {
    // Written first, because opening the wall already asks for offset 0.
    writeWallPage(0, firstPage);
    return openWall();
  }
  static double shownRowHeight(WallPostVC& list, int row) {
    auto cell = list.masterTableView->cellForRowAtIndexPath({0, row});
    // A row without a cell reads as -1, which fails the height comparison instead of dereferencing
    // null.
    return cell ? cell->frame().height() : -1;
  }
  void scrollToEnd(WallPostVC& list) {
    // Far beyond the content: 20 rows of at most 140 points, the load-more row and the header come
    // to 2860 at the most. The layout pass afterwards brings in the cells of the rows now in
    // sight.
    ASSERT_TRUE(driver.scroll(list.masterTableView, 0, 100000));
    window->layoutIfNeeded();
  }
  void scrollToTop(WallPostVC& list) {
    // Scrolling by the negated offset ends at zero exactly, without the overshoot that would count
    // as a pull.
    ASSERT_TRUE(driver.scroll(list.masterTableView, 0, -list.masterTableView->contentOffset().y));
    window->layoutIfNeeded();
  }
  // Waits until the stand-in has taken n requests for the page at offset.
  bool pageAskedFor(int offset, std::size_t n) {
    // At least n, so a request that arrived before the wait began still counts.
    return runUntil([&] { return pageRequestsAt(offset) >= n; });
  }
  std::size_t pageRequestsAt(int offset) const {
    std::size_t n = 0;
    // Requests for replies carry no offset field and so are left out, although they go to the same
    // address.
    for (const auto& q : listQueries())
      for (const auto& [name, value] : q)
        if (name == "offset" && value == std::to_string(offset)) ++n;
    return n;
  }
};

TEST_F(WallListTab, PostsShowAsRowsWithALoadMoreRowAndKeepTheirHeights) {
  Value page = wallPosts(1, 20);
  // One long text for the tall row and one placeholder; the other posts keep the short row.
  page[1]["comment"] = longWallText();
  page[2]["comment"] = "No comments";
  auto manager = openWallWith(page);
  ASSERT_TRUE(manager);
  auto list = manager->wallpostController;
  EXPECT_GOLDEN(tree(), "wall-list");
  EXPECT_EQ(list->masterTableView->numberOfRowsInSection(0), 21);
  EXPECT_EQ(shownRowHeight(*list, 0), 100);
  EXPECT_EQ(shownRowHeight(*list, 1), 140);
  // The computed height is kept on the record as the server's "%f" text.
  EXPECT_EQ(platform::stringValue(list->wall_post_list[1], "height"), "140.000000");
  EXPECT_EQ(platform::stringValue(list->wall_post_list[0], "height"), "100.000000");
  // Row 20, the one after posts 0 to 19, has to be in sight before its cell can be measured.
  scrollToEnd(*list);
  EXPECT_EQ(shownRowHeight(*list, 20), 50);
  EXPECT_TRUE(driver.findText("Load More"));

  // The placeholder shows no text and opens nothing.
  scrollToTop(*list);
  // Posts are numbered from 1 here, so "Fan 3" is page[2], the placeholder.
  ASSERT_TRUE(driver.tap("Fan 3"));
  EXPECT_EQ(navigation->topViewController(), manager);
}

TEST_F(WallListTab, LoadMoreAsksForTheNextPageOnlyWhileEveryPageCameBackFull) {
  // A short second page: 20 and 7 make 27, which is no multiple of 20, so paging has to end there.
  writeWallPage(20, wallPosts(21, 7));
  auto manager = openWallWith(wallPosts(1, 20));
  auto list = manager->wallpostController;
  scrollToEnd(*list);
  // The scroll just built the load-more row, which asks for nothing at its first showing; the
  // request counted next comes from this tap.
  ASSERT_TRUE(driver.tap("Load More"));
  EXPECT_TRUE(pageAskedFor(20, 1));
  waitForPage(*manager);
  ASSERT_EQ(list->wall_post_list.size(), 27u);
  EXPECT_FALSE(list->spinner->isAnimating());

  // 27 held: neither a new pass over the end nor the button asks again.
  scrollToTop(*list);
  scrollToEnd(*list);
  ASSERT_TRUE(driver.tap("Load More"));
  EXPECT_FALSE(manager->activeDownload) << "no page was asked for";
  EXPECT_FALSE(list->spinner->isAnimating());
  EXPECT_TRUE(driver.findText("No More Records"));
  // Lets pending work finish before counting, so that a late request would still show up in the
  // numbers below.
  settleAll();
  EXPECT_EQ(pageRequestsAt(20), 1u);
  EXPECT_EQ(pageRequestsAt(27), 0u);
}

TEST_F(WallListTab, AFullWallAsksAgainAtEachNewPassOverTheEnd) {
  // An empty page leaves 20 posts held, still a multiple of 20, so the list cannot tell that the
  // wall has ended and goes on asking at each new pass.
  writeWallPage(20, Value::array());
  auto manager = openWallWith(wallPosts(1, 20));
  auto list = manager->wallpostController;
  scrollToEnd(*list);  // the row is built; it asks nothing the first time
  EXPECT_FALSE(manager->activeDownload);
  scrollToTop(*list);
  scrollToEnd(*list);
  EXPECT_TRUE(pageAskedFor(20, 1));
  // While the page loads, the button does nothing.
  ASSERT_TRUE(list->spinner->isAnimating());
  // The spinner is running, so loadMoreRows returns at once; the count of one request further down
  // proves it.
  ASSERT_TRUE(driver.tap("Load More"));
  waitForPage(*manager);
  // The empty page leaves the 20, and the row in sight asks nothing more ...
  EXPECT_EQ(list->wall_post_list.size(), 20u);
  EXPECT_FALSE(manager->activeDownload);
  EXPECT_EQ(pageRequestsAt(20), 1u);
  // ... until the list's end comes into sight again.
  scrollToTop(*list);
  scrollToEnd(*list);
  EXPECT_TRUE(pageAskedFor(20, 2));
  waitForPage(*manager);
}

TEST_F(WallListTab, APullShowsTheLoadingRowAndAsksTheManagerForTheFirstPage) {
  auto manager = openWallWith(wallPosts(1, 20));
  auto list = manager->wallpostController;
  // Changed after the wall opened, so the new names can have come from the pull alone.
  writeWallPage(0, wallPosts(0, 20, "Newest"));
  // The delay holds the answer back long enough to look at the loading row, which the new posts
  // replace.
  server->setFault("/iphone/comment_list.php", zvserver::Fault::delayed(std::chrono::milliseconds(300)));
  // Opening the wall asked for offset 0 already, so the pull is checked as one request more than
  // this.
  std::size_t asked = pageRequestsAt(0);
  // A negative distance from the top drags the list down past its start, which sets off the pull.
  ASSERT_TRUE(driver.scroll(list->masterTableView, 0, -80));
  window->layoutIfNeeded();
  EXPECT_EQ(list->masterTableView->numberOfRowsInSection(0), 1);
  EXPECT_EQ(shownRowHeight(*list, 0), 40);
  EXPECT_TRUE(driver.findText("Loading data... please wait"));
  server->clearFaults();
  waitForPage(*manager);
  EXPECT_EQ(pageRequestsAt(0), asked + 1);
  EXPECT_EQ(platform::stringValue(list->wall_post_list[0], "name"), "Newest 0");
  EXPECT_FALSE(list->refreshingDownloadData) << "the pull header closes with the new rows";
}

// --- replies

class WallRepliesTab : public WallListTab {
 protected:
  std::shared_ptr<RepliesController> openReplies(const Value& post, const Value& replies) {
    writeReply("comment_list", "parent_id=" + platform::stringValue(post, "id") + "&tab_id=404", replies.dump());
    Value page = wallPosts(1, 3);
    // The post comes fourth, after three generated ones, and is found by its name. A failure on
    // the way returns null, which callers have to check.
    page.push_back(post);
    auto manager = openWallWith(page);
    if (!manager) return nullptr;
    EXPECT_TRUE(driver.tap(platform::stringValue(post, "name")));
    auto screen = topAs<RepliesController>();
    if (screen) waitForReplies(*screen);
    return screen;
  }
  void waitForReplies(RepliesController& screen) {
    // The end of the download comes first, then whatever it set going, then a layout pass, so that
    // row frames are current when tests read them.
    EXPECT_TRUE(runUntil([&] { return !screen.activeDownload; }));
    settleAll();
    window->layoutIfNeeded();
  }
  static double repliesRowHeight(RepliesController& screen, int row) {
    auto cell = screen.repliesListView->cellForRowAtIndexPath({0, row});
    return cell ? cell->frame().height() : -1;
  }
};

TEST_F(WallRepliesTab, APostOpensWithItsRepliesAndTheSendButtonOnTheLastRow) {
  auto replies = openReplies(answeredPost(), twoReplies());
  ASSERT_TRUE(replies);
  EXPECT_EQ(replies->title(), "Replies");
  EXPECT_EQ(listQueries().back(), (zvserver::NameValues{{"app_code", kBusiness},
                                                        {"tab_id", "404"},
                                                        {"device", "iphone"},
                                                        {"parent_id", "57"}}));
  EXPECT_GOLDEN(tree(), "wall-replies");
  ASSERT_EQ(replies->repliesListView->numberOfRowsInSection(0), 3);
  const double post = RepliesController::calcTextHeight("Front row for the harbour session");
  // The 110 is the photo's share, as this post has one; a reply with a photo grows by the same
  // amount.
  EXPECT_DOUBLE_EQ(repliesRowHeight(*replies, 0), post + 72 + 110);
  const double first = std::max(35.0, RepliesController::calcTextHeightComment("Jealous!"));
  const double last = std::max(35.0, RepliesController::calcTextHeightComment("Saw you from the balcony"));
  // A reply's text counts for at least 35 points. One measuring 20 would give a row of 35 + 50 =
  // 85, or 135 as the last row, where the extra 50 makes room for the send button.
  EXPECT_DOUBLE_EQ(repliesRowHeight(*replies, 1), first + 50);
  EXPECT_DOUBLE_EQ(repliesRowHeight(*replies, 2), last + 100);
  // Only the last row carries the send button.
  auto firstCell = std::dynamic_pointer_cast<UserCommentCell>(replies->repliesListView->cellForRowAtIndexPath({0, 1}));
  auto lastCell = std::dynamic_pointer_cast<UserCommentCell>(replies->repliesListView->cellForRowAtIndexPath({0, 2}));
  ASSERT_TRUE(firstCell && lastCell);
  EXPECT_FALSE(firstCell->contentView()->viewWithTag(WallCommentCell::kSendButtonTag));
  EXPECT_TRUE(lastCell->contentView()->viewWithTag(WallCommentCell::kSendButtonTag));
}

// A replies load that fails, however it fails, says so over the list, the
// post staying in sight under it; a tap loads them.
TEST_F(WallRepliesTab, RepliesThatCannotLoadSaySoOverThePostAndATapRetries) {
  const zvserver::Fault faults[] = {zvserver::Fault::droppedConnection(), zvserver::Fault::truncatedBody(),
                                    zvserver::Fault::garbageBody(), zvserver::Fault::httpStatus(500)};
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  for (const auto& fault : faults) {
    SCOPED_TRACE(&fault - faults);
    const Value post = answeredPost();
    writeReply("comment_list", "parent_id=" + platform::stringValue(post, "id") + "&tab_id=404", twoReplies().dump());
    Value page = wallPosts(1, 3);
    page.push_back(post);
    ASSERT_TRUE(openWallWith(page));
    // Set after the wall has opened, because the wall's pages come from the same address and would
    // fail as well.
    server->setFault("/iphone/comment_list.php", fault);
    ASSERT_TRUE(driver.tap(platform::stringValue(post, "name")));
    auto replies = topAs<RepliesController>();
    ASSERT_TRUE(replies);
    waitForReplies(*replies);
    auto shown = driver.findText(notice);
    ASSERT_TRUE(shown);
    auto postRow = replies->repliesListView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(postRow);
    auto inWindow = [](const platform::View& view) { return view.convertRect(view.bounds(), nullptr); };
    // Both frames are converted to window coordinates, since the two views have different parents;
    // the notice must end at or above the top of the post's row.
    EXPECT_LE(inWindow(*shown).maxY(), inWindow(*postRow).y());
    expectClearOf(shown, {platform::stringValue(post, "name")});
    // One picture is enough, as the four faults lead to the same notice. The comparison of
    // addresses works because the loop takes each fault by reference.
    if (&fault == faults) EXPECT_GOLDEN(tree(), "wall-replies-failed");
    // Cleared before the tap, or the retry would meet the same fault.
    server->clearFaults();
    ASSERT_TRUE(driver.tap(notice));
    waitForReplies(*replies);
    EXPECT_FALSE(driver.findText(notice));
    EXPECT_TRUE(driver.findText("Jealous!"));
  }
}

TEST_F(WallRepliesTab, AReplyWithAPhotoIsTallerAndItsPhotoOpensInTheViewer) {
  Value replies = twoReplies();
  replies[0]["uploadedImage"] = "{{base}}/pics/balcony.png";
  auto screen = openReplies(answeredPost(), replies);
  ASSERT_TRUE(screen);
  const double first = std::max(35.0, RepliesController::calcTextHeightComment("Jealous!"));
  // Row 1 is the first reply, as row 0 holds the post. It is not the last row, so it gets the
  // photo's 110 and the plain 50.
  EXPECT_DOUBLE_EQ(repliesRowHeight(*screen, 1), first + 110 + 50);
  auto cell = screen->repliesListView->cellForRowAtIndexPath({0, 1});
  auto photo = cell->contentView()->viewWithTag(WallCommentCell::kPhotoTag);
  ASSERT_TRUE(photo);
  ASSERT_TRUE(driver.tapView(photo));
  auto viewer = topAs<PhotoViewController>();
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(viewer->loadFromThirdPartyAPI);
  // The small address asks for a scaled picture, the big one is the bare address, and the reply's
  // text becomes the caption.
  EXPECT_EQ(viewer->imgData(), Value::array({Value{{"url_small", urlOf("balcony.png") + "?width=100&height=100"},
                                                   {"url_big", urlOf("balcony.png")},
                                                   {"info", "Jealous!"}}}));
}

struct NoCommentsCase {
  const char* name;
  const char* text;
};

class WallRepliesPlaceholder : public WallRepliesTab, public ::testing::WithParamInterface<NoCommentsCase> {};

TEST_P(WallRepliesPlaceholder, IsTheEmptyRowWhateverItsCase) {
  Value post = answeredPost();
  post["uploadedImage"] = "";
  auto screen = openReplies(post, Value::array({Value{{"id", "0"}, {"comment", GetParam().text}}}));
  ASSERT_TRUE(screen);
  // The post's row and the empty row: the placeholder reply is not shown as a comment.
  ASSERT_EQ(screen->repliesListView->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(std::dynamic_pointer_cast<EmptyRowCell>(screen->repliesListView->cellForRowAtIndexPath({0, 1})));
  EXPECT_DOUBLE_EQ(repliesRowHeight(*screen, 1), 120);
}

// The short name becomes the test's suffix, because GoogleTest accepts no spaces there and the
// texts contain them.
INSTANTIATE_TEST_SUITE_P(Cases, WallRepliesPlaceholder,
                         ::testing::Values(NoCommentsCase{"Server", "No comments"},
                                           NoCommentsCase{"Lower", "no comments"},
                                           NoCommentsCase{"Upper", "NO COMMENTS"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallRepliesTab, TheEmptyRowsSendButtonAsksForASignInThenOpensTheReply) {
  zvtest::SocialStandIn standIn;
  Value post = answeredPost();
  post["uploadedImage"] = "";
  auto screen = openReplies(post, Value::array({Value{{"id", "0"}, {"comment", "No comments"}}}));
  ASSERT_TRUE(screen);
  EXPECT_GOLDEN(tree(), "wall-replies-empty");
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_GOLDEN(tree(), "wall-replies-signin-sheet");
  // Through the Twitter sign-in screen: the reply opens at once here.
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<CommentVC>(navigation->topViewController()) != nullptr; }));
  auto composer = std::dynamic_pointer_cast<CommentVC>(navigation->topViewController());
  // The record holds the id as the text "57"; the composer gets it as a number.
  EXPECT_EQ(composer->parent_id, 57);
  EXPECT_EQ(composer->userType, "2");
  EXPECT_EQ(composer->userId, zvtest::SocialStandIn::kTwitterScreenName);
  EXPECT_EQ(composer->tab_id, zvtest::kWallTab);
  // Six decimals, as "%f" writes them. The post's own latitude, 50.365, would read "50.365000", so
  // this is a different position.
  EXPECT_EQ(composer->latitude, "50.365200");

  // Back from the composer the replies load again and show the new one.
  waitForReplies(*screen);
  // Written after the first load has ended, so the placeholder was what the screen held; reaching
  // two replies then proves a second load.
  writeReply("comment_list", "parent_id=57&tab_id=404", twoReplies().dump());
  navigation->popViewController(false);
  EXPECT_TRUE(runUntil([&] { return screen->replies.size() == 2; }));
  waitForReplies(*screen);
  EXPECT_TRUE(driver.findText("Saw you from the balcony"));
}

TEST_F(WallRepliesTab, OnATabletInTheGridTheSheetOpensWhereTheLastRowsButtonSits) {
  // Set before the wall opens, because the width for measuring text depends on the device at that
  // moment.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  shell->grid = true;
  Value post = answeredPost();
  writeReply("comment_list", "parent_id=57&tab_id=404", twoReplies().dump());
  auto manager = openWallWith(Value::array({post}));
  ASSERT_TRUE(manager);
  // The grid's container takes the replies.
  ASSERT_TRUE(driver.tap("Maya Quay"));
  // In the grid the screen goes to the shell instead of the navigation stack, so it is picked up
  // from there.
  auto screen = std::dynamic_pointer_cast<RepliesController>(shell->opened.back());
  ASSERT_TRUE(screen);
  // Nothing here shows the opened screen, so the test adds its view to the window and reports the
  // appearance itself.
  window->rootViewController()->view()->addSubview(screen->view());
  screen->viewDidAppear(false);
  waitForReplies(*screen);
  auto last = screen->repliesListView->cellForRowAtIndexPath({0, 2});
  ASSERT_TRUE(last);
  auto button = last->contentView()->viewWithTag(WallCommentCell::kSendButtonTag);
  ASSERT_TRUE(button);
  ASSERT_TRUE(driver.tapView(button));
  ASSERT_TRUE(screen->signInSheetAnchor);
  double rows = 0;
  // Row 0 takes its height from the post and row n from replies[n - 1]; the heights were kept on
  // the records when the rows were measured.
  for (int row = 0; row < 3; ++row) rows += platform::doubleValue(row == 0 ? screen->fanwall : screen->replies[row - 1], "height");
  platform::Rect frame = button->frame();
  // The button's frame is relative to its own row, so the rows' total is added to place it in the
  // list. With a total of 500 and a button at 75, the anchor's y is 445.
  EXPECT_EQ(*screen->signInSheetAnchor, platform::Rect(frame.x(), frame.y() + rows - 130, 127, 30));
  EXPECT_TRUE(driver.findText("Choose Login Account"));
}

// The empty row by itself: its controls for the row's width and height, one
// set however often the list hands it out.
struct EmptyRowWidth {
  const char* name;
  double width;
};

class EmptyRowGeometry : public ::testing::TestWithParam<EmptyRowWidth> {};

TEST_P(EmptyRowGeometry, PlacesOneSetOfControlsForTheRowsSize) {
  const double W = GetParam().width, H = 120;
  auto cell = std::make_shared<EmptyRowCell>();
  // The test supplies the strip, which arrangeLayout is expected to find by its tag and resize.
  auto strip = std::make_shared<platform::ImageView>();
  strip->tag = EmptyRowCell::kStripTag;
  cell->contentView()->addSubview(strip);
  cell->setFrame(platform::Rect(0, 0, W, H));
  // Counted after the strip is added, so the difference below is made up of the cell's own
  // controls.
  const std::size_t before = cell->contentView()->subviews().size();
  cell->arrangeLayout();
  // The second call stands for a reused row; it must move the controls it has and not add four
  // more.
  cell->arrangeLayout();
  EXPECT_EQ(cell->contentView()->subviews().size(), before + 4) << "one set of four controls";
  EXPECT_EQ(cell->emptyPicture->frame(), platform::Rect(13, 11, 56, 56));
  EXPECT_EQ(cell->noCommentsPicture->frame(), platform::Rect(77, 11, 218, 56));
  // At width 320 the button runs from 178 to 305 and from 75 to 105, which leaves 15 points free
  // at the right and at the bottom.
  EXPECT_EQ(cell->sendButton->frame(), platform::Rect(W - 142, H - 45, 127, 30));
  EXPECT_EQ(strip->frame(), platform::Rect(7, 0, W - 14, H - 4));
  // The strip ends at 116 and the edge begins there, so no gap shows between them.
  EXPECT_EQ(cell->bottomEdge->frame(), platform::Rect(7, H - 4, W - 14, 5));
  EXPECT_EQ(cell->selectionStyle, platform::TableViewCellSelectionStyle::None);
}

INSTANTIATE_TEST_SUITE_P(Widths, EmptyRowGeometry,
                         ::testing::Values(EmptyRowWidth{"Phone", 320}, EmptyRowWidth{"Tablet", 768}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv
