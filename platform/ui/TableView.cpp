#include "platform/ui/TableView.h"

#include <algorithm>

namespace platform {

TableView::TableView(TableViewStyle style) : style_(style) {
  backgroundColor = style == TableViewStyle::Grouped ? Color::rgba(0.84, 0.85, 0.88) : Color::whiteColor();
}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  backgroundColor = style == TableViewStyle::Grouped ? Color::rgba(0.84, 0.85, 0.88) : Color::whiteColor();
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource, platform::SourceLocation where) {
  requireMainThread("A table view", where);
  dataSource_ = dataSource;
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate, platform::SourceLocation where) {
  requireMainThread("A table view", where);
  delegate_ = delegate;
  ScrollView::setDelegate(delegate);
}

int TableView::numberOfRowsInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return sections_[static_cast<std::size_t>(section)].rows;
}

// --- geometry

void TableView::SlotHeights::assign(std::vector<double> heights) {
  heights_ = std::move(heights);
  tree_.assign(heights_.size() + 1, 0.0);
  // Linear build: each node passes its sum up to its parent once.
  for (std::size_t i = 1; i < tree_.size(); ++i) {
    tree_[i] += heights_[i - 1];
    std::size_t parent = i + (i & (~i + 1));
    if (parent < tree_.size()) tree_[parent] += tree_[i];
  }
}

void TableView::SlotHeights::set(std::size_t slot, double height) {
  double delta = height - heights_[slot];
  if (delta == 0) return;
  heights_[slot] = height;
  for (std::size_t i = slot + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

void TableView::SlotHeights::pushBack(double height) {
  heights_.push_back(height);
  // Node i sums the slots (i - lowbit(i), i]: the new one and those before it in its range.
  const std::size_t i = heights_.size();
  const std::size_t from = i - (i & (~i + 1));
  tree_.push_back(height + before(i - 1) - before(from));
}

void TableView::SlotHeights::popBack() {
  // No node of an earlier slot sums a later one.
  heights_.pop_back();
  tree_.pop_back();
}

double TableView::SlotHeights::before(std::size_t slot) const {
  double sum = 0;
  for (std::size_t i = std::min(slot, heights_.size()); i > 0; i -= i & (~i + 1)) sum += tree_[i];
  return sum;
}

std::size_t TableView::SlotHeights::slotAt(double y) const {
  // The most slots whose sum stays at or below y: the next slot holds y.
  std::size_t pos = 0;
  std::size_t step = 1;
  while (step * 2 < tree_.size()) step *= 2;
  for (; step > 0; step /= 2) {
    if (pos + step < tree_.size() && tree_[pos + step] <= y) {
      pos += step;
      y -= tree_[pos];
    }
  }
  return pos;
}

double TableView::contentTop() const { return tableHeaderView_ ? tableHeaderView_->frame().height() : 0; }

double TableView::sectionTop(int section) const {
  return contentTop() + slots_.before(sections_[static_cast<std::size_t>(section)].firstSlot);
}

double TableView::sectionHeight(int section) const {
  auto& g = sections_[static_cast<std::size_t>(section)];
  return slots_.before(g.footerSlot() + 1) - slots_.before(g.firstSlot);
}

int TableView::sectionOfSlot(std::size_t slot) const {
  auto it = std::upper_bound(sections_.begin(), sections_.end(), slot,
                             [](std::size_t s, const SectionGeometry& g) { return s < g.firstSlot; });
  return static_cast<int>(it - sections_.begin()) - 1;
}

void TableView::updateContentHeight() {
  double footerHeight = tableFooterView_ ? tableFooterView_->frame().height() : 0;
  contentSize = {bounds().width(), contentTop() + slots_.total() + footerHeight};
}

void TableView::computeGeometry() {
  ++geometryChanges_;
  sections_.clear();
  auto ds = dataSource();
  auto dg = delegate();
  int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  sections_.reserve(static_cast<std::size_t>(count));
  std::vector<double> heights;
  for (int s = 0; s < count; ++s) {
    SectionGeometry g;
    g.firstSlot = heights.size();
    g.rows = std::max(0, ds->numberOfRowsInSection(*this, s));
    g.headerTitle = ds->titleForHeaderInSection(*this, s);
    g.footerTitle = ds->titleForFooterInSection(*this, s);
    if (dg) {
      g.customHeader = dg->viewForHeaderInSection(*this, s);
      g.customFooter = dg->viewForFooterInSection(*this, s);
    }
    auto header = dg ? dg->heightForHeaderInSection(*this, s) : std::nullopt;
    auto footer = dg ? dg->heightForFooterInSection(*this, s) : std::nullopt;
    heights.push_back(std::max(0.0, header.value_or(g.customHeader || !g.headerTitle.empty() ? sectionHeaderHeight : 0)));
    if (dg && g.rows > 0) dg->willMeasureRowsInSection(*this, s, g.rows);
    for (int r = 0; r < g.rows; ++r) {
      auto h = dg ? dg->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
      heights.push_back(std::max(0.0, h.value_or(rowHeight)));
    }
    heights.push_back(std::max(0.0, footer.value_or(g.customFooter || !g.footerTitle.empty() ? sectionFooterHeight : 0)));
    sections_.push_back(std::move(g));
  }
  slots_.assign(std::move(heights));
  updateContentHeight();
}

Rect TableView::rectForSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return Rect();
  return Rect(0, sectionTop(section), bounds().width(), sectionHeight(section));
}

Rect TableView::rectForHeaderInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return Rect();
  return Rect(0, sectionTop(section), bounds().width(), slots_.at(sections_[static_cast<std::size_t>(section)].firstSlot));
}

