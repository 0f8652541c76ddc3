/*
 * Builds the tell-a-friend screen in code, loads its feed and turns a tap on the button into a
 * sheet of ways to share. A registered builder fills the controller's picture and button;
 * viewDidLoad then puts the request and the build's identifiers in place before the base class
 * takes over, and populateFromDetail replaces identifiers once a reply is there. The Twitter pair
 * lives in the controller, the Facebook id in the user defaults under "FacebookAPPID". A choice on
 * the sheet comes back as an index: Facebook is handled here, the others by the sharing base
 * class.
 */
#include "features/contact/TellFriendViewController.h"

#include "features/contact/ContactForm.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/HtmlEscape.h"
#include "framework/images/PhotoPicker.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/social/SocialSettings.h"
#include "framework/social/TellAFriend.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;

namespace {

std::shared_ptr<platform::View> buildScreen(platform::Responder& owner, Rect frame, Rect share) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.85, 0.88, 0.92);
  auto* s = dynamic_cast<TellFriendViewController*>(&owner);
  // An owner of another class has no picture or button to fill, so it gets the bare coloured view.
  if (!s) return view;
  s->imgBackground = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  s->imgBackground->contentMode = platform::ContentMode::ScaleToFill;
  s->imgBackground->clipsToBounds = true;
  s->btnShare = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, share);
  s->btnShare->tag = TellFriendViewController::kShareButtonTag;
  // The picture goes in first: subviews added later lie on top, and the other order would hide the
  // button.
  view->addSubview(s->imgBackground);
  view->addSubview(s->btnShare);
  return view;
}

// Looks the key up afresh at each call, so a mail uses the settings as they stand when it is
// written.
std::string setting(const std::string& key) {
  return platform::stringValue(platform::UserDefaults::standard().objectForKey("settings"), key);
}

}  // namespace

void TellFriendViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  // Both buttons are centred: 60 + 200 + 60 makes the phone's 320, 234 + 300 + 234 the tablet's
  // 768.
  registry.add(kPhoneInterfaceFile,
               [](platform::Responder& o) { return buildScreen(o, Rect(0, 0, 320, 367), Rect(60, 300, 200, 44)); });
  registry.add(kPadInterfaceFile,
               [](platform::Responder& o) { return buildScreen(o, Rect(0, 0, 768, 911), Rect(234, 800, 300, 60)); });
}

TellFriendViewController::~TellFriendViewController() { listings::dropLoader(feedPictureLoader); }

void TellFriendViewController::viewDidLoad() {
  feedArgs = ContentRequest::standardArgs(tab_id);
  feedURL = ContentRequest::address("tellfriend");
  // Without its feed the screen is half built: a failed load says so, with a retry.
  showsLoadFailure = true;

  // The build's identifiers (settings, empty unless the build sets them)
  // stand until the reply brings the business's own.
  const auto& social = SocialSettings::shared();
  twitterOAuthConsumerKey = social.twitterConsumerKey;
  twitterOAuthConsumerSecret = social.twitterConsumerSecret;
  // The defaults outlast the screen, so an id left there by an earlier reply is overwritten before
  // this tab's own reply is known.
  platform::UserDefaults::standard().setString("FacebookAPPID", social.facebookAppID);

  cacheExpiry = kCacheExpirySeconds;
  showReloadButton = false;
  // The reply carries the business's keys: it is never written to the log.
  logMessages = false;

  if (btnShare) {
    btnShare->setTitle(localizedString("Share"));
    btnShare->setTitleColor(ObjectStore::objectStore().get<platform::Color>("ButtonTextColor"));
    // The controller owns the button and the button owns this handler: a strong pointer here would
    // keep both alive for good.
    std::weak_ptr<TellFriendViewController> weak = sharedAs<TellFriendViewController>();
    btnShare->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock(); self && self->btnShare) self->btnTellFriend(*self->btnShare);
    });
  }
  auto root = rootController();
  if (root && root->customButtonImage)
    if (auto button = std::dynamic_pointer_cast<platform::Button>(view()->viewWithTag(kShareButtonTag)))
      button->setBackgroundImage(root->customButtonImage->stretchable(12, 0));

  // Comes last, so that the base class finds the address, the expiry and the log setting already
  // in place.
  ParentDetailSharingViewController::viewDidLoad();
}

