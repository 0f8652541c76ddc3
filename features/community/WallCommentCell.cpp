/*
 * Builds and fills the views common to the rows of a post's replies. The first arrangeLayout
 * creates them through addContainerControls, and that call and each later one run
 * componentRepositioning, which reads the record and computes the frames from the cell's size; the
 * cell must therefore be sized and given its record first. Subclasses extend both steps and call
 * placePhoto once their text label has its frame. Taps leave through the weak delegate, and
 * nothing happens once that screen is gone.
 */
#include "features/community/WallCommentCell.h"

#include "features/community/WallPictures.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"

namespace zv {

using platform::Rect;

namespace {

std::shared_ptr<platform::Label> wallCommentLabel(int tag, double size) {
  auto label = std::make_shared<platform::Label>();
  label->tag = tag;
  label->backgroundColor = platform::Color::clear();
  label->textColor = platform::Color::gray();
  label->font = platform::Font::systemFont(size);
  return label;
}

std::shared_ptr<platform::ImageView> wallCommentImage(int tag, const char* picture) {
  auto view = std::make_shared<platform::ImageView>();
  view->tag = tag;
  if (picture) view->image = WallPictures::named(picture);
  return view;
}

}  // namespace

WallCommentCell::WallCommentCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  selectionStyle = platform::TableViewCellSelectionStyle::None;
  accessoryType = platform::TableViewCellAccessoryType::None;
  backgroundColor = platform::Color::clear();
}

void WallCommentCell::arrangeLayout() {
  if (!built_) {
    built_ = true;
    addContainerControls();
  }
  componentRepositioning();
}

void WallCommentCell::addContainerControls() {
  nameLabel = wallCommentLabel(kNameTag, 12);
  commentLabel = wallCommentLabel(kTextTag, 10);
  commentLabel->numberOfLines = 0;
  commentLabel->lineBreakMode = platform::LineBreakMode::TruncateTail;
  timeLabel = wallCommentLabel(kTimeTag, 8);
  timeLabel->textAlignment = platform::TextAlignment::Right;
  timeIcon = wallCommentImage(kTimeIconTag, "timeImage-FanWall");
  bottomLine = wallCommentImage(kBottomLineTag, "CompleteLine");
  // The order here is the stacking order, back to front. The rule is null unless a subclass made
  // one, hence the check. The photo and its companion are not added here: placePhoto does that
  // when the record has a photo.
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{nameLabel, rule, commentLabel,
                                                                                  timeIcon, timeLabel, bottomLine})
    if (view) contentView()->addSubview(view);
  photo = std::make_shared<AsyncImageView>(Rect(0, 0, 100, 100));
  photo->tag = kPhotoTag;
  photo->highPirorityQueue = true;
  photo->layer.cornerRadius = 5;
  photo->clipsToBounds = true;
  addTapGesture(photo);
  saveImage = wallCommentImage(kSaveImageTag, "SaveBigImage-Comment");
  saveImage->userInteractionEnabled = true;
  addTapGesture(saveImage);
}

void WallCommentCell::componentRepositioning() {
  const double W = frame().width(), H = frame().height();
  if (auto picture = contentView()->viewWithTag(kPictureTag)) {
    picture->setFrame(Rect(13, 11, 56, 56));
    picture->layer.cornerRadius = 5;
    picture->clipsToBounds = true;
  }
  nameLabel->setFrame(Rect(77, 6, W - 87, 25));
  nameLabel->text = platform::stringValue(record(), "name");
  if (rule) rule->setFrame(Rect(77, 28, W - 87, 3));
  commentLabel->text = platform::stringValue(record(), "comment");
  timeLabel->text = platform::stringValue(record(), "time_ago");
  double timeWidth = platform::measureText(timeLabel->text, timeLabel->font, 100).width;
  // The time is laid out from the right edge, with its icon before it. In a row 320 wide with a
  // time 40 wide, the label starts at 265 and the icon at 253, leaving 3 points between them.
  timeLabel->setFrame(Rect(W - 15 - timeWidth, 12, timeWidth, 11));
  timeIcon->setFrame(Rect(W - 15 - timeWidth - 12, 12, 9, 10));
  bottomLine->setFrame(Rect(20, H - 3, W - 40, 3));
}

std::shared_ptr<platform::Button> wallReplySendButton(
    std::function<std::shared_ptr<WallCommentCellDelegate>()> screen) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(0, 0, 127, 30));
  button->setImage(WallPictures::named("SendCommentButton"));
  button->accessibilityLabel = "Send";
  // The action is stored in the button itself, so a strong pointer here would keep the button
  // alive for good.
  std::weak_ptr<platform::Button> sender = button;
  button->addTarget(platform::ControlEvent::TouchUpInside, [screen = std::move(screen), sender] {
    if (auto target = screen()) target->postComments(sender.lock());
  });
  return button;
}

void WallCommentCell::addReplyStripAndPicture() {
  auto strip = std::make_shared<platform::ImageView>();
  strip->tag = kStripTag;
  if (auto picture = WallPictures::named("middleImage-reply")) strip->image = picture->stretchable(0, 1);
  // The strip goes in before the picture, and both before the views of addContainerControls, so
  // that it lies behind them all.
  contentView()->addSubview(strip);
  auto picture = std::make_shared<AsyncImageView>(Rect(13, 11, 56, 56));
  picture->tag = kPictureTag;
  picture->highPirorityQueue = true;
  contentView()->addSubview(picture);
}

void WallCommentCell::placePhoto(double textShift) {
  if (!hasPhoto()) {
    photo->removeFromSuperview();
    saveImage->removeFromSuperview();
    // With the address cleared, a reused row that later shows the same photo again finds a
    // difference below and loads it anew.
    photo->url.clear();
    return;
  }
  Rect name = nameLabel->frame();
  // The name ends at 6 + 25 = 31, so the photo covers 41 to 141. A shift of 120 takes a text that
  // began at 31 down to 151, ten points under the photo.
  Rect photoFrame(name.x(), name.maxY() + 10, 100, 100);
  photo->setFrame(photoFrame);
  saveImage->setFrame(Rect(photoFrame.maxX() + 10, photoFrame.y() + 2, 122, 88));
  if (!photo->superview()) contentView()->addSubview(photo);
  if (!saveImage->superview()) contentView()->addSubview(saveImage);
  std::string address = platform::stringValue(record(), "uploadedImage") + kPhotoSuffix;
  // Laying out the same record again must not start another load.
  if (photo->url != address) photo->loadImageFromURL(address);
  Rect text = commentLabel->frame();
  // The shift is added to the label's present frame, so the caller has to set that frame anew in
  // every pass; otherwise the text would sink further each time.
  commentLabel->setFrame(Rect(text.x(), text.y() + textShift, text.width(), text.height()));
}

void WallCommentCell::addTapGesture(const std::shared_ptr<platform::View>& view) {
  // One recogniser per view, which reads the record the row shows when tapped.
  for (const auto& old : std::vector<std::shared_ptr<platform::GestureRecognizer>>(view->gestureRecognizers()))
    view->removeGestureRecognizer(old.get());
  // The cell owns the view and the view its recogniser, so a strong pointer to the cell would
  // close a cycle.
  std::weak_ptr<WallCommentCell> weak = weakAs<WallCommentCell>();
  auto tap = std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->photoSliderGesture();
  });
  tap->cancelsTouchesInView = false;
  view->addGestureRecognizer(tap);
}

void WallCommentCell::photoSliderGesture() {
  if (auto screen = delegate.lock()) screen->openPhotoGallery(record());
}

}  // namespace zv