Rect TableView::rectForRowAtIndexPath(IndexPath p) const {
  if (p.section < 0 || p.section >= numberOfSections()) return Rect();
  auto& g = sections_[static_cast<std::size_t>(p.section)];
  if (p.row < 0 || p.row >= g.rows) return Rect();
  std::size_t slot = g.rowSlot(p.row);
  double inset = sideInset();
  return Rect(inset, contentTop() + slots_.before(slot), bounds().width() - 2 * inset, slots_.at(slot));
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  double y = p.y - contentTop();
  if (y < 0) return std::nullopt;
  std::size_t slot = slots_.slotAt(y);
  if (slot >= slots_.size()) return std::nullopt;
  int s = sectionOfSlot(slot);
  if (s < 0) return std::nullopt;
  auto& g = sections_[static_cast<std::size_t>(s)];
  // Headers and footers are no rows.
  if (slot == g.firstSlot || slot == g.footerSlot()) return std::nullopt;
  return IndexPath{s, static_cast<int>(slot - g.firstSlot - 1)};
}

// --- loading and tiling

void TableView::reloadData(platform::SourceLocation where) {
  requireMainThread("A table view", where);
  for (auto& [path, cell] : visible_) enqueue(cell);
  visible_.clear();
  for (auto& v : headerViews_) v.view->removeFromSuperview();
  for (auto& v : footerViews_) v.view->removeFromSuperview();
  headerViews_.clear();
  footerViews_.clear();
  selected_.reset();
  computeGeometry();
  loaded_ = true;
  // Fewer rows than before must not leave the view past the content's end.
  Point max = maxContentOffset();
  Point o = contentOffset();
  if (o.y > max.y) setBounds(Rect(o.x, max.y, bounds().width(), bounds().height()));
  tile();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation, platform::SourceLocation where) {
  requireMainThread("A table view", where);
  for (auto& p : paths) {
    auto it = visible_.find(p);
    if (it == visible_.end()) continue;
    enqueue(it->second);
    visible_.erase(it);
  }
  auto ds = dataSource();
  auto dg = delegate();
  // Only the named rows change height; a data source whose counts moved
  // underneath needs the whole geometry again.
  bool sameShape = ds && ds->numberOfSectionsInTableView(*this) == numberOfSections();
  for (auto& p : paths) {
    if (!sameShape) break;
    if (p.section < 0 || p.section >= numberOfSections()) continue;
    sameShape = ds->numberOfRowsInSection(*this, p.section) == sections_[static_cast<std::size_t>(p.section)].rows;
  }
  if (!sameShape) {
    computeGeometry();
  } else {
    for (auto& p : paths) {
      if (p.section < 0 || p.section >= numberOfSections()) continue;
      auto& g = sections_[static_cast<std::size_t>(p.section)];
      if (p.row < 0 || p.row >= g.rows) continue;
      auto h = dg ? dg->heightForRowAtIndexPath(*this, p) : std::nullopt;
      slots_.set(g.rowSlot(p.row), std::max(0.0, h.value_or(rowHeight)));
    }
    ++geometryChanges_;
    updateContentHeight();
  }
  tile();
}

