// One post of the wall list: the poster's picture, name, a rule, the text
// (five lines at most), the post's age and a reply hint, on a stretched
// bubble. The list adds the picture view (tag 776) and hands the record.
#pragma once
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

namespace zv {

class FanwallCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(FanwallCell, TableViewCell)
  static constexpr const char* kReuseIdentifier = "FanwallCellIdentifier";
  static constexpr int kPictureTag = 776;
  // The text of the server's placeholder for an empty wall.
  static constexpr const char* kNoComments = "No comments";

  FanwallCell();

  platform::Value fanwallDO;
  std::weak_ptr<platform::ViewController> delegate;
  int index = 0;
  bool isResponseCell = false;

  // Built once, then placed and filled at every layout pass.
  void layoutSubviews() override;

  std::shared_ptr<platform::ImageView> bubble, rule, timeIcon, replyIcon;
  std::shared_ptr<platform::Label> nameLabel, commentLabel, timeLabel, replyLabel;

 private:
  void addContainerControls();
  void componentsRepositioning();
};

}  // namespace zv
