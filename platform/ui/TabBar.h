// The bar of tab slots along the bottom of a tab bar controller. It shows
// the items it is given and reports taps; the controller decides what a
// selection means.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/TabBarButton.h"
#include "platform/ui/View.h"

namespace platform {

class TabBar : public View {
 public:
  ZV_CLASS_NAME(TabBar, View)
  TabBar();
  static constexpr double kHeight = 49;

  void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  // -1: none.
  int selectedIndex = -1;
  std::shared_ptr<TabBarButton> buttonAt(std::size_t index) const;

  void layoutSubviews() override;

  std::optional<Color> tintColor;
  // Set by the controller; a tapped slot calls it with its index.
  std::function<void(std::size_t)> onTap;

 private:
  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
};

}  // namespace platform
