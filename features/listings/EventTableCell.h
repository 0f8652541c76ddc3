// A row of the Events tab: a calendar leaf (month over day) and the
// event's name. Built by the interface file "EventTableCell".
#pragma once
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class EventTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(EventTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "EventTableCell";

  EventTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblDay;
  std::shared_ptr<platform::Label> lblMonth;
};

}  // namespace zv
