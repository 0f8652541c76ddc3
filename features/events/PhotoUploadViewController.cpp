/*
 * Builds the photo upload screen in code and runs its single upload. Loading the view fills in the
 * controls and encodes the photo; a tap on the button then posts photo and caption as one
 * multipart request. The connection reports back through the delegate methods, which move the bar,
 * keep the response and finally close the screen or show an error. The connection pointer is the
 * shared state: it is set while an upload runs, and clearing it is what allows the next one.
 */
#include "features/events/PhotoUploadViewController.h"

#include "framework/content/ContentRequest.h"
#include "framework/content/MultipartFormBody.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageJpeg.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

namespace {

// Stacks the controls from top to bottom, with y carrying the next free position. At width 320 the
// photo is 200 square at x 60, and the caption, button, bar and message start at y 224, 267, 318
// and 333. Frames wider than 400 get a 480 photo, which at width 768 sits at x 144 and moves the
// caption to y 504.
std::shared_ptr<platform::View> buildPhotoUploadScreen(platform::Responder& owner, platform::Rect frame) {
  using platform::Rect;
  const double w = frame.width();
  const bool pad = w > 400;
  auto view = std::make_shared<platform::View>(frame);
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  const double photoSide = pad ? 480 : 200;
  auto photo = std::make_shared<platform::ImageView>(Rect((w - photoSide) / 2, 12, photoSide, photoSide));
  photo->contentMode = platform::ContentMode::ScaleAspectFit;
  view->addSubview(photo);
  double y = 12 + photoSide + 12;
  auto caption = std::make_shared<platform::TextField>(Rect(20, y, w - 40, 31));
  caption->placeholder = localizedString("Caption");
  caption->backgroundColor = platform::Color::whiteColor();
  caption->font = platform::Font::systemFont(15);
  view->addSubview(caption);
  y += 31 + 12;
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  button->setFrame(Rect((w - 140) / 2, y, 140, 37));
  view->addSubview(button);
  y += 37 + 14;
  auto progress = std::make_shared<platform::ProgressView>(platform::ProgressViewStyle::Default);
  progress->setFrame(Rect(20, y, w - 40, 9));
  view->addSubview(progress);
  y += 9 + 6;
  auto message = std::make_shared<platform::Label>(Rect(20, y, w - 40, 21));
  message->backgroundColor = platform::Color::clear();
  message->textColor = platform::Color::whiteColor();
  message->font = platform::Font::systemFont(14);
  message->textAlignment = platform::TextAlignment::Center;
  view->addSubview(message);
  // The controls reach the screen only through these fields. An owner of another type still gets
  // the view, but its controls stay unconnected.
  if (auto* screen = dynamic_cast<PhotoUploadViewController*>(&owner)) {
    screen->uploadOverlayImage = photo;
    screen->captionTextField = caption;
    screen->uploadButton = button;
    screen->uploadProgress = progress;
    screen->uploadProgressMessage = message;
  }
  return view;
}

// A missing bundle, path or picture gives nullptr, and the caller then leaves the button without a
// background.
std::shared_ptr<platform::Image> uploadButtonImage() {
  auto bundle = platform::Bundle::mainBundle();
  auto path = bundle ? bundle->pathForResource("button_img", "png") : std::nullopt;
  auto image = path ? platform::Image::fromFile(*path) : nullptr;
  return image ? image->stretchable(5, 0) : nullptr;
}

}  // namespace

PhotoUploadViewController::PhotoUploadViewController()
    : platform::ViewController(platform::Device::isPad() ? kPadInterfaceFile : kPhoneInterfaceFile) {}

// Covers a screen that is destroyed with an upload still running; if viewWillDisappear already
// cancelled it, this does nothing.
PhotoUploadViewController::~PhotoUploadViewController() { cancelUpload(); }

void PhotoUploadViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile,
               [](platform::Responder& o) { return buildPhotoUploadScreen(o, platform::Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile,
               [](platform::Responder& o) { return buildPhotoUploadScreen(o, platform::Rect(0, 0, 768, 911)); });
}

// uploadImage and backgroundColor must be set before the view loads, because they are read only
// here. The photo is encoded once, and later attempts send the same imageData. Controls are
// checked for null since the layout may not have supplied them.
void PhotoUploadViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  if (uploadButton) {
    if (auto image = uploadButtonImage()) uploadButton->setBackgroundImage(image);
    uploadButton->setTitle(localizedString("Upload Photo"));
    uploadButton->setTitleColor(platform::Color::whiteColor());
    // The button belongs to the screen, so a handler holding a strong pointer would keep the
    // screen alive through its own button.
    std::weak_ptr<PhotoUploadViewController> weak = sharedAs<PhotoUploadViewController>();
    uploadButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->clickUploadImage();
    });
  }
  if (uploadOverlayImage) uploadOverlayImage->image = uploadImage;
  if (uploadProgressMessage) {
    uploadProgressMessage->text = localizedString("uploading");
    uploadProgressMessage->hidden = true;
  }
  if (uploadProgress) {
    uploadProgress->setProgress(0);
    uploadProgress->hidden = true;
  }
  if (captionTextField) captionTextField->setDelegate(sharedAs<platform::TextFieldDelegate>());
  view()->backgroundColor = backgroundColor;
  imageData = uploadImage ? platform::jpegRepresentation(*uploadImage, kJpegQuality) : platform::Data();
}

