// One row of the Messages tab: the message text over its date. Built by the
// interface file "MessageTableCell", which the list base loads for each new
// row; the table owns the cell and the cell its labels.
#pragma once
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class MessageTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(MessageTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "MessageTableCell";
  // The message text wraps in this font over this width; row heights are
  // measured the same way.
  static constexpr double kMessageFontSize = 14;
  static constexpr double kMessageWidth = 310;
  // Room the row keeps beside the message text: above it and for the date below.
  static constexpr double kTextInset = 2;
  static constexpr double kDateHeight = 18;

  MessageTableCell();

  // The interface file: a cell with both labels, ready for the list base's reuse.
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<platform::Label> lblMessage;
  std::shared_ptr<platform::Label> lblDate;
};

}  // namespace zv
