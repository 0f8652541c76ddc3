/*
 * Wraps another table data source and recolours the cells it returns. Section and row counts are
 * passed through; each cell gets a fresh background view and, if configured, a text colour chosen
 * by its row's parity. The wrapped source is held weakly, so every call locks it first and has an
 * answer ready for when it is gone.
 */
#include "app/MoreTableViewDataSource.h"

#include "platform/ui/TableViewCell.h"

namespace zv {

MoreTableViewDataSource::MoreTableViewDataSource(const std::shared_ptr<platform::TableViewDataSource>& dataSource)
    : originalDataSource(dataSource) {}

int MoreTableViewDataSource::numberOfSectionsInTableView(platform::TableView& table) {
  auto original = originalDataSource.lock();
  // With the source gone the table gets one section and, below, no rows, so it shows empty.
  return original ? original->numberOfSectionsInTableView(table) : 1;
}

int MoreTableViewDataSource::numberOfRowsInSection(platform::TableView& table, int section) {
  auto original = originalDataSource.lock();
  return original ? original->numberOfRowsInSection(table, section) : 0;
}

std::shared_ptr<platform::TableViewCell> MoreTableViewDataSource::cellForRowAtIndexPath(platform::TableView& table,
                                                                                        platform::IndexPath path) {
  auto original = originalDataSource.lock();
  auto cell = original ? original->cellForRowAtIndexPath(table, path) : nullptr;
  if (!cell) cell = std::make_shared<platform::TableViewCell>();
  bool oddRow = path.row % 2 == 0;  // rows 0, 2, 4 ... are the first, third, fifth
  platform::Color rowColour = oddRow ? oddRowColour : evenRowColour;
  auto background = std::make_shared<platform::View>(cell->bounds());
  background->backgroundColor = rowColour;
  background->alpha = imageToLoad ? 0.5 : 1.0;
  cell->setBackgroundView(background);
  // Over a background picture the label is not given the row colour, which would lie solid on the
  // half-transparent row.
  if (!imageToLoad) cell->textLabel()->backgroundColor = rowColour;
  if (useTextColours) cell->textLabel()->textColor = oddRow ? oddRowTextColour : evenRowTextColour;
  return cell;
}

}  // namespace zv
