// A reply under a post. The last row also carries the send button that
// starts another reply, and the bottom edge of the replies' box.
#pragma once
#include "features/community/WallCommentCell.h"

namespace zv {

class UserCommentCell : public WallCommentCell {
 public:
  ZV_CLASS_NAME(UserCommentCell, WallCommentCell)
  static constexpr const char* kReuseIdentifier = "UserCommentCellIdentifier";

  UserCommentCell();

  platform::Value commentDO;
  // This is the last row.
  bool visibleComment = false;
  platform::Color textColor = platform::Color::black();
  platform::Color cellBackgroundColor = platform::Color::clear();
  const platform::Value& record() const override { return commentDO; }

  std::shared_ptr<platform::Button> sendButton;

 protected:
  void addContainerControls() override;
  void componentRepositioning() override;

 private:
  std::shared_ptr<platform::ImageView> bottomEdge_;
};

}  // namespace zv
