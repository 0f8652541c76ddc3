/*
 * Pages through photo records side by side in one scroll view, with captions, a slideshow, sharing
 * and saving. setImgData has to come before the view loads; loadView then fixes viewerSize_, from
 * which the page positions are worked out. Scrolling runs tilePages, which moves pages between
 * visiblePages and recycledPages and sets the caption for the last page in view. The slideshow
 * moves the same scroll offset from a timed step that books the next one. The share menu acts on
 * currentPage, and for email and Twitter its address goes through the shortener first.
 */
#include "features/media/PhotoViewController.h"

#include <algorithm>
#include <cmath>

#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/HtmlEscape.h"
#include "framework/images/PhotoPicker.h"
#include "framework/shell/AppShell.h"
#include "framework/social/SocialSettings.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/media/SavedPhotosAlbum.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace zv {
namespace {

constexpr const char* kNbsp = "&nbsp;";

platform::Value viewerSettings() { return platform::UserDefaults::standard().objectForKey("settings"); }

std::string viewerSetting(const std::string& key) { return platform::stringValue(viewerSettings(), key); }

// No shell counts as the tab bar layout, so a false result means a shell exists; showActionButton
// relies on that.
bool inTabBarLayout() {
  auto shell = appDelegate();
  return !shell || shell->olderVersionOfApp();
}

std::string trimmedSpace(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

void showViewerAlert(const std::string& title, const std::string& message) {
  std::make_shared<platform::AlertView>(title, message, nullptr, "Ok")->show();
}

}  // namespace

PhotoViewController::PhotoViewController() : ParentViewController(std::string()) {}

PhotoViewController::~PhotoViewController() {
  // A step still waiting in the run loop is withdrawn with the viewer. sharing may have other
  // holders, so its delegate is cleared as well.
  if (slideShowStep_) platform::RunLoop::main().cancel(*slideShowStep_);
  if (sharing) sharing->delegate.reset();
}

void PhotoViewController::setImgData(platform::Value records) {
  // A value that is not an array becomes an empty one, so pageCount and the index tests hold for
  // whatever is passed in.
  imgData_ = records.is_array() ? std::move(records) : platform::Value::array();
}

std::size_t PhotoViewController::pageCount() const { return imgData_.size(); }

platform::Size PhotoViewController::viewerSize() {
  bool pad = platform::Screen::main().isPad();
  auto settings = viewerSettings();
  // The ad sizes win over both layouts and skip the music bar step below. Otherwise a phone in the
  // tab bar layout with MusicOnFront at 1 gets 367 - 40 = 327 points.
  if (platform::isNonEmptyString(settings, "AdWhirlID")) return pad ? platform::Size{768, 845} : platform::Size{320, 317};
  platform::Size size = inTabBarLayout() ? (pad ? platform::Size{768, 911} : platform::Size{320, 367})
                                         : (pad ? platform::Size{768, 960} : platform::Size{320, 416});
  // Room for the music bar.
  if (platform::stringValue(settings, "MusicOnFront") == "1") size.height -= 40;
  return size;
}

void PhotoViewController::loadView() {
  // Taken once per load: changed settings do not move the pages until the view is built again.
  viewerSize_ = viewerSize();
  double W = viewerSize_.width, H = viewerSize_.height;
  pagingScrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, W, H));
  pagingScrollView->pagingEnabled = true;
  pagingScrollView->backgroundColor = platform::Color::black();
  pagingScrollView->showsVerticalScrollIndicator = false;
  pagingScrollView->showsHorizontalScrollIndicator = false;
  // One viewer width per page: 3 photos at W = 320 make 960 points. The slideshow finds its end by
  // this width.
  pagingScrollView->contentSize = {W * static_cast<double>(pageCount()), H};
  std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
  pagingScrollView->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->toggleCaption();
  }));
  pagingScrollView->setDelegate(sharedAs<platform::ScrollViewDelegate>());
  setView(pagingScrollView);

  recycledPages.clear();
  visiblePages.clear();
  showDescription = true;

  // The caption lives inside the scrolling content, so it slides away with its page and
  // moveCaptionTo has to bring it to the next.
  label = std::make_shared<platform::Label>(platform::Rect(6, H + 5, W - 12, 0));
  label->textColor = platform::Color::whiteColor();
  label->backgroundColor = platform::Color::rgba(0, 0, 0, 0.58);
  label->font = platform::Font::systemFont(14);
  label->textAlignment = platform::TextAlignment::Left;
  label->lineBreakMode = platform::LineBreakMode::WordWrap;
  label->numberOfLines = 0;
  label->hidden = true;
  pagingScrollView->addSubview(label);

  // Builds the first page without waiting for a scroll; the label must exist by now, or the
  // caption would be skipped.
  tilePages();

  auto& social = SocialSettings::shared();
  sharing = std::make_shared<AMSharing>();
  sharing->delegate = sharedAs<AMSharingDelegate>();
  sharing->twitterOAuthConsumerKey = social.twitterConsumerKey;
  sharing->twitterOAuthConsumerSecret = social.twitterConsumerSecret;
  platform::UserDefaults::standard().setString("FacebookAPPID", social.facebookAppID);
}

