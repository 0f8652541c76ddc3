/*
 * Shows a single news record, article or tweet, and lets the reader share it, store it or open its
 * web page. The caller sets news or tweet together with newsType; viewDidLoad then calls
 * updateInformation, which picks the matching loader, and the loader fills the labels and hands
 * the picture address to loadPhoto. The download runs on a background queue and comes back to
 * showPhoto on the main thread, where photoGeneration_ decides whether it still belongs to the
 * record on screen. Both action sheets end in didDismissWithButtonIndex, which tells them apart by
 * tag. To show another record on the same screen, change the fields and call updateInformation
 * again.
 */
#include "features/news/NewsDetailViewController.h"

#include <cstdio>

#include "features/news/NewsRecords.h"
#include "features/news/SharedData.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/WebViewController.h"
#include "framework/social/SocialSettings.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace zv {

namespace {

// Splits the resource name at its last dot, so "ic_share.png" is looked up as "ic_share" with type
// "png". The overlay is skipped for a colour with alpha 0, which leaves the picture in its own
// colours. The result is null when the bundle, the path or the picture can't be had, and callers
// pass that straight on to their views.
std::shared_ptr<platform::Image> newsDetailTinted(const char* resource, const platform::Color& colour) {
  auto bundle = platform::Bundle::mainBundle();
  std::string name(resource);
  auto dot = name.rfind('.');
  auto path = bundle ? bundle->pathForResource(name.substr(0, dot), name.substr(dot + 1)) : std::nullopt;
  auto picture = path ? platform::Image::fromFile(*path) : nullptr;
  if (picture && colour.a > 0) picture = Commons::imageWithOverlayColor(colour, picture);
  return picture;
}

// Pictures of the detail screen are read one at a time, off the main thread.
platform::OperationQueue& newsPictureQueue() {
  static auto& queue = platform::OperationQueue::lasting("News pictures", 1);
  return queue;
}

// 4 * 1024 * 1024 = 4,194,304 bytes, set by loadPhoto as the body limit of each picture request.
constexpr std::uint64_t kMaxNewsPictureBytes = 4ull * 1024 * 1024;

// Reads one value of the stored app settings. The settings may be saved as an object or as an
// array whose first element is that object, so a filled array is unwrapped before the lookup; an
// empty array is passed on as it is.
std::string newsAppSetting(const char* key) {
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  if (settings.is_array() && !settings.empty()) settings = settings[0];
  return platform::stringValue(settings, key);
}

}  // namespace

NewsDetailViewController::NewsDetailViewController() : AMDetailSharingViewController(kInterfaceFile) {}

