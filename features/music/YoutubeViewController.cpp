/*
 * Turns a video feed into a sectioned list and opens a tapped row as a page with a web view above
 * a fan wall. The registration functions put view builders into the layout registry under names
 * that the controllers later ask for, with "-iPad" added on tablets. The list's viewDidLoad
 * configures the base table controller; populateCell then fills rows and openRow handles taps.
 * openRow gives the page its id and tab before the page's view loads, then loads the embed tag and
 * covers it with a poster. List and page choose a video's picture by the same rule.
 */
#include "features/music/YoutubeViewController.h"

#include <algorithm>
#include <cmath>

#include "features/music/MusicPictures.h"
#include "features/music/VideoSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/ListRows.h"
#include "platform/foundation/HtmlEscape.h"
#include "platform/foundation/Url.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// Each height is used twice, to build the row and as the table's defaultRowHeight, so the strip
// ends exactly at the row's lower edge.
constexpr double kPhoneVideoRowHeight = 197;
constexpr double kTabletVideoRowHeight = 398;

// A row: the thumbnail across the top, the title over it, and a coloured
// strip along the bottom with the date and the three counts.
std::shared_ptr<platform::View> buildVideoRow(double width, double height, double scale) {
  auto cell = std::make_shared<YoutubeTableCell>();
  cell->setFrame(Rect(0, 0, width, height));
  const auto& content = cell->contentView();
  // On the phone the strip is 34 high and leaves 163 for the picture; at scale 1.5 it is 51 and
  // leaves 347.
  const double strip = 34 * scale;
  cell->cellImageView = std::make_shared<platform::ImageView>(Rect(0, 0, width, height - strip));
  cell->cellImageView->contentMode = platform::ContentMode::ScaleAspectFill;
  // Aspect fill makes the picture larger than its frame on one axis, and clipping keeps the excess
  // out of the strip and the neighbouring rows.
  cell->cellImageView->clipsToBounds = true;
  // The title is white over the picture: a row whose picture is small or
  // missing keeps a dark ground behind it.
  cell->cellImageView->backgroundColor = platform::Color::black();
  content->addSubview(cell->cellImageView);
  cell->bottomView = std::make_shared<platform::View>(Rect(0, height - strip, width, strip));
  content->addSubview(cell->bottomView);
  // Labels join the content view as they are made, after the picture and the strip, so they lie in
  // front of both. They are not children of the strip, which is why their y is measured from the
  // top of the row.
  auto label = [&content](Rect frame, platform::Font font, platform::Color colour) {
    auto made = std::make_shared<platform::Label>(frame);
    made->font = font;
    made->textColor = colour;
    made->backgroundColor = platform::Color::clear();
    content->addSubview(made);
    return made;
  };
  cell->lblVideoTitle = label(Rect(8, 6, width - 16, 22 * scale), platform::Font::boldSystemFont(15 * scale),
                              platform::Color::whiteColor());
  cell->lblVideoTitle->shadowColor = platform::Color::black();
  // Four equal slots between margins of 8: at 320 wide each is 76, starting at 8, 84, 160 and 236.
  // These are starting frames; layOutCounts later changes x and width and keeps y and height.
  const double y = height - strip, third = (width - 16) / 4;
  cell->lblDate = label(Rect(8, y, third, strip), platform::Font::systemFont(11 * scale), platform::Color::darkGray());
  cell->lblComment = label(Rect(8 + third, y, third, strip), platform::Font::systemFont(11 * scale), platform::Color::black());
  cell->lblPlayCount =
      label(Rect(8 + 2 * third, y, third, strip), platform::Font::systemFont(11 * scale), platform::Color::black());
  cell->lblTwittLikeLabel =
      label(Rect(8 + 3 * third, y, third, strip), platform::Font::systemFont(11 * scale), platform::Color::black());
  return cell;
}

// The page: the web view across the top; the wall goes under it.
std::shared_ptr<platform::View> buildVideoPage(platform::Responder& owner, Rect frame, Rect web) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::black();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto* page = dynamic_cast<YoutubeVideoViewController*>(&owner);
  if (!page) return view;
  page->webview = std::make_shared<platform::WebView>(web);
  page->webview->backgroundColor = platform::Color::black();
  view->addSubview(page->webview);
  return view;
}

}  // namespace

// --- the row

YoutubeTableCell::YoutubeTableCell() : TableViewCell(platform::TableViewCellStyle::Default, kInterfaceFile) {}

std::shared_ptr<platform::View> YoutubeTableCell::loadPhoneInterfaceFile(platform::Responder&) {
  return buildVideoRow(320, kPhoneVideoRowHeight, 1);
}

