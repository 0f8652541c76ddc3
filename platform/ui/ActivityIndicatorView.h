// The spinning "busy" wheel. Only its state matters headless: animating or
// not, and hidden when stopped if asked.
#pragma once
#include "platform/ui/View.h"

namespace platform {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  ZV_CLASS_NAME(ActivityIndicatorView, View)
  explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  std::string dumpDetails() const override { return animating_ ? "animating" : ""; }

  ActivityIndicatorViewStyle style;
  bool hidesWhenStopped = true;
  Color color = Color::whiteColor();

 private:
  bool animating_ = false;
};

}  // namespace platform
