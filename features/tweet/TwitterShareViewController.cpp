/*
 * Drives the tweet composer from typing to sending. The three buttons share one pattern: when
 * signed in they act at once, otherwise the wanted action is stored, sign-in starts, and
 * communitySignedIn() runs the stored action. Recipients and hashtags are chosen on a pushed list,
 * which the composer keeps hold of so that viewDidAppear() can merge the choice into the text on
 * return. The mention prefix never appears in the text view: it is added to the count and put in
 * front only when the tweet is sent.
 */
#include "features/tweet/TwitterShareViewController.h"

#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

namespace {

std::shared_ptr<platform::Button> tweetActionButton(platform::Rect frame, const std::string& title) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect);
  button->setFrame(frame);
  button->setTitle(title);
  button->titleLabel()->font = platform::Font::boldSystemFont(15);
  return button;
}

// One builder serves both layouts and fills the owner's outlets, which viewDidLoad() then
// connects.
std::shared_ptr<platform::View> buildTweetComposer(platform::Responder& owner, platform::Rect frame) {
  using platform::Rect;
  const double w = frame.width();
  // The width alone picks the sizes: the 320 frame gets the small text box and font, the 768 frame
  // the large ones.
  const bool pad = w > 400;
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.92, 0.94, 0.96);
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  const double textHeight = pad ? 260 : 120;
  auto text = std::make_shared<platform::TextView>(Rect(10, 10, w - 20, textHeight));
  text->font = platform::Font::systemFont(pad ? 20 : 16);
  text->backgroundColor = platform::Color::whiteColor();
  view->addSubview(text);
  double y = 10 + textHeight + 6;
  auto counter = std::make_shared<platform::Label>(Rect(w - 130, y, 120, 21));
  counter->font = platform::Font::systemFont(14);
  counter->backgroundColor = platform::Color::clear();
  counter->textAlignment = platform::TextAlignment::Right;
  view->addSubview(counter);
  y += 21 + 12;
  // Three equal buttons share the width left by two 10-point margins and two gaps: at 320 that is
  // 280 / 3, about 93.3 each, starting at about 10, 113.3 and 216.7.
  const double gap = 10, bw = (w - 20 - 2 * gap) / 3;
  auto recipients = tweetActionButton(Rect(10, y, bw, 37), localizedString("Recipients"));
  auto hashtags = tweetActionButton(Rect(10 + bw + gap, y, bw, 37), localizedString("Hashtags"));
  auto tweet = tweetActionButton(Rect(10 + 2 * (bw + gap), y, bw, 37), localizedString("Send"));
  for (const auto& b : {recipients, hashtags, tweet}) view->addSubview(b);
  if (auto* composer = dynamic_cast<TwitterShareViewController*>(&owner)) {
    composer->textView = text;
    composer->lblCounter = counter;
    composer->recipientsButton = recipients;
    composer->hashTagsButton = hashtags;
    composer->tweetButton = tweet;
  }
  return view;
}

// UTF-16 code units of UTF-8 text: one per character, two past U+FFFF.
int tweetUtf16Length(const std::string& text) {
  int units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    // Only lead bytes get here, and one of 0xF0 or more starts a four-byte character, which takes
    // a surrogate pair in UTF-16. So "é" (two bytes) counts 1 and an emoji of four bytes counts 2.
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string tweetJoined(const std::vector<std::string>& items) {
  std::string joined;
  for (const auto& item : items) joined += (joined.empty() ? "" : " ") + item;
  return joined;
}

}  // namespace

// The name chosen here must be one that registerInterfaceFiles() has added, so registration has to
// come before the screen's view is loaded.
TwitterShareViewController::TwitterShareViewController()
    : AMDetailViewController(platform::Device::isPad() ? kPadInterfaceFile : kPhoneInterfaceFile) {}

void TwitterShareViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile,
               [](platform::Responder& o) { return buildTweetComposer(o, platform::Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile,
               [](platform::Responder& o) { return buildTweetComposer(o, platform::Rect(0, 0, 768, 911)); });
  TwitterSelectionListViewController::registerInterfaceFiles();
}

// With the built-in prefix of 12 units, "Hello" counts 17, and 128 units remain for the user's own
// text before the limit of 140 is passed.
int TwitterShareViewController::tweetLength(const std::string& text, const std::string& mentionPrefix) {
  return tweetUtf16Length(text) + tweetUtf16Length(mentionPrefix);
}

