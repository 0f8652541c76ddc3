// One row of the tablet More list: the tab's icon and its title. Built by
// the interface file "MoreTableCellViewiPad", which hands the new cell to
// its owner's tblCell outlet.
#pragma once
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class MoreTableCellViewiPad;

// The owner that loads the interface file: it takes the new cell in its
// tblCell outlet.
class MoreTableCellOwner {
 public:
  virtual ~MoreTableCellOwner() = default;
  std::shared_ptr<MoreTableCellViewiPad> tblCell;
};

class MoreTableCellViewiPad : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(MoreTableCellViewiPad, TableViewCell)
  static constexpr const char* kInterfaceFile = "MoreTableCellViewiPad";
  MoreTableCellViewiPad();

  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> txtControllerName;
  std::shared_ptr<platform::ImageView> iconImage;
};

}  // namespace zv
