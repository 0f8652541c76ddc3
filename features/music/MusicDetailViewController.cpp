/*
 * Builds a track's page and fills it from the record the server sends for that track. The layout
 * function stores the views it makes in the controller's public fields, and viewDidLoad then
 * prepares the feed request, lays the fan wall over the lower part and connects the buttons.
 * populateFromDetail reads detailData into the labels, the Buy control and the text fields, and
 * those fields feed the single text view that the Lyrics and Notes tabs share. A loading cover
 * lies over everything until endLoading, which is reached when the page is filled, when the
 * connection finishes and when it fails.
 */
#include "features/music/MusicDetailViewController.h"

#include "features/music/MusicPictures.h"
#include "features/music/MusicTableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/social/SocialSettings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// The page: art and texts at the top, the Buy control under them, the tab
// strip above the lower part, which holds the wall or the texts.
std::shared_ptr<platform::View> buildTrackPage(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.96);
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  // The views reach the page through its public fields, so an owner of another class gets only the
  // bare background view.
  auto* page = dynamic_cast<MusicDetailViewController*>(&owner);
  if (!page) return view;
  const double w = frame.width(), h = frame.height(), top = MusicDetailViewController::kFanWallTop;
  // Each label joins the page as soon as it is made, so the order of these calls is also the
  // stacking order: the Buy text has to come after its button to be seen on it.
  auto label = [&view](Rect at, platform::Font font) {
    auto made = std::make_shared<platform::Label>(at);
    made->font = font;
    made->backgroundColor = platform::Color::clear();
    made->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
    view->addSubview(made);
    return made;
  };
  page->albumart_img = std::make_shared<platform::ImageView>(Rect(10, 10, 100, 100));
  page->albumart_img->contentMode = platform::ContentMode::ScaleToFill;
  page->albumart_img->backgroundColor = platform::Color::white(0.85);
  view->addSubview(page->albumart_img);
  page->titleLabel = label(Rect(120, 12, w - 130, 22), platform::Font::boldSystemFont(17));
  page->artistLabel = label(Rect(120, 38, w - 130, 18), platform::Font::systemFont(14));
  page->albumLabel = label(Rect(120, 60, w - 130, 18), platform::Font::systemFont(13));
  // Nothing is known of the track yet; populateFromDetail shows the three labels once it has given
  // them their texts.
  for (auto& l : {page->titleLabel, page->artistLabel, page->albumLabel}) l->hidden = true;

  page->saleButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(120, 84, 80, 28));
  page->saleButton->accessibilityLabel = "Buy";
  view->addSubview(page->saleButton);
  page->imgSalesIcon = std::make_shared<platform::ImageView>(Rect(126, 90, 16, 16));
  // The icon and the Buy text lie on the button as its siblings, not inside it. Both refuse
  // touches, otherwise a tap on them would not reach saleButton.
  page->imgSalesIcon->userInteractionEnabled = false;
  view->addSubview(page->imgSalesIcon);
  page->lblSalesText = label(Rect(146, 84, 50, 28), platform::Font::boldSystemFont(13));
  // Takes back the flexible width that label() gives: the button under this text keeps its 80
  // points on a wider page, and the text must stay within it.
  page->lblSalesText->autoresizingMask = 0;
  page->lblSalesText->userInteractionEnabled = false;

  // The strip ends where the lower part starts: with top at 200 it covers 160 to 200.
  page->tabView = std::make_shared<platform::View>(Rect(0, top - 40, w, 40));
  page->tabView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(page->tabView);
  // A tab reaches from 4 to 40 in the strip and so overlaps this line at 38 to 40. Which of them
  // is seen there depends on their order, which bringTabForward changes.
  page->tabBottomImage = std::make_shared<platform::ImageView>(Rect(0, 38, w, 2));
  page->tabBottomImage->backgroundColor = platform::Color::rgba(0.48, 0.18, 0.62);
  page->tabBottomImage->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  page->tabView->addSubview(page->tabBottomImage);
  // Tabs are 96 wide and start 100 apart, which leaves gaps of 4; the third ends at 208 + 96 =
  // 304, inside the narrowest page of 320.
  auto tab = [page](double x) {
    auto made = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, Rect(x, 4, 96, 36));
    page->tabView->addSubview(made);
    return made;
  };
  page->commentsButton = tab(8);
  page->lyricsButton = tab(108);
  page->noteButton = tab(208);

  // One text view serves both the lyrics and the notes. It shares its frame with commentsTable, so
  // the tab handlers hide one when they show the other.
  page->lyricsNoteView = std::make_shared<platform::TextView>(Rect(0, top, w, h - top));
  page->lyricsNoteView->editable = false;
  page->lyricsNoteView->font = platform::Font::systemFont(14);
  page->lyricsNoteView->hidden = true;
  page->lyricsNoteView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(page->lyricsNoteView);
  page->commentsTable = std::make_shared<platform::TableView>(Rect(0, top, w, h - top), platform::TableViewStyle::Plain);
  page->commentsTable->backgroundColor = platform::Color::clear();
  page->commentsTable->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(page->commentsTable);

  // Added last so that it covers all the views above. Anything added to the page later has to be
  // put under it again, as viewDidLoad does after adding the wall.
  page->loadingView = std::make_shared<platform::View>(Rect(0, 0, w, h));
  page->loadingView->backgroundColor = platform::Color::white(0, 0.6);
  page->loadingView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::WhiteLarge);
  spinner->setFrame(Rect(w / 2 - 20, h / 2 - 20, 40, 40));
  spinner->startAnimating();
  page->loadingView->addSubview(spinner);
  view->addSubview(page->loadingView);
  return view;
}

