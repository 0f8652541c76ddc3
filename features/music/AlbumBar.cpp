/*
 * Shows a sideways scrolling row of album names, with buttons only for the names in sight.
 * setAlbums measures the names and asks for a layout; layoutSubviews and each move of the scroll
 * view's bounds lead to tile(), which finds the visible range, trades slots between shown_ and
 * spare_, and sets the frames. ends_ holds running sums of the widths without the room made at the
 * selected album, which albumEnd adds. A tap sets albumSelected, and further taps are ignored
 * until a layout clears it.
 */
#include "features/music/AlbumBar.h"

#include <algorithm>
#include <functional>

#include "features/music/MusicPictures.h"
#include "platform/ui/Font.h"

namespace zv {

using platform::Rect;

namespace {

// The bar's scroll view: each move of its bounds brings the names it shows
// now. To the eye, and in the dump, a plain scroll view.
class AlbumBarScrollView : public platform::ScrollView {
 public:
  using ScrollView::ScrollView;
  std::function<void()> moved;

 protected:
  // The base goes first, because tile() reads the scroll view's bounds to find the names in sight.
  // The callback is empty while the scroll view is being built and again once the bar has gone.
  void boundsDidChange() override {
    ScrollView::boundsDidChange();
    if (moved) moved();
  }
};

}  // namespace

AlbumBar::AlbumBar(Rect frame) : View(frame) { baseInit(); }

AlbumBar::~AlbumBar() {
  if (auto* scroll = dynamic_cast<AlbumBarScrollView*>(scrollView.get())) scroll->moved = nullptr;
}

void AlbumBar::baseInit() {
  // No value means no list was given yet, and tile() then does nothing. An empty list is a
  // different state: it is laid out, with a content width of 0.
  albums_.reset();
  leftMargin = 10;
  rightMargin = 10;
  const Rect all = bounds();
  auto scroll = std::make_shared<AlbumBarScrollView>(Rect(0, 0, all.width(), all.height()));
  // Cleared when the bar goes, should anything still hold its scroll view.
  scroll->moved = [this] { tile(); };
  scrollView = scroll;
  scrollView->showsHorizontalScrollIndicator = false;
  scrollView->showsVerticalScrollIndicator = false;
  scrollView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  addSubview(scrollView);
  selectedIndex = 0;
  albumButtons.clear();
  bottomBorder = std::make_shared<platform::View>(Rect(0, all.height() - 1, all.width(), 1));
  bottomBorder->backgroundColor = platform::Color::whiteColor();
  bottomBorder->alpha = 0.4;
  bottomBorder->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  addSubview(bottomBorder);
  highlightArrow = std::make_shared<platform::ImageView>(Rect(0, 0, 17, 8));
  highlightArrow->image = music::resourcePicture("arrow.png");
  highlightArrow->backgroundColor = platform::Color::clear();
  highlightArrow->alpha = 0.4;
  scrollView->addSubview(highlightArrow);
}

// The tap handler belongs to the button, and the button to the bar's slots, so it holds both
// weakly; strong pointers would make a cycle that keeps them alive.
AlbumBar::Slot AlbumBar::makeSlot() {
  Slot slot;
  slot.button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  slot.button->alpha = 1.0;
  slot.button->showsTouchWhenHighlighted = true;
  std::weak_ptr<AlbumBar> weak = sharedAs<AlbumBar>();
  std::weak_ptr<platform::Button> tapped = slot.button;
  // The button serves whichever album it stands for now (its tag).
  slot.button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tapped] {
    auto self = weak.lock();
    auto which = tapped.lock();
    if (self && which) self->clickAlbumButton(*which);
  });
  slot.separator = std::make_shared<platform::ImageView>(separatorPicture_);
  return slot;
}