void PhotoUploadViewController::viewWillDisappear(bool animated) {
  // Leaving the screen ends its upload: nothing reports to a closed screen.
  cancelUpload();
  platform::ViewController::viewWillDisappear(animated);
}

bool PhotoUploadViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

bool PhotoUploadViewController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void PhotoUploadViewController::clickUploadImage() {
  // One upload at a time: a second tap while one runs would post the photo twice.
  if (connection) return;
  if (captionTextField) captionTextField->resignFirstResponder();
  // Sets the bar to 0 and the text to uploading before the two are unhidden, so a retry doesn't
  // show the result of the last attempt.
  uploadPhoto();
  if (uploadProgress) uploadProgress->hidden = false;
  if (uploadProgressMessage) uploadProgressMessage->hidden = false;
}

void PhotoUploadViewController::uploadPhoto() {
  if (uploadProgress) uploadProgress->setProgress(0);
  if (uploadProgressMessage) uploadProgressMessage->text = localizedString("uploading");
  platform::UrlRequest request;
  auto args = ContentRequest::standardArgs(tab_id);
  args["id"] = platform::stringValue(cur_event, "id");
  request.url = ContentRequest::feedURL("photo_post", args);
  request.method = "POST";
  const MultipartFormBody::TextFields fields{{"context", ""},
                                            {"caption", captionTextField ? captionTextField->text : ""}};
  // The boundary is worked out from the fields and the photo bytes, and the header and the body
  // must carry the same one, or the server can't split the parts.
  const std::string boundary = MultipartFormBody::boundaryFor(fields, imageData);
  request.setHeader("Content-Type", MultipartFormBody::contentType(boundary));
  request.body = MultipartFormBody::build(fields, imageData, boundary);
  request.maxBodyBytes = 64 * 1024;
  // Cleared before the start so that didFinishLoading judges this upload and not the status of an
  // earlier one.
  responseData.clear();
  response.reset();
  connection = platform::UrlConnection::start(std::move(request), weakAs<platform::UrlConnectionDelegate>());
}

// Does nothing when no upload runs, so it may be called repeatedly. That also covers the
// disappearance that follows a successful upload, as didFinishLoading has let go of the connection
// by then.
void PhotoUploadViewController::cancelUpload() {
  if (!connection) return;
  connection->cancel();
  connection.reset();
  response.reset();
}

void PhotoUploadViewController::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& r) {
  response = r;
}

void PhotoUploadViewController::didReceiveData(platform::UrlConnection&, const platform::Data& data) {
  responseData += data;
}

void PhotoUploadViewController::didSendBodyData(platform::UrlConnection&, std::int64_t, std::int64_t written,
                                                std::int64_t total) {
  // A total of zero or less gives no usable fraction and leaves the bar where it is. With 32768 of
  // 131072 bytes written the bar stands at 0.25.
  if (uploadProgress && total > 0) uploadProgress->setProgress(static_cast<double>(written) / static_cast<double>(total));
}

// The end of the transfer is not yet success: only status 200 closes the screen. Any other status,
// or no response at all, which counts as 0, resets the bar and shows the error. The connection is
// dropped first, so the button works again afterwards.
void PhotoUploadViewController::didFinishLoading(platform::UrlConnection&) {
  connection.reset();
  const int status = response ? response->statusCode : 0;
  response.reset();
  if (status == 200) {
    if (uploadProgress) uploadProgress->setProgress(1);
    auto shell = appDelegate();
    // The shell gets the first chance to pop. The screen's own navigation controller pops only if
    // there is no shell or the shell's call returns true.
    if (!shell || shell->popViewContorllerInMasterContainer(true))
      if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  if (uploadProgress) uploadProgress->setProgress(0);
  if (uploadProgressMessage) uploadProgressMessage->text = localizedString("An error occurred");
}

// Handles a transfer that broke off. The screen stays open with its caption and encoded photo, so
// another tap starts a fresh attempt.
void PhotoUploadViewController::didFailWithError(platform::UrlConnection&, const platform::Error&) {
  connection.reset();
  response.reset();
  if (uploadProgress) uploadProgress->setProgress(0);
  if (uploadProgressMessage) uploadProgressMessage->text = localizedString("An error occurred.");
}

}  // namespace zv
