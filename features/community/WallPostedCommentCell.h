// The first row of a post's replies: the post itself, under a top edge.
#pragma once
#include "features/community/WallCommentCell.h"

namespace zv {

class WallPostedCommentCell : public WallCommentCell {
 public:
  ZV_CLASS_NAME(WallPostedCommentCell, WallCommentCell)
  static constexpr const char* kReuseIdentifier = "FanwallCellIdentifier";
  // Below this row height the text fills the row; from it, it sits under the rule.
  static constexpr double kTallPostHeight = 120;

  // width: the table's, which sizes the top edge once.
  explicit WallPostedCommentCell(double width);

  platform::Value fanwallDO;
  const platform::Value& record() const override { return fanwallDO; }

 protected:
  void addContainerControls() override;
  void componentRepositioning() override;
};

}  // namespace zv