// Choosing "#Offers" for "Hello" gives "Hello #Offers", while choosing the recipient "@shop" gives
// "@shop Hello". Any listType other than kHashTags is treated as recipients.
std::string TwitterShareViewController::mergeChoice(const std::string& text, const std::vector<std::string>& chosen,
                                                    const std::string& listType) {
  const std::string tags = tweetJoined(chosen);
  if (text.empty()) return tags;
  if (listType == TwitterSelectionListViewController::kHashTags) return text + " " + tags;
  return tags + " " + text;
}

void TwitterShareViewController::viewDidLoad() {
  AMDetailViewController::viewDidLoad();
  // Read before refreshCounter() runs below, because the count depends on the prefix. The values
  // stay as read here for as long as the view is loaded, even if the stored record changes.
  settings = TweetSettings::current();
  // The screen owns the sign-in object, so it passes itself weakly; a strong reference back would
  // keep both alive.
  signIn = CommunitySignIn::create(weakAs<CommunitySignInHost>(), CommunitySignIn::Form::Typed);
  if (textView) {
    textView->placeholder = localizedString("Enter Tweet here");
    textView->text.clear();
    textView->setDelegate(sharedAs<platform::TextViewDelegate>());
  }
  // The buttons belong to this screen, so their actions hold it weakly to avoid an ownership
  // cycle, and do nothing once it is gone.
  std::weak_ptr<TwitterShareViewController> weak = sharedAs<TwitterShareViewController>();
  auto wire = [weak](const std::shared_ptr<platform::Button>& button, void (TwitterShareViewController::*action)()) {
    if (!button) return;
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
      if (auto self = weak.lock()) ((*self).*action)();
    });
  };
  wire(recipientsButton, &TwitterShareViewController::chooseReceipients);
  wire(hashTagsButton, &TwitterShareViewController::chooseHashTags);
  wire(tweetButton, &TwitterShareViewController::tweetMsg);
  showInfoButton();
  refreshCounter();
}

// Also called when editing ends, to put the info button back. Without a shell, or with one that
// reports an older app version, the button goes straight into the navigation item; otherwise the
// shell adds it.
void TwitterShareViewController::showInfoButton() {
  std::weak_ptr<TwitterShareViewController> weak = sharedAs<TwitterShareViewController>();
  auto info = [weak] {
    if (auto self = weak.lock()) self->infoButtonAction();
  };
  auto shell = appDelegate();
  if (!shell || shell->olderVersionOfApp()) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::InfoLight, platform::Rect(0, 0, 22, 22));
    button->accessibilityLabel = "Info";
    button->addTarget(platform::ControlEvent::TouchUpInside, info);
    navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(button);
  } else {
    shell->addNavigationBarButtonLeftWithType(-1, "", info);
  }
}

void TwitterShareViewController::viewDidAppear(bool animated) {
  AMDetailViewController::viewDidAppear(animated);
  // exchange() empties the member as it takes the list, so a choice is merged once; otherwise each
  // later appearance of the composer would add the same items again.
  if (auto list = std::exchange(twitterSelectionListViewController, nullptr); list && textView) {
    textView->text = mergeChoice(textView->text, list->selectionArray, list->twitterAccountType);
  }
  refreshCounter();
}

bool TwitterShareViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void TwitterShareViewController::refreshCounter() {
  if (!lblCounter) return;
  const int count = tweetLength(textView ? textView->text : "", settings.mentionPrefix);
  lblCounter->text = "Counter: " + std::to_string(count);
  // The limit itself is allowed: 140 stays black and 141 turns red, the same test that tweetMsg()
  // applies before sending.
  lblCounter->textColor = count > kMaxTweetLength ? platform::Color::rgba(1, 0, 0) : platform::Color::black();
}

void TwitterShareViewController::textViewDidChange(platform::TextView&) { refreshCounter(); }

// The Done button takes the right-hand place in the navigation bar while the keyboard is in use;
// endEditing() brings the info button back.
void TwitterShareViewController::textViewDidBeginEditing(platform::TextView&) {
  std::weak_ptr<TwitterShareViewController> weak = sharedAs<TwitterShareViewController>();
  navigationItem()->rightBarButtonItem =
      std::make_shared<platform::BarButtonItem>("Done", platform::BarButtonItemStyle::Bordered, [weak] {
        if (auto self = weak.lock()) self->endEditing();
      });
}

void TwitterShareViewController::textViewDidEndEditing(platform::TextView&) { endEditing(); }

// Reached both from the Done button and from the text view's own end-of-editing callback, so focus
// is given up only if the text view still has it.
void TwitterShareViewController::endEditing() {
  if (textView && textView->isFirstResponder()) textView->resignFirstResponder();
  showInfoButton();
}

