/*
 * Shifts a label's text rectangle up or down within its bounds. The base class works out the size
 * and horizontal place, and only the vertical origin is replaced, so wrapping and line limits stay
 * those of a plain label.
 */
#include "framework/helpers/VerticallyAlignedLabel.h"

namespace zv {

VerticallyAlignedLabel::VerticallyAlignedLabel() = default;
VerticallyAlignedLabel::VerticallyAlignedLabel(platform::Rect frame) : Label(frame) {}

std::shared_ptr<VerticallyAlignedLabel> VerticallyAlignedLabel::fromInterfaceFile(platform::Rect frame) {
  auto label = std::make_shared<VerticallyAlignedLabel>(frame);
  label->verticalAlignment_ = kAlignTop;
  return label;
}

void VerticallyAlignedLabel::setVerticalAlignment(int alignment) {
  verticalAlignment_ = alignment;
  // The alignment matters only when the text is placed, so a label already drawn needs a redraw to
  // show it.
  setNeedsDisplay();
}

platform::Rect VerticallyAlignedLabel::textRectForBounds(platform::Rect bounds, int lines) const {
  platform::Rect rect = Label::textRectForBounds(bounds, lines);
  // For a 20 point text in bounds 100 high starting at 0, y is 0 at the top, 80 at the bottom and
  // 40 otherwise.
  switch (verticalAlignment_) {
    case kAlignTop:
      rect.origin.y = bounds.y();
      break;
    case kAlignBottom:
      rect.origin.y = bounds.y() + bounds.height() - rect.height();
      break;
    default:
      rect.origin.y = bounds.y() + (bounds.height() - rect.height()) / 2;
      break;
  }
  return rect;
}

}  // namespace zv
