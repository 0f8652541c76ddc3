// One slot of a tab bar: the item's image, title and badge. The tab bar
// owns it and hears its taps.
#pragma once
#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarItem.h"

namespace platform {

class TabBarButton : public Control {
 public:
  ZV_CLASS_NAME(TabBarButton, Control)
  TabBarButton();

  void setItem(std::shared_ptr<TabBarItem> item) { item_ = std::move(item); }
  const std::shared_ptr<TabBarItem>& item() const { return item_; }
  const std::shared_ptr<Label>& titleLabel() const { return title_; }
  const std::shared_ptr<Label>& badgeLabel() const { return badge_; }
  const std::shared_ptr<ImageView>& imageView() const { return image_; }

  void layoutSubviews() override;
  std::string dumpDetails() const override;

 private:
  std::shared_ptr<TabBarItem> item_;
  std::shared_ptr<ImageView> image_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<Label> badge_;
};

}  // namespace platform
