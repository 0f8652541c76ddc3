/*
 * Builds a row of the coupon list in code, the name on the left and the progress on the right, and
 * hands both labels to the cell for the list to fill.
 */
#include "features/coupons/CouponTableCell.h"

namespace zv {

CouponTableCell::CouponTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> CouponTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<CouponTableCell>();
  cell->setFrame(platform::Rect(0, 0, 320, 50));
  const auto& content = cell->contentView();

  auto name = std::make_shared<platform::Label>(platform::Rect(10, 0, 220, 50));
  name->font = platform::Font::boldSystemFont(16);
  name->numberOfLines = 2;
  name->backgroundColor = platform::Color::clear();
  // The name takes up extra width while the progress keeps its 80 and moves right: 80 wider makes
  // the name 300 wide and puts the progress at 310, still edge to edge.
  name->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(name);

  auto checkins = std::make_shared<platform::Label>(platform::Rect(230, 0, 80, 50));
  checkins->font = platform::Font::systemFont(15);
  checkins->textAlignment = platform::TextAlignment::Right;
  checkins->backgroundColor = platform::Color::clear();
  checkins->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(checkins);

  cell->lblName = name;
  cell->lblCheckins = checkins;
  return cell;
}

}  // namespace zv
