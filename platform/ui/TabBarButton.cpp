/*
 * Shows one tab item as an image, a title and a badge. The item's values are copied into the
 * subviews during layout, so a change to the item shows at the next layout. The same pass also
 * takes over the item's enabled flag, which overwrites one set directly on the button.
 */
#include "platform/ui/TabBarButton.h"

#include <algorithm>

namespace platform {

TabBarButton::TabBarButton() {
  image_ = std::make_shared<ImageView>();
  image_->contentMode = ContentMode::Center;
  title_ = std::make_shared<Label>();
  title_->font = Font::boldSystemFont(10);
  title_->textAlignment = TextAlignment::Center;
  badge_ = std::make_shared<Label>();
  badge_->font = Font::boldSystemFont(13);
  badge_->textColor = Color::whiteColor();
  badge_->backgroundColor = Color::red();
  badge_->textAlignment = TextAlignment::Center;
  badge_->layer.cornerRadius = 9;
  badge_->clipsToBounds = true;
  addSubview(image_);
  addSubview(title_);
  // Added last, so the badge lies above the image it overlaps.
  addSubview(badge_);
}

void TabBarButton::layoutSubviews() {
  Rect b = bounds();
  title_->text = item_ ? item_->title : "";
  image_->image = item_ ? item_->image : nullptr;
  enabled = !item_ || item_->enabled;
  title_->textColor = selected ? Color::whiteColor() : Color::white(0.6);
  image_->setFrame(Rect(0, 2, b.width(), 30));
  title_->setFrame(Rect(0, 33, b.width(), 14));
  std::string badge = item_ ? item_->badgeValue : "";
  badge_->hidden = badge.empty();
  badge_->text = badge;
  // One digit gives 18, a circle with the corner radius of 9; two digits give 26.
  double bw = std::max(18.0, badge.size() * 8.0 + 10);
  badge_->setFrame(Rect(b.width() / 2 + 6, 1, bw, 18));
}

std::string TabBarButton::dumpDetails() const {
  std::string d = selected ? "selected" : "";
  if (!enabled) d += d.empty() ? "disabled" : " disabled";
  return d;
}

}  // namespace platform