void TableView::reloadSections(const std::vector<int>&, TableViewRowAnimation, platform::SourceLocation where) { reloadData(where); }

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation, platform::SourceLocation where) {
  requireMainThread("A table view", where);
  if (updateDepth_ > 0) return;
  if (!loaded_ || !insertIntoGeometry(paths)) {
    reloadData(where);
    return;
  }
  // The rows under the cells on screen have moved: the cells are asked for again.
  for (auto& [path, cell] : visible_) enqueue(cell);
  visible_.clear();
  tile();
}

bool TableView::insertIntoGeometry(std::vector<IndexPath> paths) {
  auto ds = dataSource();
  if (!ds || paths.empty() || ds->numberOfSectionsInTableView(*this) != numberOfSections()) return false;
  std::sort(paths.begin(), paths.end());
  if (std::adjacent_find(paths.begin(), paths.end()) != paths.end()) return false;
  std::vector<int> added(sections_.size(), 0);
  for (auto& p : paths) {
    if (p.section < 0 || p.section >= numberOfSections() || p.row < 0) return false;
    ++added[static_cast<std::size_t>(p.section)];
  }
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    if (!added[s]) continue;
    const int rows = ds->numberOfRowsInSection(*this, static_cast<int>(s));
    if (rows != sections_[s].rows + added[s]) return false;
  }
  for (auto& p : paths)
    if (p.row >= sections_[static_cast<std::size_t>(p.section)].rows + added[static_cast<std::size_t>(p.section)])
      return false;
  auto dg = delegate();
  auto heightOf = [&](IndexPath path) {
    auto h = dg ? dg->heightForRowAtIndexPath(*this, path) : std::nullopt;
    return std::max(0.0, h.value_or(rowHeight));
  };
  // A run of rows added near the table's end (a list's next page, above
  // the row that asks for more): the few slots after them move down past
  // them and nothing before them moves, so a page costs its own rows however
  // long the table is.
  const IndexPath first = paths.front();
  bool run = true;
  for (std::size_t i = 0; i < paths.size() && run; ++i)
    run = paths[i].section == first.section && paths[i].row == first.row + static_cast<int>(i);
  const std::size_t from = sections_[static_cast<std::size_t>(first.section)].rowSlot(first.row);
  const std::size_t after = slots_.size() - from;
  if (run && after <= paths.size() + 32) {
    std::vector<double> moved;
    moved.reserve(after);
    for (std::size_t slot = from; slot < slots_.size(); ++slot) moved.push_back(slots_.at(slot));
    for (std::size_t n = 0; n < after; ++n) slots_.popBack();
    for (const auto& p : paths) slots_.pushBack(heightOf(p));
    for (double h : moved) slots_.pushBack(h);
    sections_[static_cast<std::size_t>(first.section)].rows += static_cast<int>(paths.size());
    for (std::size_t s = static_cast<std::size_t>(first.section) + 1; s < sections_.size(); ++s)
      sections_[s].firstSlot += paths.size();
  } else {
    std::vector<double> heights;
    heights.reserve(slots_.size() + paths.size());
    auto next = paths.begin();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
      auto& g = sections_[s];
      const std::size_t oldFirst = g.firstSlot;
      const int oldRows = g.rows;
      g.firstSlot = heights.size();
      g.rows += added[s];
      heights.push_back(slots_.at(oldFirst));
      int old = 0;
      for (int r = 0; r < g.rows; ++r) {
        if (next != paths.end() && next->section == static_cast<int>(s) && next->row == r) {
          ++next;
          heights.push_back(heightOf({static_cast<int>(s), r}));
        } else {
          heights.push_back(slots_.at(oldFirst + 1 + static_cast<std::size_t>(old++)));
        }
      }
      heights.push_back(slots_.at(oldFirst + 1 + static_cast<std::size_t>(oldRows)));
    }
    slots_.assign(std::move(heights));
  }
  if (selected_) {
    // The selection follows its row down past the rows inserted above it.
    IndexPath moved = *selected_;
    for (auto& p : paths)
      if (p.section == moved.section && p.row <= moved.row) ++moved.row;
    selected_ = moved;
  }
  ++geometryChanges_;
  updateContentHeight();
  return true;
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation, platform::SourceLocation where) {
  requireMainThread("A table view", where);
  if (updateDepth_ == 0) reloadData(where);
}

