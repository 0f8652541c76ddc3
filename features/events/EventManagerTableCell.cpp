/*
 * Builds one row of the events list in code instead of reading a layout from a resource. A static
 * function makes the cell, places its views in a 320 x 75 frame and hands back the cell with its
 * members pointing at them. The content view holds the views for drawing, while the members let
 * whoever fills the row reach them. Views added later lie over earlier ones, so the leaf goes in
 * first, then its band, then the texts.
 */
#include "features/events/EventManagerTableCell.h"

namespace zv {

EventManagerTableCell::EventManagerTableCell() : TableViewCell(platform::TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<platform::View> EventManagerTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<EventManagerTableCell>();
  cell->setFrame(platform::Rect(0, 0, 320, 75));
  const auto& content = cell->contentView();

  // The leaf: a white card with a light band for the month (black, as the
  // day) and the day under it.
  auto leaf = std::make_shared<platform::ImageView>(platform::Rect(10, 12, 50, 50));
  leaf->backgroundColor = platform::Color::whiteColor();
  leaf->layer.cornerRadius = 5;
  leaf->layer.borderWidth = 1;
  leaf->layer.borderColor = platform::Color::lightGray();
  content->addSubview(leaf);
  // As high as the month's label below, 12 to 28, so the day's label at 29 starts just under it.
  auto band = std::make_shared<platform::View>(platform::Rect(10, 12, 50, 16));
  band->backgroundColor = platform::Color::rgba(0.96, 0.72, 0.68);
  content->addSubview(band);

  // Adds the label as it makes it, so the calls must follow the leaf and band; the clear
  // background lets both show through.
  auto label = [&](platform::Rect frame, platform::Font font, platform::TextAlignment alignment) {
    auto made = std::make_shared<platform::Label>(frame);
    made->font = font;
    made->textAlignment = alignment;
    made->backgroundColor = platform::Color::clear();
    content->addSubview(made);
    return made;
  };
  auto month = label(platform::Rect(10, 12, 50, 16), platform::Font::boldSystemFont(11), platform::TextAlignment::Center);
  auto day = label(platform::Rect(10, 29, 50, 32), platform::Font::boldSystemFont(24), platform::TextAlignment::Center);
  auto title = label(platform::Rect(70, 10, 216, 22), platform::Font::boldSystemFont(15), platform::TextAlignment::Left);
  // On a row wider than 320 the texts grow while the arrow keeps its distance from the right edge.
  title->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  auto date = label(platform::Rect(70, 34, 216, 16), platform::Font::systemFont(12), platform::TextAlignment::Left);
  date->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  auto detail = label(platform::Rect(70, 52, 216, 14), platform::Font::systemFont(11), platform::TextAlignment::Left);
  detail->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;

  auto arrow = std::make_shared<platform::ImageView>(platform::Rect(294, 27, 16, 20));
  arrow->contentMode = platform::ContentMode::Center;
  arrow->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(arrow);

  cell->calImage = leaf;
  cell->monthLabel = month;
  cell->dayLabel = day;
  cell->titleLabel = title;
  cell->dateLabel = date;
  cell->detailLabel = detail;
  cell->nextArrowImageView = arrow;
  return cell;
}

}  // namespace zv
