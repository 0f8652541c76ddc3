// The button a navigation bar or toolbar shows for a bar button item. It
// holds the item weakly and refreshes its title and state from it on every
// layout; a tap presses the item.
#pragma once
#include <memory>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

namespace platform {

class BarButtonView : public Button {
 public:
  ZV_CLASS_NAME(BarButtonView, Button)
  explicit BarButtonView(const std::shared_ptr<BarButtonItem>& item, bool backStyle = false);

  std::shared_ptr<BarButtonItem> item() const { return item_.lock(); }
  bool isBackButton() const { return back_; }
  // Title, image, enabled and width from the item.
  void refresh();
  void handleTap(Point point) override;
  // The width the bar gives this button.
  double preferredWidth() const;

 private:
  std::weak_ptr<BarButtonItem> item_;
  bool back_;
};

// The view a bar shows for item: its custom view, or a BarButtonView.
std::shared_ptr<View> makeBarItemView(const std::shared_ptr<BarButtonItem>& item);

}  // namespace platform
