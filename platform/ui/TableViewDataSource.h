// Where a table gets its sections, rows and cells. Held weakly by the table.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int numberOfRowsInSection(TableView&, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
  // Empty: no header (or footer) title.
  virtual std::string titleForHeaderInSection(TableView&, int) { return ""; }
  virtual std::string titleForFooterInSection(TableView&, int) { return ""; }
  virtual bool canEditRowAtIndexPath(TableView&, IndexPath) { return true; }
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath) {}
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
};

}  // namespace platform
