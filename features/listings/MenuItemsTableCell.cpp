/*
 * Builds a menu item's row in code: a name label that grows with the row and a price label held at
 * its right edge. The loader ignores its owner, since the labels belong to the cell it returns.
 */
#include "features/listings/MenuItemsTableCell.h"

namespace zv {

MenuItemsTableCell::MenuItemsTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> MenuItemsTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<MenuItemsTableCell>();
  cell->setFrame(platform::Rect(0, 0, 320, 44));
  const auto& content = cell->contentView();

  // The name spans 12 to 230 and the price 234 to 308, leaving 12 points free on the right of a
  // 320-point row.
  auto name = std::make_shared<platform::Label>(platform::Rect(12, 0, 218, 44));
  name->font = platform::Font::systemFont(16);
  name->numberOfLines = 2;
  // A clear background lets the row's colour show through.
  name->backgroundColor = platform::Color::clear();
  name->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  content->addSubview(name);

  auto price = std::make_shared<platform::Label>(platform::Rect(234, 0, 74, 44));
  price->font = platform::Font::boldSystemFont(16);
  price->textAlignment = platform::TextAlignment::Right;
  price->backgroundColor = platform::Color::clear();
  price->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleHeight;
  content->addSubview(price);

  cell->lblName = name;
  cell->lblPrice = price;
  return cell;
}

}  // namespace zv
