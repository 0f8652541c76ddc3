/*
 * Builds a message row in code: a wrapping text label above a one-line date. Both labels are laid
 * out for a row of 320 by 60, and their resizing masks adapt them when the table gives the row
 * another height.
 */
#include "features/messages/MessageTableCell.h"

namespace zv {

MessageTableCell::MessageTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> MessageTableCell::loadInterfaceFile(platform::Responder&) {
  constexpr double kWidth = 320, kHeight = 60;
  auto cell = std::make_shared<MessageTableCell>();
  cell->setFrame(platform::Rect(0, 0, kWidth, kHeight));
  cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
  const auto& content = cell->contentView();

  // The message takes the row's height but the date's strip, so a row
  // measured for its text shows every line of it.
  auto message = std::make_shared<platform::Label>(
      platform::Rect(5, kTextInset, kMessageWidth, kHeight - kTextInset - kDateHeight));
  message->font = platform::Font::systemFont(kMessageFontSize);
  // Zero means no limit on lines; the label's height decides how many fit.
  message->numberOfLines = 0;
  message->lineBreakMode = platform::LineBreakMode::TruncateTail;
  // The text starts 40 high (60 - 2 - 18); in a row of 100 it grows to 80.
  message->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  content->addSubview(message);

  auto date = std::make_shared<platform::Label>(platform::Rect(5, kHeight - kDateHeight + 1, kMessageWidth, 14));
  date->font = platform::Font::systemFont(11);
  date->textColor = platform::Color::darkGray();
  // The flexible top margin keeps the date at the bottom: its top moves from 43 to 83 in a row of
  // 100.
  date->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  content->addSubview(date);

  cell->lblMessage = message;
  cell->lblDate = date;
  return cell;
}

}  // namespace zv
