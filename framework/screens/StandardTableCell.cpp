/*
 * Builds the cell in code and registers that builder under the interface file's name. The builder
 * places three subviews in a 320 by 44 cell, then stores them in the cell's fields for screens to
 * fill.
 */
#include "framework/screens/StandardTableCell.h"

#include "platform/ui/LayoutRegistry.h"

namespace zv {

StandardTableCell::StandardTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

void StandardTableCell::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, loadInterfaceFile);
}

std::shared_ptr<platform::View> StandardTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<StandardTableCell>();
  // Sized first, because the frames below are laid out for 44 high and a later resize would
  // stretch them.
  cell->setFrame(platform::Rect(0, 0, 320, 44));
  const auto& content = cell->contentView();

  // Rows grow to fit a thumbnail or a second caption line; the views grow with them.
  auto thumbnail = std::make_shared<platform::ImageView>(platform::Rect(5, 5, 70, 34));
  thumbnail->contentMode = platform::ContentMode::ScaleAspectFit;
  // In a row 80 high, 36 more than here, the picture grows from 34 to 70 and keeps 5 above and
  // below.
  thumbnail->autoresizingMask = platform::ViewAutoresizingFlexibleHeight;
  content->addSubview(thumbnail);

  auto name = std::make_shared<platform::Label>(platform::Rect(85, 8, 200, 28));
  name->font = platform::Font::boldSystemFont(15);
  name->backgroundColor = platform::Color::clear();
  name->autoresizingMask = platform::ViewAutoresizingFlexibleHeight;
  content->addSubview(name);

  auto arrow = std::make_shared<platform::ImageView>(platform::Rect(298, 15, 14, 14));
  arrow->contentMode = platform::ContentMode::ScaleAspectFit;
  // The arrow keeps its size, 8 from the right edge and centred vertically, as the other margins
  // flex.
  arrow->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleTopMargin |
                            platform::ViewAutoresizingFlexibleBottomMargin;
  content->addSubview(arrow);

  cell->lblName = name;
  cell->thumbnail_image = thumbnail;
  cell->nextArrowImageView = arrow;
  return cell;
}

}  // namespace zv