void AlbumBar::setAlbums(std::vector<std::string> names) {
  // A reload or an album's tap hands the same names again: their widths stay.
  const bool sameNames = albums_ && *albums_ == names;
  albums_ = std::move(names);
  separatorPicture_ = music::tintedPicture("VerticleColumn.png", textColor);
  // Every name is placed afresh, over the music note once it is there.
  for (auto& [index, slot] : shown_) {
    slot.button->removeFromSuperview();
    slot.separator->removeFromSuperview();
    // Slots are kept for reuse rather than dropped. With shown_ empty, the next tile() adds each
    // visible name again, which also renews its title and its place above or below the music note.
    spare_.push_back(std::move(slot));
  }
  shown_.clear();
  albumButtons.clear();
  // Every slot lies in spare_ at this point, so all separators get the picture in the current text
  // colour.
  for (auto& slot : spare_) slot.separator->image = separatorPicture_;
  if (!sameNames) {
    // A button is needed to learn the title font. One made just for this stays in spare_ and
    // serves tile() later.
    if (spare_.empty()) spare_.push_back(makeSlot());
    const platform::Font font = spare_.back().button->titleLabel()->font;
    widths_.clear();
    widths_.reserve(albums_->size());
    // Wrapped at a width no name reaches, a name is one line as before, but
    // measured from its words' widths rather than a layout of its own: a
    // list of one album a track has thousands of names new to the process.
    constexpr double kWiderThanAnyName = 1e6;
    for (const auto& name : *albums_)
      widths_.push_back(platform::measureText(name, font, kWiderThanAnyName).width);
    // Margins that match no real ones make tile() rebuild ends_, even when the new list is as long
    // as the old.
    endsMargins_ = {-1, -1};
  }
  if (!scrollView->viewWithTag(kMusicIconTag)) {
    auto icon = std::make_shared<platform::ImageView>(music::tintedPicture("musicIcon.png", textColor));
    icon->tag = kMusicIconTag;
    scrollView->addSubview(icon);
    // On the first call the note has just been added and tile() puts the names beneath it; on
    // later calls they are added on top.
    buttonsUnderIcon_ = true;
  } else {
    buttonsUnderIcon_ = false;
  }
  setNeedsLayout();
}

// Right edge of album j. With margins of 10 and widths 50, 30 and 60, ends_ is 0, 70, 120, 200;
// with album 1 selected, album 0 still ends at 70, while 1 and 2 end kSelectedShift later.
double AlbumBar::albumEnd(std::size_t j) const {
  const auto chosen = static_cast<std::size_t>(selectedIndex);
  const bool shifted = selectedIndex >= 0 && chosen < widths_.size() && j >= chosen;
  return ends_[j + 1] + (shifted ? kSelectedShift : 0);
}

void AlbumBar::layoutSubviews() {
  View::layoutSubviews();
  if (!albums_) return;
  tile();
  albumSelected = false;
}