// The scale enlarges text and strip along with the row: the title goes from 15 to 22.5 points and
// the counts from 11 to 16.5.
std::shared_ptr<platform::View> YoutubeTableCell::loadTabletInterfaceFile(platform::Responder&) {
  return buildVideoRow(768, kTabletVideoRowHeight, 1.5);
}

// --- the list

void YoutubeViewController::registerInterfaceFiles() {
  // These names must match the ones that viewDidLoad and openRow put together, and they have to be
  // registered before such a screen loads.
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(YoutubeTableCell::kInterfaceFile, YoutubeTableCell::loadPhoneInterfaceFile);
  layouts.add(std::string(YoutubeTableCell::kInterfaceFile) + "-iPad", YoutubeTableCell::loadTabletInterfaceFile);
  YoutubeVideoViewController::registerInterfaceFiles();
}

YoutubeViewController::YoutubeViewController() : PullToRefreshTableViewController(kInterfaceFile) {}

std::string YoutubeViewController::videoFeedURL() const {
  return ContentRequest::feedURL(
      "rss", ContentRequest::standardArgs(tab_id, ContentRequest::kAppCodeArg | ContentRequest::kTabIdArg));
}

// Looks for the exact text of the tag's start and returns what follows up to the next quote. If
// there is no closing quote, the rest of the text is the source.
std::optional<std::string> YoutubeViewController::getFirstImageUrl(const std::string& html) {
  static const std::string kTag = "<embed src=\"";
  auto at = html.find(kTag);
  if (at == std::string::npos) return std::nullopt;
  at += kTag.size();
  auto end = html.find('"', at);
  // An empty src counts as no source.
  if (end == at) return std::nullopt;
  return html.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string YoutubeViewController::thumbnailAddress(const std::string& imageurl) {
  auto slash = imageurl.rfind('/');
  // Without a slash the whole text is the last component, so "a.jpg" becomes "0.jpg".
  const std::string last = slash == std::string::npos ? imageurl : imageurl.substr(slash + 1);
  // An empty search text would match at every position without moving on, and the loop below would
  // never end.
  if (last.empty()) return imageurl;
  std::string out;
  std::size_t from = 0;
  // Each round copies the text before a match, adds "0.jpg" and continues behind the match, so
  // inserted text is not searched again. For "a.jpg/b/a.jpg" the matches are at 0 and 8, from goes
  // to 5 and then 13, and the result is "0.jpg/b/0.jpg".
  for (auto at = imageurl.find(last); at != std::string::npos; at = imageurl.find(last, from)) {
    out += imageurl.substr(from, at - from) + "0.jpg";
    from = at + last.size();
  }
  return out + imageurl.substr(from);
}

std::string YoutubeViewController::embedHTML(const std::optional<std::string>& source, int width, int height) {
  std::string src;
  // The scheme is checked on the raw source and escaping comes after, so the check sees the real
  // address. With no source, one that doesn't parse or another scheme, src stays empty and the tag
  // is still returned at full size.
  if (source)
    if (auto url = platform::Url::parse(*source); url && (url->scheme == "http" || url->scheme == "https"))
      src = platform::htmlEscaped(*source);
  return "<embed src=\"" + src +
         "\" type=\"application/x-shockwave-flash\" allowscriptaccess=\"always\" allowfullscreen=\"true\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"></embed>";
}

void YoutubeViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedURL = videoFeedURL();
  useSections = true;
  const bool pad = platform::Device::isPad();
  // Picks the registered builder whose height matches the defaultRowHeight set below.
  masterTableCellClass = pad ? std::string(YoutubeTableCell::kInterfaceFile) + "-iPad" : YoutubeTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  defaultRowHeight = static_cast<unsigned>(pad ? kTabletVideoRowHeight : kPhoneVideoRowHeight);
  // The rows colour their own labels: the title stays white over the thumbnail.
  useTextColours = false;
  // Comes last so that the base class finds the feed address, cell layout and row height in place
  // when it loads.
  PullToRefreshTableViewController::viewDidLoad();
}

// The strip's texts side by side, each as wide as its own words and a gap
// apart: in quarters of the row, "12 comments" ran into "1,204 views" at
// phone width. What does not fit at the end is cut, not run together.
void YoutubeViewController::layOutCounts(YoutubeTableCell& row) {
  const double gap = 10;
  const double right = row.bottomView->frame().maxX() - 8;
  double x = 8;
  // The order here is the order of priority, since space runs out from the right. With right at
  // 312 and wanted widths of 60, 90, 80 and 60, the labels start at 8, 78, 178 and 268, and the
  // last is cut to 44.
  for (auto& label : {row.lblDate, row.lblComment, row.lblPlayCount, row.lblTwittLikeLabel}) {
    const platform::Rect frame = label->frame();
    // Rounded up so that a fraction of a point doesn't cut the last letter. An empty text wants no
    // width.
    const double wanted = label->text.empty() ? 0 : std::ceil(label->sizeThatFits(platform::Size{0, frame.height()}).width);
    // The lower bound keeps the width from going negative in a row narrower than its margins.
    const double width = std::max(0.0, std::min(wanted, right - x));
    label->setFrame(platform::Rect(x, frame.y(), width, frame.height()));
    // An empty label takes no gap either, so the next one moves into its place.
    if (wanted > 0) x = std::min(right, x + width + gap);
  }
}

