/*
 * Builds the voice tab's views in code, ties the bar's buttons to the recorder, fills in text and
 * picture from the feed and mails the last recording's WAV copy. One builder, registered under a
 * phone and a pad name, creates the views and the recorder and hands them to the controller;
 * viewDidLoad adds what needs the controller itself, such as the Send action. Send runs from
 * sendVoiceRecording through the recorder's whenConverted to mailConverted and sendVoice. The
 * recorded files are deleted only after sendVoice has returned true.
 */
#include "features/voice/VoiceRecordingViewController.h"

#include "framework/content/StringsBundle.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// The cast to the voice controller is what gives access to the outlets; any other owner gets just
// the white view. Positions are worked out from the frame's size, so one builder serves both
// devices: at a height of 367 the format label starts at 259, the meter at 287 and the bar at 323.
std::shared_ptr<platform::View> buildVoiceTab(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* tab = dynamic_cast<VoiceRecordingViewController*>(&owner);
  if (!tab) return view;
  double w = frame.width(), h = frame.height();
  tab->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, w, h));
  tab->imgBackground->contentMode = platform::ContentMode::ScaleAspectFill;
  tab->imgBackground->clipsToBounds = true;
  tab->lbl_Description = VerticallyAlignedLabel::fromInterfaceFile(Rect(20, 20, w - 40, 150));
  tab->lbl_Description->backgroundColor = platform::Color::clear();
  tab->lbl_Description->font = platform::Font::systemFont(16);

  auto recorder = std::make_shared<SpeakHereController>();
  recorder->fileDescription = std::make_shared<platform::Label>(Rect(20, h - 108, w - 40, 21));
  recorder->fileDescription->backgroundColor = platform::Color::clear();
  recorder->fileDescription->font = platform::Font::systemFont(13);
  recorder->fileDescription->textAlignment = platform::TextAlignment::Center;
  recorder->lvlMeter_in = std::make_shared<LevelMeterView>(Rect(20, h - 80, w - 40, 24));
  recorder->btn_record = std::make_shared<platform::BarButtonItem>("Record", platform::BarButtonItemStyle::Bordered, nullptr);
  recorder->btn_play = std::make_shared<platform::BarButtonItem>("Play", platform::BarButtonItemStyle::Bordered, nullptr);
  recorder->btn_send = std::make_shared<platform::BarButtonItem>("Send", platform::BarButtonItemStyle::Bordered, nullptr);
  tab->recordingToolBar = std::make_shared<platform::Toolbar>(Rect(0, h - 44, w, 44));
  // viewDidLoad finds the bar again by this tag when it has to move it.
  tab->recordingToolBar->tag = VoiceRecordingViewController::kToolbarTag;
  // Each call makes a new spacer. The four of them around the three buttons share the spare width,
  // which spreads the buttons evenly.
  auto flexible = [] { return std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr); };
  tab->recordingToolBar->setItems(
      {flexible(), recorder->btn_record, flexible(), recorder->btn_play, flexible(), recorder->btn_send, flexible()});
  recorder->toolbar = tab->recordingToolBar;
  // The bar's buttons drive the recorder, which the screen owns.
  std::weak_ptr<SpeakHereController> weakRecorder = recorder;
  // A strong capture would make a cycle, since the recorder holds the button, the button its
  // action and the action the recorder.
  recorder->btn_record->action = [weakRecorder] {
    if (auto r = weakRecorder.lock()) r->record();
  };
  recorder->btn_play->action = [weakRecorder] {
    if (auto r = weakRecorder.lock()) r->play();
  };
  tab->controller = recorder;
  // Later subviews are drawn over earlier ones, so the background picture has to come first.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           tab->imgBackground, tab->lbl_Description, recorder->fileDescription, recorder->lvlMeter_in, tab->recordingToolBar})
    view->addSubview(v);
  // Comes last because it sets up titles and observers and needs the labels, buttons and bar
  // already in place.
  recorder->awakeFromNib();
  return view;
}

}  // namespace

// Repeats the drop made in viewDidUnload, as a screen can be destroyed without having been
// unloaded first.
VoiceRecordingViewController::~VoiceRecordingViewController() { listings::dropLoader(feedPictureLoader); }

void VoiceRecordingViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildVoiceTab(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildVoiceTab(o, Rect(0, 0, 768, 911)); });
}

