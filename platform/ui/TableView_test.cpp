#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <map>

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
  std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath p) override {
    auto it = heights.find(p);
    if (it == heights.end()) return std::nullopt;
    return it->second;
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
  std::map<int, std::string> headers;
  std::map<IndexPath, double> heights;
  std::optional<IndexPath> refuse;
  std::optional<std::pair<IndexPath, IndexPath>> redirect;
  std::vector<IndexPath> selected, deselected, deleted;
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