// Builds the view tree by hand at a base size of 320 x 416 and leaves the autoresizing masks to
// fit it to other sizes. Order matters here: a view added later lies in front of earlier ones, so
// the background goes in first and the controls last. The tree is returned whoever the owner is,
// but the fields and button actions are set just for a NewsDetailViewController.
std::shared_ptr<platform::View> NewsDetailViewController::loadInterfaceFile(platform::Responder& owner) {
  using platform::Rect;
  auto view = std::make_shared<platform::View>(Rect(0, 0, 320, 416));
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  const auto flexibleWidth = platform::ViewAutoresizingFlexibleWidth;

  auto background = std::make_shared<platform::ImageView>(Rect(0, 0, 320, 416));
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  background->clipsToBounds = true;
  background->autoresizingMask = flexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(background);

  // The hint and the information view cover the same area and take turns: viewDidLoad starts with
  // the hint, and the loaders swap the two once there is a record.
  auto instruction = std::make_shared<platform::View>(Rect(0, 0, 320, 416));
  instruction->autoresizingMask = flexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto hint = std::make_shared<platform::Label>(Rect(20, 180, 280, 40));
  hint->text = "Choose a story from the list";
  hint->textAlignment = platform::TextAlignment::Center;
  hint->backgroundColor = platform::Color::clear();
  hint->autoresizingMask = flexibleWidth;
  instruction->addSubview(hint);
  view->addSubview(instruction);

  auto information = std::make_shared<platform::View>(Rect(0, 0, 320, 416));
  information->autoresizingMask = flexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(information);
  // The story reads on a pale panel whatever the background picture.
  auto panel = std::make_shared<platform::View>(Rect(6, 44, 308, 362));
  panel->backgroundColor = platform::Color::whiteColor().withAlpha(0.88);
  panel->layer.cornerRadius = 8;
  panel->autoresizingMask = flexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  information->addSubview(panel);
  auto box = std::make_shared<platform::ImageView>(Rect(10, 10, 300, 30));
  box->autoresizingMask = flexibleWidth;
  information->addSubview(box);
  auto date = std::make_shared<platform::Label>(Rect(20, 10, 280, 30));
  date->font = platform::Font::boldSystemFont(13);
  date->backgroundColor = platform::Color::clear();
  date->autoresizingMask = flexibleWidth;
  information->addSubview(date);
  auto title = std::make_shared<platform::Label>(Rect(10, 46, 300, 44));
  title->font = platform::Font::boldSystemFont(16);
  title->numberOfLines = 2;
  title->backgroundColor = platform::Color::clear();
  title->autoresizingMask = flexibleWidth;
  information->addSubview(title);
  auto frame = std::make_shared<platform::ImageView>(Rect(120, 96, 80, 80));
  frame->backgroundColor = platform::Color::whiteColor();
  frame->layer.borderWidth = 1;
  frame->layer.borderColor = platform::Color::lightGray();
  frame->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin;
  information->addSubview(frame);
  auto text = std::make_shared<platform::TextView>(Rect(10, 186, 300, 112));
  text->editable = false;
  text->font = platform::Font::systemFont(14);
  text->backgroundColor = platform::Color::clear();
  text->autoresizingMask = flexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  information->addSubview(text);
  // This button has no title or picture and lies exactly over the text view, so a tap on the story
  // opens the article. It also keeps touches from the text view beneath, which is why
  // updateInformation hides it for tweets.
  auto fullPost = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  fullPost->setFrame(Rect(10, 186, 300, 112));
  fullPost->autoresizingMask = flexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  information->addSubview(fullPost);
  // The fog is a dark strip behind the link button and shares its rectangle, so a change to one
  // frame or mask has to be made to the other as well. loadTweet hides them together.
  auto fog = std::make_shared<platform::ImageView>(Rect(10, 306, 300, 40));
  fog->backgroundColor = platform::Color::black().withAlpha(0.15);
  fog->autoresizingMask = flexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  information->addSubview(fog);
  auto link = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  link->setFrame(Rect(10, 306, 300, 40));
  link->autoresizingMask = flexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  information->addSubview(link);
  // Makes one button of the bottom row. With a width of 90 and x at 15, 115 and 215, the gaps are
  // 10 and the row ends at 305, which leaves 15 on either side of the 320 base width. The flexible
  // top margin keeps the row at the bottom when the view grows taller.
  auto iconButton = [&](double x, const char* label) {
    auto made = std::make_shared<platform::Button>(platform::ButtonType::Custom);
    made->setFrame(Rect(x, 352, 90, 52));
    made->setTitle(label);
    made->setTitleColor(platform::Color::darkGray());
    made->titleLabel()->font = platform::Font::boldSystemFont(11);
    made->imageView()->contentMode = platform::ContentMode::Center;
    // The insets stack the picture above the title within the height of 52: 18 kept free below
    // leaves the picture 34, and 36 kept free above leaves the title 16.
    made->imageEdgeInsets = platform::EdgeInsets{0, 0, 18, 0};
    made->titleEdgeInsets = platform::EdgeInsets{36, 0, 0, 0};
    made->autoresizingMask = platform::ViewAutoresizingFlexibleTopMargin;
    information->addSubview(made);
    return made;
  };
  auto shareButton = iconButton(15, "Share");
  auto favouriteButton = iconButton(115, "Favorite");
  auto browseButton = iconButton(215, "Website");

  if (auto* screen = dynamic_cast<NewsDetailViewController*>(&owner)) {
    screen->backgroundImageView = background;
    screen->instructionView = instruction;
    screen->informationView = information;
    screen->imgDateBox = box;
    screen->dateLabel = date;
    screen->titleLabel = title;
    screen->frameImageView = frame;
    screen->contentTextView = text;
    screen->fullPostButton = fullPost;
    screen->imageLinkButtonFog = fog;
    screen->linkButton = link;
    screen->btnShare = shareButton;
    screen->btnFavorite = favouriteButton;
    screen->btnBrowsing = browseButton;
    // The controller owns the buttons and the buttons own their actions, so a strong pointer in an
    // action would form a cycle and keep the screen alive for good. The sender is held weakly for
    // the same reason, as a button would otherwise own itself.
    std::weak_ptr<NewsDetailViewController> weak = screen->sharedAs<NewsDetailViewController>();
    auto wire = [&weak](const std::shared_ptr<platform::Button>& button, auto action) {
      std::weak_ptr<platform::Button> sender = button;
      // The weak pointer is copied into the action here. The outer lambda holds it by reference,
      // which is valid just until loadInterfaceFile returns.
      button->addTarget(platform::ControlEvent::TouchUpInside, [weak, sender, action] {
        if (auto self = weak.lock()) action(*self, sender.lock());
      });
    };
    wire(shareButton, [](NewsDetailViewController& s, const std::shared_ptr<platform::View>& b) { s.share(b); });
    wire(favouriteButton, [](NewsDetailViewController& s, const std::shared_ptr<platform::View>& b) { s.favorite(b); });
    wire(browseButton, [](NewsDetailViewController& s, const std::shared_ptr<platform::View>&) { s.goToLink(); });
    wire(link, [](NewsDetailViewController& s, const std::shared_ptr<platform::View>&) { s.goToLink(); });
    wire(fullPost, [](NewsDetailViewController& s, const std::shared_ptr<platform::View>&) { s.showFullPost(); });
  }
  return view;
}

