// The screen on which a user adds a caption to a photo for an event and
// uploads it to photo_post.php, with a progress bar and a status line; it
// closes itself once the server has taken the photo.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace zv {

class PhotoUploadViewController : public platform::ViewController,
                                  public platform::TextFieldDelegate,
                                  public platform::UrlConnectionDelegate {
 public:
  ZV_CLASS_NAME(PhotoUploadViewController, ViewController)
  static constexpr const char* kPhoneInterfaceFile = "PhotoUploadViewController";
  static constexpr const char* kPadInterfaceFile = "PhotoUploadViewController-iPad";
  static constexpr double kJpegQuality = 0.85;

  PhotoUploadViewController();
  ~PhotoUploadViewController() override;
  static void registerInterfaceFiles();

  std::shared_ptr<platform::ProgressView> uploadProgress;
  std::shared_ptr<platform::Label> uploadProgressMessage;
  int tab_id = 0;
  std::shared_ptr<platform::Button> uploadButton;
  std::shared_ptr<platform::Image> uploadImage;
  std::shared_ptr<platform::ImageView> uploadOverlayImage;
  platform::Color backgroundColor = platform::Color::rgba(93 / 255.0, 113 / 255.0, 122 / 255.0);
  std::shared_ptr<platform::TextField> captionTextField;
  // The upload in flight; "Upload Photo" is ignored while it runs.
  std::shared_ptr<platform::UrlConnection> connection;
  platform::Data imageData;
  std::optional<platform::UrlResponse> response;
  platform::Data responseData;
  platform::Value cur_event = platform::Value::object();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void clickUploadImage();
  void uploadPhoto();
  bool textFieldShouldReturn(platform::TextField& field) override;

  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& r) override;
  void didReceiveData(platform::UrlConnection&, const platform::Data& data) override;
  void didSendBodyData(platform::UrlConnection&, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                       std::int64_t totalBytesExpectedToWrite) override;
  void didFinishLoading(platform::UrlConnection&) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;

 private:
  void cancelUpload();
};

}  // namespace zv
