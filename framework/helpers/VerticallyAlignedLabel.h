// A label that puts its text at the top, the middle or the bottom of its
// bounds instead of always the middle. Interface files create it; its
// owner holds it like any label.
#pragma once
#include <memory>

#include "platform/ui/Label.h"

namespace zv {

class VerticallyAlignedLabel : public platform::Label {
 public:
  ZV_CLASS_NAME(VerticallyAlignedLabel, Label)
  static constexpr int kAlignTop = 0;
  static constexpr int kAlignMiddle = 1;  // also any value but 0 and 2
  static constexpr int kAlignBottom = 2;

  // Made in code: the text sits in the middle.
  VerticallyAlignedLabel();
  explicit VerticallyAlignedLabel(platform::Rect frame);
  // Made by an interface file: the text sits at the top.
  static std::shared_ptr<VerticallyAlignedLabel> fromInterfaceFile(platform::Rect frame);

  int verticalAlignment() const { return verticalAlignment_; }
  void setVerticalAlignment(int alignment);

  // The label's own text rectangle moved to the alignment.
  platform::Rect textRectForBounds(platform::Rect bounds, int numberOfLines) const override;

 private:
  int verticalAlignment_ = kAlignMiddle;
};

}  // namespace zv