// Applies the app's colours and texts to the controls, then fills in the record. updateInformation
// comes last because the loaders reverse the hidden states set at the top; run earlier, its record
// would be covered by the hint again.
void NewsDetailViewController::viewDidLoad() {
  AMDetailSharingViewController::viewDidLoad();
  const auto& social = SocialSettings::shared();
  twitterOAuthConsumerKey = social.twitterConsumerKey;
  twitterOAuthConsumerSecret = social.twitterConsumerSecret;
  platform::UserDefaults::standard().setString("FacebookAPPID", social.facebookAppID);
  if (informationView) informationView->hidden = true;
  if (instructionView) instructionView->hidden = false;

  auto& store = ObjectStore::objectStore();
  auto buttonBg = store.get<platform::Color>("ButtonBgColor");
  auto buttonText = store.get<platform::Color>("ButtonTextColor");
  auto featureText = store.get<platform::Color>("FeatureTextColor");
  // Alpha 0 counts as "no colour set". Button text and date then fall back to white, while the
  // title and story keep the colour they already have.
  auto given = [](platform::Color c) { return c.a > 0; };
  if (imgDateBox) imgDateBox->image = newsDetailTinted("dateTitleBox.png", buttonBg);
  if (linkButton) {
    linkButton->setBackgroundImage(newsDetailTinted("readArticleButton.png", buttonBg));
    linkButton->setTitle(localizedString("READ THE WHOLE ARTICLE"));
    linkButton->setTitleColor(given(buttonText) ? buttonText : platform::Color::whiteColor());
  }
  if (dateLabel) dateLabel->textColor = given(buttonText) ? buttonText : platform::Color::whiteColor();
  if (given(featureText)) {
    if (titleLabel) titleLabel->textColor = featureText;
    if (contentTextView) contentTextView->textColor = featureText;
  }
  if (btnShare) btnShare->setImage(newsDetailTinted("ic_share.png", buttonBg));
  if (btnFavorite) btnFavorite->setImage(newsDetailTinted("ic_fav.png", buttonBg));
  if (btnBrowsing) btnBrowsing->setImage(newsDetailTinted("WebsiteButton.png", buttonBg));
  updateInformation();
}

void NewsDetailViewController::setbackgroundImage(const std::shared_ptr<platform::Image>& image) {
  // Called for its effect, not its result: the interface has to be loaded first, or
  // backgroundImageView would still be null and the picture would be lost.
  view();
  if (backgroundImageView) backgroundImageView->image = image;
}

// Any newsType other than 0 means a tweet; 0 means an article.
void NewsDetailViewController::updateInformation() {
  // showPhoto adds a new picture view each time, so the one from the previous record is taken out
  // here, found by its tag. This also covers a next record that has no picture.
  if (auto earlier = view()->viewWithTag(kPictureTag)) earlier->removeFromSuperview();
  if (newsType != 0) {
    if (fullPostButton) fullPostButton->hidden = true;
    loadTweet();
  } else {
    loadGoogleNews();
    if (fullPostButton) fullPostButton->hidden = false;
  }
}

