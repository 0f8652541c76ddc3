#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Rows titled "s.r"; counts how many cells it had to make.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(std::vector<int> sections) : sections(std::move(sections)) {}
  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRowsInSection(TableView&, int s) override { return sections[static_cast<std::size_t>(s)]; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    ++asked;
    auto cell = t.dequeueReusableCell("Row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
      ++made;
    }
    cell->textLabel()->text = std::to_string(p.section) + "." + std::to_string(p.row);
    return cell;
  }
  std::string titleForHeaderInSection(TableView&, int s) override { return headers.count(s) ? headers[s] : ""; }
  std::string titleForFooterInSection(TableView&, int s) override { return footers.count(s) ? footers[s] : ""; }
  std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath p) override {
    heightsAsked.push_back(p);
    auto it = heights.find(p);
    if (it == heights.end()) return std::nullopt;
    return it->second;
  }
  void willMeasureRowsInSection(TableView&, int s, int count) override {
    readied.push_back({s, count, heightsAsked.size()});
  }
  std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath p) override {
    if (refuse == p) return std::nullopt;
    if (redirect && p == redirect->first) return redirect->second;
    return p;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
  void didDeselectRowAtIndexPath(TableView&, IndexPath p) override { deselected.push_back(p); }
  void commitEditingStyle(TableView&, TableViewCellEditingStyle style, IndexPath p) override {
    if (style == TableViewCellEditingStyle::Delete) {
      --sections[static_cast<std::size_t>(p.section)];
      deleted.push_back(p);
    }
  }

  std::vector<int> sections;
  std::map<int, std::string> headers, footers;
  std::map<IndexPath, double> heights;
  std::optional<IndexPath> refuse;
  std::optional<std::pair<IndexPath, IndexPath>> redirect;
  std::vector<IndexPath> selected, deselected, deleted, heightsAsked;
  struct Readied {
    int section, rows;
    std::size_t heightsAskedBefore;
    bool operator==(const Readied& o) const {
      return section == o.section && rows == o.rows && heightsAskedBefore == o.heightsAskedBefore;
    }
  };
  std::vector<Readied> readied;
  int asked = 0, made = 0;
};

std::shared_ptr<TableView> tableFor(const std::shared_ptr<Rows>& rows, Rect frame = Rect(0, 0, 320, 416)) {
  auto t = std::make_shared<TableView>(frame, TableViewStyle::Plain);
  t->setDataSource(rows);
  t->setDelegate(rows);
  t->reloadData();
  return t;
}

}  // namespace

TEST(TableView, TenThousandRowsMakeOnlyTheVisibleCells) {
  auto rows = std::make_shared<Rows>(std::vector<int>{10000});
  auto table = tableFor(rows);
  // 416 points of 44-point rows: rows 0..9, the tenth cut off.
  EXPECT_EQ(rows->asked, 10);
  EXPECT_EQ(table->visibleCells().size(), 10u);
  EXPECT_EQ(table->contentSize.height, 440000);

  table->setContentOffset({0, 44 * 5000 + 22});
  auto paths = table->indexPathsForVisibleRows();
  ASSERT_EQ(paths.size(), 10u);
  EXPECT_EQ(paths.front(), (IndexPath{0, 5000}));
  EXPECT_EQ(paths.back(), (IndexPath{0, 5009}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 5003})->textLabel()->text, "0.5003");
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), nullptr);
  // Cells that left the screen were reused; none beyond one screenful (and the row straddling the edge) was made.
  EXPECT_LE(rows->made, 11);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 5000}), Rect(0, 220000, 320, 44));
}

