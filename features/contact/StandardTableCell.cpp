/*
 * Builds a 320 by 44 point list row in code: a bold name on the left and an arrow view on the
 * right, both stored in the cell's fields for a screen to fill.
 */
#include "features/contact/StandardTableCell.h"

namespace zv {

StandardTableCell::StandardTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> StandardTableCell::loadInterfaceFile(platform::Responder&) {
  constexpr double kWidth = 320, kHeight = 44;
  auto cell = std::make_shared<StandardTableCell>();
  cell->setFrame(platform::Rect(0, 0, kWidth, kHeight));
  const auto& content = cell->contentView();

  // The screens move the name to x 10 and widen it by 40, up to the arrow.
  auto name = std::make_shared<platform::Label>(platform::Rect(20, 11, 260, 22));
  name->font = platform::Font::boldSystemFont(16);
  name->backgroundColor = platform::Color::clear();
  name->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(name);

  auto arrow = std::make_shared<platform::ImageView>(platform::Rect(kWidth - 22, 15, 9, 14));
  // The left margin stretches, so in a wider row the arrow stays 13 points from the right edge
  // (298 + 9 = 307 of 320).
  arrow->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(arrow);

  cell->lblName = name;
  cell->nextArrowImageView = arrow;
  return cell;
}

}  // namespace zv