void PhotoViewController::viewDidUnload() {
  ParentViewController::viewDidUnload();
  pagingScrollView.reset();
  recycledPages.clear();
  visiblePages.clear();
  label.reset();
}

bool PhotoViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void PhotoViewController::viewWillAppear(bool animated) {
  ParentViewController::viewWillAppear(animated);
  // A composer or sign-in screen that covered the viewer took the delegate
  // away; pages tile again as it scrolls.
  if (pagingScrollView) pagingScrollView->setDelegate(sharedAs<platform::ScrollViewDelegate>());
  showActionButton();
}

void PhotoViewController::viewWillDisappear(bool animated) {
  ParentViewController::viewWillDisappear(animated);
  if (pagingScrollView) pagingScrollView->setDelegate(nullptr);
  // startSlideShow is a toggle: called during a run, it stops the run and clears the button.
  if (slideShowRunning) startSlideShow();
}

void PhotoViewController::showActionButton() {
  std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
  auto share = [weak] {
    if (auto self = weak.lock()) self->addPhotoToLibrary();
  };
  if (inTabBarLayout())
    navigationItem()->rightBarButtonItem =
        std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Action, share);
  else
    appDelegate()->addNavigationBarButtonLeftWithType(9, "", share);
}

platform::Rect PhotoViewController::frameForPageAtIndex(std::size_t index) const {
  double W = viewerSize_.width, H = viewerSize_.height;
  // Page 2 at W = 320 starts at 645 and is 310 wide, which leaves 5 points at each side and 10
  // between neighbours.
  return platform::Rect(W * static_cast<double>(index) + 5, 0, W - 10, H);
}

std::shared_ptr<ImageScrollView> PhotoViewController::visiblePage(std::size_t index) const {
  for (const auto& page : visiblePages)
    if (page->index == index) return page;
  return nullptr;
}

void PhotoViewController::tilePages() {
  if (!pagingScrollView) return;
  double W = viewerSize_.width;
  std::size_t count = pageCount();
  if (W <= 0) return;
  platform::Rect b = pagingScrollView->bounds();
  // At offset 320 with W = 320 the bounds end at 640, and 639 / 320 gives page 1 alone; the minus
  // 1 keeps page 2 out. Halfway, at 480, pages 1 and 2 both show. With no photos last is -1 and no
  // page is made.
  long first = std::max(0L, static_cast<long>(std::floor(b.minX() / W)));
  long last = std::min(static_cast<long>(count) - 1, static_cast<long>(std::floor((b.maxX() - 1) / W)));

  for (auto it = visiblePages.begin(); it != visiblePages.end();) {
    long i = static_cast<long>((*it)->index);
    if (i < first || i > last) {
      (*it)->removeFromSuperview();
      recycledPages.push_back(*it);
      it = visiblePages.erase(it);
    } else {
      ++it;
    }
  }
  for (long i = first; i <= last && i < static_cast<long>(count); ++i) {
    // A page in view keeps its photo and zoom; configuring it again would load the photo anew and
    // reset the zoom.
    if (visiblePage(static_cast<std::size_t>(i))) continue;
    std::shared_ptr<ImageScrollView> page;
    if (!recycledPages.empty()) {
      page = recycledPages.back();
      recycledPages.pop_back();
    } else {
      page = ImageScrollView::make(frameForPageAtIndex(static_cast<std::size_t>(i)));
    }
    configurePage(*page, static_cast<std::size_t>(i));
    pagingScrollView->addSubview(page);
    visiblePages.push_back(page);
  }
  // Passing count, one past the last record, makes imageTextAtIndex hide the caption.
  imageTextAtIndex(last < 0 ? count : static_cast<std::size_t>(last));
  // Pages added just now would otherwise lie over the caption.
  if (label) pagingScrollView->bringSubviewToFront(label.get());
}

