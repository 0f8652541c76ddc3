/*
 * Builds a product row in code, laid out for a width of 320, and gets it by name through the
 * layout registry. The caller receives a bare cell: it fills the labels and picture and starts the
 * spinner itself.
 */
#include "features/shop/TableCell.h"

#include "platform/ui/LayoutRegistry.h"

namespace zv {

TableCell::TableCell() : TableViewCell(platform::TableViewCellStyle::Default, "TableCell") {}

std::shared_ptr<platform::View> TableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<TableCell>();
  cell->setFrame(platform::Rect(0, 0, 320, kRowHeight));
  const auto& content = cell->contentView();
  cell->img = std::make_shared<platform::ImageView>(platform::Rect(20, 5, 280, 80));
  cell->img->contentMode = platform::ContentMode::ScaleAspectFit;
  content->addSubview(cell->img);
  cell->indicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  // Centred on the picture: both have their middle at x 160, y 45.
  cell->indicator->setFrame(platform::Rect(150, 35, 20, 20));
  cell->indicator->hidesWhenStopped = true;
  content->addSubview(cell->indicator);
  cell->lblName = std::make_shared<platform::Label>(platform::Rect(10, 88, 200, 20));
  cell->lblName->font = platform::Font::boldSystemFont(15);
  // The name takes up extra width while the prices keep theirs and move right. When the content
  // grows from 320 to 400, the name goes from 200 to 280 wide and the prices from x 215 to 295.
  cell->lblName->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(cell->lblName);
  cell->lblDesc = std::make_shared<platform::Label>(platform::Rect(10, 108, 200, 18));
  cell->lblDesc->font = platform::Font::systemFont(12);
  content->addSubview(cell->lblDesc);
  cell->lblOnlinePrice = std::make_shared<platform::Label>(platform::Rect(215, 88, 95, 14));
  cell->lblOnlinePrice->font = platform::Font::systemFont(11);
  cell->lblOnlinePrice->textAlignment = platform::TextAlignment::Right;
  cell->lblOnlinePrice->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(cell->lblOnlinePrice);
  cell->lblPrice = std::make_shared<platform::Label>(platform::Rect(215, 104, 95, 20));
  cell->lblPrice->font = platform::Font::boldSystemFont(15);
  cell->lblPrice->textAlignment = platform::TextAlignment::Right;
  cell->lblPrice->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(cell->lblPrice);
  return cell;
}

std::shared_ptr<TableCell> TableCell::createTableCellWithOwner(platform::Responder& owner) {
  // The cast gives nullptr both when the registry returns nothing and when it returns another kind
  // of view.
  return std::dynamic_pointer_cast<TableCell>(platform::LayoutRegistry::shared().load(kInterfaceFile, owner));
}

}  // namespace zv
