/*
 * Shows the wall's posts in a table and turns taps, pulls and scrolling into requests to the
 * manager, held weakly in delegate. Posts come back through setWallPostData, which either inserts
 * the rows of an appended page or reloads the whole table. wall_post_list shares its storage with
 * the manager's list, so it can grow before the table is told; shownPosts_ keeps the count the
 * table was last given. loadingMarked swaps the posts for one loading row during a pull, and
 * loadMoreRowInView_ keeps a reload from counting as a new arrival at the list's end.
 */
#include "features/community/WallPostVC.h"

#include <cstdio>

#include "features/community/FanwallCell.h"
#include "features/community/RepliesController.h"
#include "features/community/WallPostRequests.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/ZembraKitText.h"
#include "framework/images/AsyncImageView.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/TableView.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// Text widths in points used for measuring; changing one moves posts across the 100 point limit
// between short and tall rows.
constexpr double kWallTextWidthPhone = 220;
constexpr double kWallTextWidthPad = 600;

// Writes six decimals, so 140 becomes "140.000000"; 32 characters leave ample room for the two
// heights getCellFrameSize returns.
std::string wallHeightText(double height) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", height);
  return text;
}

}  // namespace

WallPostVC::WallPostVC() : PullToRefreshTableViewController(kInterfaceFile) {}

WallPostVC::~WallPostVC() { delegate.reset(); }

void WallPostVC::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, [](platform::Responder& owner) {
    platform::Size size = wallChildViewSize();
    auto view = std::make_shared<platform::View>(Rect(0, 0, size.width, size.height));
    view->backgroundColor = platform::Color::clear();
    // An owner of another class gets the bare view, without a table.
    if (auto* list = dynamic_cast<WallPostVC*>(&owner)) {
      list->masterTableView = std::make_shared<platform::TableView>(Rect(0, 0, size.width, size.height),
                                                                    platform::TableViewStyle::Plain);
      list->masterTableView->autoresizingMask =
          platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
      list->masterTableView->backgroundColor = platform::Color::clear();
      list->masterTableView->separatorStyle = platform::TableViewCellSeparatorStyle::None;
      view->addSubview(list->masterTableView);
    }
    return view;
  });
}

bool WallPostVC::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

// --- the posts

void WallPostVC::setWallPostData(const SharedWallPosts& list, std::size_t keptRows) {
  // A page appended to the list shown: the rows before it keep their cells' heights.
  const bool appended = list.sharesWith(wall_post_list) && !showsLoadingRow() && shownPosts_ > 0 &&
                        keptRows == shownPosts_ && list.size() > keptRows;
  // appended has to be worked out before these assignments: it compares against the list held
  // until now, and showsLoadingRow() reads loadingMarked.
  wall_post_list = list;
  loadingMarked = false;
  tableIsEmpty = false;
  if (spinner) spinner->stopAnimating();
  if (masterTableView) {
    if (appended) {
      std::vector<platform::IndexPath> rows;
      // With 20 posts shown and 27 now held, rows 20 to 26 are inserted and the load-more row
      // moves from 20 to 27. The count grows from 21 to 28, which matches what
      // numberOfRowsInSection now returns, as a table insertion requires.
      for (std::size_t row = keptRows; row < list.size(); ++row) rows.push_back({0, static_cast<int>(row)});
      masterTableView->insertRowsAtIndexPaths(rows, platform::TableViewRowAnimation::None);
    } else {
      masterTableView->reloadData();
    }
  }
  shownPosts_ = list.size();
  doneLoadingTableViewData();
}

void WallPostVC::refreshData() {
  loadingMarked = true;
  if (masterTableView) masterTableView->reloadData();
  // The table no longer holds rows for posts, so zero makes the next setWallPostData reload
  // instead of inserting after rows that are gone.
  shownPosts_ = 0;
  // The posts are the manager's: the pull asks it for the first page again.
  if (auto manager = delegate.lock()) manager->loadMoreRecordsWithOffset(0);
}

void WallPostVC::refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView&) {
  refreshingDownloadData = true;
  refreshData();
  // Nobody to ask: the pull has ended already.
  if (delegate.expired()) {
    loadingMarked = false;
    doneLoadingTableViewData();
  }
}

