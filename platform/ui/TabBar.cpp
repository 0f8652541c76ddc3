/*
 * Keeps one button for each item and spreads the buttons across the bar. setItems reuses the
 * existing buttons and changes the count only at the end of the list, and layoutSubviews applies
 * the tint, the slot frames and the selection. Taps leave through onTap with the slot's index.
 */
#include "platform/ui/TabBar.h"

namespace platform {

TabBar::TabBar() {
  setFrame(Rect(0, 0, 320, kHeight));
  backgroundColor = Color::white(0.1);
  autoresizingMask = ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin;
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
  items_ = std::move(items);
  while (buttons_.size() > items_.size()) {
    buttons_.back()->removeFromSuperview();
    buttons_.pop_back();
  }
  while (buttons_.size() < items_.size()) {
    auto b = std::make_shared<TabBarButton>();
    // The captured index stays right because buttons are added and removed only at the end.
    std::size_t index = buttons_.size();
    std::weak_ptr<TabBar> weak = weakAs<TabBar>();
    b->addTarget(ControlEvent::TouchUpInside, [weak, index] {
      if (auto self = weak.lock(); self && self->onTap) self->onTap(index);
    });
    buttons_.push_back(b);
    addSubview(b);
  }
  for (std::size_t i = 0; i < items_.size(); ++i) buttons_[i]->setItem(items_[i]);
}

std::shared_ptr<TabBarButton> TabBar::buttonAt(std::size_t index) const {
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

void TabBar::layoutSubviews() {
  if (tintColor) backgroundColor = *tintColor;
  Rect b = bounds();
  if (buttons_.empty()) return;
  double slot = b.width() / static_cast<double>(buttons_.size());
  // The slots are centred in groups, as the platform does on wide bars.
  double width = std::min(slot, 76.0 + (b.width() > 400 ? 0 : slot));
  // Eight buttons on a 768-point bar are capped at 76 each and start at (768 - 608) / 2 = 80. Five
  // on a 320-point bar get 64 each and start at 0.
  double x0 = (b.width() - width * static_cast<double>(buttons_.size())) / 2;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame(Rect(x0 + width * static_cast<double>(i), 0, width, b.height()));
    buttons_[i]->selected = static_cast<int>(i) == selectedIndex;
  }
}

}  // namespace platform