void PhotoViewController::configurePage(ImageScrollView& page, std::size_t index) {
  page.index = index;
  // The frame goes first, since displayImageWithURL fits the photo to the page's bounds, and a
  // recycled page still has its old place.
  page.setFrame(frameForPageAtIndex(index));
  page.displayImageWithURL(imageNameAtIndex(index).value_or(""), imageSizeAtIndex(index));
}

std::optional<std::string> PhotoViewController::imageNameAtIndex(std::size_t i) const {
  if (i >= pageCount()) return std::nullopt;
  const auto& record = imgData_[i];
  // A gallery record without url_big gets its address from its id, and none if the id is empty. In
  // ready-address mode url_big is the only source.
  if (!loadFromThirdPartyAPI && !platform::isNonEmptyString(record, "url_big")) {
    std::string id = platform::stringValue(record, "id");
    if (id.empty()) return std::nullopt;
    return ContentRequest::baseAddress() + "/gallery_images/" + platform::percentEncodeQueryComponent(id) + ".jpg";
  }
  std::string big = platform::stringValue(record, "url_big");
  if (big.empty()) return std::nullopt;
  return big + (platform::Screen::main().isPad() ? "?width=678&height=1004" : "?width=320&height=460");
}

platform::Size PhotoViewController::imageSizeAtIndex(std::size_t i) const {
  platform::Size size{0, 0};
  if (i < pageCount()) {
    size.width = platform::doubleValue(imgData_[i], "width");
    size.height = platform::doubleValue(imgData_[i], "height");
  }
  // Written as not greater than 0, so a value that is no number falls back to the viewer's size
  // too, each side by itself.
  if (!(size.width > 0)) size.width = viewerSize_.width;
  if (!(size.height > 0)) size.height = viewerSize_.height;
  return size;
}

std::optional<std::string> PhotoViewController::flattenHTML(const std::optional<std::string>& html) {
  if (!html || html->empty()) return std::nullopt;
  std::string flat;
  flat.reserve(html->size());
  std::size_t at = 0;
  while (at < html->size()) {
    std::size_t open = html->find('<', at);
    std::size_t close = open == std::string::npos ? std::string::npos : html->find('>', open);
    // An opening bracket with no closing one after it is plain text, so "5 < 6" comes back whole.
    // Each closed tag turns into one space, which keeps the words on both sides apart.
    if (close == std::string::npos) {
      flat.append(*html, at, std::string::npos);
      break;
    }
    flat.append(*html, at, open - at);
    flat.push_back(' ');
    at = close + 1;
  }
  return flat;
}

std::string PhotoViewController::captionText(const platform::Value& record) {
  const platform::Value* info = platform::find(record, "info");
  auto flat = flattenHTML(info && info->is_string() ? std::optional(info->get<std::string>()) : std::nullopt);
  if (!flat) return "";
  std::string text = *flat;
  // Each entity is cut out with nothing in its place, 6 being its length; the search goes on from
  // the same spot, where the next one may have moved.
  for (auto at = text.find(kNbsp); at != std::string::npos; at = text.find(kNbsp, at)) text.erase(at, 6);
  return trimmedSpace(text);
}