void TableView::beginUpdates(platform::SourceLocation where) {
  requireMainThread("A table view", where);
  ++updateDepth_;
}

void TableView::endUpdates(platform::SourceLocation where) {
  requireMainThread("A table view", where);
  if (updateDepth_ > 0 && --updateDepth_ == 0) reloadData(where);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, platform::SourceLocation where) {
  requireMainThread("A table view", where);
  auto it = pool_.find(identifier);
  if (it == pool_.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->setSelected(false);
  cell->setHighlighted(false);
  cell->prepareForReuse();
  return cell;
}

std::size_t TableView::pooledCellCount() const {
  std::size_t n = 0;
  for (auto& [id, cells] : pool_) n += cells.size();
  return n;
}

TableView::TileInputs TableView::tileInputs() const {
  TileInputs in;
  in.bounds = bounds();
  if (tableHeaderView_) in.headerFrame = tableHeaderView_->frame();
  if (tableFooterView_) in.footerFrame = tableFooterView_->frame();
  if (backgroundView_) in.backgroundFrame = backgroundView_->frame();
  in.geometryChanges = geometryChanges_;
  in.subviewChanges = subviewChanges();
  return in;
}

void TableView::tile() {
  if (tiling_ || !loaded_) return;
  tiling_ = true;
  auto keep = weak_from_this().lock();
  const std::uint64_t geometryBefore = geometryChanges_;
  Rect visible = bounds();
  // In row order, as the walk below finds them.
  std::vector<IndexPath> needed;
  // From the slot at the top edge, walk down to the bottom edge: the work
  // follows what is on screen, not how long the list is.
  double top = contentTop();
  std::size_t slot = slots_.slotAt(std::max(0.0, visible.minY() - top));
  double y = top + slots_.before(slot);
  int s = sectionOfSlot(slot);
  // The sections met on the way, for their headers and footers: each one's
  // top and the end of its rows come with the walk, not from the sums.
  shownSections_.clear();
  if (s >= 0) shownSections_.push_back({s, sectionTop(s), 0, false});
  for (; slot < slots_.size() && y < visible.maxY(); y += slots_.at(slot), ++slot) {
    while (s + 1 < numberOfSections() && sections_[static_cast<std::size_t>(s) + 1].firstSlot <= slot) {
      ++s;  // every section has a header and a footer slot: the walk meets each one's first
      shownSections_.push_back({s, y, 0, false});
    }
    auto& g = sections_[static_cast<std::size_t>(s)];
    if (slot == g.footerSlot()) {
      shownSections_.back().rowsBottom = y;
      shownSections_.back().rowsBottomKnown = true;
    }
    if (slot == g.firstSlot || slot == g.footerSlot() || slots_.at(slot) <= 0) continue;
    if (y + slots_.at(slot) <= visible.minY()) continue;
    needed.push_back({s, static_cast<int>(slot - g.firstSlot - 1)});
  }
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (std::binary_search(needed.begin(), needed.end(), it->first)) {
      ++it;
    } else {
      enqueue(it->second);
      it = visible_.erase(it);
    }
  }
  auto ds = dataSource();
  for (auto& p : needed) {
    auto& cell = visible_[p];
    if (!cell) {
      cell = ds ? ds->cellForRowAtIndexPath(*this, p) : nullptr;
      // A data source that hands out nothing gets an empty row, not a crash.
      if (!cell) cell = std::make_shared<TableViewCell>();
      cell->setSelected(selected_ == p);
      insertSubview(cell, backgroundView_ ? 1 : 0);
      cell->setFrame(rectForRowAtIndexPath(p));
      if (auto dg = delegate()) dg->willDisplayCell(*this, *cell, p);
    } else {
      cell->setFrame(rectForRowAtIndexPath(p));
    }
  }
  // Cells sit in row order behind the section headers, so the tree reads top to bottom.
  std::size_t at = backgroundView_ ? 1 : 0;
  for (auto& [p, cell] : visible_) insertSubview(cell, at++);
  if (backgroundView_) backgroundView_->setFrame(visible);
  double width = bounds().width();
  if (tableHeaderView_) {
    Rect f = tableHeaderView_->frame();
    tableHeaderView_->setFrame(Rect(0, 0, width, f.height()));
  }
  if (tableFooterView_) {
    Rect f = tableFooterView_->frame();
    double top = contentTop() + slots_.total();
    tableFooterView_->setFrame(Rect(0, top, width, f.height()));
  }
  placeHeaderFooters(visible);
  tiling_ = false;
  // A reload or a scroll from a callback during the pass found it tiling
  // and was left for the next pass.
  if (geometryChanges_ == geometryBefore && bounds() == visible)
    tiledWith_ = tileInputs();
  else
    tiledWith_.reset();
}

