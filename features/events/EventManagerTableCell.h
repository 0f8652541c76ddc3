// A row of the events list: a calendar leaf with the month and the day, the
// event's title, its date and time span, and an arrow.
#pragma once
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class EventManagerTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(EventManagerTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "EventManagerTableCell";

  EventManagerTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> monthLabel, dayLabel, titleLabel, dateLabel, detailLabel;
  std::shared_ptr<platform::ImageView> calImage;
  std::shared_ptr<platform::ImageView> nextArrowImageView;
};

}  // namespace zv