void VoiceRecordingViewController::viewDidLoad() {
  ContentRequest::Args args = ContentRequest::standardArgs(tab_id);
  feedArgs = args;
  feedURL = ContentRequest::address("voice_recording");
  cacheExpiry = 0;
  if (lbl_Description) {
    lbl_Description->numberOfLines = 7;
    lbl_Description->textColor = ObjectStore::objectStore().get<platform::Color>("FeatureTextColor");
  }
  // The capture is weak because this screen owns the recorder and, through it, the button and its
  // action; a strong one would keep the screen alive for good.
  if (controller && controller->btn_send) {
    std::weak_ptr<VoiceRecordingViewController> weak = sharedAs<VoiceRecordingViewController>();
    controller->btn_send->action = [weak] {
      if (auto self = weak.lock()) self->sendVoiceRecording();
    };
  }
  AMDetailViewController::viewDidLoad();
  // Ads take the bottom of the screen: the recorder's bar moves above them.
  if (!platform::stringValue(platform::UserDefaults::standard().objectForKey("settings"), "AdWhirlID").empty())
    if (auto bar = view()->viewWithTag(kToolbarTag)) {
      Rect f = bar->frame();
      bar->setFrame(Rect(f.x(), f.y() - (platform::Device::isPad() ? 90 : 50), f.width(), f.height()));
    }
}

void VoiceRecordingViewController::viewDidUnload() {
  AMDetailViewController::viewDidUnload();
  listings::dropLoader(feedPictureLoader);
}

// Upside-down portrait is refused too, as only the one value matches.
bool VoiceRecordingViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void VoiceRecordingViewController::populateFromDetail() {
  // A reply that means nothing leaves the page as a failed load does, with
  // its own prompt.
  if (platform::find(detailData, "error")) return;
  // A missing or empty description leaves the label's text as it was.
  if (platform::isNonEmptyString(detailData, "description") && lbl_Description)
    lbl_Description->text = platform::stringValue(detailData, "description");
  startFeedPicture(detailData, imgBackground, false);
}

// Record's enabled flag serves as the test for being ready: it is off during playback, so Send
// then only shows the alert. It is on before the first recording as well, and that tap ends
// further on without a message.
void VoiceRecordingViewController::sendVoiceRecording() {
  if (!controller) return;
  if (!controller->btn_record || !controller->btn_record->enabled) {
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("Please record voice"), nullptr,
                                          localizedString("Ok"))
        ->show();
    return;
  }
  // The copy of the last recording may still be being written: mail it once
  // it is whole, and nothing when it failed.
  std::weak_ptr<VoiceRecordingViewController> weak = sharedAs<VoiceRecordingViewController>();
  // The callback can run after the tab has closed, hence the weak pointer, or at once when no
  // conversion is running.
  controller->whenConverted([weak](bool converted) {
    auto self = weak.lock();
    if (self && converted) self->mailConverted();
  });
}

// Relies on sendVoiceRecording having checked controller. The path stays set after a mailing while
// its file is gone, so a second Send stops at the failed read.
void VoiceRecordingViewController::mailConverted() {
  if (controller->convertedFilePath.empty()) return;
  auto wav = platform::files::read(controller->convertedFilePath);
  if (!wav || wav->empty()) return;
  // True means the composer was presented, not that the mail went out. The attachment was handed
  // over as bytes, so the files can go while the draft is still open. The last removal uses the
  // path read above, wherever that points.
  if (!sendVoice(*wav)) return;
  platform::files::remove(platform::AppFolders::tmp() / SpeakHereController::kRecordFileName);
  platform::files::remove(platform::AppFolders::documents() / SpeakHereController::kConvertedFileName);
  platform::files::remove(controller->convertedFilePath);
}

bool VoiceRecordingViewController::sendVoice(const platform::Data& wav) {
  if (!platform::MailComposeViewController::canSendMail()) {
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("Mail is not setup on your device"),
                                          nullptr, localizedString("Dismiss"))
        ->show();
    return false;
  }
  auto composer = std::make_shared<platform::MailComposeViewController>();
  composer->setMailComposeDelegate(weakAs<platform::MailComposeViewControllerDelegate>());
  // Subject and recipient are optional in the feed; without them the draft opens with those fields
  // unset.
  if (platform::isNonEmptyString(detailData, "subject")) composer->setSubject(platform::stringValue(detailData, "subject"));
  if (platform::isNonEmptyString(detailData, "email"))
    composer->setToRecipients({platform::stringValue(detailData, "email")});
  composer->setMessageBody(localizedString("I just recorded a voice message, check it out."), false);
  composer->addAttachmentData(wav, "audio/x-wav", "RecordedSound.wav");
  ContainerModalRouting::present(*this, composer);
  return true;
}

// Sent, cancelled and failed mails are treated alike: result and error are ignored and the
// composer is closed.
void VoiceRecordingViewController::mailComposeController(platform::MailComposeViewController& composer,
                                                         platform::MailComposeResult, const std::optional<platform::Error>&) {
  ContainerModalRouting::dismiss(composer, true);
}

}  // namespace zv
