/*
 * Copies a bar item's look into a button and passes taps back to the item. The item is held
 * weakly, so each use locks it first: once it is gone, refresh() leaves the last look in place and
 * a tap only sends the control events.
 */
#include "platform/ui/BarButtonView.h"

#include <algorithm>

namespace platform {

BarButtonView::BarButtonView(const std::shared_ptr<BarButtonItem>& item, bool backStyle)
    : Button(ButtonType::Custom), item_(item), back_(backStyle) {
  titleLabel()->font = Font::boldSystemFont(12);
  // An item that can't be used now looks it.
  setTitleColor(Color::white(1, 0.4), ControlStateDisabled);
  layer.cornerRadius = 5;
  refresh();
}

void BarButtonView::refresh() {
  auto it = item_.lock();
  if (!it) return;
  setTitle(it->displayTitle());
  setImage(it->image);
  enabled = it->enabled;
  tag = it->tag;
  accessibilityLabel = it->accessibilityLabel;
  bool bordered = back_ || it->style != BarButtonItemStyle::Plain;
  layer.borderWidth = bordered ? 1 : 0;
  layer.borderColor = Color::white(0, 0.4);
  backgroundColor = it->style == BarButtonItemStyle::Done ? Color::rgba(0.2, 0.4, 0.8) : Color::clear();
  Rect f = frame();
  // Comes after setTitle because the width is measured from the current title. The origin set by
  // the bar is kept.
  setFrame(Rect(f.x(), f.y(), preferredWidth(), 30));
}

double BarButtonView::preferredWidth() const {
  auto it = item_.lock();
  if (it && it->width > 0) return it->width;
  std::string t = currentTitle();
  if (t.empty()) return 40;
  // Text 40 wide gives 60, or 66 in back style; text 20 wide gets the minimum of 48.
  return std::max(48.0, measureText(t, titleLabel()->font).width + (back_ ? 26 : 20));
}

void BarButtonView::handleTap(Point) {
  if (!enabled) return;
  // The item may be replaced (and this view dropped) by its own action.
  auto keep = weak_from_this().lock();
  sendActionsForControlEvents(ControlEvent::TouchDown);
  sendActionsForControlEvents(ControlEvent::TouchUpInside);
  // Looked up and checked again, since the control event handlers just run may have disabled or
  // released the item.
  if (auto it = item_.lock(); it && it->enabled && it->action) {
    noteTapAnswered();
    it->press();
  }
}

std::shared_ptr<View> makeBarItemView(const std::shared_ptr<BarButtonItem>& item) {
  if (item->customView) return item->customView;
  return std::make_shared<BarButtonView>(item);
}

}  // namespace platform
