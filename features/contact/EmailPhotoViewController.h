// The e-mail-a-photo tab: an info text and Choose Photo, which takes a
// picture with the camera or picks one from the library, scales it down,
// turns it upright and attaches it as a PNG to a mail to the business.
// Nothing goes to the content server.
#pragma once
#include <memory>
#include <string>

#include "framework/helpers/VerticallyAlignedLabel.h"
#include "framework/screens/AMDetailViewController.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"

namespace zv {

class EmailPhotoViewController : public AMDetailViewController,
                                 public platform::ActionSheetDelegate,
                                 public platform::ImagePickerControllerDelegate,
                                 public platform::MailComposeViewControllerDelegate {
 public:
  ZV_CLASS_NAME(EmailPhotoViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "EmailPhotoViewController";
  static constexpr const char* kPadInterfaceFile = "EmailPhotoViewController-iPad";
  static constexpr int kBackgroundTag = 1999;
  static constexpr double kLongestSide = 640;
  static constexpr double kPrepareDelaySeconds = 0.5;

  EmailPhotoViewController() = default;
  ~EmailPhotoViewController() override;
  static void registerInterfaceFiles();

  // The photo no larger than 640 pixels a side, turned upright, at scale 1.
  static std::shared_ptr<platform::Image> preparedPhoto(const platform::Image& photo);

  std::shared_ptr<VerticallyAlignedLabel> lblInfo;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Label> lbl_EmailPhoto_sendUsPhoto;
  std::shared_ptr<platform::Button> btn_EmailPhoto_ChoosePhoto;
  std::shared_ptr<platform::ImageView> emailWhiteBoxImageView;
  int tab_id = 0;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void populateFromDetail() override;

  void loadImage();
  void clickedButtonAtIndex(platform::ActionSheet& sheet, int buttonIndex) override;
  void handlePopOverView(const std::shared_ptr<platform::ImagePickerController>& picker);
  void imagePickerController(platform::ImagePickerController& picker,
                             const platform::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;
  void scaleAndRotateImage(const std::shared_ptr<platform::Image>& photo);
  void emailImage(const std::shared_ptr<platform::Image>& photo);
  void mailComposeController(platform::MailComposeViewController& controller, platform::MailComposeResult result,
                             const std::optional<platform::Error>& error) override;


 private:
  void showMusicPlayer(bool visible);
  void closePicker();
  std::shared_ptr<platform::ActionSheet> sourceSheet_;
};

}  // namespace zv
