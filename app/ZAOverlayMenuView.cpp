/*
 * Lays out a strip of tab tiles along one edge of a parent view, from the tabs and settings in the
 * user defaults, and folds it down to a small handle and back. setParentView drives the set-up: it
 * stores the parent's frame, sizes the strip, creates the scroll view, fills it with tiles and,
 * for a menu that starts folded, adds the handle button and folds. The tiles are left below the
 * strip until animateIcons lifts them into place and scrolls back to the first page. Later folding
 * reuses the stored parent frame, edge and row count. Taps on tiles go to the delegate given at
 * construction.
 */
#include "app/ZAOverlayMenuView.h"

#include <algorithm>
#include <cmath>

#include "app/BundleImage.h"
#include "app/StoredKeys.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"

namespace zv {

using platform::Rect;
using platform::stringValue;
using platform::Value;

namespace {

constexpr double kPageControlHeight = 36;

Value overlaySettingsRecord() { return platform::UserDefaults::standard().objectForKey(kSettings); }

// The file name at the end of an address, as the platform's last path
// component gives it (escapes decoded); "" when the text is no address.
std::string lastPathComponent(const std::string& address) {
  auto url = platform::Url::parse(address);
  if (!url) return "";
  // Trailing slashes go first, so "/icons/more.png/" still gives "more.png". A lone "/" is kept by
  // the loop and ends as an empty name.
  std::string path = url->path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  // Decoding comes after the split, so an escaped slash inside the name does not cut it.
  return platform::percentDecode(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Rounds up: 9 slots at 4 a page give (9 + 3) / 4 = 3 pages, and no slots give 0. A page size
// below one is replaced by 4, which also keeps the division valid.
int pagesFor(long long slots, long long perPage) {
  if (perPage <= 0) perPage = 4;
  return static_cast<int>((slots + perPage - 1) / perPage);
}

}  // namespace

ZAOverlayMenuView::ZAOverlayMenuView(std::weak_ptr<UICustomScrollButtonDelegate> delegate, int position, bool folded)
    : View(Rect()), delegate_(std::move(delegate)), position_(position), foldView_(folded) {
  // Rows below one would give a strip of no height and tiles on no page.
  numberOfRows_ = static_cast<int>(std::max(1LL, platform::intValue(overlaySettingsRecord(), "rows")));
  overlayHeightRow_ = platform::Device::isPad() ? 130 : 65;
}

ZAOverlayMenuView::ZAOverlayMenuView(Rect frame) : View(frame) {}

bool ZAOverlayMenuView::moreMode() const { return stringValue(overlaySettingsRecord(), "moreButtonNavigation") == "YES"; }

// The result is used as a divisor, so anything below 1 becomes 4. The cap is applied before
// narrowing to int: 5000 gives 1000.
int ZAOverlayMenuView::columns() const {
  long long cols = platform::intValue(overlaySettingsRecord(), "cols");
  return cols < 1 ? 4 : static_cast<int>(std::min(cols, 1000LL));
}

// The result is in the parent's coordinates. Only the bottom strip grows with the rows: with a
// parent 460 high, 65 point rows and two rows it starts at 330 and is 130 high. In More mode it
// stays one row high and starts at 395.
Rect ZAOverlayMenuView::createMainFrameForPosition(int position, int rows) const {
  double W = parentFrame_.width(), H = parentFrame_.height(), R = overlayHeightRow_;
  switch (position) {
    case Top:
      return Rect(0, 0, W, R);
    case Right:
      return Rect(W - kColumnWidth, 0, kColumnWidth, H);
    case Left:
      return Rect(0, 0, kColumnWidth, H);
    case Bottom: {
      double h = moreMode() ? R : R * rows;
      return Rect(0, H - h, W, h);
    }
    default:
      return Rect();
  }
}

// Keeps the strip's thickness and shortens its length to the handle, at the left end or the top. A
// bottom strip folds to a single row however many rows it has open.
Rect ZAOverlayMenuView::createFoldedMainFrameForPosition(int position) const {
  double W = parentFrame_.width(), H = parentFrame_.height(), R = overlayHeightRow_;
  switch (position) {
    case Top:
      return Rect(0, 0, kHandleSize, R);
    case Right:
      return Rect(W - kColumnWidth, 0, kColumnWidth, kHandleSize);
    case Left:
      return Rect(0, 0, kColumnWidth, kHandleSize);
    case Bottom:
      return Rect(0, H - R, kHandleSize, R);
    default:
      return Rect();
  }
}

// --- laying out

void ZAOverlayMenuView::setParentView(const std::shared_ptr<platform::View>& parent) {
  if (!parent) return;
  // Stored first because the frame calculations below, and later folding and unfolding, work from
  // this copy and not from the parent.
  parentFrame_ = parent->frame();
  setFrame(createMainFrameForPosition(position_, numberOfRows_));
  // Keeps the tiles out of sight while they wait below the strip.
  clipsToBounds = true;
  setUpContentView();
  parent->addSubview(std::static_pointer_cast<View>(shared_from_this()));
  backgroundColor = platform::Color::clear();
  addMenuItemToScroll();
  // Only a menu that starts folded gets a handle button. Otherwise mainButton_ is not created
  // here, which is why the folding code checks it for null.
  if (foldView_) {
    setupMainButton();
    addSubview(mainButton_);
    foldWithAnimationDuration(kFoldSeconds);
  }
}

void ZAOverlayMenuView::setUpContentView() {
  Rect b = bounds();
  contentView_ = std::make_shared<platform::ScrollView>(Rect(0, 0, b.width(), b.height()));
  contentView_->contentSize = {b.width(), b.height()};
  contentView_->pagingEnabled = true;
  contentView_->showsHorizontalScrollIndicator = false;
  contentView_->showsVerticalScrollIndicator = false;
  addSubview(contentView_);
}

void ZAOverlayMenuView::setupMainButton() {
  mainButton_ = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect());
  mainButton_->autoresizingMask = platform::ViewAutoresizingFlexibleRightMargin;
  mainButton_->accessibilityLabel = "Menu";
  // The view owns the button and the button owns this handler, so a strong pointer here would keep
  // both alive for good.
  std::weak_ptr<ZAOverlayMenuView> weak = std::static_pointer_cast<ZAOverlayMenuView>(shared_from_this());
  mainButton_->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->mainButtonPressed();
  });
}