TEST(TableView, RowGeometryFollowsHeightsAndSectionHeaders) {
  auto rows = std::make_shared<Rows>(std::vector<int>{2, 3});
  rows->headers[1] = "Second";
  rows->heights[{0, 1}] = 100;
  auto table = tableFor(rows);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 0, 320, 44));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), Rect(0, 44, 320, 100));
  // Section 1 starts at 144 with a 22-point header.
  EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 144, 320, 22));
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect(0, 166, 320, 44));
  EXPECT_EQ(table->indexPathForRowAtPoint({5, 150}), std::nullopt);  // on the header
  EXPECT_EQ(table->indexPathForRowAtPoint({5, 120}), (IndexPath{0, 1}));
  EXPECT_EQ(table->indexPathForRowAtPoint({5, 211}), (IndexPath{1, 1}));
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 3}), Rect());
  ASSERT_NE(table->headerViewForSection(1), nullptr);
  EXPECT_EQ(table->headerViewForSection(0), nullptr);
}

TEST(TableView, ReloadingARowMovesEverythingAfterIt) {
  auto rows = std::make_shared<Rows>(std::vector<int>{3, 2});
  rows->headers = {{0, "First"}, {1, "Second"}};
  rows->footers[0] = "End";
  auto table = tableFor(rows);
  // 22 header, rows at 22/66/110, footer 154..176, second header 176, rows at 198/242.
  ASSERT_EQ(table->rectForRowAtIndexPath({1, 1}), Rect(0, 242, 320, 44));

  rows->heights[{0, 1}] = 100;
  table->reloadRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::None);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 22, 320, 44));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), Rect(0, 66, 320, 100));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 166, 320, 44));
  EXPECT_EQ(table->rectForSection(0), Rect(0, 0, 320, 232));
  EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 232, 320, 22));
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}), Rect(0, 298, 320, 44));
  EXPECT_EQ(table->contentSize.height, 342);
  // The cells on screen and the section views sit where the rows now are.
  ASSERT_NE(table->cellForRowAtIndexPath({1, 1}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 1})->frame(), Rect(0, 298, 320, 44));
  ASSERT_NE(table->cellForRowAtIndexPath({0, 1}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), Rect(0, 66, 320, 100));
  ASSERT_NE(table->footerViewForSection(0), nullptr);
  EXPECT_EQ(table->footerViewForSection(0)->frame().minY(), 210);
  ASSERT_NE(table->headerViewForSection(1), nullptr);
  EXPECT_EQ(table->headerViewForSection(1)->frame().minY(), 232);

  // Shrinking it back, and a row gone to zero height, which takes no room and no cell.
  rows->heights[{0, 1}] = 0;
  table->reloadRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::None);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 66, 320, 44));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), nullptr);
  EXPECT_EQ(table->contentSize.height, 242);
  EXPECT_EQ(table->indexPathForRowAtPoint({5, 66}), (IndexPath{0, 2}));

  // A data source whose row count changed underneath gets its whole geometry again.
  rows->sections[1] = 4;
  table->reloadRowsAtIndexPaths({{1, 0}}, TableViewRowAnimation::None);
  EXPECT_EQ(table->numberOfRowsInSection(1), 4);
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 3}), Rect(0, 286, 320, 44));
}

TEST(TableView, APointFindsItsRowAcrossManySections) {
  // 2,000 sections of three 30-point rows under a 22-point header: 112 points each,
  // below a 50-point table header.
  auto rows = std::make_shared<Rows>(std::vector<int>(2000, 3));
  for (int s = 0; s < 2000; ++s) rows->headers[s] = "S" + std::to_string(s);
  for (int s = 0; s < 2000; ++s)
    for (int r = 0; r < 3; ++r) rows->heights[{s, r}] = 30;
  rows->sections[7] = 0;  // an empty section: its header only, 22 points
  auto table = tableFor(rows);
  table->setTableHeaderView(std::make_shared<View>(Rect(0, 0, 320, 50)));
  auto top = [](int s) { return 50.0 + 112 * s - (s > 7 ? 90 : 0); };
  struct Case {
    double y;
    std::optional<IndexPath> hit;
  };
  for (auto c : std::vector<Case>{
           {-1, std::nullopt},
           {10, std::nullopt},                    // the table header
           {50, std::nullopt},                    // section 0's header
           {72, IndexPath{0, 0}},                 // its first row's top edge
           {101.9, IndexPath{0, 0}},
           {102, IndexPath{0, 1}},
           {top(1) - 0.1, IndexPath{0, 2}},
           {top(1) + 21, std::nullopt},
           {top(7) + 10, std::nullopt},           // the empty section's header
           {top(8) + 22, IndexPath{8, 0}},
           {top(1234) + 22 + 65, IndexPath{1234, 2}},
           {top(1999) + 111, IndexPath{1999, 2}},
           {top(2000), std::nullopt},             // past the end
       }) {
    EXPECT_EQ(table->indexPathForRowAtPoint({5, c.y}), c.hit) << c.y;
  }
  EXPECT_EQ(table->contentSize.height, top(2000));

  // Scrolled deep: the cells are that section's, its header pinned at the top edge.
  table->setContentOffset({0, top(1500) + 40});
  auto paths = table->indexPathsForVisibleRows();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), (IndexPath{1500, 0}));
  ASSERT_NE(table->headerViewForSection(1500), nullptr);
  EXPECT_EQ(table->headerViewForSection(1500)->frame().minY(), top(1500) + 40);
  EXPECT_EQ(table->headerViewForSection(0), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({1501, 1})->frame(), Rect(0, top(1501) + 52, 320, 30));
}

