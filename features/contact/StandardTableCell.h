// The plain list row of the call-us and directions tabs: a name and a
// next arrow at the right edge. Built by the interface file
// "StandardTableCell", which the list base loads for each new row.
#pragma once
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class StandardTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(StandardTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "StandardTableCell";

  StandardTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::ImageView> nextArrowImageView;
};

}  // namespace zv
