// A row of segments, each a title or an image; a tap on an enabled segment
// selects it and sends ValueChanged. Segment titles are drawn through label
// subviews the layout keeps in step.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace platform {

class Image;

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

class SegmentedControl : public Control {
 public:
  ZV_CLASS_NAME(SegmentedControl, Control)
  SegmentedControl();
  explicit SegmentedControl(const std::vector<std::string>& titles);
  static constexpr int kNoSegment = -1;

  int numberOfSegments() const { return static_cast<int>(segments_.size()); }
  void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
  void insertSegmentWithImage(std::shared_ptr<Image> image, int index, bool animated = false);
  void removeSegmentAtIndex(int index, bool animated = false);
  void removeAllSegments();
  void setTitle(const std::string& title, int segment);
  std::string titleForSegmentAtIndex(int segment) const;
  void setImage(std::shared_ptr<Image> image, int segment);
  std::shared_ptr<Image> imageForSegmentAtIndex(int segment) const;
  void setEnabled(bool enabled, int segment);
  bool isEnabledForSegmentAtIndex(int segment) const;
  // 0: share the width equally.
  void setWidth(double width, int segment);

  int selectedSegmentIndex() const { return selected_; }
  // Programmatic: no ValueChanged. Out of range means none.
  void setSelectedSegmentIndex(int index);
  void handleTap(Point point) override;
  // The segment at x (this control's coordinates), or kNoSegment.
  int segmentAt(double x) const;
  Rect rectForSegment(int segment) const;

  void layoutSubviews() override;
  std::string dumpDetails() const override;

  bool momentary = false;
  SegmentedControlStyle segmentedControlStyle = SegmentedControlStyle::Plain;
  std::optional<Color> tintColor;

 private:
  struct Segment {
    std::string title;
    std::shared_ptr<Image> image;
    bool enabled = true;
    double width = 0;
    std::shared_ptr<Label> label;
  };
  void insert(Segment segment, int index);
  std::vector<Segment> segments_;
  int selected_ = kNoSegment;
};

}  // namespace platform
