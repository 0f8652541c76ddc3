/*
 * Posts a text and an optional photo, and keeps a retry from posting the same thing twice.
 * sendCommentText uploads at once unless the same text and photo went unanswered before, in which
 * case lookUpThenUpload asks the wall first. An upload's delegate calls and a look-up's answer
 * both end either in posted, which announces and closes, or in sayNotSent, which keeps the
 * content. connection and lookup_ also serve as the busy flag, so each ending resets its own
 * before Send works again.
 */
#include "features/community/CommentVC.h"

#include "features/community/FanWallManagerViewController.h"
#include "features/community/WallPictures.h"
#include "features/community/WallPostRequests.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/MultipartFormBody.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/images/PhotoPicker.h"
#include "framework/images/PhotoSourceSheet.h"
#include "framework/social/CommunitySignIn.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverController.h"

namespace zv {

using platform::Rect;

namespace {

// The text on top, the photo under it, the progress bar, and the toolbar
// with Clear, Take a Photo and Cancel along the bottom.
std::shared_ptr<platform::View> buildCommentComposer(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.93, 0.93, 0.95);
  // The owner is the composer whose members are filled in here; an owner of another class gets
  // just the empty grey view.
  auto* composer = dynamic_cast<CommentVC*>(&owner);
  if (!composer) return view;
  const double W = frame.width(), H = frame.height();
  // The two registered widths, 320 and 768, fall on either side of 400.
  const bool pad = W > 400;
  composer->commentTextView = std::make_shared<platform::TextView>(Rect(10, 10, W - 20, pad ? 300 : 120));
  composer->commentTextView->backgroundColor = platform::Color::whiteColor();
  composer->commentTextView->font = platform::Font::systemFont(pad ? 17 : 14);
  composer->commentTextView->layer.cornerRadius = 6;
  view->addSubview(composer->commentTextView);
  // On the phone size this is 10 + 120 + 10 = 140, so the photo takes 140 to 260; on the tablet
  // size it starts at 320.
  const double photoTop = composer->commentTextView->frame().maxY() + 10;
  composer->selectedImageView = std::make_shared<platform::ImageView>(Rect(10, photoTop, pad ? 240 : 120, pad ? 240 : 120));
  composer->selectedImageView->contentMode = platform::ContentMode::ScaleAspectFit;
  view->addSubview(composer->selectedImageView);
  composer->progressView = std::make_shared<platform::ProgressView>(platform::ProgressViewStyle::Bar);
  // The bar starts 20 points above the toolbar and is 9 high, which leaves a gap of 11 between
  // them.
  composer->progressView->setFrame(Rect(10, H - platform::Toolbar::kHeight - 20, W - 20, 9));
  view->addSubview(composer->progressView);
  // Stays empty here; viewDidLoad makes the buttons and puts them in.
  composer->toolBarWithImage = std::make_shared<platform::Toolbar>(Rect(0, H - platform::Toolbar::kHeight, W,
                                                                        platform::Toolbar::kHeight));
  view->addSubview(composer->toolBarWithImage);
  return view;
}

}  // namespace

// Only the name is chosen here. registerInterfaceFiles has to have run before the view is first
// loaded, or the name leads to no builder.
CommentVC::CommentVC() { layoutName = platform::Device::isPad() ? kPadInterfaceFile : kPhoneInterfaceFile; }

CommentVC::~CommentVC() {
  // Nothing of a running upload reaches a composer that went.
  if (connection) connection->cancel();
}

// parent_id keeps its 0, which makes the result a new post; a caller that wants a reply sets it
// afterwards.
std::shared_ptr<CommentVC> CommentVC::forPoster(const CommunitySignIn& poster,
                                                const std::optional<WallPosition>& position, int tabId) {
  auto composer = std::make_shared<CommentVC>();
  composer->setTitle(localizedString("Comment"));
  composer->userId = poster.userId();
  composer->userType = poster.userType();
  composer->userName = poster.m_strName;
  composer->latitude = position ? position->latitude : "";
  composer->longitude = position ? position->longitude : "";
  composer->tab_id = tabId;
  return composer;
}

void CommentVC::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, [](platform::Responder& o) { return buildCommentComposer(o, Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile, [](platform::Responder& o) { return buildCommentComposer(o, Rect(0, 0, 768, 911)); });
}

