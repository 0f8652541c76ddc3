/*
 * Lays out a list row in code: the static loader makes a cell, adds an icon, two labels and an
 * arrow to its content view, and hands the same objects to the cell's fields so that a caller can
 * fill them.
 */
#include "features/places/LocationTableCell.h"

namespace zv {

LocationTableCell::LocationTableCell() : TableViewCell(platform::TableViewCellStyle::Default, kInterfaceFile) {}

std::shared_ptr<platform::View> LocationTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<LocationTableCell>();
  cell->setFrame(platform::Rect(0, 0, 320, 50));
  const auto& content = cell->contentView();

  auto icon = std::make_shared<platform::ImageView>(platform::Rect(10, 11, 28, 28));
  icon->contentMode = platform::ContentMode::ScaleAspectFit;
  content->addSubview(icon);

  auto city = std::make_shared<platform::Label>(platform::Rect(48, 5, 240, 22));
  city->font = platform::Font::boldSystemFont(16);
  city->backgroundColor = platform::Color::clear();
  // At 320 points the label ends at 288 and the arrow starts at 298. The label stretches and the
  // arrow keeps its right margin, so the gap of 10 holds on a wider row.
  city->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(city);
  auto street = std::make_shared<platform::Label>(platform::Rect(48, 26, 240, 18));
  street->font = platform::Font::systemFont(13);
  street->backgroundColor = platform::Color::clear();
  street->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  content->addSubview(street);

  auto arrow = std::make_shared<platform::ImageView>(platform::Rect(298, 18, 14, 14));
  arrow->contentMode = platform::ContentMode::ScaleAspectFit;
  arrow->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(arrow);

  cell->btnHomeIconImageView = icon;
  cell->lblAddress1 = city;
  cell->lblAddress2 = street;
  cell->nextArrowImageView = arrow;
  return cell;
}

}  // namespace zv