void PhotoViewController::imageTextAtIndex(std::size_t i) {
  if (!label) return;
  std::string text = i < pageCount() ? captionText(imgData_[i]) : "";
  if (text.empty()) {
    label->hidden = true;
    // Emptied as well as hidden, because toggleCaption shows the label again only when it has
    // text.
    label->text.clear();
    return;
  }
  double W = viewerSize_.width, H = viewerSize_.height;
  label->hidden = !showDescription;
  label->text = text;
  label->numberOfLines = 0;
  label->lineBreakMode = platform::LineBreakMode::WordWrap;
  double h = platform::measureText(text, label->font, W - 12, platform::LineBreakMode::WordWrap).height;
  if (H > 0 && h > H - 12) {
    label->numberOfLines = 2;
    label->lineBreakMode = platform::LineBreakMode::TruncateTail;
    // A caption too tall for the page is cut to 2 lines, but its box takes H - 12, so y below
    // comes to 5.
    h = H - 12;
  }
  // For H = 367 and h = 34, y = 367 - 46 + 5 = 326, and the box ends at 360, 7 points above the
  // edge.
  double y = h > 0 ? H - (h + 12) + 5 : H + 5;
  // Outside a slideshow this puts the caption at the first page's x; the scroll-end callbacks and
  // setPage then move it to the page in view.
  double x = slideShowRunning && pagingScrollView ? pagingScrollView->contentOffset().x + 6 : 6;
  label->setFrame(platform::Rect(x, y, W - 12, h));
}

void PhotoViewController::moveCaptionTo(double x) {
  if (!label || !pagingScrollView) return;
  platform::Rect f = label->frame();
  label->setFrame(platform::Rect(x, f.y(), f.width(), f.height()));
  pagingScrollView->bringSubviewToFront(label.get());
}

void PhotoViewController::toggleCaption() {
  // Reads the flag before it flips: if captions were on, hidden becomes true. The flag flips even
  // for a photo without a caption, so the choice carries over to the next one.
  if (label && !label->text.empty()) label->hidden = showDescription;
  showDescription = !showDescription;
}

void PhotoViewController::setPage(std::size_t n) {
  if (!isViewLoaded()) loadView();
  showDescription = true;
  if (!pagingScrollView) return;
  // Straight to the page itself, so the next swipe pages from a whole page.
  double x = viewerSize_.width * static_cast<double>(n);
  pagingScrollView->setContentOffset({std::min(x, pagingScrollView->maxContentOffset().x), 0});
  tilePages();
  // Has to follow tilePages, which sets the caption's x back to 6 when no slideshow runs.
  moveCaptionTo(pagingScrollView->contentOffset().x + 6);
}

std::size_t PhotoViewController::currentPage() const {
  // The page is counted by the right edge, as in tilePages: at offset 400 with W = 320, 719 / 320
  // gives page 2. Having no pages is ruled out first because clamp needs an upper bound that is
  // not below 0.
  if (!pagingScrollView || viewerSize_.width <= 0 || pageCount() == 0) return 0;
  double maxX = pagingScrollView->bounds().maxX();
  long page = static_cast<long>(std::floor((maxX - 1) / viewerSize_.width));
  return static_cast<std::size_t>(std::clamp(page, 0L, static_cast<long>(pageCount()) - 1));
}

void PhotoViewController::scrollViewDidScroll(platform::ScrollView&) { tilePages(); }

void PhotoViewController::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
  // A swipe that ends on a page boundary has no deceleration to end; the
  // caption still goes with the page.
  if (!willDecelerate) moveCaptionTo(scrollView.contentOffset().x + 6);
}

void PhotoViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
  moveCaptionTo(scrollView.contentOffset().x + 6);
}

void PhotoViewController::scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView) {
  moveCaptionTo(scrollView.contentOffset().x + 6);
}

// --- slideshow

