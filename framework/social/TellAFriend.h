// The tell-a-friend promotion the parent bases and the web view share: the
// three texts that promote the app (from the settings record's AppName and
// AppStoreURL, through the strings bundle) and the e-mail, Facebook, Twitter
// sheet. Stateless; the sheet keeps itself alive while shown.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace platform {
class ActionSheet;
class ActionSheetDelegate;
class ViewController;
}  // namespace platform

namespace zv {

class AMSharing;

class TellAFriend {
 public:
  TellAFriend() = delete;

  enum Button { kEmail = 0, kFacebook = 1, kTwitter = 2 };

  // Also the text message's body.
  static std::string twitterUpdate();
  static std::string emailSubject();
  // HTML.
  static std::string emailBody();

  // Tablets: "Share by Email" as the highlighted first entry and no Cancel;
  // phones: the three entries and Cancel (index 3). Shown over the tab bar
  // in the tab-bar layout; in the grid layout over the front container on
  // tablets and over the screen on phones.
  static std::shared_ptr<platform::ActionSheet> showSheet(platform::ViewController& screen,
                                                          const std::shared_ptr<platform::ActionSheetDelegate>& delegate);
  // Carries out the entry chosen on the sheet: e-mail and Twitter through
  // sharing (nothing without one), Facebook through postToFacebook.
  static void act(int buttonIndex, AMSharing* sharing, const std::function<void()>& postToFacebook);
};

}  // namespace zv
