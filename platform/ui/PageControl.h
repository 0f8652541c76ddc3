// The row of page dots under a paged scroll view. A tap on the right half
// moves one page on, on the left half one page back, and sends ValueChanged.
#pragma once
#include <optional>

#include "platform/ui/Control.h"

namespace platform {

class PageControl : public Control {
 public:
  ZV_CLASS_NAME(PageControl, Control)
  using Control::Control;

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int pages);
  int currentPage() const { return current_; }
  // Clamped to the pages there are.
  void setCurrentPage(int page);
  void handleTap(Point point) override;
  std::string dumpDetails() const override;

  bool hidesForSinglePage = false;
  bool defersCurrentPageDisplay = false;
  std::optional<Color> pageIndicatorTintColor, currentPageIndicatorTintColor;

 private:
  int pages_ = 0;
  int current_ = 0;
};

}  // namespace platform