TEST(TableView, UserSelectionAsksTheDelegateFirst) {
  auto rows = std::make_shared<Rows>(std::vector<int>{5});
  auto table = tableFor(rows);
  table->userSelectRow({0, 1});
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());

  rows->refuse = IndexPath{0, 2};
  table->userSelectRow({0, 2});
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));

  rows->redirect = std::make_pair(IndexPath{0, 3}, IndexPath{0, 4});
  table->userSelectRow({0, 3});
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 1}, {0, 4}}));
  EXPECT_EQ(rows->deselected, (std::vector<IndexPath>{{0, 1}}));

  table->allowsSelection = false;
  table->userSelectRow({0, 0});
  EXPECT_EQ(rows->selected.size(), 2u);
}

TEST(TableView, ReloadWithFewerRowsPullsTheOffsetBackIntoTheContent) {
  auto rows = std::make_shared<Rows>(std::vector<int>{100});
  auto table = tableFor(rows);
  table->setContentOffset({0, 3000});
  rows->sections[0] = 12;  // 528 points of content
  table->reloadData();
  EXPECT_EQ(table->contentOffset().y, 528 - 416);
  auto paths = table->indexPathsForVisibleRows();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.back(), (IndexPath{0, 11}));
}

TEST(TableView, ReloadRowsAsksOnlyForThoseRows) {
  auto rows = std::make_shared<Rows>(std::vector<int>{5});
  auto table = tableFor(rows);
  int before = rows->asked;
  table->reloadRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::None);
  EXPECT_EQ(rows->asked, before + 1);
}

// A section's rows may be readied together, before the first is measured,
// each time the table is filled; an empty section, or one row reloaded,
// readies nothing.
TEST(TableView, ASectionsRowsAreReadiedBeforeTheyAreMeasured) {
  auto rows = std::make_shared<Rows>(std::vector<int>{3, 0, 2});
  auto table = tableFor(rows);
  using R = Rows::Readied;
  EXPECT_EQ(rows->readied, (std::vector<R>{{0, 3, 0}, {2, 2, 3}}));
  table->reloadRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::None);
  EXPECT_EQ(rows->readied.size(), 2u);
  rows->sections = {1};
  table->reloadData();
  EXPECT_EQ(rows->readied.back(), (R{0, 1, rows->heightsAsked.size() - 1}));
}

