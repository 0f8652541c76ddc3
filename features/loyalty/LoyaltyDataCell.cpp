/*
 * Builds a row of the loyalty list in code, with its title and arrow placed in the cell's content
 * view.
 */
#include "features/loyalty/LoyaltyDataCell.h"

namespace zv {

LoyaltyDataCell::LoyaltyDataCell() : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<platform::View> LoyaltyDataCell::loadInterfaceFile(platform::Responder&) {
  constexpr double kWidth = 320, kHeight = 60;
  auto cell = std::make_shared<LoyaltyDataCell>();
  cell->setFrame(platform::Rect(0, 0, kWidth, kHeight));
  const auto& content = cell->contentView();
  cell->rewardTitle = std::make_shared<platform::Label>(platform::Rect(12, 10, kWidth - 50, 40));
  // The title ends at 12 + 270 = 282, ten points before the arrow at 292.
  cell->rewardTitle->font = platform::Font::boldSystemFont(17);
  cell->rewardTitle->backgroundColor = platform::Color::clear();
  cell->rewardTitle->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(cell->rewardTitle);
  cell->nextArrowImageView = std::make_shared<platform::ImageView>(platform::Rect(kWidth - 28, 23, 14, 14));
  // The title takes up any extra width, while the arrow keeps its 14 points to the right edge.
  cell->nextArrowImageView->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(cell->nextArrowImageView);
  return cell;
}

}  // namespace zv
