// A product row of the product list (interface file "TableCell"): name,
// price with its caption, the row picture with its spinner and the rating
// stars.
#pragma once
#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class TableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(TableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "TableCell";
  static constexpr double kRowHeight = 130;
  TableCell();

  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  // The interface file's cell, or nullptr when it has none.
  static std::shared_ptr<TableCell> createTableCellWithOwner(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblDesc;
  std::shared_ptr<platform::Label> lblPrice;
  std::shared_ptr<platform::Label> lblOnlinePrice;
  std::shared_ptr<platform::ImageView> img;
  std::shared_ptr<platform::ImageView> ratingImg;
  std::shared_ptr<platform::ActivityIndicatorView> indicator;
};

}  // namespace zv
