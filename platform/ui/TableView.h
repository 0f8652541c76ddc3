// A scrolling list of sections of rows. Row geometry is computed from the
// data source and delegate on reload and kept as running sums, so reloading
// one row and finding the row under a point cost the logarithm of the row
// count, not a pass over every row; only the cells whose rows intersect
// the visible bounds exist, and cells leaving the screen wait in a pool per
// reuse identifier for dequeueReusableCell.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/MainThread.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform {

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle };

class TableView : public ScrollView {
 public:
  ZV_CLASS_NAME(TableView, ScrollView)
  explicit TableView(TableViewStyle style = TableViewStyle::Plain);
  TableView(Rect frame, TableViewStyle style);

  TableViewStyle style() const { return style_; }
  // Tables are main-thread only, as every view; builds with thread checks
  // (the default) check these calls and name the caller.
  void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource, platform::SourceLocation where = platform::SourceLocation::current());
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // Also the scroll delegate.
  void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate, platform::SourceLocation where = platform::SourceLocation::current());
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

  // Asks the data source again for everything; visible cells go back to the pool.
  void reloadData(platform::SourceLocation where = platform::SourceLocation::current());
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation,
                              platform::SourceLocation where = platform::SourceLocation::current());
  void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation, platform::SourceLocation where = platform::SourceLocation::current());
  // The data source has already added the rows: only their heights are
  // asked for, and the cells on screen again. Anything else changed as well
  // (other counts) reloads everything.
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation,
                              platform::SourceLocation where = platform::SourceLocation::current());
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation,
                              platform::SourceLocation where = platform::SourceLocation::current());
  void beginUpdates(platform::SourceLocation where = platform::SourceLocation::current());
  void endUpdates(platform::SourceLocation where = platform::SourceLocation::current());

  // A pooled cell of this identifier (after prepareForReuse), or null.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, platform::SourceLocation where = platform::SourceLocation::current());

  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfRowsInSection(int section) const;
  Rect rectForRowAtIndexPath(IndexPath path) const;
  Rect rectForSection(int section) const;
  Rect rectForHeaderInSection(int section) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
  // Null when the row is not visible.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated,
                              platform::SourceLocation where = platform::SourceLocation::current());

  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  // Programmatic: the delegate is not told.
  void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position,
                            platform::SourceLocation where = platform::SourceLocation::current());
  void deselectRowAtIndexPath(IndexPath path, bool animated, platform::SourceLocation where = platform::SourceLocation::current());
  // A tap on the row: asks willSelect, then selects and tells didSelect.
  // False when the table takes no selection or willSelect refused it.
  bool userSelectRow(IndexPath path);
  // The detail-disclosure accessory of a visible cell was tapped.
  void userTappedAccessory(const TableViewCell& cell);
  // Swipe-to-delete and confirm: commits the delete through the data source
  // when the row is editable with the delete style. False when refused.
  bool userDeleteRow(IndexPath path);

  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableFooterView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  // The visible header (or footer) view of a section, or null.
  std::shared_ptr<View> headerViewForSection(int section) const;
  std::shared_ptr<View> footerViewForSection(int section) const;

  void setEditing(bool editing, bool animated = false);
  bool isEditing() const { return editing_; }

  void layoutSubviews() override;
  std::size_t pooledCellCount() const;

  double rowHeight = 44;
  double sectionHeaderHeight = 22;
  double sectionFooterHeight = 22;
  TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor = Color::rgba(0.88, 0.88, 0.88);
  bool allowsSelection = true;
  bool allowsSelectionDuringEditing = false;

 protected:
  void boundsDidChange() override;

 private:
  // The content is a run of slots, per section: its header, its rows, its
  // footer. Slot heights sit in a Fenwick tree for prefix sums.
  struct SectionGeometry {
    std::size_t firstSlot = 0;  // the header's slot
    int rows = 0;
    std::string headerTitle, footerTitle;
    std::shared_ptr<View> customHeader, customFooter;
    std::size_t rowSlot(int row) const { return firstSlot + 1 + static_cast<std::size_t>(row); }
    std::size_t footerSlot() const { return firstSlot + 1 + static_cast<std::size_t>(rows); }
  };
  class SlotHeights {
   public:
    void assign(std::vector<double> heights);
    void set(std::size_t slot, double height);
    // A slot added after the last, and the last taken off: each costs the
    // tree's depth, not its size.
    void pushBack(double height);
    void popBack();
    double at(std::size_t slot) const { return heights_[slot]; }
    std::size_t size() const { return heights_.size(); }
    // Sum of the slots before slot.
    double before(std::size_t slot) const;
    double total() const { return before(heights_.size()); }
    // The slot holding offset y (a zero-height slot holds nothing); size() past the end.
    std::size_t slotAt(double y) const;

   private:
    std::vector<double> heights_, tree_;  // tree_ is one-based
  };
  double sectionTop(int section) const;
  double sectionHeight(int section) const;
  double contentTop() const;
  int sectionOfSlot(std::size_t slot) const;
  void updateContentHeight();
  void computeGeometry();
  // The rows inserted into the geometry as it stands; false when the data
  // source's counts say more changed.
  bool insertIntoGeometry(std::vector<IndexPath> paths);
  void tile();
  // What a tiling pass depends on beyond the visible rows' own state: a
  // layout pass that finds it unchanged since the last pass has nothing to do.
  struct TileInputs {
    Rect bounds, headerFrame, footerFrame, backgroundFrame;
    std::uint64_t geometryChanges = 0, subviewChanges = 0;
    bool operator==(const TileInputs&) const = default;
  };
  TileInputs tileInputs() const;
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  double sideInset() const { return style_ == TableViewStyle::Grouped ? 10 : 0; }
  // A section's header or footer view on screen; `label` is set only for
  // the table's own label views (a delegate's view is never used again).
  struct SectionView {
    int section = 0;
    std::shared_ptr<View> view;
    std::shared_ptr<Label> label;
  };
  using SectionViews = std::vector<SectionView>;  // in section order
  // A section met by the last tiling walk: where it starts, and where its
  // rows end when the walk reached its footer (the others ask the sums).
  struct ShownSection {
    int section = 0;
    double top = 0, rowsBottom = 0;
    bool rowsBottomKnown = false;
  };
  SectionView makeSectionLabelView(const std::string& title, bool header);
  SectionView takeSectionLabelView(const std::string& title, bool header);
  void placeSectionViews(Rect visible, bool header);
  void placeHeaderFooters(Rect visible);
  bool sectionViewsInFront() const;
  void bringSectionViewsToFront();

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  std::vector<SectionGeometry> sections_;
  SlotHeights slots_;
  bool loaded_ = false;
  bool tiling_ = false;
  std::uint64_t geometryChanges_ = 0;
  std::optional<TileInputs> tiledWith_;
  int updateDepth_ = 0;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  SectionViews headerViews_, footerViews_;
  std::vector<SectionView> labelViewPool_[2];  // headers, footers
  std::vector<ShownSection> shownSections_;
  // Scratch of one placing pass, kept for its capacity: the views being
  // placed; the table's own label views of the last pass, still in the
  // tree in section order, handed in that order to the sections shown now
  // (the first `labelViewsTaken_` are taken); the views to stand in front
  // of the cells.
  SectionViews placing_, labelViews_;
  std::size_t labelViewsTaken_ = 0;
  std::vector<const std::shared_ptr<View>*> front_;
  struct FrontOrder {
    std::ptrdiff_t at = -1;  // in the subviews, -1 when not among them
    std::size_t chain = 0, previous = SIZE_MAX;
    bool stays = false;
  };
  std::vector<FrontOrder> frontOrder_;
  std::optional<IndexPath> selected_;
  std::shared_ptr<View> tableHeaderView_, tableFooterView_, backgroundView_;
  bool editing_ = false;
};

}  // namespace platform
