/*
 * Builds the tablet More list's row cell in code in place of a layout file. The loader sizes a 320
 * by 44 cell, places an icon and a title label in its content view, keeps both in the cell's
 * fields for the list to fill, and passes the cell on through the owner's tblCell.
 */
#include "app/MoreTableCellViewiPad.h"

namespace zv {

MoreTableCellViewiPad::MoreTableCellViewiPad() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> MoreTableCellViewiPad::loadInterfaceFile(platform::Responder& owner) {
  constexpr double kWidth = 320, kHeight = 44;
  auto cell = std::make_shared<MoreTableCellViewiPad>();
  cell->setFrame(platform::Rect(0, 0, kWidth, kHeight));
  const auto& content = cell->contentView();

  auto icon = std::make_shared<platform::ImageView>(platform::Rect(7, 7, 30, 30));
  icon->contentMode = platform::ContentMode::ScaleAspectFit;
  content->addSubview(icon);

  auto name = std::make_shared<platform::Label>(platform::Rect(47, 0, kWidth - 57, kHeight));
  name->font = platform::Font::boldSystemFont(18);
  name->backgroundColor = platform::Color::clear();
  name->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  content->addSubview(name);

  cell->iconImage = icon;
  cell->txtControllerName = name;
  // An owner of another type simply gets the cell as the return value.
  if (auto* list = dynamic_cast<MoreTableCellOwner*>(&owner)) list->tblCell = cell;
  return cell;
}

}  // namespace zv
