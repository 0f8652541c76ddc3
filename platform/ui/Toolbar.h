// A bar of bar button items laid out left to right; flexible spaces share
// what is left. Used on its own and by a navigation controller.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarButtonView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

namespace platform {

class Toolbar : public View {
 public:
  ZV_CLASS_NAME(Toolbar, View)
  Toolbar();
  explicit Toolbar(Rect frame);
  static constexpr double kHeight = 44;

  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  // The view shown for an item (valid after layout), or null.
  std::shared_ptr<View> viewForItem(const BarButtonItem* item) const;

  void layoutSubviews() override;

  std::optional<Color> tintColor;
  BarStyle barStyle = BarStyle::Default;
  bool translucent = false;

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::map<const BarButtonItem*, std::shared_ptr<View>> views_;
};

}  // namespace platform
