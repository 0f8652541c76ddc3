/*
 * Lays out one reply row on top of the base cell's views. The strip and the poster's picture exist
 * from construction; the other views are made at the first arrangeLayout, and each pass refits
 * them to the cell's current size and record. The send button and bottom edge come and go with
 * visibleComment, so a reused cell can change roles.
 */
#include "features/community/UserCommentCell.h"

#include "features/community/WallPictures.h"
#include "framework/helpers/ZembraKitText.h"
#include "platform/services/system/Device.h"

namespace zv {

using platform::Rect;

UserCommentCell::UserCommentCell() : WallCommentCell(kReuseIdentifier) { addReplyStripAndPicture(); }

void UserCommentCell::addContainerControls() {
  // A reply's rule is an empty picture in the same place.
  rule = std::make_shared<platform::ImageView>();
  rule->tag = kRuleTag;
  // The base adds the rule to the row only if it is already set, so it is made before this call.
  WallCommentCell::addContainerControls();
  std::weak_ptr<UserCommentCell> weak = weakAs<UserCommentCell>();
  sendButton = wallReplySendButton([weak]() -> std::shared_ptr<WallCommentCellDelegate> {
    auto self = weak.lock();
    return self ? self->delegate.lock() : nullptr;
  });
  sendButton->tag = kSendButtonTag;
  bottomEdge_ = std::make_shared<platform::ImageView>();
  bottomEdge_->tag = kBottomEdgeTag;
  bottomEdge_->image = WallPictures::named("bottomHeader-reply");
}

void UserCommentCell::componentRepositioning() {
  WallCommentCell::componentRepositioning();
  const double W = frame().width(), H = frame().height();
  if (auto strip = contentView()->viewWithTag(kStripTag)) strip->setFrame(Rect(7, 0, W - 14, visibleComment ? H - 4 : H));
  const bool pad = platform::Device::isPad();
  // This measures the text the base call has just set. The label's frame must be set before
  // placePhoto, which moves it down.
  double textHeight =
      ZembraKitText::calcTextHeight(commentLabel->text, pad ? 600 : 260, pad ? 10 : 12).height;
  commentLabel->setFrame(Rect(77, 31, W - 87, textHeight));
  placePhoto(120);
  if (visibleComment) {
    sendButton->setFrame(Rect(W - 15 - 127, H - 15 - 30, 127, 30));
    bottomEdge_->setFrame(Rect(7, H - 4, W - 14, 5));
    if (!sendButton->superview()) contentView()->addSubview(sendButton);
    if (!bottomEdge_->superview()) contentView()->addSubview(bottomEdge_);
  } else {
    sendButton->removeFromSuperview();
    bottomEdge_->removeFromSuperview();
  }
}

}  // namespace zv
