#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>

namespace platform {

NavigationBar::NavigationBar() {
  setFrame(Rect(0, 0, 320, kHeight));
  backgroundColor = Color::rgba(0.43, 0.52, 0.64);
  autoresizingMask = ViewAutoresizingFlexibleWidth;
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->font = Font::boldSystemFont(20);
  titleLabel_->textColor = Color::whiteColor();
  titleLabel_->shadowColor = Color::white(0, 0.5);
  titleLabel_->textAlignment = TextAlignment::Center;
  titleLabel_->lineBreakMode = LineBreakMode::TruncateTail;
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::shared_ptr<View> NavigationBar::itemView(const std::shared_ptr<BarButtonItem>& item) {
  if (!item) return nullptr;
  auto& v = itemViews_[item.get()];
  if (!v) v = makeBarItemView(item);
  if (auto b = std::dynamic_pointer_cast<BarButtonView>(v)) b->refresh();
  return v;
}

void NavigationBar::show(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
  if (slot && slot != view && slot->superviewPointer() == this) slot->removeFromSuperview();
  slot = std::move(view);
  if (slot && slot->superviewPointer() != this) addSubview(slot);
}

void NavigationBar::layoutSubviews() {
  if (tintColor) backgroundColor = *tintColor;
  else if (barStyle != BarStyle::Default) backgroundColor = Color::black();
  auto top = topItem();
  auto below = backItem();
  double w = bounds().width(), h = bounds().height();

  // Views of items no longer on the top item are let go.
  std::map<const BarButtonItem*, std::shared_ptr<View>> keep;
  for (auto& item : {top ? top->leftBarButtonItem : nullptr, top ? top->rightBarButtonItem : nullptr}) {
    if (!item) continue;
    if (auto it = itemViews_.find(item.get()); it != itemViews_.end()) keep.insert(*it);
  }
  itemViews_.swap(keep);

  std::shared_ptr<View> left;
  if (top && top->leftBarButtonItem) {
    left = itemView(top->leftBarButtonItem);
  } else if (top && below && !top->hidesBackButton) {
    std::string title = below->backBarButtonItem ? below->backBarButtonItem->displayTitle() : below->title;
    if (title.empty()) title = systemText("Back");
    if (!backItem_ || backItem_->title != title) {
      std::weak_ptr<NavigationBar> weak = weakAs<NavigationBar>();
      backItem_ = std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Bordered, [weak] {
        if (auto self = weak.lock(); self && self->onBack) self->onBack();
      });
      backButton_ = std::make_shared<BarButtonView>(backItem_, true);
      backButton_->accessibilityLabel = systemText("Back");
    }
    backButton_->refresh();
    left = backButton_;
  }
  if (left != backButton_) {
    backButton_.reset();
    backItem_.reset();
  }
  std::shared_ptr<View> right = top ? itemView(top->rightBarButtonItem) : nullptr;
  show(leftView_, left);
  show(rightView_, right);

  double leftEdge = 5, rightEdge = w - 5;
  if (leftView_) {
    Rect f = leftView_->frame();
    leftView_->setFrame(Rect(5, (h - f.height()) / 2, f.width(), f.height()));
    leftEdge = 5 + f.width() + 5;
  }
  if (rightView_) {
    Rect f = rightView_->frame();
    rightView_->setFrame(Rect(w - 5 - f.width(), (h - f.height()) / 2, f.width(), f.height()));
    rightEdge = w - 5 - f.width() - 5;
  }
  std::shared_ptr<View> title;
  Rect frame;
  if (top && top->titleView) {
    title = top->titleView;
    // Its own width, centred on the bar, where that clears the buttons and
    // holds the text; a label whose text is wider than its own box takes the
    // width the text needs, as far as the buttons leave room (a tablet's bar
    // cut "Check-in Coupons" at the screen's 200-point box).
    Rect f = title->frame();
    double needed = f.width();
    if (auto label = std::dynamic_pointer_cast<Label>(title); label && label->numberOfLines == 1)
      needed = std::ceil(label->sizeThatFits(Size{1e6, f.height()}).width);
    frame = titleFrame(f.width(), needed, f.height(), leftEdge, rightEdge);
  } else if (top) {
    titleLabel_->text = top->title;
    // The width the buttons leave on both sides alike, so the title is
    // centred on the bar, where its text fits there.
    double box = w - 2 * std::max(leftEdge, w - rightEdge);
    frame = titleFrame(box, std::ceil(titleLabel_->sizeThatFits(Size{1e6, h}).width), h, leftEdge, rightEdge);
    title = titleLabel_;
  }
  if (title) title->setFrame(frame);
  show(titleView_, title);
}

Rect NavigationBar::titleFrame(double box, double needed, double height, double leftEdge, double rightEdge) const {
  double w = bounds().width(), h = bounds().height();
  double y = (h - height) / 2;
  double x = (w - box) / 2;
  if (needed <= box && x >= leftEdge && x + box <= rightEdge) return Rect(x, y, box, height);
  // Else as wide as the text needs, centred where that fits, moved as
  // little as it must where not, and cut to the space the buttons leave
  // (a label ends in "…"): a title never reaches under a button.
  double width = std::min(needed, std::max(0.0, rightEdge - leftEdge));
  x = std::clamp((w - width) / 2, leftEdge, std::max(leftEdge, rightEdge - width));
  return Rect(x, y, width, height);
}

}  // namespace platform