void TwitterShareViewController::infoButtonAction() {
  std::make_shared<platform::AlertView>("Disclosure", settings.disclosure, nullptr, "Ok")->show();
}

void TwitterShareViewController::chooseReceipients() {
  if (isLogin)
    loadTwitterSelectionListViewController(TwitterSelectionListViewController::kRecipients);
  else
    openTwitterLoginScreen(kChooseRecipients);
}

void TwitterShareViewController::chooseHashTags() {
  if (isLogin)
    loadTwitterSelectionListViewController(TwitterSelectionListViewController::kHashTags);
  else
    openTwitterLoginScreen(kChooseHashTags);
}

void TwitterShareViewController::tweetMsg() {
  if (!isLogin) {
    openTwitterLoginScreen(kSendTweet);
    return;
  }
  const std::string text = textView ? textView->text : "";
  // The app's own texts, not the business's translations.
  if (tweetLength(text, settings.mentionPrefix) > kMaxTweetLength) {
    std::make_shared<platform::AlertView>("Error", "Please reduce number of characters to 140", nullptr, "OK")->show();
    return;
  }
  // The text is tested without the prefix, since prefix and text together would not be empty and a
  // bare mention would be sent.
  if (text.empty()) {
    std::make_shared<platform::AlertView>("Error", "Tweet can not be empty", nullptr, "OK")->show();
    return;
  }
  if (signIn && signIn->twitterEngine) signIn->twitterEngine->sendUpdate(settings.mentionPrefix + text);
}

void TwitterShareViewController::openTwitterLoginScreen(int option) {
  // Stored before sign-in starts, because performUserAction() reads it as soon as sign-in reports
  // success. A later request replaces an earlier one that is still waiting.
  storedUserOption = option;
  if (signIn) signIn->signInWithTwitter();
}

void TwitterShareViewController::performUserAction() {
  switch (storedUserOption) {
    case kChooseRecipients:
      chooseReceipients();
      break;
    case kChooseHashTags:
      chooseHashTags();
      break;
    case kSendTweet:
      tweetMsg();
      break;
    default:
      break;
  }
}

std::shared_ptr<platform::ViewController> TwitterShareViewController::signInHostingScreen() {
  return sharedAs<platform::ViewController>();
}

void TwitterShareViewController::communitySignedIn(bool afterCredentialsScreen) {
  // Must be set before the stored action runs: the action methods test it again and would
  // otherwise open the sign-in once more.
  isLogin = true;
  if (!afterCredentialsScreen) {
    performUserAction();
    return;
  }
  // The credentials screen is still closing: a list pushed now would go under it.
  std::weak_ptr<TwitterShareViewController> weak = sharedAs<TwitterShareViewController>();
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->performUserAction();
  });
}

// Starts each list with nothing chosen, even if the same kind was opened before, because earlier
// choices are already part of the text.
void TwitterShareViewController::loadTwitterSelectionListViewController(const std::string& type) {
  twitterSelectionListViewController.reset();
  auto list = std::make_shared<TwitterSelectionListViewController>();
  list->masterData = type == TwitterSelectionListViewController::kHashTags ? settings.hashtags : settings.recipients;
  list->selectionArray.clear();
  list->twitterAccountType = type;
  list->oddRowColour = oddRowColour;
  list->evenRowColour = evenRowColour;
  list->oddRowTextColour = oddRowTextColour;
  list->evenRowTextColour = evenRowTextColour;
  list->setTitle(type);
  // Has to follow setTitle(), as the label copies the screen's title at this moment and does not
  // track later changes.
  setTitleTextColor(*list);
  // Kept besides the navigation controller's reference, so the choices can still be read after the
  // list has been popped.
  twitterSelectionListViewController = list;
  if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}

// Copies the text and shadow colours of the composer's own title label so both titles look alike.
// If its title view is not a label, white text with a half-transparent black shadow is used.
void TwitterShareViewController::setTitleTextColor(platform::ViewController& screen) {
  auto label = std::make_shared<platform::Label>(platform::Rect(0, 0, 200, 44));
  label->backgroundColor = platform::Color::clear();
  label->font = platform::Font::boldSystemFont(20);
  label->textAlignment = platform::TextAlignment::Center;
  auto own = std::dynamic_pointer_cast<platform::Label>(navigationItem()->titleView);
  label->textColor = own ? own->textColor : platform::Color::whiteColor();
  label->shadowColor = own && own->shadowColor ? own->shadowColor : std::optional<platform::Color>(platform::Color::black().withAlpha(0.5));
  label->shadowOffset = {0, 1};
  label->text = screen.title();
  screen.navigationItem()->titleView = label;
}

}  // namespace zv
