/*
 * Takes a photo from the picker to a mail draft. The builders fill the controller's outlets,
 * viewDidLoad dresses them and names the feed, and populateFromDetail puts in the feed's text and
 * picture. A tap runs loadImage, which reaches the picker directly or through an action sheet; the
 * photo then passes through scaleAndRotateImage and preparedPhoto to emailImage, which reads the
 * address and subject from the feed's data. The shell's music player is hidden and shown again
 * along this path, so the order of the steps matters.
 */
#include "features/contact/EmailPhotoViewController.h"

#include <cmath>

#include "features/contact/ContactForm.h"
#include "framework/content/StringsBundle.h"
#include "framework/images/PhotoSourceSheet.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/Font.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// The outlets are set on the owner, so any owner but an EmailPhotoViewController gets a bare
// coloured view. left and top shift the controls as a block, while the background image fills the
// whole frame: on the pad the white box at x 10 lands at 224 + 10 = 234.
std::shared_ptr<platform::View> buildEmailPhotoForm(platform::Responder& owner, Rect frame, double left, double top) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.85, 0.88, 0.92);
  auto* s = dynamic_cast<EmailPhotoViewController*>(&owner);
  if (!s) return view;
  auto at = [&](double x, double y, double w, double h) { return Rect(left + x, top + y, w, h); };
  s->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  s->imgBackground->contentMode = platform::ContentMode::ScaleAspectFill;
  s->imgBackground->clipsToBounds = true;
  s->emailWhiteBoxImageView = std::make_shared<platform::ImageView>(at(10, 10, 300, 110));
  s->emailWhiteBoxImageView->backgroundColor = platform::Color::whiteColor().withAlpha(0.9);
  s->emailWhiteBoxImageView->layer.cornerRadius = 10;
  s->lbl_EmailPhoto_sendUsPhoto = std::make_shared<platform::Label>(at(20, 16, 280, 30));
  s->lbl_EmailPhoto_sendUsPhoto->font = platform::Font::boldSystemFont(18);
  s->lbl_EmailPhoto_sendUsPhoto->backgroundColor = platform::Color::clear();
  s->lblInfo = std::make_shared<VerticallyAlignedLabel>(at(20, 52, 280, 49));
  s->lblInfo->setVerticalAlignment(VerticallyAlignedLabel::kAlignTop);
  s->lblInfo->numberOfLines = 0;
  s->lblInfo->font = platform::Font::systemFont(14);
  s->lblInfo->backgroundColor = platform::Color::clear();
  s->btn_EmailPhoto_ChoosePhoto = std::make_shared<platform::Button>(platform::ButtonType::Custom, at(20, 240, 280, 40));
  // Added from back to front: the background first, then the white box, then the labels that stand
  // on it.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           s->imgBackground, s->emailWhiteBoxImageView, s->lbl_EmailPhoto_sendUsPhoto, s->lblInfo,
           s->btn_EmailPhoto_ChoosePhoto})
    view->addSubview(v);
  return view;
}

}  // namespace

void EmailPhotoViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildEmailPhotoForm(o, Rect(0, 0, 320, 367), 0, 0); });
  // The form is 320 wide, so a left of (768 - 320) / 2 = 224 centres it on the pad.
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildEmailPhotoForm(o, Rect(0, 0, 768, 911), 224, 120); });
}

EmailPhotoViewController::~EmailPhotoViewController() {
  listings::dropLoader(feedPictureLoader);
}

void EmailPhotoViewController::viewDidLoad() {
  auto& store = ObjectStore::objectStore();
  if (btn_EmailPhoto_ChoosePhoto) {
    btn_EmailPhoto_ChoosePhoto->setTitle(localizedString("Choose Photo"));
    btn_EmailPhoto_ChoosePhoto->setTitleColor(store.get<platform::Color>("ButtonTextColor"));
    ContactForm::setReservationBackground(btn_EmailPhoto_ChoosePhoto);
    // The controller owns the button, so a handler holding a shared pointer would form a cycle and
    // keep both alive.
    std::weak_ptr<EmailPhotoViewController> weak = sharedAs<EmailPhotoViewController>();
    btn_EmailPhoto_ChoosePhoto->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->loadImage();
    });
  }
  if (lbl_EmailPhoto_sendUsPhoto) lbl_EmailPhoto_sendUsPhoto->text = localizedString("Send us a photo");
  platform::Color feature = store.get<platform::Color>("FeatureTextColor");
  if (lblInfo) lblInfo->textColor = feature;
  if (lbl_EmailPhoto_sendUsPhoto) lbl_EmailPhoto_sendUsPhoto->textColor = feature;
  // The feed's arguments and address are set before the base class's viewDidLoad runs below, so
  // that it finds them in place.
  feedArgs = ContactForm::feedArgs(tab_id);
  feedURL = ContentRequest::address("email_photo");
  // Without its feed the screen is half built: a failed load says so, with a retry.
  showsLoadFailure = true;
  logMessages = false;
  AMDetailViewController::viewDidLoad();
}