void PhotoViewController::setSlideShowButton(const std::string& title) {
  std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
  navigationItem()->rightBarButtonItem =
      std::make_shared<platform::BarButtonItem>(localizedString(title), platform::BarButtonItemStyle::Bordered, [weak] {
        if (auto self = weak.lock()) self->startSlideShow();
      });
}

void PhotoViewController::startSlideShow() {
  if (slideShowRunning) {
    stopSlideShow();
    // stopSlideShow has just put a Slideshow button there, so the place is cleared after that call
    // and not before.
    navigationItem()->rightBarButtonItem = nullptr;
    return;
  }
  setSlideShowButton("Stop Slideshow");
  slideShowRunning = true;
  std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
  // The photo in view stays for one full interval before the first move. The handle is kept so
  // that stopping can cancel the step.
  slideShowStep_ = platform::RunLoop::main().postAfter(platform::Duration(kSlideShowInterval), [weak] {
    if (auto self = weak.lock()) self->runSlideShow();
  });
}

void PhotoViewController::runSlideShow() {
  slideShowStep_.reset();
  if (!slideShowRunning || !pagingScrollView) return;
  double W = viewerSize_.width;
  double offset = pagingScrollView->contentOffset().x;
  // With 3 pages of 320 the content is 960: at offset 320, 960 > 640 holds and the show moves on;
  // at offset 640, 960 > 960 fails and it ends on the last photo.
  if (pagingScrollView->contentSize.width > offset + W) {
    pagingScrollView->setContentOffset({offset + W, 0}, true);
    moveCaptionTo(offset + W + 6);
    std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
    slideShowStep_ = platform::RunLoop::main().postAfter(platform::Duration(kSlideShowInterval), [weak] {
      if (auto self = weak.lock()) self->runSlideShow();
    });
  } else {
    stopSlideShow();
  }
}

void PhotoViewController::stopSlideShow() {
  slideShowRunning = false;
  // The button stays, as "Slideshow", and starts it again.
  setSlideShowButton("Slideshow");
  // Needed when the show is stopped between steps; at its natural end the handle is already gone.
  if (slideShowStep_) platform::RunLoop::main().cancel(*slideShowStep_);
  slideShowStep_.reset();
}

// --- sharing and saving

void PhotoViewController::addPhotoToLibrary() {
  bool pad = platform::Screen::main().isPad();
  auto delegate = sharedAs<platform::ActionSheetDelegate>();
  std::shared_ptr<platform::ActionSheet> sheet;
  // Both forms list email, Facebook, Twitter and save in that order, because clickedButtonAtIndex
  // picks the action by number.
  if (pad)
    sheet = std::make_shared<platform::ActionSheet>(
        "", delegate, "", localizedString("Share by Email"),
        std::vector<std::string>{localizedString("Share on Facebook"), localizedString("Share on Twitter"),
                                 localizedString("Save to Photo Album")});
  else
    sheet = std::make_shared<platform::ActionSheet>(
        "", delegate, localizedString("Cancel"), "",
        std::vector<std::string>{localizedString("Share by Email"), localizedString("Share on Facebook"),
                                 localizedString("Share on Twitter"), localizedString("Save to Photo Album")});
  auto item = navigationItem()->rightBarButtonItem;
  // Without a bar button to point at, a tablet falls through to the last case and shows the sheet
  // in the viewer itself.
  if (pad && item && inTabBarLayout()) {
    sheet->showFromBarButtonItem(item, true);
  } else if (!pad && inTabBarLayout() && tabBarController()) {
    sheet->showInView(tabBarController()->view());
  } else {
    sheet->showInView(view());
  }
}

void PhotoViewController::clickedButtonAtIndex(platform::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex) return;
  switch (buttonIndex) {
    case 0:
      // The shortener answers through a callback; this flag tells shareWithCurrentAddress which
      // way to send.
      twitterPost = false;
      postImageURLForShorterner();
      break;
    case 1: {
      auto page = visiblePage(currentPage());
      auto picture = page && page->imageView && page->imageView->myImageView ? page->imageView->myImageView->image : nullptr;
      if (picture) postImageToFacebook(picture);
      break;
    }
    case 2:
      twitterPost = true;
      postImageURLForShorterner();
      break;
    case 3:
      storeImage();
      break;
    default:
      break;
  }
}