void WallPostVC::loadMoreRows(const std::shared_ptr<platform::Button>& sender) {
  // The running spinner marks a request in flight. setWallPostData stops it, so a second tap or
  // pass before then asks for nothing.
  if (spinner && spinner->isAnimating()) return;
  auto manager = delegate.lock();
  if (manager && WallPostRequests::wantsAnotherPage(wall_post_list.size())) {
    if (spinner) {
      spinner->hidden = false;
      spinner->startAnimating();
    }
    // The offset counts posts, not pages: with 40 held, the next page starts at 40.
    manager->loadMoreRecordsWithOffset(static_cast<int>(wall_post_list.size()));
  } else if (sender) {
    sender->setTitle(localizedString("No More Records"));
  }
}

// --- heights

double WallPostVC::calcTextHeight(const std::string& text) {
  return ZembraKitText::calcTextHeight(text, platform::Device::isPad() ? kWallTextWidthPad : kWallTextWidthPhone).height;
}

double WallPostVC::getCellFrameSize(const Value& record) {
  return calcTextHeight(platform::stringValue(record, "comment")) > kShortRowHeight ? kTallRowHeight : kShortRowHeight;
}

// The row's kind is settled first: the loading row, then an index past the posts, which is the
// load-more row. A post is measured once and its height kept in the record; later calls read it
// back, raised to 100 if smaller. A missing or zero height is measured anew.
std::optional<double> WallPostVC::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath) {
  if (showsLoadingRow()) return kLoadingRowHeight;
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= wall_post_list.size()) return kLoadMoreRowHeight;
  Value& record = wall_post_list[static_cast<std::size_t>(indexPath.row)];
  const Value* kept = platform::find(record, "height");
  double stored = kept ? platform::doubleValue(*kept) : 0;
  if (stored > 0) return std::max(stored, kShortRowHeight);
  double height = getCellFrameSize(record);
  // record refers into the shared list, so the height is kept for its other holders too. A record
  // that is no object cannot take the key and is measured at each call.
  if (record.is_object()) record["height"] = wallHeightText(height);
  return height;
}

// --- rows

int WallPostVC::numberOfRowsInSection(platform::TableView&, int) {
  if (showsLoadingRow()) return 1;
  // An empty list gets no load-more row; 20 posts make 21 rows.
  return wall_post_list.empty() ? 0 : static_cast<int>(wall_post_list.size()) + 1;
}

std::shared_ptr<platform::View> WallPostVC::viewForHeaderInSection(platform::TableView& tableView, int) {
  auto header = std::make_shared<platform::View>(Rect(0, 0, tableView.bounds().width(), kHeaderHeight));
  header->backgroundColor = platform::Color::clear();
  return header;
}

std::shared_ptr<platform::TableViewCell> WallPostVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                           platform::IndexPath indexPath) {
  if (showsLoadingRow()) {
    // The base's message row, with its loading text.
    tableIsEmpty = true;
    emptyTableMessage.clear();
    auto cell = AMMasterViewController::cellForRowAtIndexPath(tableView, {0, 0});
    // Raised just for the call above, so that the base builds its message row; the list itself
    // does hold posts here.
    tableIsEmpty = false;
    if (emptyTableLabel) {
      emptyTableLabel->setFrame(Rect(0, 0, tableView.bounds().width(), kLoadingRowHeight));
      emptyTableLabel->backgroundColor = platform::Color::clear();
    }
    cell->backgroundColor = platform::Color::clear();
    return cell;
  }
  if (static_cast<std::size_t>(indexPath.row) < wall_post_list.size()) return postCell(tableView, indexPath.row);
  // Read before loadMoreCell() builds cell1, or it would be false even on the first showing and
  // the next page would be asked for at once.
  bool firstTime = !cell1;
  auto cell = loadMoreCell();
  // Each new pass over the list's end asks for the next page by itself.
  if (!firstTime && !loadMoreRowInView_) loadMoreRows(nullptr);
  // Stays set until scrollViewDidScroll finds the row out of sight, so a reload with the row still
  // showing asks for nothing.
  loadMoreRowInView_ = true;
  return cell;
}