bool isPhoneGridLayout() { return !tabBarLayout(); }

}  // namespace

// Registers one builder under two names, at a phone size and a pad size. The lower part takes what
// is left under the strip: 416 - 200 = 216 points on the phone, 960 - 200 = 760 on the pad.
void MusicDetailViewController::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(kInterfaceFile, [](platform::Responder& o) { return buildTrackPage(o, Rect(0, 0, 320, 416)); });
  layouts.add(std::string(kInterfaceFile) + "-iPad",
              [](platform::Responder& o) { return buildTrackPage(o, Rect(0, 0, 768, 960)); });
}

MusicDetailViewController::MusicDetailViewController() : AMDetailSharingViewController(kInterfaceFile) {}

// The page can close while its art is still being fetched, so the loader is dropped with it.
// artLoader is null here if no art address ever came.
MusicDetailViewController::~MusicDetailViewController() {
  listings::dropLoader(artLoader);
}

bool MusicDetailViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void MusicDetailViewController::viewDidLoad() {
  // trackId and tab_id are read here and again for the wall below, so whoever opens the page must
  // set both before its view loads.
  feedArgs = ContentRequest::standardArgs(
      tab_id, ContentRequest::kAppCodeArg | ContentRequest::kDeviceArg | ContentRequest::kVersionArg,
      {{"id", trackId}});
  feedURL = ContentRequest::address("music_detail");
  const auto& social = SocialSettings::shared();
  twitterOAuthConsumerKey = social.twitterConsumerKey;
  twitterOAuthConsumerSecret = social.twitterConsumerSecret;
  // The Twitter keys are fields of this page, but the Facebook id goes into the defaults, which
  // the whole app shares.
  platform::UserDefaults::standard().setString("FacebookAPPID", social.facebookAppID);
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  // A track that did not come would leave an empty page under its title.
  showsLoadFailure = true;
  if (loadingView) {
    loadingView->hidden = false;
    view()->bringSubviewToFront(loadingView.get());
  }

  fanwallViewController = std::make_shared<FanWallViewController>();
  // The layout, the ids and the parent are all set before descreseHeightOfFanWall asks for the
  // wall's view, the first use of that view here.
  fanwallViewController->layoutName =
      platform::Device::isPad() ? FanWallViewController::kPadInterfaceFile : FanWallViewController::kPhoneInterfaceFile;
  fanwallViewController->youtubeId = trackId;
  fanwallViewController->tab_id = tab_id;
  fanwallViewController->commingFromYouTube = true;
  fanwallViewController->parentView = sharedAs<platform::ViewController>();
  descreseHeightOfFanWall();
  // The wall lands on top of commentsTable and lyricsNoteView, which start at the same height.
  // Showing a text therefore means hiding the wall as well.
  view()->addSubview(fanwallViewController->view());
  // The cover stays on top of the wall until the track's texts arrive.
  if (loadingView && !loadingView->hidden) view()->bringSubviewToFront(loadingView.get());

  // The page owns its buttons and the buttons own these actions. A shared pointer in an action
  // would close that circle and keep the page alive after it is left, so each action holds a weak
  // one and does nothing once the page is gone.
  std::weak_ptr<MusicDetailViewController> weak = sharedAs<MusicDetailViewController>();
  auto wire = [&weak](const std::shared_ptr<platform::Button>& button, const char* title,
                      void (MusicDetailViewController::*action)()) {
    if (!button) return;
    button->setTitle(localizedString(title));
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action] {
      if (auto self = weak.lock()) ((*self).*action)();
    });
  };
  wire(commentsButton, "Comments", &MusicDetailViewController::click_comments);
  wire(lyricsButton, "Lyrics", &MusicDetailViewController::click_lyrics);
  wire(noteButton, "Notes", &MusicDetailViewController::click_notes);
  // Not passed through wire(), which would set a title: the word on this button is the separate
  // label lblSalesText.
  if (saleButton)
    saleButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->click_buy();
    });
  // The Buy control stays out of sight until a reply says the track is on sale, so a failed load
  // offers nothing to buy.
  if (saleButton) saleButton->hidden = true;
  if (imgSalesIcon) imgSalesIcon->hidden = true;
  if (lblSalesText) lblSalesText->hidden = true;
  AMDetailSharingViewController::viewDidLoad();
}

