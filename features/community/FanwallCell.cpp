/*
 * Lays out and fills one row of the wall list. A layout pass builds the subviews if they are
 * missing, places them by the row's current size and then copies the texts out of fanwallDO. A
 * changed record therefore shows only after the next pass, which matters for reused cells. The
 * picture view is looked up by its tag and passed over when the list has not added one.
 */
#include "features/community/FanwallCell.h"

#include <algorithm>

#include "features/community/WallPictures.h"
#include "framework/content/StringsBundle.h"
#include "framework/images/AsyncImageView.h"

namespace zv {

using platform::Rect;

namespace {

std::shared_ptr<platform::Label> fanwallCellLabel(double size) {
  auto label = std::make_shared<platform::Label>();
  label->backgroundColor = platform::Color::clear();
  label->textColor = platform::Color::gray();
  label->font = platform::Font::systemFont(size);
  return label;
}

}  // namespace

FanwallCell::FanwallCell() : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = platform::TableViewCellSelectionStyle::None;
  accessoryType = platform::TableViewCellAccessoryType::None;
  backgroundColor = platform::Color::clear();
}

void FanwallCell::addContainerControls() {
  // The bubble stands for the whole set: once it exists the other views do too, and a second run
  // would stack another set on top of them.
  if (bubble) return;
  bubble = std::make_shared<platform::ImageView>();
  // Stretched below its top edge (30 points, or the middle row of a shorter picture).
  if (auto picture = WallPictures::named("textBackground-FanWall"))
    bubble->image = picture->stretchable(0, std::min(30, static_cast<int>(picture->size().height / 2)));
  setBackgroundView(bubble);
  nameLabel = fanwallCellLabel(12);
  rule = std::make_shared<platform::ImageView>();
  rule->image = WallPictures::named("titleHeadingDash-FanWall");
  commentLabel = fanwallCellLabel(10);
  commentLabel->numberOfLines = 5;
  commentLabel->lineBreakMode = platform::LineBreakMode::TruncateTail;
  timeIcon = std::make_shared<platform::ImageView>();
  timeIcon->image = WallPictures::named("timeImage-FanWall");
  timeLabel = fanwallCellLabel(8);
  timeLabel->textAlignment = platform::TextAlignment::Left;
  replyIcon = std::make_shared<platform::ImageView>();
  replyIcon->image = WallPictures::named("replyImage-FanWall");
  replyLabel = fanwallCellLabel(8);
  replyLabel->text = localizedString("Reply");
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
           nameLabel, rule, commentLabel, timeIcon, timeLabel, replyIcon, replyLabel})
    contentView()->addSubview(view);
}

void FanwallCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Has to come before the frames are set, as the lines below use the views without testing them.
  addContainerControls();
  // In a row of 320 x 100 the bubble is 306 x 92. The picture ends at 69, the text column starts
  // at 77 and is 233 wide, and the comment runs from 31 down to 71, clear of the time and reply
  // line that starts at 78.
  const double W = frame().width(), H = frame().height();
  bubble->setFrame(Rect(7, 4, W - 14, H - 8));
  if (auto picture = contentView()->viewWithTag(kPictureTag)) {
    picture->setFrame(Rect(13, 11, 56, 56));
    picture->layer.cornerRadius = 5;
    picture->clipsToBounds = true;
  }
  nameLabel->setFrame(Rect(77, 6, W - 87, 25));
  rule->setFrame(Rect(77, 28, W - 87, 3));
  commentLabel->setFrame(Rect(77, 31, W - 87, H - 60));
  timeIcon->setFrame(Rect(13, H - 18, 9, 10));
  timeLabel->setFrame(Rect(27, H - 20, 80, 11));
  replyIcon->setFrame(Rect(W - 50, H - 18, 10, 11));
  replyLabel->setFrame(Rect(W - 50 + 10 + 3, H - 22, 30, 13));
  componentsRepositioning();
}

void FanwallCell::componentsRepositioning() {
  nameLabel->text = platform::stringValue(fanwallDO, "name");
  std::string comment = platform::stringValue(fanwallDO, "comment");
  commentLabel->text = comment == kNoComments ? "" : comment;
  timeLabel->text = platform::stringValue(fanwallDO, "time_ago");
  // The server's stand-in for an empty wall is no post: nothing to reply to.
  const bool placeholder = comment == kNoComments;
  // Set in both directions, so a cell that last held the placeholder gets its icons back when it
  // is reused for a real post.
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{replyIcon, replyLabel, timeIcon, rule})
    view->hidden = placeholder;
  if (auto picture = contentView()->viewWithTag(kPictureTag)) picture->hidden = placeholder;
}

}  // namespace zv