// The first music tab in the list wins; the id stays 0 when there is none.
void ZAOverlayMenuView::findMusicControllerTabId() {
  musicControllerTabId = 0;
  for (const Value& tab : platform::UserDefaults::standard().objectForKey(kTabs)) {
    if (stringValue(tab, "ViewController") != "MusicViewController") continue;
    musicControllerTabId = platform::intValue(tab, "tab_id");
    return;
  }
}

// Works in two passes: first a frame for each slot, then a tile for each slot that has a tab. It
// needs the strip's final bounds and an existing content view, so setParentView calls it last
// before folding.
void ZAOverlayMenuView::addMenuItemToScroll() {
  findMusicControllerTabId();
  Value tabs = platform::UserDefaults::standard().objectForKey(kTabs);
  if (!tabs.is_array()) tabs = Value::array();
  const long long T = static_cast<long long>(tabs.size());
  const bool more = moreMode();
  const bool pad = platform::Device::isPad();
  const Rect strip = bounds();
  const double R = overlayHeightRow_;
  const bool horizontal = position_ == Top || position_ == Bottom;

  int perRow = 0;
  long long slots = 0;
  std::vector<Rect> frames;
  if (horizontal) {
    perRow = more ? (pad ? 6 : 5) : columns();
    int rowsForPages = more ? 1 : numberOfRows_;
    slots = more ? perRow : T;
    double tw = std::floor(strip.width() / perRow);
    // Makes up for the width lost to rounding down. Three tiles on a 320 point strip are 106 wide
    // and would cover 318; one extra point each makes 321 and closes the gap.
    double g = ((!pad && (perRow == 3 || perRow == 6)) || (pad && perRow == 5)) ? 1 : 0;
    long long perPage = static_cast<long long>(perRow) * numberOfRows_;
    for (long long k = 0; k < slots; ++k) {
      // With 4 columns, 2 rows and a 320 point strip, slot 13 is on page 1 at place 5, so row 1,
      // column 1, and x = 80 + 320 = 400.
      long long page = k / perPage, within = k % perPage;
      long long row = within / perRow, column = within % perRow;
      double x = std::trunc(static_cast<double>(column) * (tw + g) + static_cast<double>(page) * strip.width());
      frames.emplace_back(x, static_cast<double>(row) * R, tw + g, R);
    }
    int pages = pagesFor(slots, static_cast<long long>(rowsForPages) * perRow);
    contentView_->contentSize = {pages * strip.width(), strip.height()};
    if (pages >= 2) {
      contentView_->setDelegate(std::static_pointer_cast<ZAOverlayMenuView>(shared_from_this()));
      pageControl_ = std::make_shared<platform::PageControl>();
      // The dots only show the page; touches are left to the tiles under them.
      pageControl_->userInteractionEnabled = false;
      pageControl_->setNumberOfPages(pages);
      // Puts the centre of the dots 5 points above the strip's lower edge; the rest of the
      // control's height hangs over it.
      pageControl_->setFrame(
          Rect(0, strip.height() - kPageControlHeight / 2 - 5, strip.width(), kPageControlHeight));
      addSubview(pageControl_);
    }
  } else {
    perRow = more ? (pad ? 8 : 6) : columns();
    slots = more ? perRow : T;
    double th = strip.height() / perRow;
    double g = (perRow == 3 || perRow == 6) ? 1 : 0;
    // Slots run down the column and each further page starts one strip height lower: with 4 a page
    // on a 460 point strip, slot 4 is at y = 460.
    for (long long k = 0; k < slots; ++k)
      frames.emplace_back(0, static_cast<double>(k % perRow) * (th + g) + static_cast<double>(k / perRow) * strip.height(),
                          kColumnWidth, th + g);
    int pages = pagesFor(slots, perRow);
    contentView_->contentSize = {kColumnWidth, pages * parentFrame_.height()};
  }

  // In More mode with fewer tabs than slots, only the tabs there are get a
  // tile, and there is nothing left for a More tile to list.
  const long long placed = std::min(slots, T);
  // With 5 slots and 8 tabs, the first four tabs get tiles and the fifth slot becomes More. With
  // exactly 5 tabs, each has its own tile.
  const bool moreTile = more && T > slots;
  for (long long k = 0; k < placed; ++k) {
    Value tab = tabs[static_cast<std::size_t>(k)];
    if (moreTile && k == slots - 1) {
      // Starts from the entry of the slot before and replaces label, picture and id. Its other
      // fields stay those of that tab.
      tab = tabs[static_cast<std::size_t>(slots - 2)];
      tab["TabLabel"] = horizontal ? localizedString("More") : std::string("More");
      tab["TabImage"] = lastPathComponent(stringValue(overlaySettingsRecord(), "moreButtonNavigationIcon"));
      tab["tab_id"] = kMoreTabId;
    }
    auto tile = customButtonWithTab(tab, frames[static_cast<std::size_t>(k)]);
    contentView_->addSubview(tile->view());
    // The scroll view is handed only the tile's view, so the tile object is kept here.
    tiles_.push_back(tile);
  }

  // In More mode this is the number of slots in the strip; otherwise it is the number of tabs over
  // all pages.
  ObjectStore::objectStore().setObject(static_cast<int>(slots), kNumberOfVisibleColumns);

  // The tiles wait below the strip's edge for the start-up sweep.
  Rect f = contentView_->frame();
  contentView_->setFrame(f.offsetBy(0, contentView_->contentSize.height));
}