void MusicDetailViewController::viewDidAppear(bool animated) {
  AMDetailSharingViewController::viewDidAppear(animated);
  // The ad makes way only when an add button was really placed; without one the page leaves it as
  // it is.
  addItem_ = FanWallViewController::placeAddButton(*this, fanwallViewController, false);
  if (addItem_)
    if (auto root = rootController()) root->hideAdView();
}

void MusicDetailViewController::viewDidDisappear(bool animated) {
  AMDetailSharingViewController::viewDidDisappear(animated);
  if (tabBarLayout())
    if (auto root = rootController()) root->showAdView();
}

// --- the reply

void MusicDetailViewController::connectionDidFinishLoading() {
  AMDetailSharingViewController::connectionDidFinishLoading();
  // A reply that was no track leaves the page as it was, uncovered.
  endLoading();
}

void MusicDetailViewController::didFailWithError(const platform::Error& error) {
  AMDetailSharingViewController::didFailWithError(error);
  endLoading();
}

// Called from populateFromDetail as well as from both ends of the connection, so it may run more
// than once for a load. It only sets two states, and a repeat changes nothing.
void MusicDetailViewController::endLoading() {
  if (loadingView) loadingView->hidden = true;
  platform::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void MusicDetailViewController::populateFromDetail() {
  const std::string art = platform::stringValue(detailData, "album_art");
  // The length alone tells the two kinds of art apart: 101 characters are decoded as a picture,
  // while exactly 100 are still taken as an address.
  if (art.size() > kInlineArtLength) {
    // Text that does not decode, or bytes that are no picture, leave the grey square from the
    // layout in place.
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(art))
      if (auto picture = platform::Image::fromData(*bytes); picture && albumart_img) albumart_img->image = picture;
  } else if (platform::find(detailData, "album_art") && !art.empty()) {
    const Rect shown = view()->frame();
    // The page may be filled more than once; the loader of an earlier filling is dropped before
    // the new one takes its place.
    listings::dropLoader(artLoader);
    artLoader = std::make_shared<AsyncImageView>(Rect(0, 0, shown.width(), shown.height()), false);
    // Delegate and tag are set before the load starts, because finishedLoadingAnImage turns away
    // any loader without this tag.
    artLoader->delegate = weakAs<AsyncImageViewDelegate>();
    artLoader->tag = kArtLoaderTag;
    artLoader->backgroundColor = platform::Color::clear();
    artLoader->loadImageFromURL(art);
  }
  // Takes album_art as it came, so for inline art this is the base64 text and not an address.
  albumArtUrl = art;
  setTitle(platform::stringValue(detailData, "title"));
  artist = platform::stringValue(detailData, "artist");
  album = platform::stringValue(detailData, "album");
  lyrics = platform::stringValue(detailData, "lyrics");
  note = platform::stringValue(detailData, "note");
  // Only the text "1" puts a track on sale; any other text, such as "0", keeps the Buy control
  // hidden.
  canSale = platform::stringValue(detailData, "onsale") == "1";
  if (titleLabel) titleLabel->text = title();
  if (artistLabel) artistLabel->text = artist;
  if (albumLabel) albumLabel->text = album;
  for (auto& l : {titleLabel, artistLabel, albumLabel})
    if (l) l->hidden = false;

  // The three parts are siblings, so hiding the button would not hide the icon and text on it: all
  // three must change together.
  if (saleButton) saleButton->hidden = !canSale;
  if (imgSalesIcon) imgSalesIcon->hidden = !canSale;
  if (lblSalesText) lblSalesText->hidden = !canSale;
  const platform::Color buttonText = music::storedColour("ButtonTextColor");
  if (saleButton)
    saleButton->setBackgroundImage(Commons::mergeImage(
        music::tintedPicture("buyBox.png", music::storedColour("ButtonBgColor")),
        music::resourcePicture("fog-reservation.png")));
  if (lblSalesText) {
    lblSalesText->text = localizedString("Buy");
    lblSalesText->textColor = buttonText;
  }
  if (imgSalesIcon) imgSalesIcon->image = music::tintedPicture("buyIcon.png", buttonText);

  // Only an empty text hides its tab; a missing one keeps it.
  const Value* lyricsValue = platform::find(detailData, "lyrics");
  const Value* noteValue = platform::find(detailData, "note");
  // A null or a number is not a string and keeps its tab just as a missing value does; only ""
  // makes this true.
  const bool noLyrics = lyricsValue && lyricsValue->is_string() && lyricsValue->get<std::string>().empty();
  const bool noNote = noteValue && noteValue->is_string() && noteValue->get<std::string>().empty();
  if (lyricsButton) lyricsButton->hidden = noLyrics;
  if (noteButton) {
    noteButton->hidden = noNote;
    // Notes moves into the free place of Lyrics, from x 108 + 100 back to 108, so the strip has no
    // hole between two tabs. With both hidden nothing moves.
    if (!noNote && lyricsButton && lyricsButton->hidden) noteButton->setFrame(lyricsButton->frame());
  }
  endLoading();
}

