// A row of a menu category: the item's name and, right of it, its price.
// Built by the interface file "MenuItemsTableCell".
#pragma once
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class MenuItemsTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(MenuItemsTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "MenuItemsTableCell";

  MenuItemsTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblPrice;
};

}  // namespace zv