// Sets every text, picture and colour on each call, blanks included, so a cell used again for
// another row keeps nothing of the previous one.
void YoutubeViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const Value& item,
                                         platform::IndexPath indexPath) {
  // A row being filled means the list has data to show, so a running refresh is ended here.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<YoutubeTableCell>(cell);
  if (!row) return;
  row->lblVideoTitle->text = platform::stringValue(item, "title");
  // Each count says what it counts: three bare numbers side by side tell nothing.
  auto counted = [](const std::string& number, const char* what) {
    // A missing number stays empty instead of becoming a bare "comments", and layOutCounts then
    // gives it no room.
    return number.empty() ? number : number + " " + localizedString(what);
  };
  row->lblComment->text = counted(platform::stringValue(item, "gd:feedlink_countHint"), "comments");
  row->lblPlayCount->text = counted(platform::stringValue(item, "yt:statistics_viewCount"), "views");
  const std::string rating = platform::stringValue(item, "gd:rating_average");
  row->lblTwittLikeLabel->text = rating.empty() ? rating : localizedString("Rated") + " " + rating;
  row->lblDate->text = platform::stringValue(item, "published");
  const std::string given = platform::stringValue(item, "imageurl");
  // There are three outcomes: the feed's picture in its large form, the logo when the feed gives
  // none, and the placeholder when the logo address is unset too.
  const std::string address = given.empty() ? VideoSettings::shared().youtubeLogoURL : thumbnailAddress(given);
  row->cellImageView->image = address.empty() ? placeholderImage() : cachedImageForURL(address, cell, indexPath);
  // The service's logo stands in for a video without its own picture: shown
  // at its size on the dark ground rather than blown up, white, behind the title.
  row->cellImageView->contentMode =
      given.empty() ? platform::ContentMode::Center : platform::ContentMode::ScaleAspectFill;
  // The last argument picks the colour: false for the strip's ground, true for the text on it.
  row->bottomView->backgroundColor = listings::rowColour(*this, indexPath, false);
  const platform::Color text = listings::rowColour(*this, indexPath, true);
  for (auto& label : {row->lblDate, row->lblComment, row->lblPlayCount, row->lblTwittLikeLabel})
    label->textColor = text;
  // Has to follow the texts, because the widths are measured from them.
  layOutCounts(*row);
  row->accessoryType = platform::TableViewCellAccessoryType::None;
}

void YoutubeViewController::openRow(platform::IndexPath indexPath) {
  // A path with no row behind it opens nothing.
  const Value* found = listings::rowAt(*this, indexPath);
  if (!found) return;
  // Copied because the pointer leads into the list's own rows, which could change while the page
  // is being opened.
  const Value item = *found;
  const bool pad = platform::Device::isPad();
  auto page = std::make_shared<YoutubeVideoViewController>();
  // The layout name is needed before the view() call below, which builds the view from it.
  page->layoutName = pad ? std::string(YoutubeVideoViewController::kInterfaceFile) + "-iPad"
                         : YoutubeVideoViewController::kInterfaceFile;
  // The embed is a little smaller than the web view it goes into: 300 by 182 in 320 by 200, and
  // 750 by 380 in 768 by 400.
  const int width = pad ? 750 : 300, height = pad ? 380 : 182;
  page->tab_id = tab_id;
  page->youtube_id = platform::stringValue(item, "id");
  // The first call to view() loads the page and runs its viewDidLoad, which passes youtube_id and
  // tab_id on to the wall. Both must be set above this line.
  page->view()->setFrame(view()->bounds());
  page->setTitle(platform::stringValue(item, "title"));
  setTitleTextColor(*page);
  listings::openScreen(*this, page);
  const auto source = getFirstImageUrl(platform::stringValue(item, "description"));
  if (page->webview) page->webview->loadHTMLString(embedHTML(source, width, height));
  const std::string given = platform::stringValue(item, "imageurl");
  // Same choice of picture as in populateCell, so the page shows what the row showed.
  page->showPoster(given.empty() ? VideoSettings::shared().youtubeLogoURL : thumbnailAddress(given),
                   platform::stringValue(item, "title"));
}

// --- the page

