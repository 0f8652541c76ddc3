/*
 * Keeps current_ between 0 and pages_ - 1, or at 0 without pages, and reports only taps that
 * change it.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace platform {

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(0, pages);
  setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) { current_ = std::clamp(page, 0, std::max(0, pages_ - 1)); }

void PageControl::handleTap(Point p) {
  if (!enabled || pages_ == 0) return;
  int before = current_;
  setCurrentPage(current_ + (p.x >= bounds().width() / 2 ? 1 : -1));
  // At either end the clamp leaves the page unchanged, so the tap is neither noted nor sent.
  if (current_ == before) return;
  noteTapAnswered();
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

std::string PageControl::dumpDetails() const {
  return "page " + std::to_string(current_ + 1) + " of " + std::to_string(pages_);
}

}  // namespace platform
