// What alerts and action sheets share: a list of button titles, one button
// per title, a weak delegate, and the shown-and-not-dismissed list that
// keeps a modal box alive until one of its buttons dismisses it. Self is the
// concrete box, Delegate its delegate class (clickedButtonAtIndex,
// willDismissWithButtonIndex, didDismissWithButtonIndex).
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

template <class Self, class Delegate>
class ModalButtonView : public View {
 public:
  void setDelegate(const std::shared_ptr<Delegate>& d) { delegate_ = d; }
  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }

  int numberOfButtons() const { return static_cast<int>(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return "";
    return titles_[static_cast<std::size_t>(index)];
  }
  // -1 when there is none.
  int buttonIndexForTitle(const std::string& t) const {
    for (int i = 0; i < numberOfButtons(); ++i)
      if (titles_[static_cast<std::size_t>(i)] == t) return i;
    return -1;
  }
  bool isVisible() const { return visible_; }

  // Programmatic dismissal: will/didDismiss, no click.
  void dismissWithClickedButtonIndex(int index, bool /*animated*/) {
    if (!visible_) return;
    auto self = std::static_pointer_cast<Self>(shared_from_this());
    if (auto d = delegate()) d->willDismissWithButtonIndex(*self, index);
    visible_ = false;
    removeFromSuperview();
    std::erase(shown(), self);
    if (auto d = delegate()) d->didDismissWithButtonIndex(*self, index);
  }
  // The user pressed button index: clickedButtonAtIndex, then dismissal.
  void userPressButton(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    auto self = std::static_pointer_cast<Self>(shared_from_this());
    if (auto d = delegate()) d->clickedButtonAtIndex(*self, index);
    dismissWithClickedButtonIndex(index, true);
  }

  // Drops every shown box without telling delegates: a fresh start when the
  // whole interface is rebuilt, and between tests.
  static void discardAll() {
    auto all = std::move(shown());
    shown().clear();
    for (auto& box : all) {
      box->visible_ = false;
      box->removeFromSuperview();
    }
  }

  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

 protected:
  // Boxes shown and not yet dismissed, oldest first.
  static std::vector<std::shared_ptr<Self>>& shown() {
    static std::vector<std::shared_ptr<Self>> boxes;
    return boxes;
  }

  // Marks the box shown and puts it in front of window (or sizes it to the
  // screen when there is none); the caller tells its delegate around it.
  void present(const std::shared_ptr<Window>& window) {
    auto self = std::static_pointer_cast<Self>(shared_from_this());
    visible_ = true;
    shown().push_back(self);
    if (window) {
      setFrame(window->bounds());
      window->addSubview(self);
      // The box alone: the window's other views are laid out with its next
      // frame, as they would be without the box. A launch's one-time
      // question laid out the whole new tab bar and its first screen here,
      // before the first screen's content had come.
      layoutIfNeeded();
    } else {
      setFrame(Screen::main().bounds());
    }
  }

  // One button per title in parent, each pressing its own index; style
  // dresses a new button.
  void syncButtons(View& parent, const std::function<void(Button&)>& style) {
    while (buttons_.size() > titles_.size()) {
      buttons_.back()->removeFromSuperview();
      buttons_.pop_back();
    }
    while (buttons_.size() < titles_.size()) {
      auto b = Button::withType(ButtonType::Custom);
      int index = static_cast<int>(buttons_.size());
      std::weak_ptr<Self> weak = weakAs<Self>();
      b->addTarget(ControlEvent::TouchUpInside, [weak, index] {
        if (auto self = weak.lock()) self->userPressButton(index);
      });
      style(*b);
      buttons_.push_back(b);
      parent.addSubview(b);
    }
  }

  std::weak_ptr<Delegate> delegate_;
  std::vector<std::string> titles_;
  bool visible_ = false;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform
