// A row holding a button that loads more entries, for interface files.
#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class LoadMoreCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(LoadMoreCell, TableViewCell)
  explicit LoadMoreCell(std::string reuseIdentifier = "");

  std::shared_ptr<platform::Button> btnLoadMore;
};

}  // namespace zv