std::shared_ptr<platform::TableViewCell> WallPostVC::postCell(platform::TableView& tableView, int row) {
  auto cell = std::dynamic_pointer_cast<FanwallCell>(tableView.dequeueReusableCell(FanwallCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<FanwallCell>();
    // The picture is added once, when the cell is made; a reused cell finds it again by its tag
    // below.
    auto picture = std::make_shared<AsyncImageView>(Rect(13, 11, 56, 56));
    picture->tag = FanwallCell::kPictureTag;
    picture->highPirorityQueue = true;
    cell->contentView()->addSubview(picture);
    cell->delegate = sharedAs<platform::ViewController>();
  }
  const Value& record = wall_post_list[static_cast<std::size_t>(row)];
  cell->fanwallDO = record;
  cell->index = row;
  if (auto picture = std::dynamic_pointer_cast<AsyncImageView>(cell->contentView()->viewWithTag(FanwallCell::kPictureTag))) {
    std::string image = platform::stringValue(record, "image");
    // An empty address stays empty, since the size query alone would name no picture.
    picture->loadImageFromURL(image.empty() ? "" : image + "?width=100&height=100");
  }
  cell->setNeedsLayout();
  return cell;
}

std::shared_ptr<platform::TableViewCell> WallPostVC::loadMoreCell() {
  if (cell1) return cell1;
  const double width = masterTableView ? masterTableView->bounds().width() : wallChildViewSize().width;
  cell1 = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kLoadMoreReuseIdentifier);
  cell1->selectionStyle = platform::TableViewCellSelectionStyle::None;
  cell1->backgroundColor = platform::Color::red();
  auto background = std::make_shared<platform::View>(Rect(0, 0, width, kLoadMoreRowHeight));
  background->backgroundColor = platform::Color::red();
  background->alpha = 0.7;
  cell1->setBackgroundView(background);
  loadMoreButton = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                      Rect(10, 0, width - 20, defaultRowHeight));
  loadMoreButton->backgroundColor = platform::Color::whiteColor();
  loadMoreButton->setTitle(localizedString("Load More"));
  loadMoreButton->setTitleColor(platform::Color::black());
  loadMoreButton->alpha = 0.5;
  // The button is held by this controller and keeps the closure. Strong captures would make both
  // hold themselves alive, so the closure locks weak ones at each tap.
  std::weak_ptr<WallPostVC> weak = sharedAs<WallPostVC>();
  std::weak_ptr<platform::Button> button = loadMoreButton;
  loadMoreButton->addTarget(platform::ControlEvent::TouchUpInside, [weak, button] {
    if (auto self = weak.lock()) self->loadMoreRows(button.lock());
  });
  cell1->contentView()->addSubview(loadMoreButton);
  spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  spinner->setCenter(platform::Point{100, 23});
  spinner->hidesWhenStopped = true;
  cell1->contentView()->addSubview(spinner);
  return cell1;
}

void WallPostVC::scrollViewDidScroll(platform::ScrollView& scrollView) {
  PullToRefreshTableViewController::scrollViewDidScroll(scrollView);
  if (!masterTableView || &scrollView != masterTableView.get() || !loadMoreRowInView_) return;
  // Rows count from zero, so the load-more row's index equals the number of posts: 20 posts, row
  // 20.
  platform::IndexPath last{0, static_cast<int>(wall_post_list.size())};
  bool inView = false;
  for (const auto& path : masterTableView->indexPathsForVisibleRows()) inView = inView || path == last;
  // Gone from sight: the next time it shows is a new pass over the end.
  if (!inView) loadMoreRowInView_ = false;
}

// --- selection

void WallPostVC::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (showsLoadingRow() || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= wall_post_list.size()) return;
  const Value& record = wall_post_list[static_cast<std::size_t>(indexPath.row)];
  // The placeholder record stands for no real post, so there are no replies to open.
  if (platform::stringValue(record, "comment") == FanwallCell::kNoComments) return;
  auto replies = std::make_shared<RepliesController>();
  replies->tab_id = tab_id;
  replies->fanwall = record;
  replies->setTitle(localizedString("Replies"));
  replies->takeRowColours(*this);
  auto manager = delegate.lock();
  if (!manager) return;
  manager->moveToNextViewController(replies);
  replies->backgroundImage = backgroundImage;
}

}  // namespace zv