// Uses the views without null tests, so the interface must be in place; updateInformation sees to
// that by calling view() first. Without a record it returns early and the screen stays as it was,
// which on a fresh screen means the hint.
void NewsDetailViewController::loadGoogleNews() {
  if (!news) return;
  instructionView->hidden = true;
  informationView->hidden = false;
  titleLabel->text = news->title;
  dateLabel->text = news->publishedDate;
  contentTextView->text = news->summary;
  loadPhoto(news->thumbnailUrl);
}

void NewsDetailViewController::loadTweet() {
  if (!tweet) return;
  instructionView->hidden = true;
  informationView->hidden = false;
  titleLabel->text = tweet->userName;
  dateLabel->text = tweet->postDate;
  contentTextView->text = tweet->text;
  // goToLink opens the address of an article and a tweet has none, so the link button goes away
  // along with its fog.
  linkButton->hidden = true;
  imageLinkButtonFog->hidden = true;
  loadPhoto(tweet->photoUrl);
}

// Starts the picture for the current record and makes any earlier request outdated. Say record A
// gets number 1 and record B then gets 2: when A's picture arrives, 1 no longer equals 2 and
// showPhoto drops it. The outdated download still runs to its end; just its result is ignored.
void NewsDetailViewController::loadPhoto(const std::string& url) {
  const unsigned generation = ++photoGeneration_;
  std::weak_ptr<NewsDetailViewController> weak = sharedAs<NewsDetailViewController>();
  auto parsed = platform::Url::parse(url);
  // An address that can't be parsed, or has another scheme, counts as "no picture" and hides the
  // frame at once, without using the queue.
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
    showPhoto(generation, nullptr);
    return;
  }
  newsPictureQueue().addOperationWithBlock([weak, generation, url] {
    platform::UrlRequest request;
    request.url = url;
    request.maxBodyBytes = kMaxNewsPictureBytes;
    // This call blocks for the length of the download, so it must stay on the picture queue and
    // off the main thread. An error, a missing response or a status outside the success range
    // leaves the picture null, which hides the frame.
    auto reply = platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(30.0));
    std::shared_ptr<platform::Image> picture;
    if (!reply.error && reply.response && platform::isSuccessStatus(reply.response->statusCode))
      picture = platform::Image::fromData(reply.data);
    // The number check and the view changes go back to the main thread, so photoGeneration_ needs
    // no lock.
    platform::RunLoop::main().post([weak, generation, picture] {
      // A screen that has gone, or moved on to another item, drops it.
      if (auto self = weak.lock()) self->showPhoto(generation, picture);
    });
  });
}

// Fits the frame around the picture, with a 5 point margin on each side, and keeps its centre so
// that repeated calls don't make it drift. A 100 x 60 picture centred at (160, 136) gives a frame
// of 110 x 70 at (105, 101), with the picture at (5, 5) inside it.
void NewsDetailViewController::showPhoto(unsigned generation, const std::shared_ptr<platform::Image>& picture) {
  if (generation != photoGeneration_ || !frameImageView) return;
  if (!picture) {
    frameImageView->hidden = true;
    return;
  }
  frameImageView->hidden = false;
  auto size = picture->size();
  auto centre = frameImageView->center();
  frameImageView->setFrame(platform::Rect(centre.x - (size.width + 10) / 2, centre.y - (size.height + 10) / 2,
                                          size.width + 10, size.height + 10));
  auto shown = std::make_shared<platform::ImageView>(platform::Rect(5, 5, size.width, size.height));
  shown->image = picture;
  shown->tag = kPictureTag;
  frameImageView->addSubview(shown);
}

void NewsDetailViewController::back() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

// Both sheets put email first, Facebook second and Twitter third, although the iPad passes email
// in a separate argument. didDismissWithButtonIndex relies on Facebook being index 1, so keep this
// order when adding entries. SMS is offered on the phone layout alone.
void NewsDetailViewController::share(const std::shared_ptr<platform::View>& sender) {
  auto delegate = sharedAs<platform::ActionSheetDelegate>();
  if (platform::Device::isPad()) {
    actionSheet = std::make_shared<platform::ActionSheet>(
        "", delegate, "", localizedString("Share by Email"),
        std::vector<std::string>{localizedString("Share on Facebook"), localizedString("Share on Twitter")});
    // The sender's frame is measured in the information view. That view starts at (0, 0) of
    // view(), so the rectangle can be used there unchanged.
    actionSheet->showFromRect(sender ? sender->frame() : platform::Rect(), view(), true);
  } else {
    actionSheet = std::make_shared<platform::ActionSheet>(
        "", delegate, localizedString("Cancel"), "",
        std::vector<std::string>{localizedString("Share by Email"), localizedString("Share on Facebook"),
                                 localizedString("Share on Twitter"), localizedString("Share by SMS")});
    actionSheet->showInView(view());
  }
}

