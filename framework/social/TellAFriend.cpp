/*
 * Puts together the promotion texts from the "settings" record in the user defaults, and shows and
 * answers the share sheet. The texts are built anew on each call, so they follow the record as it
 * stands. Tablets and phones get different sheets, but act serves both because e-mail, Facebook
 * and Twitter keep the same order on each.
 */
#include "framework/social/TellAFriend.h"

#include "framework/social/AMSharing.h"
#include "framework/shell/AppShell.h"
#include "framework/images/PhotoPicker.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

namespace zv {
namespace {

std::string setting(const std::string& key) {
  return platform::stringValue(platform::UserDefaults::standard().objectForKey("settings"), key);
}

}  // namespace

std::string TellAFriend::twitterUpdate() {
  return utf8DataWithFormat(localizedString("I just checked into %@ using their mobile app, check it out! %@"),
                            setting("AppName"), setting("AppStoreURL"));
}

std::string TellAFriend::emailSubject() { return utf8DataWithFormat("%@ iPhone app", setting("AppName")); }

std::string TellAFriend::emailBody() {
  std::string store = setting("AppStoreURL");
  return utf8DataWithFormat(
      localizedString(
          "Hi,<br />I've been using the %@ iPhone app and I think you should take a look!<br /><a href=\"%@\">%@</a>"),
      setting("AppName"), store, store);
}

std::shared_ptr<platform::ActionSheet> TellAFriend::showSheet(
    platform::ViewController& screen, const std::shared_ptr<platform::ActionSheetDelegate>& delegate) {
  auto shell = appDelegate();
  // A missing shell counts as the tab-bar layout, so the tablet branch below reaches
  // shell->currentViewController only when there is a shell.
  bool tabBarLayout = !shell || shell->olderVersionOfApp();
  auto tabBarView = [&]() -> std::shared_ptr<platform::View> {
    auto tabBar = screen.tabBarController();
    return tabBar ? tabBar->view() : screen.view();
  };
  std::shared_ptr<platform::ActionSheet> sheet;
  std::shared_ptr<platform::View> host;
  if (platform::Device::isPad()) {
    // E-mail fills the highlighted slot here and heads the plain list on phones; either way it
    // comes first and matches kEmail.
    sheet = std::make_shared<platform::ActionSheet>(
        "", delegate, "", localizedString("Share by Email"),
        std::vector<std::string>{localizedString("Share on Facebook"), localizedString("Share on Twitter")});
    if (tabBarLayout) {
      host = tabBarView();
    } else {
      auto front = shell->currentViewController;
      host = front ? front->view() : screen.view();
    }
  } else {
    sheet = std::make_shared<platform::ActionSheet>(
        "", delegate, localizedString("Cancel"), "",
        std::vector<std::string>{localizedString("Share by Email"), localizedString("Share on Facebook"),
                                 localizedString("Share on Twitter")});
    host = tabBarLayout ? tabBarView() : screen.view();
  }
  sheet->showInView(host);
  return sheet;
}

// Cancel on phones (index 3) and other unknown indexes fall to the default and do nothing. sharing
// may be null, but postToFacebook must hold a callable, since it is called unchecked.
void TellAFriend::act(int buttonIndex, AMSharing* sharing, const std::function<void()>& postToFacebook) {
  switch (buttonIndex) {
    case kEmail:
      if (sharing) sharing->shareEmail();
      break;
    case kFacebook:
      postToFacebook();
      break;
    case kTwitter:
      if (sharing) sharing->shareTwitter();
      break;
    default:
      break;
  }
}

}  // namespace zv