std::shared_ptr<UICustomScrollButton> ZAOverlayMenuView::customButtonWithTab(const Value& tab, Rect frame) {
  auto tile = std::make_shared<UICustomScrollButton>();
  tile->delegate = delegate_;
  tile->placeElementsInOrder(frame, tab);
  return tile;
}

// --- the start-up sweep

void ZAOverlayMenuView::animateIcons() {
  if (!contentView_) return;
  auto content = contentView_;
  Rect below = content->frame();
  Rect home = below.offsetBy(0, -content->contentSize.height);
  std::weak_ptr<ZAOverlayMenuView> weak = std::static_pointer_cast<ZAOverlayMenuView>(shared_from_this());
  platform::View::animate(
      kSweepSeconds, [content, home] { content->setFrame(home); },
      [weak](bool) {
        if (auto self = weak.lock()) self->animatedContentView();
      });
  platform::Point offset = content->contentOffset();
  // Jumps to the last page, so that the sweep ends by running back over the pages: three pages of
  // 320 start at 640. A side strip is as wide as its content, so its offset is 0.
  content->setContentOffset({content->contentSize.width - bounds().width(), offset.y});
}

void ZAOverlayMenuView::animatedContentView() {
  std::weak_ptr<platform::ScrollView> weak = contentView_;
  // Posted so that the scroll back starts in a later turn of the run loop, after the sweep's
  // completion has returned. The weak pointer covers a menu removed in between.
  platform::RunLoop::main().post([weak] {
    auto content = weak.lock();
    if (!content) return;
    platform::View::beginAnimations("MusicViewanimation");
    platform::View::setAnimationDuration(kSweepSeconds);
    content->setContentOffset({0, content->contentOffset().y});
    platform::View::commitAnimations();
  });
}

