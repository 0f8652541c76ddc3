// The root view of a container controller (navigation, tab bar): it asks
// its controller to place the children on every layout pass. Holds the
// controller weakly through the hook's capture.
#pragma once
#include <functional>

#include "platform/ui/View.h"

namespace platform {

class ContainerView : public View {
 public:
  ZV_CLASS_NAME(ContainerView, View)
  using View::View;
  void layoutSubviews() override {
    if (onLayout) onLayout();
  }
  std::function<void()> onLayout;
};

}  // namespace platform
