// The bar across the top of a navigation controller: the top item's title
// (or title view) and bar buttons, and a back button naming the item below.
// Owned by its navigation controller, which keeps items in step with its stack.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarButtonView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace platform {

class Image;

enum class BarStyle { Default, Black, BlackTranslucent };

class NavigationBar : public View {
 public:
  ZV_CLASS_NAME(NavigationBar, View)
  NavigationBar();
  static constexpr double kHeight = 44;

  void setItems(std::vector<std::shared_ptr<NavigationItem>> items) { items_ = std::move(items); }
  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
  std::shared_ptr<NavigationItem> backItem() const;

  // What the bar shows now (valid after layout).
  const std::shared_ptr<BarButtonView>& backButton() const { return backButton_; }
  std::shared_ptr<View> leftView() const { return leftView_; }
  std::shared_ptr<View> rightView() const { return rightView_; }
  // The title label, or null while the top item has a title view.
  std::shared_ptr<Label> titleLabel() const { return titleView_ == titleLabel_ ? titleLabel_ : nullptr; }

  void layoutSubviews() override;

  std::optional<Color> tintColor;
  BarStyle barStyle = BarStyle::Default;
  bool translucent = false;
  std::shared_ptr<Image> backgroundImage;
  // Set by the navigation controller; the back button calls it.
  std::function<void()> onBack;

 private:
  std::shared_ptr<View> itemView(const std::shared_ptr<BarButtonItem>& item);
  void show(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
  // Where a title goes between the bar's buttons: in a box this wide centred
  // on the bar when it holds the needed width and clears the buttons.
  Rect titleFrame(double box, double needed, double height, double leftEdge, double rightEdge) const;

  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::map<const BarButtonItem*, std::shared_ptr<View>> itemViews_;
  std::shared_ptr<BarButtonItem> backItem_;
  std::shared_ptr<BarButtonView> backButton_;
  std::shared_ptr<View> leftView_, rightView_, titleView_;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace platform
