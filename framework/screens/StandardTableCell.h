// The standard list row of the information and link lists: a thumbnail at
// the left, a caption, and a next arrow at the right. Built by the
// interface file "StandardTableCell"; the table owns the cell, the cell its
// views. Screens that use it register the file with registerInterfaceFile.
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
  static void registerInterfaceFile();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::ImageView> thumbnail_image;
  std::shared_ptr<platform::ImageView> nextArrowImageView;
};

}  // namespace zv
