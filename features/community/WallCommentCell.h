// What the two rows of a wall post's replies share: the poster's picture
// (776), name (772), rule (779), text (773), age (774) with its icon (778),
// the middle strip (781), the bottom line (780) and, for a record with a
// photo, the photo (775) and the "see it big" picture (782), both taking
// taps. The screen sizes the cell, hands the record and calls arrangeLayout.
#pragma once
#include <functional>
#include <memory>

#include "framework/images/AsyncImageView.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

// The replies screen, as the rows call it.
class WallCommentCellDelegate {
 public:
  virtual ~WallCommentCellDelegate() = default;
  // The send button of the last row (or of the empty row).
  virtual void postComments(const std::shared_ptr<platform::Button>& sender) = 0;
  // A tap on a record's photo.
  virtual void openPhotoGallery(const platform::Value& record) = 0;
};

// The send button of a reply row: a tap asks screen() for a reply.
std::shared_ptr<platform::Button> wallReplySendButton(
    std::function<std::shared_ptr<WallCommentCellDelegate>()> screen);

class WallCommentCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(WallCommentCell, TableViewCell)
  enum Tags {
    kPhotoTag = 775,
    kPictureTag = 776,
    kNameTag = 772,
    kTextTag = 773,
    kTimeTag = 774,
    kTimeIconTag = 778,
    kRuleTag = 779,
    kBottomLineTag = 780,
    kStripTag = 781,
    kSaveImageTag = 782,
    kBottomEdgeTag = 783,
    kSendButtonTag = 784,
  };
  static constexpr const char* kPhotoSuffix = "?width=100&height=100";

  explicit WallCommentCell(std::string reuseIdentifier);

  std::weak_ptr<WallCommentCellDelegate> delegate;

  // Builds the views the first time, then places and fills them.
  void arrangeLayout();
  // A single tap on view opens the record's photo; it lets touches through.
  void addTapGesture(const std::shared_ptr<platform::View>& view);
  void photoSliderGesture();

  // The record the row shows.
  virtual const platform::Value& record() const = 0;

 protected:
  virtual void addContainerControls();
  virtual void componentRepositioning();
  bool hasPhoto() const { return platform::isNonEmptyString(record(), "uploadedImage"); }
  // The photo and its companion, added or removed to match the record.
  void placePhoto(double textShift);
  // The replies' box: its middle strip and the poster's picture, built once.
  void addReplyStripAndPicture();

  std::shared_ptr<platform::Label> nameLabel, commentLabel, timeLabel;
  std::shared_ptr<platform::ImageView> rule, timeIcon, bottomLine, saveImage;
  std::shared_ptr<AsyncImageView> photo;

 private:
  bool built_ = false;
};

}  // namespace zv