TableView::SectionView TableView::makeSectionLabelView(const std::string& title, bool header) {
  // Scrolling through many short sections would otherwise build a view and
  // a label for every header that comes on screen.
  auto& pool = labelViewPool_[header ? 0 : 1];
  while (!pool.empty()) {
    SectionView v = std::move(pool.back());
    pool.pop_back();
    if (v.view->subviews().empty() || v.view->subviews().front() != v.label) continue;
    v.label->text = title;
    return v;
  }
  auto v = std::make_shared<View>();
  auto label = std::make_shared<Label>();
  label->text = title;
  if (style_ == TableViewStyle::Plain) {
    v->backgroundColor = Color::rgba(0.56, 0.61, 0.67, 0.9);
    label->font = Font::boldSystemFont(18);
    label->textColor = Color::whiteColor();
    label->setFrame(Rect(12, 0, bounds().width() - 24, sectionHeaderHeight));
  } else {
    label->font = header ? Font::boldSystemFont(17) : Font::systemFont(15);
    label->textColor = Color::rgba(0.3, 0.34, 0.42);
    label->textAlignment = header ? TextAlignment::Left : TextAlignment::Center;
    label->setFrame(Rect(20, 0, bounds().width() - 40, header ? sectionHeaderHeight : sectionFooterHeight));
  }
  label->autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight;
  v->addSubview(label);
  return {0, std::move(v), std::move(label)};
}

TableView::SectionView TableView::takeSectionLabelView(const std::string& title, bool header) {
  while (labelViewsTaken_ < labelViews_.size()) {
    SectionView& v = labelViews_[labelViewsTaken_++];
    // A label view whose label was taken out from outside is not used again.
    if (v.view->subviews().empty() || v.view->subviews().front() != v.label) {
      v.view->removeFromSuperview();
      continue;
    }
    v.label->text = title;
    return std::move(v);
  }
  return makeSectionLabelView(title, header);
}

void TableView::placeSectionViews(Rect visible, bool header) {
  SectionViews& views = header ? headerViews_ : footerViews_;
  const double width = bounds().width();
  const double top = contentTop();
  // Whether a section met by the walk shows this view, and where.
  auto wanted = [&](ShownSection& shown, double& y, double& height) {
    auto& g = sections_[static_cast<std::size_t>(shown.section)];
    if (!shown.rowsBottomKnown) {
      shown.rowsBottom = top + slots_.before(g.footerSlot());
      shown.rowsBottomKnown = true;
    }
    const double headerHeight = slots_.at(g.firstSlot);
    const double footerHeight = slots_.at(g.footerSlot());
    const bool sectionVisible = shown.top < visible.maxY() && shown.rowsBottom + footerHeight > visible.minY();
    height = header ? headerHeight : footerHeight;
    if (!sectionVisible || height <= 0) return false;
    if (header ? !g.customHeader && g.headerTitle.empty() : !g.customFooter && g.footerTitle.empty()) return false;
    y = header ? shown.top : shown.rowsBottom;
    // Plain tables keep a section's header at the top while its rows scroll under it.
    if (header && style_ == TableViewStyle::Plain)
      y = std::clamp(visible.minY(), shown.top, std::max(shown.top, shown.rowsBottom - headerHeight));
    return true;
  };
  double y = 0, height = 0;
  // The table's own label views stand in the tree in section order (each
  // pass leaves them so). They go to the sections now shown in that same
  // order, whichever section each showed before: a scroll step relabels
  // them where they stand and moves none, where handing the views of the
  // sections that left to those coming on would put them out of order. A
  // delegate's view belongs to its section and leaves with it.
  labelViews_.clear();
  labelViewsTaken_ = 0;
  std::size_t k = 0;
  for (SectionView& v : views) {
    if (v.label) {
      labelViews_.push_back(std::move(v));
      continue;
    }
    while (k < shownSections_.size() && shownSections_[k].section < v.section) ++k;
    bool stays = k < shownSections_.size() && shownSections_[k].section == v.section &&
                 wanted(shownSections_[k], y, height);
    if (stays) {
      auto& g = sections_[static_cast<std::size_t>(v.section)];
      stays = v.view == (header ? g.customHeader : g.customFooter);
    }
    if (!stays) v.view->removeFromSuperview();
  }
  placing_.clear();
  for (ShownSection& shown : shownSections_) {
    if (!wanted(shown, y, height)) continue;
    auto& g = sections_[static_cast<std::size_t>(shown.section)];
    const auto& custom = header ? g.customHeader : g.customFooter;
    SectionView placed = custom ? SectionView{shown.section, custom, nullptr}
                                : takeSectionLabelView(header ? g.headerTitle : g.footerTitle, header);
    placed.section = shown.section;
    placed.view->setFrame(Rect(0, y, width, height));
    placing_.push_back(std::move(placed));
  }
  views.swap(placing_);
  placing_.clear();
  // Label views no section took leave the tree and wait in the pool.
  auto& pool = labelViewPool_[header ? 0 : 1];
  for (std::size_t i = labelViewsTaken_; i < labelViews_.size(); ++i) {
    labelViews_[i].view->removeFromSuperview();
    if (pool.size() < 16) pool.push_back(std::move(labelViews_[i]));
  }
  labelViews_.clear();
  labelViewsTaken_ = 0;
}