void EmailPhotoViewController::viewDidUnload() {
  listings::dropLoader(feedPictureLoader);
  lbl_EmailPhoto_sendUsPhoto.reset();
  btn_EmailPhoto_ChoosePhoto.reset();
  emailWhiteBoxImageView.reset();
  AMDetailViewController::viewDidUnload();
}

void EmailPhotoViewController::populateFromDetail() {
  const Value* description = platform::find(detailData, "description");
  if (description && platform::isNonEmptyString(*description) && lblInfo) lblInfo->text = description->get<std::string>();
  if (!platform::Device::isPad() && lblInfo) {
    Rect f = lblInfo->frame();
    // The label is fitted to its text, and the white box grows by what exceeds the label's built
    // height of 49, up to 90. From the built box of 110, a text 80 high adds 31 and gives 141; one
    // 200 high adds 90 and gives 200, whose lower edge at 210 stays above the button at 240.
    double height = platform::measureText(lblInfo->text, lblInfo->font, f.width()).height;
    lblInfo->setFrame(Rect(f.x(), f.y(), f.width(), height));
    if (height > 49 && emailWhiteBoxImageView) {
      Rect box = emailWhiteBoxImageView->frame();
      emailWhiteBoxImageView->setFrame(Rect(box.x(), box.y(), box.width(), box.height() + std::min(height - 49, 90.0)));
    }
  }
  startFeedPicture(detailData, imgBackground, false);
}

// --- choosing the photo

void EmailPhotoViewController::showMusicPlayer(bool visible) {
  if (auto shell = appDelegate()) shell->showMusicPlayer(visible);
}

void EmailPhotoViewController::loadImage() {
  auto delegate = weakAs<platform::ImagePickerControllerDelegate>();
  // Without a camera there is nothing to choose between, so the library picker, source 1, opens at
  // once.
  if (!platform::Device::hasCamera()) {
    handlePopOverView(PhotoSourceSheet::getImagePickerController(delegate, 1));
    return;
  }
  if (!platform::Device::isPad()) showMusicPlayer(false);
  // Held in a member so that clickedButtonAtIndex can tell this sheet from another. That method
  // also relies on the order of the buttons: index 0 is the camera.
  sourceSheet_ = std::make_shared<platform::ActionSheet>(
      "", sharedAs<platform::ActionSheetDelegate>(), localizedString("Cancel"), "",
      std::vector<std::string>{localizedString("Take a Photo"), localizedString("Choose from Library")});
  sourceSheet_->showFromRect(btn_EmailPhoto_ChoosePhoto ? btn_EmailPhoto_ChoosePhoto->frame() : Rect(), view(), true);
}

void EmailPhotoViewController::clickedButtonAtIndex(platform::ActionSheet& sheet, int buttonIndex) {
  if (&sheet != sourceSheet_.get()) return;
  if (buttonIndex == sheet.cancelButtonIndex) {
    showMusicPlayer(true);
    return;
  }
  int source = buttonIndex == 0 && platform::Device::hasCamera() ? 0 : 1;
  handlePopOverView(PhotoSourceSheet::getImagePickerController(weakAs<platform::ImagePickerControllerDelegate>(), source));
}

void EmailPhotoViewController::handlePopOverView(const std::shared_ptr<platform::ImagePickerController>& picker) {
  if (!picker) return;
  PhotoSourceSheet::Sender sender;
  sender.view = btn_EmailPhoto_ChoosePhoto;
  PhotoSourceSheet::presentPopOverController(sharedAs<platform::ViewController>(), sender,
                                             platform::PopoverArrowDirectionUp, picker);
}

void EmailPhotoViewController::closePicker() {
  PhotoSourceSheet::dismissImagePickerController(sharedAs<platform::ViewController>());
  showMusicPlayer(true);
}

void EmailPhotoViewController::imagePickerControllerDidCancel(platform::ImagePickerController&) { closePicker(); }

void EmailPhotoViewController::imagePickerController(platform::ImagePickerController&,
                                                     const platform::ImagePickerMediaInfo& info) {
  auto photo = info.originalImage;
  std::weak_ptr<EmailPhotoViewController> weak = sharedAs<EmailPhotoViewController>();
  // The photo is captured by shared pointer so that it outlives this call, and the controller
  // weakly so that a screen already gone is skipped. The delay lets closePicker below run first:
  // the picker is told to close before the composer is presented, and the player shown again there
  // is hidden afterwards by emailImage.
  platform::RunLoop::main().postAfter(platform::Duration(kPrepareDelaySeconds), [weak, photo] {
    if (auto self = weak.lock()) self->scaleAndRotateImage(photo);
  });
  closePicker();
}

