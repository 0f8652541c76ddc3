// A bar that fills from the left as a task advances. The caller sets the
// fraction done; the renderer draws the track and the filled part.
#pragma once
#include "platform/ui/View.h"

namespace platform {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
 public:
  ZV_CLASS_NAME(ProgressView, View)
  explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

  double progress() const { return progress_; }
  // Held between 0 and 1.
  void setProgress(double progress);
  std::string dumpDetails() const override;

  ProgressViewStyle style;

 private:
  double progress_ = 0;
};

}  // namespace platform
