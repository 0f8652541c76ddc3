/*
 * Builds the album row's views in code and returns them where a loaded interface file is expected.
 * Both loaders go through one template, so the two row classes share a single layout and differ in
 * the concrete type created.
 */
#include "features/media/FlickrTableCell.h"

#include "framework/screens/RowLabel.h"

namespace zv {

FlickrTableCell::FlickrTableCell()
    : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {}

// Cell is made as its own class, so a Picasa row is a PicasaTableCell and not its base.
template <typename Cell>
std::shared_ptr<platform::View> FlickrTableCell::buildCell() {
  auto cell = std::make_shared<Cell>();
  cell->setFrame(platform::Rect(0, 0, 320, kRowHeight));
  const auto& content = cell->contentView();
  cell->cellImageView = std::make_shared<platform::ImageView>(platform::Rect(10, 10, 80, 80));
  cell->cellImageView->contentMode = platform::ContentMode::ScaleAspectFit;
  content->addSubview(cell->cellImageView);
  auto label = [&content](platform::Rect frame, platform::Font font, int lines) {
    return addRowLabel(*content, frame, font, lines);
  };
  // The text starts at 100, ten points past the picture's right edge at 10 + 80, and the date ends
  // at 74 + 16 = 90, level with the picture.
  cell->lblTitle = label(platform::Rect(100, 8, 210, 20), platform::Font::boldSystemFont(15), 1);
  cell->lblDesc = label(platform::Rect(100, 30, 210, 40), platform::Font::systemFont(12), 2);
  cell->lblDate = label(platform::Rect(100, 74, 210, 16), platform::Font::systemFont(12), 1);
  return cell;
}

std::shared_ptr<platform::View> FlickrTableCell::loadInterfaceFile(platform::Responder&) {
  return buildCell<FlickrTableCell>();
}

std::shared_ptr<platform::View> PicasaTableCell::loadInterfaceFile(platform::Responder&) {
  return buildCell<PicasaTableCell>();
}

}  // namespace zv