void TableView::placeHeaderFooters(Rect visible) {
  placeSectionViews(visible, true);
  placeSectionViews(visible, false);
  // In front of the cells, each section's header before its footer.
  front_.clear();
  std::size_t f = 0;
  for (const SectionView& h : headerViews_) {
    while (f < footerViews_.size() && footerViews_[f].section < h.section) front_.push_back(&footerViews_[f++].view);
    front_.push_back(&h.view);
  }
  while (f < footerViews_.size()) front_.push_back(&footerViews_[f++].view);
  bringSectionViewsToFront();
  front_.clear();
}

bool TableView::sectionViewsInFront() const {
  const auto& subs = subviews();
  if (front_.size() > subs.size()) return false;
  for (std::size_t i = 0, at = subs.size() - front_.size(); i < front_.size(); ++i, ++at)
    if (subs[at] != *front_[i]) return false;
  return true;
}

void TableView::bringSectionViewsToFront() {
  // In front of the cells, in section order; a scroll step mostly finds them so.
  if (sectionViewsInFront()) return;
  // Otherwise most of them are already in order (a scroll step reuses the
  // views of the sections that left, in place): leave the longest run in
  // order where it stands and move only the others next to their neighbours.
  const std::size_t count = front_.size();
  auto& order = frontOrder_;
  order.assign(count, FrontOrder{});
  std::size_t inTree = 0;
  for (auto* v : front_) inTree += (*v)->superviewPointer() == this;
  // They mostly stand at the end: look from there.
  const auto& subs = subviews();
  for (std::size_t i = subs.size(); i > 0 && inTree > 0; --i)
    for (std::size_t k = 0; k < count; ++k)
      if (subs[i - 1] == *front_[k]) {
        order[k].at = static_cast<std::ptrdiff_t>(i - 1);
        --inTree;
        break;
      }
  // Longest chain of views already in section order (a few dozen views at most).
  std::size_t best = count;
  for (std::size_t k = 0; k < count; ++k) {
    if (order[k].at < 0) continue;
    order[k].chain = 1;
    for (std::size_t j = 0; j < k; ++j)
      if (order[j].at >= 0 && order[j].at < order[k].at && order[j].chain + 1 > order[k].chain) {
        order[k].chain = order[j].chain + 1;
        order[k].previous = j;
      }
    if (best == count || order[k].chain > order[best].chain) best = k;
  }
  for (std::size_t k = best; k < count; k = order[k].previous) order[k].stays = true;
  std::size_t firstStaying = count;
  for (std::size_t k = 0; k < count && firstStaying == count; ++k)
    if (order[k].stays) firstStaying = k;
  for (std::size_t k = 0; k < count; ++k) {
    if (order[k].stays) continue;
    if (k > 0)
      insertSubviewAbove(*front_[k], front_[k - 1]->get());
    else if (firstStaying < count)
      insertSubviewBelow(*front_[k], front_[firstStaying]->get());
    else
      addSubview(*front_[k]);
  }
  // Other views standing among or after them (added from outside): all of
  // them to the front, in order.
  if (!sectionViewsInFront())
    for (auto* v : front_) addSubview(*v);
}

