/*
 * Builds a bar button item around a custom button that carries the badge as a subview. The badge
 * sizes itself first, because its place on the button depends on its width. The text is set once
 * here, so a new count needs a new item or a change to the label.
 */
#include "features/shop/BarButtonBadge.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include <cmath>

#include "platform/ui/Font.h"

namespace zv {

std::shared_ptr<CustomBadge> CustomBadge::customBadgeWithString(const std::string& value) {
  auto badge = std::make_shared<CustomBadge>();
  badge->text = value;
  badge->font = platform::Font::boldSystemFont(13);
  badge->textColor = platform::Color::whiteColor();
  badge->backgroundColor = platform::Color::rgba(0.85, 0.1, 0.1);
  badge->textAlignment = platform::TextAlignment::Center;
  badge->layer.cornerRadius = kHeight / 2;
  badge->layer.borderWidth = 2;
  badge->layer.borderColor = platform::Color::whiteColor();
  // The font must be set before measuring. A text 8.2 points wide gives 9 + 12 = 21 and is raised
  // to 22; one of 20.3 gives 33.
  double width = std::max(kHeight, std::ceil(platform::measureText(value, badge->font, 200).width) + 12);
  badge->setFrame(platform::Rect(0, 0, width, kHeight));
  return badge;
}

std::shared_ptr<platform::BarButtonItem> BarButtonBadge::barButtonWithImage(
    const std::shared_ptr<platform::Image>& image, const std::string& badgeString, bool atRight,
    std::function<void()> action) {
  auto badge = CustomBadge::customBadgeWithString(badgeString);
  double width = badge->frame().width();
  // At a width of 22 the badge spans -17 to 5, or else 20 to 42, beyond the 30-point button either
  // way.
  badge->setFrame(platform::Rect(atRight ? 5 - width : 20, 0, width, CustomBadge::kHeight));
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                   platform::Rect(0, 0, kButtonSize, kButtonSize));
  button->addTarget(platform::ControlEvent::TouchUpInside, std::move(action));
  button->setImage(image);
  button->addSubview(badge);
  return std::make_shared<platform::BarButtonItem>(button);
}

}  // namespace zv