// --- preparing and sending

std::shared_ptr<platform::Image> EmailPhotoViewController::preparedPhoto(const platform::Image& photo) {
  double w = photo.pixelWidth(), h = photo.pixelHeight();
  // The negated tests refuse NaN as well as zero, and keep the ratio below from dividing by zero.
  if (!(w > 0) || !(h > 0)) return nullptr;
  double W = w, H = h;
  // The longer side becomes 640 and the other follows in proportion; a photo within 640 both ways
  // keeps its size. 3264 by 2448 has r = 1.333 and gives 640 by 480. A square has r = 1 and takes
  // the second branch, giving 640 by 640.
  if (w > kLongestSide || h > kLongestSide) {
    double r = w / h;
    if (r > 1) {
      W = kLongestSide;
      H = std::round(kLongestSide / r);
    } else {
      H = kLongestSide;
      W = std::round(r * kLongestSide);
    }
  }
  using O = platform::ImageOrientation;
  O o = photo.orientation();
  switch (o) {
    case O::Up: case O::Down: case O::Left: case O::Right:
    case O::UpMirrored: case O::DownMirrored: case O::LeftMirrored: case O::RightMirrored: break;
    // A flag outside the known ones: the pixels are taken as they stand.
    default: o = O::Up;
  }
  // W and H measure the stored pixels, so a quarter turn swaps the canvas: 640 by 480 flagged
  // Right is drawn on 480 by 640.
  bool turned = o == O::Left || o == O::Right || o == O::LeftMirrored || o == O::RightMirrored;
  // Each side is at least 1: for 2000 by 1 the height is 640 / 2000 = 0.32, which rounds to 0 and
  // would leave an empty canvas.
  platform::Size out = turned ? platform::Size{std::max(H, 1.0), std::max(W, 1.0)}
                              : platform::Size{std::max(W, 1.0), std::max(H, 1.0)};
  platform::BitmapContext context(out, 1.0);
  if (!context.isValid()) return nullptr;
  // Drawing applies the orientation, so the turn ends up in the pixels themselves. The checked o
  // is passed, not the photo's own flag, so that an unknown value counts as Up here too.
  context.drawImage(*photo.withScale(1.0, o), Rect(0, 0, out.width, out.height));
  return context.image();
}

// A missing photo stops here, but one that preparedPhoto could not prepare goes on as null, and
// the mail opens without an attachment.
void EmailPhotoViewController::scaleAndRotateImage(const std::shared_ptr<platform::Image>& photo) {
  if (!photo) return;
  emailImage(preparedPhoto(*photo));
}

void EmailPhotoViewController::emailImage(const std::shared_ptr<platform::Image>& photo) {
  if (!platform::MailComposeViewController::canSendMail()) {
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("Mail is not setup on your device"),
                                          nullptr, localizedString("Dismiss"))
        ->show();
    return;
  }
  auto composer = std::make_shared<platform::MailComposeViewController>();
  composer->setMailComposeDelegate(weakAs<platform::MailComposeViewControllerDelegate>());
  // The recipient and subject are set only from non-empty text in the feed; otherwise the person
  // fills them in.
  if (platform::isNonEmptyString(detailData, "email"))
    composer->setToRecipients({platform::stringValue(detailData, "email")});
  if (platform::isNonEmptyString(detailData, "subject")) composer->setSubject(platform::stringValue(detailData, "subject"));
  composer->setMessageBody(localizedString("I just took this picture, check it out."), false);
  if (photo) composer->addAttachmentData(photo->pngData(), "image/png", "CameraImage.png");
  ContainerModalRouting::present(*this, composer);
  showMusicPlayer(false);
}

// Every result but Failed closes the composer and brings the player back. On a failure the error's
// message, when there is one, follows "Sending failed" after a colon.
void EmailPhotoViewController::mailComposeController(platform::MailComposeViewController& composer,
                                                     platform::MailComposeResult result,
                                                     const std::optional<platform::Error>& error) {
  // The draft stays open (an address it can't use, say) and the person is told why.
  if (result == platform::MailComposeResult::Failed) {
    std::make_shared<platform::AlertView>(localizedString("Email"),
                                          localizedString("Sending failed") + (error ? ": " + error->message : ""),
                                          nullptr, localizedString("Dismiss"))
        ->show();
    return;
  }
  ContainerModalRouting::dismiss(composer, true);
  showMusicPlayer(true);
}

}  // namespace zv
