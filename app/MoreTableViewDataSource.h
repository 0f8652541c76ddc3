// Stands in front of the phone tab bar's own More list as its table's data
// source: rows and cells come from the list's own data source, then each
// cell is recoloured in the business's alternating row colours. The root
// controller keeps it for as long as the tab bar lives; the wrapped data
// source is not kept.
#pragma once
#include <memory>

#include "framework/shell/RowColours.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableViewDataSource.h"

namespace zv {

class MoreTableViewDataSource : public platform::TableViewDataSource, public RowColours {
 public:
  explicit MoreTableViewDataSource(const std::shared_ptr<platform::TableViewDataSource>& dataSource);
  static std::shared_ptr<MoreTableViewDataSource> initWithDataSource(
      const std::shared_ptr<platform::TableViewDataSource>& dataSource) {
    return std::make_shared<MoreTableViewDataSource>(dataSource);
  }

  std::weak_ptr<platform::TableViewDataSource> originalDataSource;
  bool useAlternatingBackgroundColours = false;
  // A background picture lies behind the list: rows let it through.
  bool imageToLoad = false;

  int numberOfSectionsInTableView(platform::TableView& table) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
};

}  // namespace zv