TEST(TableView, InsertedRowsAreTheOnlyOnesMeasuredAndEverythingElseStandsAsAFreshTableHasIt) {
  auto rows = std::make_shared<Rows>(std::vector<int>{3, 400});
  rows->headers[1] = "Second";
  auto table = tableFor(rows);
  table->selectRowAtIndexPath(IndexPath{0, 2}, false, TableViewScrollPosition::None);
  // Two rows into the first section (one in the middle, one at its end) and
  // one at the second's end; the new rows are taller.
  rows->sections = {5, 401};
  rows->heights = {{{0, 1}, 60}, {{0, 4}, 70}, {{1, 400}, 80}};
  rows->heightsAsked.clear();
  table->insertRowsAtIndexPaths({{1, 400}, {0, 4}, {0, 1}}, TableViewRowAnimation::None);
  EXPECT_EQ(rows->heightsAsked, (std::vector<IndexPath>{{0, 1}, {0, 4}, {1, 400}}));

  auto fresh = tableFor(rows);
  for (IndexPath p : {IndexPath{0, 0}, IndexPath{0, 1}, IndexPath{0, 2}, IndexPath{0, 4}, IndexPath{1, 0},
                      IndexPath{1, 399}, IndexPath{1, 400}})
    EXPECT_EQ(table->rectForRowAtIndexPath(p), fresh->rectForRowAtIndexPath(p)) << p.section << "." << p.row;
  EXPECT_EQ(table->rectForHeaderInSection(1), fresh->rectForHeaderInSection(1));
  EXPECT_EQ(table->contentSize.height, fresh->contentSize.height);
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3})) << "the selection follows its row";
  auto cell = table->cellForRowAtIndexPath({0, 1});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text, "0.1") << "the cells on screen show their rows' new places";

  // Counts that moved by more than the rows named: everything is asked again.
  rows->sections = {7, 401};
  rows->heightsAsked.clear();
  table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::None);
  EXPECT_EQ(rows->heightsAsked.size(), 7u + 401u);
  EXPECT_EQ(table->numberOfRowsInSection(0), 7);
}

// A list's pages added at its end, above its row that asks for more and a
// section after it, page after page across the sizes where the table's sums
// of heights change shape: each page's rows are the only ones measured, and
// every row, the selection and the content stand where a fresh table has them.
TEST(TableView, PagesAddedAtTheEndStandAsInAFreshTable) {
  auto rows = std::make_shared<Rows>(std::vector<int>{2, 2, 1});
  rows->headers[1] = "Posts";
  rows->footers[1] = "End of the page";
  rows->headers[2] = "About";
  auto heights = [&rows] {
    rows->heights.clear();
    const int more = rows->sections[1] - 1;
    for (int row = 0; row < more; ++row) rows->heights[{1, row}] = 30 + (row * 7) % 23 + 0.25 * (row % 3);
    rows->heights[{1, more}] = 44;
  };
  heights();
  auto table = tableFor(rows);
  table->selectRowAtIndexPath(IndexPath{1, 1}, false, TableViewScrollPosition::None);
  for (int page : {1, 3, 1, 4, 9, 17, 2}) {
    SCOPED_TRACE(rows->sections[1]);
    const int more = rows->sections[1] - 1;
    std::vector<IndexPath> added;
    for (int i = 0; i < page; ++i) added.push_back({1, more + i});
    rows->sections[1] += page;
    heights();
    rows->heightsAsked.clear();
    table->insertRowsAtIndexPaths(added, TableViewRowAnimation::None);
    EXPECT_EQ(rows->heightsAsked, added);
    auto fresh = tableFor(rows);
    for (int row = 0; row < rows->sections[1]; ++row)
      ASSERT_EQ(table->rectForRowAtIndexPath({1, row}), fresh->rectForRowAtIndexPath({1, row})) << row;
    EXPECT_EQ(table->rectForHeaderInSection(2), fresh->rectForHeaderInSection(2));
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}), fresh->rectForRowAtIndexPath({2, 0}));
    EXPECT_EQ(table->contentSize.height, fresh->contentSize.height);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, more + page})) << "the selection follows its row";
  }
}

TEST(TableView, SwipeToDeleteCommitsThroughTheDataSource) {
  auto rows = std::make_shared<Rows>(std::vector<int>{3});
  auto table = tableFor(rows);
  EXPECT_TRUE(table->userDeleteRow({0, 1}));
  EXPECT_EQ(rows->deleted, (std::vector<IndexPath>{{0, 1}}));
  table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_FALSE(table->userDeleteRow({0, 5}));
}