void TellFriendViewController::viewDidUnload() {
  imgBackground.reset();
  btnShare.reset();
  ParentDetailSharingViewController::viewDidUnload();
}

void TellFriendViewController::populateFromDetail() {
  const platform::Value& reply = detailData;
  // The key and the secret work only together: a reply that lacks either
  // keeps the build's pair rather than leave Twitter without one.
  if (platform::isNonEmptyString(reply, "twitter_key") && platform::isNonEmptyString(reply, "twitter_secret")) {
    twitterOAuthConsumerKey = platform::stringValue(reply, "twitter_key");
    twitterOAuthConsumerSecret = platform::stringValue(reply, "twitter_secret");
  }
  // Decided apart from the Twitter pair, and written either way: a reply with an empty or absent
  // id puts the build's back.
  platform::UserDefaults::standard().setString("FacebookAPPID",
                                               platform::isNonEmptyString(reply, "facebook_api_key")
                                                   ? platform::stringValue(reply, "facebook_api_key")
                                                   : SocialSettings::shared().facebookAppID);

  // The identifiers are taken even when the view is gone; only the picture needs a view to land
  // in.
  if (isViewLoaded()) startFeedPicture(reply, imgBackground, true);
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void TellFriendViewController::feedPictureShown() {
  if (imgBackground) imgBackground->contentMode = platform::ContentMode::ScaleToFill;
}

// The order of the titles must match SheetButton, because the choice is told by index alone. The
// tablet's list is the phone's without its last entry, so the indexes 0 to 2 mean the same on
// both.
void TellFriendViewController::btnTellFriend(platform::View& sender) {
  auto delegate = sharedAs<platform::ActionSheetDelegate>();
  if (platform::Device::isPad()) {
    actionSheet = std::make_shared<platform::ActionSheet>(
        "", delegate, "", "",
        std::vector<std::string>{localizedString("Share by Email"), localizedString("Share on Facebook"),
                                 localizedString("Share on Twitter")});
    actionSheet->showFromRect(sender.frame(), view(), true);
  } else {
    actionSheet = std::make_shared<platform::ActionSheet>(
        "", delegate, localizedString("Cancel"), "",
        std::vector<std::string>{localizedString("Share by Email"), localizedString("Share on Facebook"),
                                 localizedString("Share on Twitter"), localizedString("Share by SMS")});
    actionSheet->showInView(view());
  }
}

void TellFriendViewController::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  // Cancel is sorted out first, before its index can be taken for a way to share.
  if (buttonIndex == sheet.cancelButtonIndex) return;
  if (buttonIndex == kFacebook) {
    // The post takes its name and link from the reply, not from the settings the mail uses.
    postToFacebook(detailData);
    return;
  }
  ParentDetailSharingViewController::didDismissWithButtonIndex(sheet, buttonIndex);
}

std::string TellFriendViewController::formatEmailSubject() { return TellAFriend::emailSubject(); }

std::string TellFriendViewController::formatEmailBody() {
  // The settings' name and link go into HTML: a "&" or a quote in them must
  // not end the link or turn into markup.
  std::string store = htmlEscaped(setting("AppStoreURL"));
  // The three places are filled in order: the name, the link as the address, the link as the
  // visible text. A translation has to keep that order.
  return utf8DataWithFormat(
      localizedString(
          "Hi,<br />I've been using the %@ iPhone app and I think you should take a look!<br /><a href=\"%@\">%@</a>"),
      htmlEscaped(setting("AppName")), store, store);
}

// Plain text, so unlike the mail body nothing is escaped for HTML.
std::string TellFriendViewController::formatTwitterUpdate() { return TellAFriend::twitterUpdate(); }

}  // namespace zv
