/*
 * Builds the RSS row in code: a picture on the left and three labels stacked beside it, kept in
 * the cell's fields for the list to fill.
 */
#include "features/listings/RSSTableCell.h"

#include "framework/screens/RowLabel.h"

namespace zv {

RSSTableCell::RSSTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> RSSTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<RSSTableCell>();
  cell->setFrame(platform::Rect(0, 0, 320, 100));
  const auto& content = cell->contentView();

  // The 80-point picture leaves 10 points above and below it in the 100-point row. It ends at 88,
  // and the labels run from 96 to 312.
  auto picture = std::make_shared<platform::ImageView>(platform::Rect(8, 10, 80, 80));
  picture->contentMode = platform::ContentMode::ScaleAspectFit;
  content->addSubview(picture);

  auto label = [&content](platform::Rect frame, platform::Font font, int lines) {
    return addRowLabel(*content, frame, font, lines);
  };
  cell->cellImageView = picture;
  // The labels stack without overlapping: title from 6 to 42, summary from 42 to 78, date from 80
  // to 94.
  cell->lblTitle = label(platform::Rect(96, 6, 216, 36), platform::Font::boldSystemFont(14), 2);
  cell->lblDesc = label(platform::Rect(96, 42, 216, 36), platform::Font::systemFont(12), 2);
  cell->lblDate = label(platform::Rect(96, 80, 216, 14), platform::Font::systemFont(11), 1);
  cell->lblDate->textColor = platform::Color::darkGray();
  return cell;
}

}  // namespace zv