// --- folding

void ZAOverlayMenuView::createFoldedMainButton() {
  if (!mainButton_) return;
  if (position_ == Right || position_ == Left) {
    mainButton_->setFrame(Rect(0, 0, kColumnWidth, kHandleSize));
    mainButton_->transform = platform::AffineTransform::rotation(M_PI);
  } else {
    mainButton_->setFrame(Rect(0, 0, kHandleSize, overlayHeightRow_));
    mainButton_->transform = platform::AffineTransform::rotation(M_PI / 2);
  }
}

void ZAOverlayMenuView::createUnFoldedMainButton() {
  if (!mainButton_) return;
  // Reads the strip's own bounds, so the strip must already have its open frame. The handle goes
  // to the far end: the bottom of a side strip, the right end of a horizontal one.
  Rect b = bounds();
  if (position_ == Right || position_ == Left) {
    mainButton_->transform = platform::AffineTransform::identity();
    mainButton_->setFrame(Rect(0, b.height() - kHandleSize, kColumnWidth, kHandleSize));
  } else {
    mainButton_->transform = platform::AffineTransform::rotation(-M_PI / 2);
    mainButton_->setFrame(Rect(b.width() - kHandleSize, 0, kHandleSize, overlayHeightRow_));
  }
}

void ZAOverlayMenuView::mainButtonPressed() {
  if (foldView_)
    unfoldWithAnimationDuration(kFoldSeconds);
  else
    foldWithAnimationDuration(kFoldSeconds);
}

void ZAOverlayMenuView::foldWithAnimationDuration(double seconds) {
  std::weak_ptr<ZAOverlayMenuView> weak = std::static_pointer_cast<ZAOverlayMenuView>(shared_from_this());
  platform::View::animate(
      seconds,
      [this] {
        setFrame(createFoldedMainFrameForPosition(position_));
        Rect f = frame();
        // The strip's frame is in the parent's coordinates, so only its size is taken; the content
        // starts at 0, 0 inside the strip.
        contentView_->setFrame(Rect(0, 0, f.width(), f.height()));
        createFoldedMainButton();
        foldView_ = true;
      },
      [weak](bool) {
        // The picture changes once the movement is over, by which time the view may be gone, hence
        // the weak pointer.
        if (auto self = weak.lock(); self && self->mainButton_)
          self->mainButton_->setImage(bundleImage("main-button-up.png"));
      });
}

void ZAOverlayMenuView::unfoldWithAnimationDuration(double seconds) {
  std::weak_ptr<ZAOverlayMenuView> weak = std::static_pointer_cast<ZAOverlayMenuView>(shared_from_this());
  platform::View::animate(
      seconds,
      [this] {
        // Must come before the button is placed, because createUnFoldedMainButton measures the new
        // bounds.
        setFrame(createMainFrameForPosition(position_, numberOfRows_));
        Rect f = frame();
        contentView_->setFrame(Rect(0, 0, f.width(), f.height()));
        createUnFoldedMainButton();
        foldView_ = false;
      },
      [weak](bool) {
        if (auto self = weak.lock(); self && self->mainButton_)
          self->mainButton_->setImage(bundleImage("main-button-left.png"));
      });
}

void ZAOverlayMenuView::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (!pageControl_) return;
  double width = bounds().width();
  if (width <= 0) return;
  // The division is cut to a whole number, so the dot moves on when the next page is fully
  // reached: on a 320 point strip, offset 319 is page 0 and 320 is page 1.
  pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / width));
}

}  // namespace zv