void PhotoViewController::postImageURLForShorterner() {
  // Cleared first, so when no page is found the address of an earlier photo is not shared.
  imageURL.clear();
  if (auto page = visiblePage(currentPage())) imageURL = imageNameAtIndex(page->index).value_or("");
  // Nothing to share without a photo address.
  if (imageURL.empty()) return;
  if (!activityIndicator) {
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::White);
    activityIndicator->hidesWhenStopped = true;
  }
  if (auto shown = view()) {
    platform::Rect b = shown->bounds();
    activityIndicator->setCenter({b.midX(), b.midY()});
    shown->addSubview(activityIndicator);
  }
  activityIndicator->startAnimating();

  auto& social = SocialSettings::shared();
  auto shortener = std::make_shared<URLShortener>();
  // Success and both kinds of failure come back through this delegate, and all three end in
  // shareWithCurrentAddress, which also stops the spinner.
  shortener->delegate = sharedAs<URLShortenerDelegate>();
  shortener->credentials.login = social.shortenerLogin;
  shortener->credentials.key = social.shortenerKey;
  shortener->url = imageURL;
  shortener->execute();
}

void PhotoViewController::shareWithCurrentAddress() {
  // Comes before the test on sharing, so the spinner stops even when there is nothing to share
  // with.
  if (activityIndicator) activityIndicator->stopAnimating();
  if (!sharing) return;
  if (twitterPost)
    sharing->shareTwitter();
  else
    sharing->shareEmail();
}

void PhotoViewController::shortenerDidSucceedWithShortenedURL(URLShortener&, const std::string& shortURL) {
  // Replaces the full address; the failure callbacks leave it as it was, and sharing goes ahead
  // with the long form.
  imageURL = shortURL;
  shareWithCurrentAddress();
}

void PhotoViewController::shortenerDidFailWithStatusCode(URLShortener&, int) { shareWithCurrentAddress(); }

void PhotoViewController::shortenerDidFailWithError(URLShortener&, const platform::Error&) { shareWithCurrentAddress(); }

void PhotoViewController::storeImage() {
  auto page = visiblePage(currentPage());
  auto picture = page && page->imageView && page->imageView->myImageView ? page->imageView->myImageView->image : nullptr;
  if (!picture) {
    showViewerAlert("Error", "The photo has not loaded yet");
    return;
  }
  if (auto failed = platform::SavedPhotosAlbum::save(*picture)) {
    showViewerAlert("Error", "The photo could not be saved");
    return;
  }
  showViewerAlert("Success", "Image is stored in Photo gallery");
}

std::string PhotoViewController::formatEmailSubject() { return utf8DataWithFormat("%@ iPhone app", viewerSetting("AppName")); }

std::string PhotoViewController::formatEmailBody() {
  // These texts go into HTML, so each is escaped first. The format has five places, filled in
  // order: the photo address as target and as link text, the app's name, then the store address
  // twice. A translation must keep that order.
  std::string address = htmlEscaped(imageURL);
  std::string store = htmlEscaped(viewerSetting("AppStoreURL"));
  return utf8DataWithFormat(
      localizedString("Hi,<br />I just looked at <a href=\"%@\">%@</a> inside %@, using their mobile app. Check it "
                      "out!<br /><a href=\"%@\">%@</a>"),
      address, address, htmlEscaped(viewerSetting("AppName")), store, store);
}

std::string PhotoViewController::formatTwitterUpdate() {
  return utf8DataWithFormat(localizedString("I just looked at %@ inside %@, using their mobile app. Check it out! %@"),
                            imageURL, viewerSetting("AppName"), viewerSetting("AppStoreURL"));
}

void PhotoViewController::presentModalViewController(const std::shared_ptr<platform::ViewController>& controller) {
  ParentViewController::presentModalViewController(controller);
}

void PhotoViewController::dismissModalViewController() { ParentViewController::dismissModalViewController(); }

}  // namespace zv