void YoutubeVideoViewController::registerInterfaceFiles() {
  // The web view heights, 200 and 400, are also where descreseHeightOfFanWall puts the wall's top
  // edge, so they have to change together.
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add(kInterfaceFile, [](platform::Responder& o) {
    return buildVideoPage(o, Rect(0, 0, 320, 416), Rect(0, 0, 320, 200));
  });
  layouts.add(std::string(kInterfaceFile) + "-iPad", [](platform::Responder& o) {
    return buildVideoPage(o, Rect(0, 0, 768, 960), Rect(0, 0, 768, 400));
  });
}

YoutubeVideoViewController::YoutubeVideoViewController() : ViewController(kInterfaceFile) {}

void YoutubeVideoViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const bool pad = platform::Device::isPad();
  // With an ad setting the web view reaches down over part of the wall. This comes before
  // showPoster, which takes its area from the web view's size.
  if (!music::settingsValue("AdWhirlID").empty() && webview)
    webview->setFrame(pad ? Rect(0, 0, 768, 845) : Rect(0, 0, 320, 317));
  fanwallViewController = std::make_shared<FanWallViewController>();
  fanwallViewController->layoutName =
      pad ? FanWallViewController::kPadInterfaceFile : FanWallViewController::kPhoneInterfaceFile;
  // The wall's fields are filled before descreseHeightOfFanWall first asks for its view, which
  // makes the wall load.
  fanwallViewController->youtubeId = youtube_id;
  fanwallViewController->tab_id = tab_id;
  fanwallViewController->commingFromYouTube = true;
  fanwallViewController->parentView = sharedAs<platform::ViewController>();
  descreseHeightOfFanWall();
  view()->addSubview(fanwallViewController->view());
  // Adding the wall puts it on top, so the web view is brought forward once more.
  if (webview) view()->bringSubviewToFront(webview.get());
}

// Can be called again: the old poster and caption are removed before new ones go in. Without a web
// view there is nothing to cover and the call does nothing.
void YoutubeVideoViewController::showPoster(const std::string& thumbnail, const std::string& title) {
  if (!webview) return;
  // The bounds are used, not the frame, because poster and caption are placed inside the web view.
  const Rect area = webview->bounds();
  if (poster) poster->removeFromSuperview();
  poster = std::make_shared<AsyncImageView>(area);
  poster->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  webview->addSubview(poster);
  // With no address the poster stays blank and the caption still appears.
  if (!thumbnail.empty()) poster->loadImageFromURL(thumbnail);
  const bool pad = platform::Device::isPad();
  const double high = pad ? 64 : 44;
  if (posterCaption) posterCaption->removeFromSuperview();
  // Sits on the lower edge: y is 156 in a phone area 200 high, 273 in the 317 used with ads, and
  // 336 on a tablet area of 400. The flexible top margin keeps it there when the area grows.
  posterCaption = std::make_shared<platform::Label>(Rect(0, area.height() - high, area.width(), high));
  posterCaption->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  posterCaption->backgroundColor = platform::Color::rgba(0, 0, 0, 0.7);
  posterCaption->textColor = platform::Color::whiteColor();
  posterCaption->textAlignment = platform::TextAlignment::Center;
  posterCaption->font = platform::Font::systemFont(pad ? 18 : 13);
  // One line for the title and one for the notice; an empty title leaves the notice alone, without
  // a blank line above it.
  posterCaption->numberOfLines = 2;
  posterCaption->text = title.empty() ? localizedString("This video can't play here.")
                                      : title + "\n" + localizedString("This video can't play here.");
  webview->addSubview(posterCaption);
}

void YoutubeVideoViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Runs at each appearance, and the new item replaces the one kept from the time before.
  addItem_ = FanWallViewController::placeAddButton(*this, fanwallViewController, false);
}

void YoutubeVideoViewController::increaseHeightOfFanWall() {
  // The wall exists only once the page's view has loaded, so an earlier call does nothing.
  if (fanwallViewController) fanwallViewController->coverHostPage();
}

// Gives the wall its resting place under the web view, both at first load and when it has to
// shrink back after covering the page.
void YoutubeVideoViewController::descreseHeightOfFanWall() {
  if (!fanwallViewController) return;
  const bool grid = !tabBarLayout();
  auto wall = fanwallViewController->view();
  // The wall starts at the web view's normal lower edge. In the grid layout it ends at 960 on the
  // tablet and 400 on the phone; with a tab bar it ends 40 or 20 points higher.
  if (platform::Device::isPad())
    wall->setFrame(Rect(0, 400, 768, grid ? 560 : 520));
  else
    wall->setFrame(Rect(0, 200, 320, grid ? 200 : 180));
  if (webview) view()->bringSubviewToFront(webview.get());
}

}  // namespace zv