void AlbumBar::tile() {
  if (!albums_) return;
  const double height = bounds().height();
  const std::size_t count = std::min(albums_->size(), widths_.size());
  if (endsMargins_ != std::pair{leftMargin, rightMargin} || ends_.size() != count + 1) {
    ends_.assign(count + 1, 0);
    for (std::size_t j = 0; j < count; ++j) ends_[j + 1] = ends_[j] + (leftMargin + widths_[j] + rightMargin);
    endsMargins_ = {leftMargin, rightMargin};
  }
  // Album j spans from where the one before it ends to where it ends.
  const Rect seen = scrollView->bounds();
  std::size_t first = 0, last = count;
  {
    // Two binary searches over the right edges. With edges 70, 120, 200, no selection and 100 to
    // 180 in sight, the first edge past 100 is album 1's and the first at or past 180 is album
    // 2's, so first is 1 and last is 3.
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (albumEnd(mid) > seen.minX()) hi = mid; else lo = mid + 1;
    }
    first = lo;
    lo = first, hi = count;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (albumEnd(mid) >= seen.maxX()) hi = mid; else lo = mid + 1;
    }
    // The album that reaches the right edge is itself included. When none does, lo equals count
    // and the min keeps last in range.
    last = std::min(count, lo + 1);
  }
  bool changed = false;
  // Slots out of sight are released before new ones are sought, so a scroll can reuse them at
  // once.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->first >= first && it->first < last) {
      ++it;
      continue;
    }
    it->second.button->removeFromSuperview();
    it->second.separator->removeFromSuperview();
    spare_.push_back(std::move(it->second));
    it = shown_.erase(it);
    changed = true;
  }
  for (std::size_t j = first; j < last; ++j) {
    if (shown_.count(j)) continue;
    Slot slot;
    if (!spare_.empty()) {
      slot = std::move(spare_.back());
      spare_.pop_back();
    } else {
      slot = makeSlot();
    }
    slot.button->setTitle((*albums_)[j]);
    // The tag is what clickAlbumButton reads as the album's index, so a reused button must get it
    // anew along with its title.
    slot.button->tag = static_cast<int>(j);
    slot.separator->tag = static_cast<int>(j) + kSeparatorTagBase;
    shown_.emplace(j, std::move(slot));
    changed = true;
  }
  auto icon = scrollView->viewWithTag(kMusicIconTag);
  // While the same names stay in sight the subviews are left alone, and only colours and frames
  // are set below.
  if (changed) {
    // In album order, each button before its separator, as the dump reads them.
    albumButtons.clear();
    for (auto& [j, slot] : shown_) {
      if (buttonsUnderIcon_ && icon) {
        scrollView->insertSubviewBelow(slot.button, icon.get());
        scrollView->insertSubviewBelow(slot.separator, icon.get());
      } else {
        scrollView->addSubview(slot.button);
        scrollView->addSubview(slot.separator);
      }
      albumButtons.push_back(slot.button);
      albumButtons.push_back(slot.separator);
    }
  }
  for (auto& [j, slot] : shown_) {
    const double end = albumEnd(j);
    const double width = leftMargin + widths_[j] + rightMargin;
    slot.button->setTitleColor(static_cast<int>(j) == selectedIndex ? highlightedTextColor : textColor);
    slot.button->setFrame(Rect(end - width, 0, width, height));
    slot.separator->setFrame(Rect(end - 2, 9, 2, 25));
  }
  // With no valid selection, the arrow and the note stay where they were.
  if (selectedIndex >= 0 && static_cast<std::size_t>(selectedIndex) < count) {
    const auto j = static_cast<std::size_t>(selectedIndex);
    const double width = leftMargin + widths_[j] + rightMargin;
    // Start of the room left before the selected name. In the example above with album 1 selected,
    // x is 70, where album 0 ends; the note sits at 73 and the button starts at 70 +
    // kSelectedShift.
    const double x = albumEnd(j) - width - kSelectedShift;
    const Rect arrow = highlightArrow->frame();
    highlightArrow->setFrame(
        Rect(x + width / 2 - arrow.width() / 2, height - arrow.height() - 1, arrow.width(), arrow.height()));
    if (icon) icon->setFrame(Rect(x + 3, 15, 11, 13));
  }
  scrollView->contentSize = platform::Size{count > 0 ? albumEnd(count - 1) : 0, height};
}

void AlbumBar::clickAlbumButton(platform::Button& button) {
  if (albumSelected) return;
  albumSelected = true;
  selectedIndex = button.tag;
  const Rect b = button.frame();
  const Rect arrow = highlightArrow->frame();
  auto moving = highlightArrow;
  platform::View::beginAnimations("ToggleViews");
  platform::View::setAnimationDuration(0.5);
  moving->setFrame(Rect(b.x() + b.width() / 2 - arrow.width() / 2, b.height() - arrow.height(), arrow.width(),
                        arrow.height()));
  platform::View::commitAnimations();
  // The listener is told last, so it finds selectedIndex already set. It is held weakly, and
  // without one the tap only moves the arrow.
  if (auto listener = delegate.lock()) listener->selectedAlbum(selectedIndex);
}

}  // namespace zv
