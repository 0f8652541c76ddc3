// The voice tab: the business's explanation over its background picture, a
// recorder with Record, Play and Send, and a level meter. Send mails the
// WAV copy of the last recording to the business and removes the recording.
#pragma once
#include <memory>

#include "features/voice/SpeakHereController.h"
#include "framework/helpers/VerticallyAlignedLabel.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMDetailViewController.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toolbar.h"

namespace zv {

class VoiceRecordingViewController : public AMDetailViewController,
                                     public platform::MailComposeViewControllerDelegate {
 public:
  ZV_CLASS_NAME(VoiceRecordingViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "VoiceRecordingViewController";
  static constexpr const char* kPadInterfaceFile = "VoiceRecordingViewController-iPad";
  static constexpr int kBackgroundTag = 1999;
  static constexpr int kToolbarTag = 1;

  ~VoiceRecordingViewController() override;
  static void registerInterfaceFiles();

  std::shared_ptr<SpeakHereController> controller;
  std::shared_ptr<VerticallyAlignedLabel> lbl_Description;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Toolbar> recordingToolBar;
  int tab_id = 0;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void populateFromDetail() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void sendVoiceRecording();
  // False when no composer could open (no mail account): the recording is
  // then kept for a later try.
  bool sendVoice(const platform::Data& wav);

  void mailComposeController(platform::MailComposeViewController& composer, platform::MailComposeResult result,
                             const std::optional<platform::Error>& error) override;

 private:
  void mailConverted();
};

}  // namespace zv