TEST(TableView, AGoneDataSourceLeavesAnEmptyTable) {
  auto rows = std::make_shared<Rows>(std::vector<int>{3});
  auto table = tableFor(rows);
  rows.reset();
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 0);
  EXPECT_TRUE(table->visibleCells().empty());
  table->userSelectRow({0, 0});
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST(TableView, CellStylesLayOutTheirLabels) {
  struct Case {
    TableViewCellStyle style;
    bool hasDetail;
  };
  for (auto c : {Case{TableViewCellStyle::Default, false}, Case{TableViewCellStyle::Subtitle, true},
                 Case{TableViewCellStyle::Value1, true}, Case{TableViewCellStyle::Value2, true}}) {
    auto cell = std::make_shared<TableViewCell>(c.style, "x");
    EXPECT_EQ(cell->detailTextLabel() != nullptr, c.hasDetail);
    cell->textLabel()->text = "Title";
    if (cell->detailTextLabel()) cell->detailTextLabel()->text = "Detail";
    cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().width(), 300);
    Rect t = cell->textLabel()->frame();
    EXPECT_GT(t.width(), 0);
    EXPECT_LE(t.maxX(), 300);
    if (cell->detailTextLabel()) {
      Rect d = cell->detailTextLabel()->frame();
      EXPECT_FALSE(d.intersects(t)) << static_cast<int>(c.style);
    }
  }
}

namespace {

// Many short sections, some without a header, some with a footer, one empty.
std::shared_ptr<Rows> shortSections() {
  std::vector<int> counts;
  for (int s = 0; s < 300; ++s) counts.push_back(s % 4);  // 0 to 3 rows
  auto rows = std::make_shared<Rows>(counts);
  for (int s = 0; s < 300; ++s) {
    if (s % 5 != 3) rows->headers[s] = "Section " + std::to_string(s);
    if (s % 7 == 0) rows->footers[s] = "End of " + std::to_string(s);
  }
  return rows;
}

std::shared_ptr<Window> windowShowing(const std::shared_ptr<TableView>& table) {
  auto window = std::make_shared<Window>();
  window->addSubview(table);
  window->makeKeyAndVisible();
  return window;
}

}  // namespace

// A table scrolled step by step reuses its section views as sections come
// and go: at each stop it shows exactly what a table opened at that offset
// shows (the same rows and headers, in the same places and order).
TEST(TableView, ScrolledSectionsShowWhatAFreshTableShows) {
  for (auto style : {TableViewStyle::Plain, TableViewStyle::Grouped}) {
    auto rows = shortSections();
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 416), style);
    table->setDataSource(rows);
    table->setDelegate(rows);
    auto window = windowShowing(table);
    Driver driver;
    // A finger moving up reveals rows further down; a page, a little, back up, a long fling.
    for (double dy : {416.0, 416.0, 30.0, 7.5, -200.0, -416.0, 5000.0, 416.0, -3000.0, 120.0}) {
      window->makeKeyAndVisible();
      ASSERT_TRUE(driver.scroll(table, 0, dy));
      const std::string scrolled = driver.tree();

      auto freshRows = shortSections();
      auto fresh = std::make_shared<TableView>(Rect(0, 0, 320, 416), style);
      fresh->setDataSource(freshRows);
      fresh->setDelegate(freshRows);
      auto freshWindow = windowShowing(fresh);
      fresh->layoutIfNeeded();
      fresh->setContentOffset(table->contentOffset());
      EXPECT_EQ(scrolled, driver.tree()) << "style " << static_cast<int>(style) << " after " << dy;
    }
  }
}

