// A row of the location list: the city over the street address, the
// location icon at the left and the next arrow at the right.
#pragma once
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class LocationTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(LocationTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "LocationTableCell";

  LocationTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblAddress1;
  std::shared_ptr<platform::Label> lblAddress2;
  std::shared_ptr<platform::ImageView> nextArrowImageView;
  std::shared_ptr<platform::ImageView> btnHomeIconImageView;
};

}  // namespace zv
