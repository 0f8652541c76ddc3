// The screen on which a signed-in user writes a wall post or a reply, may
// attach a photo, and sends both to the content server as one multipart
// upload, its progress shown from the bytes sent. A post the server takes
// (status 200) is announced as "postedComment" and the screen closes; any
// other outcome leaves the text and photo for another try. The opening
// screen gives it the poster's identity, the position and the tab; built by
// the interface file "CommentVC" ("CommentVC-iPad" on tablets).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/community/WallPostRequests.h"
#include "framework/content/HttpExchange.h"
#include "framework/screens/ParentViewController.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"

namespace zv {

class CommunitySignIn;

class CommentVC : public ParentViewController,
                  public platform::UrlConnectionDelegate,
                  public platform::ImagePickerControllerDelegate {
 public:
  ZV_CLASS_NAME(CommentVC, ParentViewController)
  static constexpr const char* kPhoneInterfaceFile = "CommentVC";
  static constexpr const char* kPadInterfaceFile = "CommentVC-iPad";
  static constexpr double kJpegQuality = 0.85;
  // How long the look-up before a retry waits for the wall.
  static constexpr double kLookUpTimeoutSeconds = 20;
  // The whole upload, answer included, on the app's clock: an answer that
  // trickles in a byte at a time never trips the idle time-out, and would
  // keep the progress bar up for good. Room for a photo on a slow link.
  static constexpr double kUploadDeadlineSeconds = 180;

  CommentVC();
  ~CommentVC() override;
  static void registerInterfaceFiles();
  // Titled "Comment", for the signed-in poster at position (none: empty
  // coordinates) on tab tabId.
  static std::shared_ptr<CommentVC> forPoster(const CommunitySignIn& poster,
                                              const std::optional<WallPosition>& position, int tabId);

  std::string userType, userId, userName;
  std::string latitude, longitude;
  int tab_id = 0;
  // The post answered; 0 for a new post.
  long long parent_id = 0;
  // The attached photo as JPEG; empty until one is chosen.
  platform::Data imageData;
  bool displayImagePost = false;

  std::shared_ptr<platform::TextView> commentTextView;
  std::shared_ptr<platform::ImageView> selectedImageView;
  std::shared_ptr<platform::BarButtonItem> btnClear, btnTakePhoto, btnCancel;
  std::shared_ptr<platform::Toolbar> toolBarWithImage;
  std::shared_ptr<platform::ProgressView> progressView;
  std::shared_ptr<platform::UrlConnection> connection;
  std::optional<platform::UrlResponse> response;
  platform::Data responseData;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // Validates and sends; ignored while an upload runs.
  void sendCommentText();
  std::string urlForUploadPhoto() const;
  void clear();
  // Closes without sending; an upload under way is called off.
  void dismissController();
  // The photo-source sheet (camera or library).
  void grabImage();
  // Also while a post whose answer never came is looked up before it goes again.
  bool isUploading() const { return connection != nullptr || lookup_ != nullptr; }

  void imagePickerController(platform::ImagePickerController& picker, const platform::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;

  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& r) override;
  void didReceiveData(platform::UrlConnection&, const platform::Data& bytes) override;
  void didSendBodyData(platform::UrlConnection&, std::int64_t bytesWritten, std::int64_t written,
                       std::int64_t expected) override;
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override;
  void didFinishLoading(platform::UrlConnection&) override;

 private:
  void upload(const std::string& text);
  void lookUpThenUpload(const std::string& text);
  void posted();
  void close();
  void hideProgress();
  void sayNotSent();
  void showMusicPlayer(bool visible);
  std::shared_ptr<platform::BarButtonItem> sendItem_;
  // A post whose answer never came (no answer, an error status) may have
  // been kept: the same text and photo again are first looked up on the
  // wall, so that a retry does not post them twice.
  struct Unanswered {
    std::string text;
    platform::Data image;
  };
  std::optional<Unanswered> unanswered_;
  std::string sending_;
  std::shared_ptr<HttpExchange> lookup_;
};

}  // namespace zv
