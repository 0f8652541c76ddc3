// A row of the GPS coupon list: the coupon's name and its progress
// ("2/5", "Unlocked!", "Redeemed"). Built by the interface file "CouponTableCell".
#pragma once
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class CouponTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(CouponTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "CouponTableCell";

  CouponTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblCheckins;
};

}  // namespace zv
