/*
 * Surrounds the content with an 8-point border and passes on taps that land beyond that border.
 */
#include "platform/ui/PopoverView.h"

namespace platform {

PopoverView::PopoverView() {
  frame_ = std::make_shared<View>();
  frame_->backgroundColor = Color::rgba(0.1, 0.15, 0.25);
  frame_->layer.cornerRadius = 8;
  frame_->layer.shadowOpacity = 0.5;
  frame_->clipsToBounds = true;
  addSubview(frame_);
}

void PopoverView::setContent(const std::shared_ptr<View>& content, Rect frame) {
  // Content at (224, 534) puts the frame at (216, 526); the content's own offset of 8 brings it
  // back to (224, 534).
  frame_->setFrame(Rect(frame.x() - 8, frame.y() - 8, frame.width() + 16, frame.height() + 16));
  if (content) {
    frame_->addSubview(content);
    content->setFrame(Rect(8, 8, frame.width(), frame.height()));
  }
}

void PopoverView::handleTap(Point point) {
  if (frame_->frame().contains(point)) return;
  if (!onTapOutside) return;
  noteTapAnswered();
  onTapOutside();
}

}  // namespace platform