// The loader is not part of the page, so its picture is copied into albumart_img here. Loaders
// with another tag are ignored.
void MusicDetailViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  if (loaded.tag != kArtLoaderTag) return;
  if (albumart_img && loaded.myImageView) {
    albumart_img->image = loaded.myImageView->image;
    albumart_img->contentMode = platform::ContentMode::ScaleToFill;
  }
  // The loader stays in artLoader after this, but with its delegate gone it has no one left to
  // report to.
  loaded.delegate.reset();
}

// --- the strip

void MusicDetailViewController::bringTabForward(platform::Button& tapped) {
  if (!tabView) return;
  // The order matters: the line is raised over all tabs first, then the tapped tab over the line.
  // That tab alone covers its piece of the line and looks joined to the panel below.
  if (tabBottomImage) tabView->bringSubviewToFront(tabBottomImage.get());
  tabView->bringSubviewToFront(&tapped);
}

// The wall and the table under it appear and disappear together in all three handlers, always
// opposite to the text view.
void MusicDetailViewController::click_comments() {
  if (commentsButton) bringTabForward(*commentsButton);
  if (lyricsNoteView) lyricsNoteView->hidden = true;
  if (commentsTable) commentsTable->hidden = false;
  if (fanwallViewController) fanwallViewController->view()->hidden = false;
}

// The text is set again on each tap because click_notes writes to the same view; without this,
// Lyrics would show the notes after a visit to that tab.
void MusicDetailViewController::click_lyrics() {
  if (lyricsButton) bringTabForward(*lyricsButton);
  if (lyricsNoteView) {
    lyricsNoteView->text = lyrics;
    lyricsNoteView->hidden = false;
  }
  if (commentsTable) commentsTable->hidden = true;
  if (fanwallViewController) fanwallViewController->view()->hidden = true;
}

void MusicDetailViewController::click_notes() {
  if (noteButton) bringTabForward(*noteButton);
  if (lyricsNoteView) {
    lyricsNoteView->text = note;
    lyricsNoteView->hidden = false;
  }
  if (commentsTable) commentsTable->hidden = true;
  if (fanwallViewController) fanwallViewController->view()->hidden = true;
}

// The address is read from the reply at the moment of the tap, and one that isBuyAddress turns
// down makes the tap do nothing.
void MusicDetailViewController::click_buy() {
  const std::string address = platform::stringValue(detailData, "itune");
  if (MusicTableCell::isBuyAddress(address)) platform::Application::shared().openURL(address);
}

// --- the wall's room

void MusicDetailViewController::increaseHeightOfFanWall() {
  if (fanwallViewController) fanwallViewController->coverHostPage();
}

// Puts the wall back into its part of the page after coverHostPage has enlarged it, and gives it
// its first frame in viewDidLoad.
void MusicDetailViewController::descreseHeightOfFanWall() {
  if (!fanwallViewController) return;
  auto wall = fanwallViewController->view();
  // On a pad the wall runs to the bottom of the page, so its height follows the page's at the time
  // of the call. On a phone it is fixed, 200 points in the grid layout and 180 in the tab bar
  // layout.
  if (platform::Device::isPad())
    wall->setFrame(Rect(0, kFanWallTop, 768, view()->frame().height() - kFanWallTop));
  else
    wall->setFrame(Rect(0, kFanWallTop, 320, isPhoneGridLayout() ? 200 : 180));
}

}  // namespace zv
