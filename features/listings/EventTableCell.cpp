/*
 * Builds the Events row in code: a calendar leaf on the left and the event's name beside it.
 * loadInterfaceFile makes the cell, lays out its parts and sets the three label pointers last; a
 * cell from the constructor alone has none of them.
 */
#include "features/listings/EventTableCell.h"

namespace zv {

EventTableCell::EventTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> EventTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<EventTableCell>();
  cell->setFrame(platform::Rect(0, 0, 320, 50));
  const auto& content = cell->contentView();

  // The leaf: a white card with the month on top and the day under it.
  auto leaf = std::make_shared<platform::View>(platform::Rect(8, 5, 40, 40));
  leaf->backgroundColor = platform::Color::whiteColor();
  leaf->layer.cornerRadius = 4;
  leaf->layer.borderWidth = 1;
  leaf->layer.borderColor = platform::Color::lightGray();
  content->addSubview(leaf);

  // Month and day are laid over the leaf, not inside it, so their frames count from the cell's
  // corner and their clear backgrounds let the card show.
  auto month = std::make_shared<platform::Label>(platform::Rect(8, 6, 40, 13));
  month->font = platform::Font::boldSystemFont(10);
  month->textAlignment = platform::TextAlignment::Center;
  month->backgroundColor = platform::Color::clear();
  content->addSubview(month);

  auto day = std::make_shared<platform::Label>(platform::Rect(8, 19, 40, 24));
  day->font = platform::Font::boldSystemFont(20);
  day->textAlignment = platform::TextAlignment::Center;
  day->backgroundColor = platform::Color::clear();
  content->addSubview(day);

  // Starts 10 points right of the leaf's edge (8 + 40 + 10) and stretches with the cell.
  auto name = std::make_shared<platform::Label>(platform::Rect(58, 0, 254, 50));
  name->font = platform::Font::boldSystemFont(16);
  name->numberOfLines = 2;
  name->backgroundColor = platform::Color::clear();
  name->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  content->addSubview(name);

  cell->lblName = name;
  cell->lblDay = day;
  cell->lblMonth = month;
  return cell;
}

}  // namespace zv
