/*
 * Lays out one speech-bubble row for the fan wall in code and registers a builder for it under the
 * interface file's name. The constructor gives every part a starting place for a row 100 high; the
 * wall later sets the real size and text, then calls placeFooter with the final height.
 */
#include "features/community/FanWallTableCell.h"

#include "features/community/FanWallViewController.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;

namespace {

std::shared_ptr<platform::Label> fanWallCellLabel(Rect frame, const platform::Font& font, platform::Color colour) {
  auto l = std::make_shared<platform::Label>(frame);
  l->backgroundColor = platform::Color::clear();
  l->font = font;
  l->textColor = colour;
  return l;
}

}  // namespace

// The first frames use the full device width, 768 or 320. The comment label takes its width from
// FanWallViewController::commentWidth(), the same width the wall measures text with.
FanWallTableCell::FanWallTableCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
  const double width = platform::Device::isPad() ? 768 : 320;
  setFrame(Rect(0, 0, width, 100));
  backgroundColor = platform::Color::clear();
  imgBubble = std::make_shared<platform::ImageView>(Rect(7, 4, width - 15, 92));
  imgReply = std::make_shared<platform::ImageView>(Rect(width - 78, 72, 14, 12));
  lblName = fanWallCellLabel(Rect(80, 10, width - 190, 16), platform::Font::boldSystemFont(12),
                             platform::Color::rgba(0.1, 0.1, 0.1));
  lblDate = fanWallCellLabel(Rect(width - 110, 10, 95, 16), platform::Font::systemFont(10),
                             platform::Color::rgba(0.45, 0.45, 0.45));
  lblDate->textAlignment = platform::TextAlignment::Right;
  lblComment = fanWallCellLabel(Rect(80, 28, FanWallViewController::commentWidth(), 20), platform::Font::systemFont(11),
                                platform::Color::rgba(0.15, 0.15, 0.15));
  // Zero means no line limit, so the text wraps for as long as the label's height allows.
  lblComment->numberOfLines = 0;
  lblResponses = fanWallCellLabel(Rect(width - 62, 70, 50, 16), platform::Font::boldSystemFont(11),
                                  platform::Color::rgba(0.2, 0.35, 0.6));
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{imgBubble, imgReply, lblName, lblDate,
                                                                               lblComment, lblResponses})
    contentView()->addSubview(v);
}

// Reads the cell's current width, so the cell's frame must be set first. In a row 320 wide and 120
// high the count lands at x 258, y 92 and the icon at x 242, y 94.
void FanWallTableCell::placeFooter(double rowHeight) {
  const double width = frame().width();
  lblResponses->setFrame(Rect(width - 62, rowHeight - 28, 50, 16));
  imgReply->setFrame(Rect(width - 78, rowHeight - 26, 14, 12));
}

void FanWallTableCell::registerInterfaceFile() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, [](platform::Responder& owner) {
    auto cell = std::make_shared<FanWallTableCell>();
    // The wall picks the new cell up from tblCell right after loading; any other owner just gets
    // the returned cell.
    if (auto* wall = dynamic_cast<FanWallViewController*>(&owner)) wall->tblCell = cell;
    return cell;
  });
}

}  // namespace zv
