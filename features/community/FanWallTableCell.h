// One comment of the fan wall in its speech bubble: the poster's picture
// (added by the wall, tag 555), name, age, text and reply count. Built by
// the interface file "FanWallTableCell".
#pragma once
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class FanWallTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(FanWallTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "FanWallTableCell";
  static constexpr const char* kReuseIdentifier = "ProfileCell";

  FanWallTableCell();
  // Registers "FanWallTableCell"; an owner that is a fan wall receives the
  // cell as its tblCell too.
  static void registerInterfaceFile();

  std::shared_ptr<platform::Label> lblName;
  std::shared_ptr<platform::Label> lblDate;
  std::shared_ptr<platform::Label> lblComment;
  std::shared_ptr<platform::Label> lblResponses;
  std::shared_ptr<platform::ImageView> imgBubble;
  std::shared_ptr<platform::ImageView> imgReply;

  // Puts the reply count at the foot of a row of this height.
  void placeFooter(double rowHeight);
};

}  // namespace zv
