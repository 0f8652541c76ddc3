/*
 * Builds a note row in code: a 320 by 60 cell with a bold title over a smaller grey day line, both
 * stretching with the row's width.
 */
#include "features/tools/NoteCell.h"

namespace zv {

NoteCell::NoteCell() : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<platform::View> NoteCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<NoteCell>();
  cell->setFrame(platform::Rect(0, 0, 320, kHeight));
  cell->accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  const auto& content = cell->contentView();
  auto title = std::make_shared<platform::Label>(platform::Rect(10, 6, 280, 26));
  title->font = platform::Font::boldSystemFont(17);
  title->lineBreakMode = platform::LineBreakMode::TruncateTail;
  title->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(title);
  auto day = std::make_shared<platform::Label>(platform::Rect(10, 34, 280, 18));
  day->font = platform::Font::systemFont(13);
  day->textColor = platform::Color::darkGray();
  day->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(day);
  // The content view shows the labels; these pointers let the code that fills the row set their
  // text without searching the view tree.
  cell->title = title;
  cell->createdDay = day;
  return cell;
}

}  // namespace zv
