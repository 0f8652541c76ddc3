// A row of the loyalty list: the reward's title and an arrow.
#pragma once
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class LoyaltyDataCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(LoyaltyDataCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "LoyaltyDataCell";
  static constexpr const char* kReuseIdentifier = "LoyaltyDataCellIdentifier";

  LoyaltyDataCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> rewardTitle;
  std::shared_ptr<platform::ImageView> nextArrowImageView;
};

}  // namespace zv
