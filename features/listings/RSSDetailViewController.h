// One article of the RSS tab: its date in a box, its title and summary
// over the feed's background picture, and a button that opens the whole
// article in the in-app browser. Fed by the list, which has no feed of its own.
#pragma once
#include <memory>

#include "framework/helpers/VerticallyAlignedLabel.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace zv {

class RSSDetailViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(RSSDetailViewController, ViewController)
  static constexpr const char* kInterfaceFile = "RSSDetailViewController";

  RSSDetailViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  // The article's row.
  platform::Value detailData;
  int tab_id = 0;
  std::shared_ptr<platform::Label> lblBlogTitle;
  std::shared_ptr<VerticallyAlignedLabel> lblBlogDetailText;
  std::shared_ptr<platform::Label> lblBlogDate;
  std::shared_ptr<platform::ImageView> backgroundImageView;
  std::shared_ptr<platform::Button> btnReadArticle;
  std::shared_ptr<platform::ImageView> imgDateBox;

  // Fills the screen from detailData over picture (none: no background).
  void populateData(const std::shared_ptr<platform::Image>& picture);
  // The button's action: the whole article in the in-app browser.
  void readArticle();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;
};

}  // namespace zv
