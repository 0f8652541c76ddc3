#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
std::vector<std::shared_ptr<ActionSheet>>& shownSheets() {
  static std::vector<std::shared_ptr<ActionSheet>> sheets;
  return sheets;
}
}  // namespace

ActionSheet::ActionSheet(std::string t, const std::shared_ptr<ActionSheetDelegate>& delegate,
                         const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : title(std::move(t)), delegate_(delegate) {
  if (!destructiveButtonTitle.empty()) {
    destructiveButtonIndex = 0;
    titles_.push_back(destructiveButtonTitle);
  }
  for (auto& o : otherButtonTitles) titles_.push_back(o);
  if (!cancelButtonTitle.empty()) {
    cancelButtonIndex = static_cast<int>(titles_.size());
    titles_.push_back(cancelButtonTitle);
  }
  backgroundColor = Color::white(0, 0.4);
  panel_ = std::make_shared<View>();
  panel_->backgroundColor = Color::rgba(0.2, 0.2, 0.25, 0.9);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->font = Font::systemFont(13);
  titleLabel_->textColor = Color::whiteColor();
  titleLabel_->textAlignment = TextAlignment::Center;
  titleLabel_->numberOfLines = 0;
  addSubview(panel_);
  panel_->addSubview(titleLabel_);
}

int ActionSheet::addButtonWithTitle(const std::string& t) {
  if (cancelButtonIndex >= 0) {
    titles_.insert(titles_.begin() + cancelButtonIndex, t);
    return cancelButtonIndex++;
  }
  titles_.push_back(t);
  return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return "";
  return titles_[static_cast<std::size_t>(index)];
}

int ActionSheet::buttonIndexForTitle(const std::string& t) const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (titles_[static_cast<std::size_t>(i)] == t) return i;
  return -1;
}

int ActionSheet::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelButtonIndex && i != destructiveButtonIndex) return i;
  return -1;
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return shownSheets(); }

void ActionSheet::discardAll() {
  auto all = std::move(shownSheets());
  shownSheets().clear();
  for (auto& a : all) {
    a->visible_ = false;
    a->removeFromSuperview();
  }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  if (visible_) return;
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = delegate()) d->willPresentActionSheet(*this);
  visible_ = true;
  shownSheets().push_back(self);
  auto window = view ? view->window() : nullptr;
  if (!window) window = Window::keyWindow();
  if (window) {
    setFrame(window->bounds());
    window->addSubview(self);
    window->layoutIfNeeded();
  } else {
    setFrame(Screen::main().bounds());
  }
  if (auto d = delegate()) d->didPresentActionSheet(*this);
}

void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>&, bool) { showInView(nullptr); }

void ActionSheet::showFromRect(Rect, const std::shared_ptr<View>& view, bool) { showInView(view); }

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
  if (!visible_) return;
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
  visible_ = false;
  removeFromSuperview();
  std::erase(shownSheets(), self);
  if (auto d = delegate()) d->didDismissWithButtonIndex(*this, index);
}

void ActionSheet::userPressButton(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return;
  auto self = shared_from_this();
  if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::layoutSubviews() {
  if (auto s = superview()) setFrame(s->bounds());
  while (buttons_.size() > titles_.size()) {
    buttons_.back()->removeFromSuperview();
    buttons_.pop_back();
  }
  while (buttons_.size() < titles_.size()) {
    auto b = Button::withType(ButtonType::Custom);
    int index = static_cast<int>(buttons_.size());
    std::weak_ptr<ActionSheet> weak = weakAs<ActionSheet>();
    b->addTarget(ControlEvent::TouchUpInside, [weak, index] {
      if (auto self = weak.lock()) self->userPressButton(index);
    });
    b->layer.cornerRadius = 8;
    b->layer.borderWidth = 1;
    b->layer.borderColor = Color::white(0, 0.5);
    buttons_.push_back(b);
    panel_->addSubview(b);
  }
  Rect bounds = this->bounds();
  double width = std::min(bounds.width(), 320.0), inner = width - 40;
  double y = 12;
  titleLabel_->text = title;
  if (!title.empty()) {
    Size ts = measureText(title, titleLabel_->font, inner, LineBreakMode::WordWrap);
    titleLabel_->setFrame(Rect(20, y, inner, ts.height));
    y += ts.height + 12;
  } else {
    titleLabel_->setFrame(Rect(20, y, inner, 0));
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto& b = buttons_[i];
    int index = static_cast<int>(i);
    b->setTitle(titles_[i]);
    b->backgroundColor = index == destructiveButtonIndex ? Color::rgba(0.8, 0.1, 0.1)
                         : index == cancelButtonIndex   ? Color::white(0.15)
                                                        : Color::white(0.9);
    b->setTitleColor(index == destructiveButtonIndex || index == cancelButtonIndex ? Color::whiteColor()
                                                                                   : Color::black());
    if (index == cancelButtonIndex) y += 8;
    b->setFrame(Rect(20, y, inner, 44));
    y += 44 + 8;
  }
  y += 10;
  panel_->setFrame(Rect((bounds.width() - width) / 2, bounds.height() - y, width, y));
}

}  // namespace platform
