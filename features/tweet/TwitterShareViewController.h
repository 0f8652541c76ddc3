// The tweet composer tab: the user writes a tweet, picks recipients and
// hashtags from the organisation's lists and sends it through Twitter; every
// tweet starts with the organisation's mention, which the counter includes.
// Nothing is loaded from the content server.
#pragma once
#include <memory>
#include <string>

#include "features/tweet/TweetSettings.h"
#include "features/tweet/TwitterSelectionListViewController.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/social/CommunitySignIn.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

namespace zv {

class TwitterShareViewController : public AMDetailViewController,
                                   public platform::TextViewDelegate,
                                   public CommunitySignInHost {
 public:
  ZV_CLASS_NAME(TwitterShareViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "TwitterShareViewController";
  static constexpr const char* kPadInterfaceFile = "TwitterShareViewController-iPad";
  static constexpr int kMaxTweetLength = 140;
  // What to do once signed in.
  enum UserOption { kChooseRecipients = 0, kChooseHashTags = 1, kSendTweet = 2 };

  TwitterShareViewController();
  static void registerInterfaceFiles();

  int tab_id = 0;
  std::shared_ptr<platform::TextView> textView;
  std::shared_ptr<platform::Label> lblCounter;
  std::shared_ptr<platform::Button> recipientsButton, hashTagsButton, tweetButton;
  platform::Color oddRowColour = platform::Color::whiteColor();
  platform::Color evenRowColour = platform::Color::whiteColor();
  platform::Color oddRowTextColour = platform::Color::black();
  platform::Color evenRowTextColour = platform::Color::black();
  bool isLogin = false;
  int storedUserOption = kSendTweet;
  // The list last opened, merged into the text when the composer shows again.
  std::shared_ptr<TwitterSelectionListViewController> twitterSelectionListViewController;
  // The Twitter half of the community sign-in; its client sends the tweet.
  std::shared_ptr<CommunitySignIn> signIn;
  TweetSettings settings = TweetSettings::builtIn();

  // The tweet's length as the counter shows it: the text's UTF-16 units
  // plus the mention prefix's.
  static int tweetLength(const std::string& text, const std::string& mentionPrefix);
  // The text after a list's choice: chosen items joined by spaces, before
  // the text (recipients) or after it (hashtags); an empty text becomes them.
  static std::string mergeChoice(const std::string& text, const std::vector<std::string>& chosen,
                                 const std::string& listType);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void chooseReceipients();
  void chooseHashTags();
  void tweetMsg();
  void openTwitterLoginScreen(int option);
  void performUserAction();
  void infoButtonAction();
  void loadTwitterSelectionListViewController(const std::string& type);
  void setTitleTextColor(platform::ViewController& screen);

  void textViewDidChange(platform::TextView&) override;
  void textViewDidBeginEditing(platform::TextView&) override;
  void textViewDidEndEditing(platform::TextView&) override;

  std::shared_ptr<platform::ViewController> signInHostingScreen() override;
  bool startFacebookLogin() override { return false; }
  void communitySignedIn(bool afterCredentialsScreen) override;

 private:
  void refreshCounter();
  void showInfoButton();
  void endEditing();
};

}  // namespace zv
