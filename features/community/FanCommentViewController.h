// A fan wall comment with its replies: the comment on top in its bubble
// (picture, name, age, text), the replies below, and the wall's comment box
// for a reply, which carries the comment's id as parent_id. Opened and
// filled by the wall, whose sign-in it inherits.
#pragma once
#include <memory>
#include <string>

#include "features/community/FanWallViewController.h"
#include "platform/ui/Label.h"

namespace zv {

class FanCommentViewController : public FanWallViewController {
 public:
  ZV_CLASS_NAME(FanCommentViewController, FanWallViewController)
  static constexpr const char* kPhoneInterfaceFile = "FanCommentViewController";
  static constexpr const char* kPadInterfaceFile = "FanCommentViewController-iPad";
  static constexpr const char* kNoCommentsReuseIdentifier = "NoCommentsCell";

  FanCommentViewController();
  ~FanCommentViewController() override;
  static void registerInterfaceFiles();

  long long m_parentID = 0;
  std::shared_ptr<platform::Label> lblName, lblDate, lblComment;
  std::shared_ptr<AsyncImageView> imgPiccy;
  std::shared_ptr<platform::ImageView> imgBubble;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void populateFromDetail() override;
  // Under the comment's picture, name and text, over the replies.
  double loadFailureTop() const override;
  // Lays the comment out on top and the replies under it.
  void tidylayout();

  std::vector<std::pair<std::string, std::string>> postFields(const std::string& text) const override;

  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) override {}
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
};

}  // namespace zv