void CommentVC::viewDidLoad() {
  ParentViewController::viewDidLoad();
  // The buttons belong to this screen, so a strong reference in their actions would keep the
  // screen alive for good. sharedAs needs an object already held by a shared pointer, which rules
  // out doing this in the constructor.
  std::weak_ptr<CommentVC> weak = sharedAs<CommentVC>();
  btnClear = std::make_shared<platform::BarButtonItem>(localizedString("Clear"), platform::BarButtonItemStyle::Bordered,
                                                       [weak] {
                                                         if (auto self = weak.lock()) self->clear();
                                                       });
  btnTakePhoto = std::make_shared<platform::BarButtonItem>(localizedString("Take a Photo"),
                                                           platform::BarButtonItemStyle::Bordered, [weak] {
                                                             if (auto self = weak.lock()) self->grabImage();
                                                           });
  btnCancel = std::make_shared<platform::BarButtonItem>(localizedString("Cancel"), platform::BarButtonItemStyle::Bordered,
                                                        [weak] {
                                                          if (auto self = weak.lock()) self->dismissController();
                                                        });
  if (toolBarWithImage) {
    const platform::Value settings = platform::UserDefaults::standard().objectForKey("settings");
    // Without a colour in the stored settings the toolbar keeps its default tint.
    if (platform::isNonEmptyString(settings, "NavigationBarColor"))
      toolBarWithImage->tintColor = Commons::colorWithHexString(platform::stringValue(settings, "NavigationBarColor"));
    toolBarWithImage->setItems({btnClear, btnTakePhoto, btnCancel});
  }
  hideProgress();
}

void CommentVC::viewDidAppear(bool animated) {
  ParentViewController::viewDidAppear(animated);
  std::weak_ptr<CommentVC> weak = sharedAs<CommentVC>();
  auto send = [weak] {
    if (auto self = weak.lock()) self->sendCommentText();
  };
  auto shell = appDelegate();
  // Send goes into this screen's own navigation item in the tab bar layout or when there is no
  // shell; otherwise the shell's bar carries it.
  if (tabBarLayout() || !shell) {
    sendItem_ = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Done, send);
    sendItem_->accessibilityLabel = "Send";
    navigationItem()->rightBarButtonItem = sendItem_;
  } else {
    shell->addNavigationBarButtonLeftWithType(0, "", send);
  }
  if (commentTextView) commentTextView->becomeFirstResponder();
  // displayImagePost turns the photo button off, not on.
  if (btnTakePhoto) btnTakePhoto->enabled = !displayImagePost;
  // The screen also appears again when the photo picker closes; a bar that belongs to a running
  // upload must survive that.
  if (!isUploading()) hideProgress();
}

void CommentVC::viewDidDisappear(bool animated) {
  ParentViewController::viewDidDisappear(animated);
  if (commentTextView) commentTextView->resignFirstResponder();
}

bool CommentVC::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

// --- sending

std::string CommentVC::urlForUploadPhoto() const {
  // The poster, the position and the post being answered travel in the address; text and photo go
  // in the body.
  return WallPostRequests::postURL(tab_id, userType, userId, userName, latitude, longitude, parent_id);
}

void CommentVC::sendCommentText() {
  // One post per tap: a second tap while the first is on its way would post twice.
  if (isUploading()) return;
  const std::string text = commentTextView ? commentTextView->text : "";
  // Text is required even when a photo is attached.
  if (text.empty()) {
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("Please enter your message"),
                                          nullptr, "Ok")
        ->show();
    return;
  }
  // Text and image bytes must both be equal. If "Hello" failed and the user now sends "Hello!", it
  // counts as a new post and goes out without a look-up.
  if (unanswered_ && unanswered_->text == text && unanswered_->image == imageData) {
    lookUpThenUpload(text);
    return;
  }
  upload(text);
}

void CommentVC::lookUpThenUpload(const std::string& text) {
  // A new post is looked for among the wall's recent ones. With a parent_id of 7, say, the search
  // goes to the replies of post 7 instead.
  const std::string url = parent_id == 0 ? WallPostRequests::recentsURL(tab_id, 0)
                                         : WallPostRequests::repliesURL(tab_id, platform::Value{{"id", parent_id}});
  std::weak_ptr<CommentVC> weak = sharedAs<CommentVC>();
  // The text is captured by value, since the caller's string is gone when the answer arrives. The
  // answer has three states: found, not found, and empty when the look-up could not tell.
  lookup_ = lookUpCommunityPost(url, "", text, userName, kLookUpTimeoutSeconds, [weak, text](std::optional<bool> listed) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the branches, because isUploading stays true while it is set and a tap on
    // Send would be ignored.
    self->lookup_.reset();
    if (!listed) {
      // Neither sent again nor said sent: nothing tells whether the wall has it.
      self->sayNotSent();
    } else if (*listed) {
      self->unanswered_.reset();
      self->posted();
    } else {
      self->upload(text);
    }
  });
}

void CommentVC::upload(const std::string& text) {
  if (progressView) {
    progressView->setProgress(0);
    progressView->hidden = false;
  }
  // The text field can be edited while the upload runs, so the failure paths need the text as it
  // was sent.
  sending_ = text;
  platform::UrlRequest request;
  request.url = urlForUploadPhoto();
  request.method = "POST";
  const MultipartFormBody::TextFields fields{{"context", ""}, {"comment", text}};
  // The boundary is worked out from the fields and the photo, as it must not occur inside them.
  // The header and the body have to carry the same one.
  const std::string boundary = MultipartFormBody::boundaryFor(fields, imageData);
  request.setHeader("Content-Type", MultipartFormBody::contentType(boundary));
  request.body = MultipartFormBody::build(fields, imageData, boundary);
  // Past it the upload fails as any failed one does: the bar goes, the post
  // is said not sent and is looked up before it goes again.
  request.deadline = platform::Duration(kUploadDeadlineSeconds);
  // What an earlier try left behind is dropped, so that its status cannot be taken for this one's.
  responseData.clear();
  response.reset();
  connection = platform::UrlConnection::start(std::move(request), weakAs<platform::UrlConnectionDelegate>());
}

