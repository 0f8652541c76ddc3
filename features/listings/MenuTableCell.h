// A row of the Menu tab's categories: the category's name. Built by the
// interface file "MenuTableCell"; the table owns the cell, the cell its label.
#pragma once
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class MenuTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(MenuTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "MenuTableCell";

  MenuTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
};

}  // namespace zv