void NewsDetailViewController::favorite(const std::shared_ptr<platform::View>& sender) {
  favoriteSheet = std::make_shared<platform::ActionSheet>("Favorite", sharedAs<platform::ActionSheetDelegate>(),
                                                          "Cancel", "", std::vector<std::string>{"Add"});
  // Without this tag the answer would be handled as a sharing choice.
  favoriteSheet->tag = kFavoriteSheetTag;
  if (platform::Device::isPad())
    favoriteSheet->showFromRect(sender ? sender->frame() : platform::Rect(), view(), true);
  else
    favoriteSheet->showInView(view());
}

// Index 0 of the favourites sheet is "Add"; any other index leaves without storing. On the sharing
// sheet, index 1 is Facebook and is handled here, and the rest go to the base class.
void NewsDetailViewController::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  if (sheet.tag == kFavoriteSheetTag) {
    if (buttonIndex != 0) return;
    // If both records are set, the tweet is the one stored. With neither, the count is 0 and
    // nothing more happens.
    int stored = tweet ? Tweet::insertInto(*tweet) : news ? GoogleNewsData::insertInto(*news) : 0;
    // The shared favourites list is a copy of what the database holds, so it is read again after a
    // successful insert; otherwise it would lack the new entry.
    if (stored >= 1) SharedData::getInstance()->favorites = DBModel::getAllNewsData();
    return;
  }
  if (buttonIndex == 1) {
    postToFacebook(detailData);
    return;
  }
  AMDetailSharingViewController::didDismissWithButtonIndex(sheet, buttonIndex);
}

// The link, website and full post buttons all end here. Without an article, a tap does nothing.
void NewsDetailViewController::goToLink() {
  if (news) openWebViewWithURL(news->url);
}

void NewsDetailViewController::openWebViewWithURL(const std::string& url) {
  auto page = std::make_shared<WebViewController>();
  page->layoutName = platform::Device::isPad() ? "WebViewController-iPad" : "WebViewController";
  page->setTitle("Website");
  page->strURL = url;
  listings::openScreen(*this, page);
}

// The translated text is looked up first and filled afterwards, so a translation has to keep both
// %@ marks in this order: app name, then store address.
std::string NewsDetailViewController::formatTwitterUpdate() {
  return fillPlaceholders(localizedString("I just checked into %@ using their mobile app, check it out! %@"),
                        {newsAppSetting("AppName"), newsAppSetting("AppStoreURL")});
}

std::string NewsDetailViewController::formatEmailSubject() {
  return fillPlaceholders("%@ iPhone app", {newsAppSetting("AppName")});
}

// The store address is passed twice, once for the href and once for the visible link text. The
// body is HTML, hence the <br /> line breaks.
std::string NewsDetailViewController::formatEmailBody() {
  auto url = newsAppSetting("AppStoreURL");
  return fillPlaceholders(localizedString("Hi,<br />I've been using the %@ iPhone app and I think you should take a "
                                        "look!<br /><a href=\"%@\">%@</a>"),
                        {newsAppSetting("AppName"), url, url});
}

// In the tab bar layout the ad view is hidden while this screen is showing, and viewDidDisappear
// brings it back. Both methods test the same condition, so change them together or the ad view
// could stay hidden.
void NewsDetailViewController::viewDidAppear(bool animated) {
  AMDetailSharingViewController::viewDidAppear(animated);
  if (!tabBarLayout()) return;
  if (auto root = rootController()) root->hideAdView();
}

void NewsDetailViewController::viewDidDisappear(bool animated) {
  AMDetailSharingViewController::viewDidDisappear(animated);
  if (!tabBarLayout()) return;
  if (auto root = rootController()) root->showAdView();
}

// These pointers would keep their controls alive after the view itself is released.
// loadInterfaceFile assigns them again when the interface is next built.
void NewsDetailViewController::viewDidUnload() {
  imgDateBox.reset();
  imageLinkButtonFog.reset();
  btnShare.reset();
  btnFavorite.reset();
  btnBrowsing.reset();
  backgroundImageView.reset();
  AMDetailSharingViewController::viewDidUnload();
}

}  // namespace zv