void CommentVC::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& r) { response = r; }

void CommentVC::didReceiveData(platform::UrlConnection&, const platform::Data& bytes) { responseData += bytes; }

void CommentVC::didSendBodyData(platform::UrlConnection&, std::int64_t, std::int64_t written, std::int64_t expected) {
  // The check avoids dividing by zero and skips a total that is not known. With 50000 of 200000
  // bytes written the bar stands at 0.25.
  if (progressView && expected > 0) progressView->setProgress(static_cast<double>(written) / static_cast<double>(expected));
}

void CommentVC::didFailWithError(platform::UrlConnection&, const platform::Error&) {
  connection.reset();
  response.reset();
  hideProgress();
  // The image is copied, so a photo chosen later compares as different and the next send is
  // treated as a new post.
  unanswered_ = Unanswered{sending_, imageData};
  sayNotSent();
}

void CommentVC::didFinishLoading(platform::UrlConnection&) {
  connection.reset();
  // An upload that finished without any response counts as status 0 and so as a failure.
  const int status = response ? response->statusCode : 0;
  response.reset();
  // Exactly 200 is success; even a 201 would be reported as not sent. The body collected in
  // responseData plays no part in the decision.
  if (status != 200) {
    hideProgress();
    unanswered_ = Unanswered{sending_, imageData};
    sayNotSent();
    return;
  }
  unanswered_.reset();
  posted();
}

void CommentVC::posted() {
  // Also reached from the look-up, where no bytes were sent and the bar would not have moved by
  // itself.
  if (progressView) progressView->setProgress(1.0);
  // Announced before closing, while the screen passed as the sender is still in place.
  platform::NotificationCenter::defaultCenter().post(kPostedCommentNotification, this);
  close();
}

void CommentVC::hideProgress() {
  if (!progressView) return;
  progressView->setProgress(0);
  progressView->hidden = true;
}

void CommentVC::sayNotSent() {
  // Without a word the bar only vanished, and the post looked sent; the text
  // and photo stay for another try.
  std::make_shared<platform::AlertView>(localizedString("Error"),
                                        localizedString("Your post could not be sent. Please try again."), nullptr,
                                        localizedString("OK"))
      ->show();
}

// Only the text goes; an attached photo stays and would be sent with the next text.
void CommentVC::clear() {
  if (commentTextView) commentTextView->text.clear();
}

// Goes straight to close and not through posted, so no notification is sent. The upload and the
// look-up are both cancelled before they are let go.
void CommentVC::dismissController() {
  if (commentTextView) commentTextView->resignFirstResponder();
  if (connection) connection->cancel();
  connection.reset();
  if (lookup_) lookup_->cancel();
  lookup_.reset();
  close();
}

void CommentVC::close() {
  // Popping can release the last other reference to this screen; this one keeps it alive until the
  // method returns.
  auto keep = sharedAs<CommentVC>();
  auto shell = appDelegate();
  // This screen pops itself when there is no shell or when the shell's call returns true; on false
  // nothing more is popped here.
  if (!shell || shell->popViewContorllerInMasterContainer(true))
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// --- the photo

void CommentVC::showMusicPlayer(bool visible) {
  if (auto shell = appDelegate()) shell->showMusicPlayer(visible);
}

void CommentVC::grabImage() {
  PhotoSourceSheet::Sender sender;
  // The sheet is anchored to this button, and its arrow points down because the toolbar lies at
  // the bottom.
  sender.barButtonItem = btnTakePhoto;
  PhotoSourceSheet::showPhotoTakenSheet(sharedAs<platform::ViewController>(), sender, platform::PopoverArrowDirectionDown);
}

void CommentVC::imagePickerController(platform::ImagePickerController&, const platform::ImagePickerMediaInfo& info) {
  if (info.originalImage) {
    // A missing picture, a failed turn or an empty JPEG each leave the earlier photo as it was.
    // The JPEG is made from the turned picture, so preview and upload show the same side up.
    auto upright = correctOrientation(*info.originalImage);
    if (upright) {
      auto jpeg = WallPictures::jpegData(*upright, kJpegQuality);
      if (!jpeg.empty()) {
        // A later photo replaces the earlier, on screen and in the upload.
        if (selectedImageView) selectedImageView->image = upright;
        imageData = std::move(jpeg);
      }
    }
  }
  // Done whether or not the picture was usable; otherwise the picker would stay open after a bad
  // one.
  showMusicPlayer(true);
  PhotoSourceSheet::dismissImagePickerController(sharedAs<platform::ViewController>());
}

void CommentVC::imagePickerControllerDidCancel(platform::ImagePickerController&) {
  PhotoSourceSheet::dismissImagePickerController(sharedAs<platform::ViewController>());
  showMusicPlayer(true);
}

}  // namespace zv
