// The preview loader tab: a person types an e-mail address and password (or
// an app code alone), the content server answers with the code of the
// business to show, and the whole interface is rebuilt for it; a shake
// leaves the preview. Made by the screen factory from a tab descriptor and
// owned by its tab; a successful load tears it down with the interface.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/screens/AMDetailViewController.h"
#include "framework/images/AsyncImageView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace zv {

class ContentChangerViewController : public AMDetailViewController,
                                     public platform::TextFieldDelegate,
                                     public AsyncImageViewDelegate {
 public:
  ZV_CLASS_NAME(ContentChangerViewController, AMDetailViewController)
  // Tags the interface files give, so a script can reach the fields.
  static constexpr int kDemoFieldTag = 1281;
  static constexpr int kPasswordFieldTag = 1282;
  static constexpr int kResetTag = 1283;
  static constexpr int kBackgroundLoaderTag = 1999;
  // How long the login may keep the interface waiting.
  static constexpr platform::Duration kLoginTimeout{20.0};
  // Longest reply taken as an app code.
  static constexpr std::size_t kMaxAppCodeLength = 64;

  // From "ContentChangerViewController-iPad" on the tablet idiom, else
  // "ContentChangerViewController".
  static std::shared_ptr<ContentChangerViewController> create();
  // Registers the class with the screen factory, with its row (tab_id),
  // and both interface files.
  static void registerClass();
  static void registerInterfaceFiles();
  explicit ContentChangerViewController(std::string layoutName);
  ~ContentChangerViewController() override;

  // --- outlets
  std::shared_ptr<platform::TextField> txtDemo;
  std::shared_ptr<platform::TextField> txtPassword;
  std::shared_ptr<platform::Button> btnChange;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Label> lbl_ContentChanger_HeaderTitle;
  std::shared_ptr<platform::Label> lbl_ContentChanger_appcode;
  std::shared_ptr<platform::Label> lbl_ContentChanger_password;
  std::shared_ptr<platform::Label> lbl_ContentChanger_bottomText;
  std::shared_ptr<platform::View> previewAppView;
  std::shared_ptr<platform::View> animationView;

  int tab_id = 0;
  std::shared_ptr<AsyncImageView> backgroundImageView;

  // --- actions
  // Without a password the typed text is the app code; otherwise the login
  // is posted and only a reply that is an app code switches to it. Any other
  // outcome shows the "There was a problem" alert and changes nothing.
  void loadDemo();
  // Back to the app code "test".
  void reset();
  // Empties the cache, stores code as "appCode" and rebuilds the interface.
  void doLoad(const std::string& code);
  // A short text of letters, digits, "-", "_" and "." only.
  static bool isAppCode(std::string_view text);

  // --- screen
  // The interface file's view, or in the maker's own app the preview panel
  // holding the form, chosen before anything shows either.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void populateFromDetail() override;
  void didFailWithError(const platform::Error& error) override;
  void connectionDidFinishLoading() override;

  // --- text fields: "Next" moves on to the password, any other return loads.
  bool textFieldShouldReturn(platform::TextField& field) override;

  // --- the background loader
  void finishedLoadingAnImage(AsyncImageView& view) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 private:
  static bool isMakersOwnApp();
  void applyTexts();
  void popInPreviewPanel();
  void applyBackground(const platform::Value& image);
  void applyButtonArt();
  // The login's reply when it is an app code.
  std::optional<std::string> postLogin();
  void endEditing();
  void releaseBackgroundLoader();
};

}  // namespace zv
