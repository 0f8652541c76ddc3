/*
 * Sets up a button's look by type, keeps titles, colours and images in maps keyed by control
 * state, and copies the entries for the current state into a label and an image view. The setters
 * write only to the maps; layoutSubviews reads them back through lookup, so a new value reaches
 * the subviews when layout next runs. Both constructors go through setUp, which creates the two
 * subviews that layoutSubviews and sizeThatFits use without a null check.
 */
#include "platform/ui/Button.h"

#include "platform/ui/SystemText.h"

namespace platform {

Button::Button(ButtonType type) : type_(type) { setUp(); }
Button::Button(ButtonType type, Rect frame) : Control(frame), type_(type) { setUp(); }

std::shared_ptr<Button> Button::withType(ButtonType type) { return std::make_shared<Button>(type); }

void Button::setUp() {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->textAlignment = TextAlignment::Center;
  titleLabel_->lineBreakMode = LineBreakMode::TruncateMiddle;
  titleLabel_->font = Font::boldSystemFont(15);
  imageView_ = std::make_shared<ImageView>();
  imageView_->contentMode = ContentMode::Center;
  addSubview(imageView_);
  // Added after the image view, so the title lies above the image where their frames overlap.
  addSubview(titleLabel_);
  switch (type_) {
    case ButtonType::RoundedRect:
      backgroundColor = Color::whiteColor();
      layer.cornerRadius = 8;
      layer.borderWidth = 1;
      layer.borderColor = Color::rgba(0.6, 0.6, 0.6);
      titleColors_[ControlStateNormal] = Color::rgba(0.196, 0.310, 0.522);
      titleColors_[ControlStateHighlighted] = Color::whiteColor();
      break;
    case ButtonType::DetailDisclosure:
      accessibilityLabel = systemText("More Info");
      // The types with a fixed size keep the origin they were given but replace the width and
      // height: Rect(10, 20, 100, 50) becomes Rect(10, 20, 29, 31).
      setFrame(Rect(frame().x(), frame().y(), 29, 31));
      break;
    case ButtonType::InfoLight:
    case ButtonType::InfoDark:
      accessibilityLabel = systemText("Info");
      setFrame(Rect(frame().x(), frame().y(), 18, 19));
      break;
    case ButtonType::ContactAdd:
      accessibilityLabel = systemText("Add Contact");
      setFrame(Rect(frame().x(), frame().y(), 29, 29));
      break;
    case ButtonType::Custom:
      titleColors_[ControlStateNormal] = Color::whiteColor();
      break;
  }
}

// Tries the exact state, then the selected entry if the selected bit is set, then the normal one.
// Selected and highlighted together can thus fall back to selected, while highlighted alone goes
// straight to normal. A stored null image or empty title counts as found and ends the search.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  if (auto it = m.find(state); it != m.end()) return it->second;
  if (state & ControlStateSelected) {
    if (auto it = m.find(ControlStateSelected); it != m.end()) return it->second;
  }
  if (auto it = m.find(ControlStateNormal); it != m.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(const std::string& title, unsigned state) { titles_[state] = title; }
void Button::setTitleColor(Color color, unsigned state) { titleColors_[state] = color; }
void Button::setTitleShadowColor(Color color, unsigned state) { titleShadowColors_[state] = color; }
void Button::setImage(std::shared_ptr<Image> image, unsigned state) { images_[state] = std::move(image); }
void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
  backgroundImages_[state] = std::move(image);
}

std::string Button::titleForState(unsigned state) const { return lookup(titles_, state).value_or(""); }
std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }
std::shared_ptr<Image> Button::imageForState(unsigned state) const {
  return lookup(images_, state).value_or(nullptr);
}
std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
  return lookup(backgroundImages_, state).value_or(nullptr);
}

// Types for which setUp stores no title colour, such as ContactAdd, come out white here until one
// is set.
Color Button::currentTitleColor() const { return titleColorForState(state()).value_or(Color::whiteColor()); }

void Button::layoutSubviews() {
  titleLabel_->text = currentTitle();
  titleLabel_->textColor = currentTitleColor();
  titleLabel_->shadowColor = lookup(titleShadowColors_, state());
  // Judged by the text assigned above, so it has to come after that assignment.
  titleLabel_->hidden = titleLabel_->text.empty();
  imageView_->image = currentImage();
  imageView_->hidden = !imageView_->image;
  Rect content = bounds();
  content = Rect(content.x() + contentEdgeInsets.left, content.y() + contentEdgeInsets.top,
                 content.width() - contentEdgeInsets.left - contentEdgeInsets.right,
                 content.height() - contentEdgeInsets.top - contentEdgeInsets.bottom);
  auto inset = [](Rect r, const EdgeInsets& e) {
    return Rect(r.x() + e.left, r.y() + e.top, r.width() - e.left - e.right, r.height() - e.top - e.bottom);
  };
  // Both frames are cut from the same content rectangle, so the image does not push the title
  // aside; only the insets part them. With bounds 100 wide from x 0 and content insets of 10 left
  // and 5 right, both start from x 10 and width 85.
  imageView_->setFrame(inset(content, imageEdgeInsets));
  titleLabel_->setFrame(inset(content, titleEdgeInsets));
  switch (contentHorizontalAlignment) {
    case ControlContentHorizontalAlignment::Left: titleLabel_->textAlignment = TextAlignment::Left; break;
    case ControlContentHorizontalAlignment::Right: titleLabel_->textAlignment = TextAlignment::Right; break;
    default: titleLabel_->textAlignment = TextAlignment::Center; break;
  }
}

// An empty title returns the proposed size unchanged, and the image has no part in the result.
// Text 18 high without vertical insets makes 28, which the minimum raises to 37.
Size Button::sizeThatFits(Size size) const {
  std::string title = currentTitle();
  if (title.empty()) return size;
  Size t = measureText(title, titleLabel_->font);
  return {t.width + contentEdgeInsets.left + contentEdgeInsets.right + 20,
          std::max(t.height + contentEdgeInsets.top + contentEdgeInsets.bottom + 10, 37.0)};
}

std::string Button::dumpDetails() const {
  std::string d;
  if (!enabled) d += "disabled";
  if (selected) d += d.empty() ? "selected" : " selected";
  return d;
}

}  // namespace platform
