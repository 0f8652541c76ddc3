/*
 * Lays out a row of bar button items from left to right in two passes. layoutSubviews first finds
 * or makes a view for each item that isn't a space and measures the row, then places the views,
 * flexible spaces sharing the leftover width. setItems only stores the list, so viewForItem
 * answers from the last layout until the next one.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>

namespace platform {

Toolbar::Toolbar() : Toolbar(Rect(0, 0, 320, kHeight)) {}

Toolbar::Toolbar(Rect frame) : View(frame) {
  backgroundColor = Color::rgba(0.43, 0.52, 0.64);
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) { items_ = std::move(items); }

std::shared_ptr<View> Toolbar::viewForItem(const BarButtonItem* item) const {
  auto it = views_.find(item);
  return it == views_.end() ? nullptr : it->second;
}

void Toolbar::layoutSubviews() {
  if (tintColor) backgroundColor = *tintColor;
  else if (barStyle != BarStyle::Default) backgroundColor = Color::black();
  std::map<const BarButtonItem*, std::shared_ptr<View>> next;
  std::vector<std::shared_ptr<View>> shown;
  double fixed = 0;
  int flexible = 0;
  std::vector<double> widths;
  for (auto& item : items_) {
    if (!item) continue;
    if (item->systemItem == BarButtonSystemItem::FlexibleSpace) {
      ++flexible;
      // -1 marks a flexible space for the second loop. widths has one entry per non-null item, so
      // both loops must skip nulls alike.
      widths.push_back(-1);
      continue;
    }
    if (item->systemItem == BarButtonSystemItem::FixedSpace) {
      fixed += item->width;
      widths.push_back(item->width);
      continue;
    }
    auto it = views_.find(item.get());
    auto v = it != views_.end() ? it->second : makeBarItemView(item);
    if (auto b = std::dynamic_pointer_cast<BarButtonView>(v)) b->refresh();
    next[item.get()] = v;
    widths.push_back(v->frame().width());
    fixed += v->frame().width();
  }
  // Runs before the swap, while views_ still names the old views. The superview check spares a
  // view that has since moved elsewhere.
  for (auto& [item, v] : views_)
    if (!next.count(item) && v->superviewPointer() == this) v->removeFromSuperview();
  views_.swap(next);

  double w = bounds().width(), h = bounds().height();
  double gap = 8;
  // Spaces take no gap of their own.
  double free = std::max(0.0, w - fixed - gap * static_cast<double>(views_.size() + 1));
  // With 320 points, two 50-point buttons and one flexible space, free is 320 - 100 - 24 = 196,
  // and the second button ends at 312.
  double flex = flexible ? free / flexible : 0;
  double x = gap;
  std::size_t i = 0;
  for (auto& item : items_) {
    if (!item) continue;
    double iw = widths[i++];
    if (iw < 0) {
      x += flex;
      continue;
    }
    if (item->isSpace()) {
      x += iw;
      continue;
    }
    if (auto v = viewForItem(item.get())) {
      Rect f = v->frame();
      v->setFrame(Rect(x, (h - f.height()) / 2, f.width(), f.height()));
      if (v->superviewPointer() != this) addSubview(v);
    }
    x += iw + gap;
  }
}

}  // namespace platform