// A layout pass after the table was scrolled and then changed from outside
// (a view added in front of its headers, its header view grown) still puts
// the headers in front and moves the rows under the grown header.
TEST(TableView, ALayoutPassAfterOutsideChangesTilesAgain) {
  auto rows = shortSections();
  auto table = tableFor(rows);
  auto window = windowShowing(table);
  table->setContentOffset({0, 300});
  table->layoutIfNeeded();
  const auto lastHeader = table->subviews().back();
  ASSERT_NE(table->headerViewForSection(table->indexPathsForVisibleRows().back().section), nullptr);

  auto overlay = std::make_shared<View>(Rect(0, 300, 320, 10));
  table->addSubview(overlay);
  EXPECT_EQ(table->subviews().back(), overlay);
  table->layoutIfNeeded();
  EXPECT_EQ(table->subviews().back(), lastHeader) << "the headers stand in front again";
  EXPECT_EQ(overlay->superviewPointer(), table.get());

  auto tableHeader = std::make_shared<View>(Rect(0, 0, 320, 40));
  table->setTableHeaderView(tableHeader);
  table->setContentOffset({0, 0});
  table->layoutIfNeeded();
  auto firstRow = table->cellForRowAtIndexPath({1, 0});
  ASSERT_NE(firstRow, nullptr);
  const double before = firstRow->frame().minY();
  tableHeader->setFrame(Rect(0, 0, 320, 100));
  table->layoutIfNeeded();
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->frame().minY(), before + 60);
}

// Section views placed on a scroll step stand where the table's own section
// geometry puts them: every section on screen with a title has its header
// (pinned under the top edge in plain tables while its rows pass beneath)
// and its footer below its last row, and no other section has either.
// Rows of different heights, empty sections, untitled ones and a long
// section taller than the screen.
TEST(TableView, SectionViewsOnAScrollStepStandWhereTheGeometrySays) {
  std::vector<int> counts;
  for (int s = 0; s < 120; ++s) counts.push_back(s == 40 ? 30 : s % 5);
  auto makeRows = [&] {
    auto rows = std::make_shared<Rows>(counts);
    for (int s = 0; s < 120; ++s) {
      if (s % 4 != 1) rows->headers[s] = "Section " + std::to_string(s);
      if (s % 3 == 0) rows->footers[s] = "End of " + std::to_string(s);
      for (int r = 0; r < counts[static_cast<std::size_t>(s)]; ++r)
        rows->heights[{s, r}] = 18 + (s * 7 + r * 13) % 50 + (r % 2 ? 0.25 : 0.5);
    }
    return rows;
  };
  for (auto style : {TableViewStyle::Plain, TableViewStyle::Grouped}) {
    auto rows = makeRows();
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 416), style);
    table->setDataSource(rows);
    table->setDelegate(rows);
    auto window = windowShowing(table);
    Driver driver;
    for (double dy : {300.0, 416.0, 33.0, 1500.0, 416.0, 416.0, -90.0, 2600.0, -4000.0, 100000.0, -250.0}) {
      window->makeKeyAndVisible();
      ASSERT_TRUE(driver.scroll(table, 0, dy));
      const Rect visible = table->bounds();
      for (int s = 0; s < table->numberOfSections(); ++s) {
        const Rect section = table->rectForSection(s);
        const double headerHeight = table->rectForHeaderInSection(s).height();
        const double footerHeight = rows->footers.count(s) ? table->sectionFooterHeight : 0;
        const double rowsBottom = section.maxY() - footerHeight;
        const bool onScreen = section.minY() < visible.maxY() && section.maxY() > visible.minY();
        const std::string where = "style " + std::to_string(static_cast<int>(style)) + ", section " +
                                  std::to_string(s) + ", offset " + std::to_string(visible.minY());

        auto header = table->headerViewForSection(s);
        if (!onScreen || !rows->headers.count(s)) {
          EXPECT_EQ(header, nullptr) << where;
        } else {
          ASSERT_NE(header, nullptr) << where;
          double y = section.minY();
          if (style == TableViewStyle::Plain)
            y = std::clamp(visible.minY(), section.minY(), std::max(section.minY(), rowsBottom - headerHeight));
          EXPECT_EQ(header->frame(), Rect(0, y, 320, headerHeight)) << where;
          EXPECT_EQ(header->superviewPointer(), table.get()) << where;
        }
        auto footer = table->footerViewForSection(s);
        if (!onScreen || !rows->footers.count(s)) {
          EXPECT_EQ(footer, nullptr) << where;
        } else {
          ASSERT_NE(footer, nullptr) << where;
          EXPECT_EQ(footer->frame(), Rect(0, rowsBottom, 320, footerHeight)) << where;
        }
      }
    }
  }
}
