/*
 * Keeps the fraction a progress bar shows and reports it as a whole percentage.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

namespace platform {

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 150, 9)), style(style) {
  userInteractionEnabled = false;
}

void ProgressView::setProgress(double progress) {
  // NaN is caught first, since std::clamp would return it unchanged.
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}

std::string ProgressView::dumpDetails() const {
  return std::to_string(static_cast<int>(std::lround(progress_ * 100))) + "%";
}

}  // namespace platform
