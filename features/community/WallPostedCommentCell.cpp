/*
 * Lays out the replied-to post as the first row: the constructor adds the top edge, and each
 * repositioning refits the strip, text and photo to the cell's current frame after the base's own
 * layout.
 */
#include "features/community/WallPostedCommentCell.h"

#include "features/community/WallPictures.h"

namespace zv {

using platform::Rect;

WallPostedCommentCell::WallPostedCommentCell(double width) : WallCommentCell(kReuseIdentifier) {
  auto top = std::make_shared<platform::ImageView>(Rect(7, 4, width - 14, 5));
  if (auto picture = WallPictures::named("topHeader-reply")) top->image = picture->stretchable(2, 0);
  contentView()->addSubview(top);
  addReplyStripAndPicture();
}

void WallPostedCommentCell::addContainerControls() {
  rule = std::make_shared<platform::ImageView>();
  rule->tag = kRuleTag;
  rule->image = WallPictures::named("titleHeadingDash-FanWall");
  WallCommentCell::addContainerControls();
}

void WallPostedCommentCell::componentRepositioning() {
  WallCommentCell::componentRepositioning();
  const double W = frame().width(), H = frame().height();
  if (auto strip = contentView()->viewWithTag(kStripTag)) strip->setFrame(Rect(7, 9, W - 14, H - 4));
  double height = platform::doubleValue(fanwallDO, "height");
  // At width 320 the text is 233 wide; a height of 100 starts it at 0, while 120 starts it at 31.
  commentLabel->setFrame(height < kTallPostHeight ? Rect(77, 0, W - 87, height) : Rect(77, 31, W - 87, H - 60));
  placePhoto(60);
}

}  // namespace zv
