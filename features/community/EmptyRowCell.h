// The replies' row for a post nobody has answered yet: a "no comments"
// picture and a send button that starts the first reply. The screen sizes
// the row, puts its middle strip (tag 781) in, sets the delegate and calls
// arrangeLayout, each time it hands the row out; the controls are made once.
#pragma once
#include <memory>

#include "features/community/WallCommentCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class EmptyRowCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(EmptyRowCell, TableViewCell)
  static constexpr const char* kReuseIdentifier = "EmptyCommentCellIdentifier";
  static constexpr int kStripTag = 781;

  explicit EmptyRowCell(platform::TableViewCellStyle style = platform::TableViewCellStyle::Default,
                        std::string reuseIdentifier = kReuseIdentifier);

  std::weak_ptr<WallCommentCellDelegate> delegate;
  void arrangeLayout();

  std::shared_ptr<platform::ImageView> emptyPicture, noCommentsPicture, bottomEdge;
  std::shared_ptr<platform::Button> sendButton;

 private:
  void addContainerControls();
};

}  // namespace zv
