/*
 * Builds an alert from a dimming backdrop and a box with two labels, and sizes it afresh on each
 * layout. A title's position in titles_ is its button index: the cancel title first if there is
 * one, then the others, then those added later. show() tells the delegate before and after
 * presenting, and layoutSubviews() syncs the buttons before it places them.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

AlertView::AlertView(std::string t, std::string m, const std::shared_ptr<AlertViewDelegate>& delegate,
                     const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : title(std::move(t)), message(std::move(m)) {
  delegate_ = delegate;
  if (!cancelButtonTitle.empty()) {
    cancelButtonIndex = 0;
    titles_.push_back(cancelButtonTitle);
  }
  // Taken before the others are appended: 1 with a cancel title, 0 without. If nothing follows, it
  // equals the button count and firstOtherButtonIndex() gives -1.
  otherStart_ = static_cast<int>(titles_.size());
  for (auto& o : otherButtonTitles) titles_.push_back(o);
  backgroundColor = Color::white(0, 0.4);
  box_ = std::make_shared<View>();
  box_->backgroundColor = Color::rgba(0.1, 0.2, 0.45, 0.9);
  box_->layer.cornerRadius = 10;
  box_->layer.borderWidth = 2;
  box_->layer.borderColor = Color::whiteColor();
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->font = Font::boldSystemFont(18);
  titleLabel_->textColor = Color::whiteColor();
  titleLabel_->textAlignment = TextAlignment::Center;
  titleLabel_->numberOfLines = 0;
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->font = Font::systemFont(16);
  messageLabel_->textColor = Color::whiteColor();
  messageLabel_->textAlignment = TextAlignment::Center;
  messageLabel_->numberOfLines = 0;
  addSubview(box_);
  box_->addSubview(titleLabel_);
  box_->addSubview(messageLabel_);
}

int AlertView::addButtonWithTitle(const std::string& t) {
  titles_.push_back(t);
  return numberOfButtons() - 1;
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shown(); }

void AlertView::show() {
  // A repeated show() does nothing, so the delegate hears of one presentation once.
  if (visible_) return;
  if (auto d = delegate()) d->willPresentAlertView(*this);
  present(Window::keyWindow());
  if (auto d = delegate()) d->didPresentAlertView(*this);
}

void AlertView::layoutSubviews() {
  if (auto s = superview()) setFrame(s->bounds());
  syncButtons(*box_, [](Button& b) {
    b.backgroundColor = Color::white(1, 0.25);
    b.layer.cornerRadius = 5;
    b.layer.borderWidth = 1;
    b.layer.borderColor = Color::white(0, 0.5);
  });
  double width = 284, inner = width - 24;
  titleLabel_->text = title;
  messageLabel_->text = message;
  double y = 16;
  // An empty title takes neither height nor gap, so the message starts at 16.
  Size ts = title.empty() ? Size{} : measureText(title, titleLabel_->font, inner, LineBreakMode::WordWrap);
  titleLabel_->setFrame(Rect(12, y, inner, ts.height));
  y += ts.height + (title.empty() ? 0 : 8);
  Size ms = message.empty() ? Size{} : measureText(message, messageLabel_->font, inner, LineBreakMode::WordWrap);
  messageLabel_->setFrame(Rect(12, y, inner, ms.height));
  y += ms.height + (message.empty() ? 0 : 12);
  // Two buttons share a row; more stack, the cancel button last.
  if (buttons_.size() == 2) {
    // inner is 260, so each button is 125 wide; the second starts at 147 and ends at 272, leaving
    // the same 12 margin as the left side.
    double bw = (inner - 10) / 2;
    for (std::size_t i = 0; i < 2; ++i) {
      buttons_[i]->setTitle(titles_[i]);
      buttons_[i]->setFrame(Rect(12 + static_cast<double>(i) * (bw + 10), y, bw, 43));
    }
    y += 43 + 14;
  } else {
    // With three titles and cancel at 0 the order is 1, 2, 0. Only the position changes; each
    // button keeps its index.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      if (static_cast<int>(i) != cancelButtonIndex) order.push_back(i);
    // cancelButtonIndex is a public field, so it is checked against the range before it is used as
    // an index.
    if (cancelButtonIndex >= 0 && cancelButtonIndex < numberOfButtons())
      order.push_back(static_cast<std::size_t>(cancelButtonIndex));
    for (auto i : order) {
      buttons_[i]->setTitle(titles_[i]);
      buttons_[i]->setFrame(Rect(12, y, inner, 43));
      y += 43 + 8;
    }
    // Together with the 8 below the last button this makes the 14 that the two-button row leaves.
    y += 6;
  }
  Rect b = bounds();
  // y has grown into the box's full height. A box taller than the view is pinned to the top
  // instead of starting above it.
  box_->setFrame(Rect((b.width() - width) / 2, std::max(0.0, (b.height() - y) / 2), width, y));
}

}  // namespace platform
