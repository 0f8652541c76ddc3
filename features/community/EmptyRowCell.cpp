/*
 * Builds the row's controls on the first arrangeLayout and afterwards only moves the parts that
 * depend on the row's size. The two pictures keep fixed places at the top left, while the send
 * button and the bottom edge follow the lower right and the bottom. A tap on the button looks up
 * the delegate at that moment.
 */
#include "features/community/EmptyRowCell.h"

#include "features/community/WallPictures.h"

namespace zv {

using platform::Rect;

EmptyRowCell::EmptyRowCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  selectionStyle = platform::TableViewCellSelectionStyle::None;
  accessoryType = platform::TableViewCellAccessoryType::None;
  backgroundColor = platform::Color::clear();
}

void EmptyRowCell::addContainerControls() {
  emptyPicture = std::make_shared<platform::ImageView>(Rect(13, 11, 56, 56));
  emptyPicture->image = WallPictures::named("EmptyDisplay-Comment");
  noCommentsPicture = std::make_shared<platform::ImageView>(Rect(77, 11, 218, 56));
  noCommentsPicture->image = WallPictures::named("NoComments");
  noCommentsPicture->accessibilityLabel = "No comments";
  // The cell owns the button, so a strong reference here would form a cycle. The delegate may be
  // set after the controls are made; if it is gone, null is returned.
  std::weak_ptr<EmptyRowCell> weak = weakAs<EmptyRowCell>();
  sendButton = wallReplySendButton([weak]() -> std::shared_ptr<WallCommentCellDelegate> {
    auto self = weak.lock();
    return self ? self->delegate.lock() : nullptr;
  });
  bottomEdge = std::make_shared<platform::ImageView>();
  bottomEdge->image = WallPictures::named("bottomHeader-reply.png");
  for (const auto& view :
       std::initializer_list<std::shared_ptr<platform::View>>{emptyPicture, noCommentsPicture, sendButton, bottomEdge})
    contentView()->addSubview(view);
}

void EmptyRowCell::arrangeLayout() {
  // A reused row keeps its one set of controls and only follows its new size.
  if (!sendButton) addContainerControls();
  const double W = frame().width(), H = frame().height();
  // In a row of 320 by 100 the button covers 178 to 305 across and 55 to 85 down, 15 points from
  // both edges.
  sendButton->setFrame(Rect(W - 142, H - 45, 127, 30));
  // The screen may add the strip after the controls, so it is sent to the back to keep it from
  // covering them.
  if (auto strip = contentView()->viewWithTag(kStripTag)) {
    strip->setFrame(Rect(7, 0, W - 14, H - 4));
    contentView()->sendSubviewToBack(strip.get());
  }
  bottomEdge->setFrame(Rect(7, H - 4, W - 14, 5));
}

}  // namespace zv
