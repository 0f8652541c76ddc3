// The tell-a-friend tab: the business's background picture and one Share
// button, whose sheet passes the app on by e-mail, Facebook, Twitter or
// (on a phone) a text message. The reply may bring the business's own
// Twitter and Facebook identifiers; until then, and when it brings none,
// the build's stand.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/ParentDetailSharingViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace zv {

class TellFriendViewController : public ParentDetailSharingViewController {
 public:
  ZV_CLASS_NAME(TellFriendViewController, ParentDetailSharingViewController)
  static constexpr const char* kPhoneInterfaceFile = "TellFriendViewController";
  static constexpr const char* kPadInterfaceFile = "TellFriendViewController-iPad";
  // The Share button; it takes the business's custom button picture.
  static constexpr int kShareButtonTag = 101;
  static constexpr int kBackgroundTag = 1999;
  // The reply is kept 30 days.
  static constexpr unsigned kCacheExpirySeconds = 2592000;
  // Sheet entries; a phone adds "Share by SMS" and Cancel.
  enum SheetButton { kEmail = 0, kFacebook = 1, kTwitter = 2, kSMS = 3 };

  ~TellFriendViewController() override;
  static void registerInterfaceFiles();

  int tab_id = 0;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Button> btnShare;

  void viewDidLoad() override;
  void viewDidUnload() override;
  void populateFromDetail() override;

  // The Share button's action: the sheet of ways to pass the app on.
  void btnTellFriend(platform::View& sender);
  // Facebook posts the reply element; the rest go to the sharing base.
  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

  std::string formatEmailSubject() override;
  // HTML; the name and the link are escaped for it.
  std::string formatEmailBody() override;
  // Also the text message.
  std::string formatTwitterUpdate() override;

  // The background fills the view, whatever its proportions.
  void feedPictureShown() override;
};

}  // namespace zv