void TableView::layoutSubviews() {
  if (!loaded_) {
    reloadData();
    return;
  }
  if (contentSize.width != bounds().width()) contentSize.width = bounds().width();
  // A scroll tiles at once; the layout pass after it mostly finds nothing moved.
  if (tiledWith_ && *tiledWith_ == tileInputs()) return;
  tile();
}

void TableView::boundsDidChange() {
  if (!loaded_) return;
  contentSize.width = bounds().width();
  tile();
}

// --- cells and selection

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath p) const {
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (auto& [p, c] : visible_)
    if (c.get() == &cell) return p;
  return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (auto& [p, c] : visible_) cells.push_back(c);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  for (auto& [p, c] : visible_) paths.push_back(p);
  return paths;
}

namespace {
template <typename Views>
std::shared_ptr<View> sectionViewIn(const Views& views, int section) {
  auto it = std::lower_bound(views.begin(), views.end(), section,
                             [](const auto& v, int wanted) { return v.section < wanted; });
  return it != views.end() && it->section == section ? it->view : nullptr;
}
}  // namespace

std::shared_ptr<View> TableView::headerViewForSection(int section) const { return sectionViewIn(headerViews_, section); }

std::shared_ptr<View> TableView::footerViewForSection(int section) const { return sectionViewIn(footerViews_, section); }

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated, platform::SourceLocation where) {
  requireMainThread("A table view", where);
  if (!loaded_) reloadData(where);
  Rect r = rectForRowAtIndexPath(path);
  if (r.isEmpty()) return;
  double h = bounds().height();
  Point o = contentOffset();
  switch (position) {
    case TableViewScrollPosition::Top: o.y = r.minY(); break;
    case TableViewScrollPosition::Middle: o.y = r.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: o.y = r.maxY() - h; break;
    case TableViewScrollPosition::None:
      scrollRectToVisible(r, animated);
      return;
  }
  Point max = maxContentOffset();
  o.y = std::clamp(o.y, -contentInset.top, max.y);
  setContentOffset(o, animated);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position,
                                     platform::SourceLocation where) {
  requireMainThread("A table view", where);
  if (selected_) {
    if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelected(false, animated);
  }
  selected_.reset();
  if (!path || rectForRowAtIndexPath(*path).isEmpty()) return;
  selected_ = path;
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated, where);
  if (auto c = cellForRowAtIndexPath(*path)) c->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated, platform::SourceLocation where) {
  requireMainThread("A table view", where);
  if (selected_ != path) return;
  selected_.reset();
  if (auto c = cellForRowAtIndexPath(path)) c->setSelected(false, animated);
}

bool TableView::userSelectRow(IndexPath path) {
  if (!loaded_) reloadData();
  if (!allowsSelection || (editing_ && !allowsSelectionDuringEditing)) return false;
  if (rectForRowAtIndexPath(path).isEmpty()) return false;
  auto keep = weak_from_this().lock();
  auto dg = delegate();
  std::optional<IndexPath> target = dg ? dg->willSelectRowAtIndexPath(*this, path) : path;
  if (!target || rectForRowAtIndexPath(*target).isEmpty()) return false;
  if (selected_ && *selected_ != *target) {
    IndexPath old = *selected_;
    deselectRowAtIndexPath(old, false);
    if (dg) dg->didDeselectRowAtIndexPath(*this, old);
  }
  selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
  if (dg) dg->didSelectRowAtIndexPath(*this, *target);
  return true;
}

void TableView::userTappedAccessory(const TableViewCell& cell) {
  auto path = indexPathForCell(cell);
  if (!path) return;
  if (auto dg = delegate()) dg->accessoryButtonTappedForRowWithIndexPath(*this, *path);
}

bool TableView::userDeleteRow(IndexPath path) {
  if (!loaded_) reloadData();
  auto ds = dataSource();
  if (!ds || rectForRowAtIndexPath(path).isEmpty() || !ds->canEditRowAtIndexPath(*this, path)) return false;
  auto dg = delegate();
  auto style = dg ? dg->editingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
  if (style != TableViewCellEditingStyle::Delete) return false;
  ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
  return true;
}

// --- accessory views

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  if (loaded_) reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) reloadData();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    insertSubview(backgroundView_, 0);
    backgroundView_->setFrame(bounds());
  }
}

void TableView::setEditing(bool editing, bool) { editing_ = editing; }

}  // namespace platform
