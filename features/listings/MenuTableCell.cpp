/*
 * Builds a category's row in code: one bold label that stretches with the cell and is reachable
 * through lblName.
 */
#include "features/listings/MenuTableCell.h"

namespace zv {

MenuTableCell::MenuTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> MenuTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<MenuTableCell>();
  cell->setFrame(platform::Rect(0, 0, 320, 44));
  // 12 + 296 = 308, which leaves equal margins of 12 in a 320-point row.
  auto name = std::make_shared<platform::Label>(platform::Rect(12, 0, 296, 44));
  name->font = platform::Font::boldSystemFont(17);
  name->backgroundColor = platform::Color::clear();
  name->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  cell->contentView()->addSubview(name);
  cell->lblName = name;
  return cell;
}

}  // namespace zv
