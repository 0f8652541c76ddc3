/*
 * Builds, shows and lays out a sheet of buttons over a dimmed window. The constructor and
 * addButtonWithTitle keep only titles and the two special indices; the buttons are brought in line
 * with them at layout, which also sizes the panel from its content. The ways of showing defined
 * here all end in showInView, which tells the delegate before and after presenting.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

// An empty title means no such button, and its index stays -1. With Delete, two others and Cancel
// the titles are Delete, A, B, Cancel, so destructive is 0 and cancel is 3.
ActionSheet::ActionSheet(std::string t, const std::shared_ptr<ActionSheetDelegate>& delegate,
                         const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : title(std::move(t)) {
  delegate_ = delegate;
  if (!destructiveButtonTitle.empty()) {
    destructiveButtonIndex = 0;
    titles_.push_back(destructiveButtonTitle);
  }
  for (auto& o : otherButtonTitles) titles_.push_back(o);
  if (!cancelButtonTitle.empty()) {
    cancelButtonIndex = static_cast<int>(titles_.size());
    titles_.push_back(cancelButtonTitle);
  }
  backgroundColor = Color::white(0, 0.4);
  panel_ = std::make_shared<View>();
  panel_->backgroundColor = Color::rgba(0.2, 0.2, 0.25, 0.9);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->font = Font::systemFont(13);
  titleLabel_->textColor = Color::whiteColor();
  titleLabel_->textAlignment = TextAlignment::Center;
  titleLabel_->numberOfLines = 0;
  addSubview(panel_);
  panel_->addSubview(titleLabel_);
}

// The new button takes the cancel button's place and pushes it down by one: with cancel at 3, this
// returns 3 and cancel becomes 4. The cancel index must therefore be a valid position in the
// titles.
int ActionSheet::addButtonWithTitle(const std::string& t) {
  if (cancelButtonIndex >= 0) {
    titles_.insert(titles_.begin() + cancelButtonIndex, t);
    return cancelButtonIndex++;
  }
  titles_.push_back(t);
  return numberOfButtons() - 1;
}

int ActionSheet::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelButtonIndex && i != destructiveButtonIndex) return i;
  return -1;
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return shown(); }

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  // A sheet already on screen is left alone, so the delegate is not told twice.
  if (visible_) return;
  if (auto d = delegate()) d->willPresentActionSheet(*this);
  auto window = view ? view->window() : nullptr;
  present(window ? window : Window::keyWindow());
  // The delegate is fetched again, because it is held weakly and may have gone during
  // presentation.
  if (auto d = delegate()) d->didPresentActionSheet(*this);
}

namespace {

// A tablet shows a sheet shown from a rect or a bar button as a popover,
// whose sheet has no Cancel: a tap beside the choices is the only way out,
// and closes it as Cancel would. The sheet's recogniser holds the action.
void closeSheetOnTapOutsideOnTablets(ActionSheet& sheet, const std::shared_ptr<View>& panel) {
  // A sheet that already has a recogniser gets no second one, so showing it again does not make
  // one tap dismiss it twice.
  if (!Screen::main().isPad() || !sheet.gestureRecognizers().empty()) return;
  // The sheet owns the recogniser and the recogniser owns the action, so a strong pointer here
  // would keep the sheet alive for good.
  std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(sheet.shared_from_this());
  std::weak_ptr<View> weakPanel = panel;
  sheet.addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, weakPanel](GestureRecognizer& tap) {
    auto self = weak.lock();
    auto box = weakPanel.lock();
    // The panel is a direct child of the sheet, so its frame and the tap's location share the same
    // coordinates.
    if (!self || !box || box->frame().contains(tap.locationInView(self.get()))) return;
    // The index is read when the tap comes, so buttons added after showing are accounted for;
    // without a cancel button it is -1.
    self->dismissWithClickedButtonIndex(self->cancelButtonIndex, true);
  }));
}

}  // namespace

void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>&, bool) {
  closeSheetOnTapOutsideOnTablets(*this, panel_);
  showInView(nullptr);
}

void ActionSheet::showFromRect(Rect, const std::shared_ptr<View>& view, bool) {
  closeSheetOnTapOutsideOnTablets(*this, panel_);
  showInView(view);
}

void ActionSheet::layoutSubviews() {
  if (auto s = superview()) setFrame(s->bounds());
  // Has to come before the loop below, which takes a title for each button by the same index.
  syncButtons(*panel_, [](Button& b) {
    b.layer.cornerRadius = 8;
    b.layer.borderWidth = 1;
    b.layer.borderColor = Color::white(0, 0.5);
  });
  Rect bounds = this->bounds();
  // The panel is at most 320 wide, and the content leaves 20 on either side: 280 in a full-width
  // panel.
  double width = std::min(bounds.width(), 320.0), inner = width - 40;
  double y = 12;
  titleLabel_->text = title;
  if (!title.empty()) {
    Size ts = measureText(title, titleLabel_->font, inner, LineBreakMode::WordWrap);
    titleLabel_->setFrame(Rect(20, y, inner, ts.height));
    y += ts.height + 12;
  } else {
    titleLabel_->setFrame(Rect(20, y, inner, 0));
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto& b = buttons_[i];
    int index = static_cast<int>(i);
    b->setTitle(titles_[i]);
    b->backgroundColor = index == destructiveButtonIndex ? Color::rgba(0.8, 0.1, 0.1)
                         : index == cancelButtonIndex   ? Color::white(0.15)
                                                        : Color::white(0.9);
    b->setTitleColor(index == destructiveButtonIndex || index == cancelButtonIndex ? Color::whiteColor()
                                                                                   : Color::black());
    // Sets the cancel button a little further apart from the choices.
    if (index == cancelButtonIndex) y += 8;
    b->setFrame(Rect(20, y, inner, 44));
    y += 44 + 8;
  }
  y += 10;
  // By now y is the full height of the content. Without a title, two choices and a cancel button
  // give 12 + 52 + 52 + 8 + 52 + 10 = 186, and the panel stands that far up from the bottom edge,
  // centred across.
  panel_->setFrame(Rect((bounds.width() - width) / 2, bounds.height() - y, width, y));
}

}  // namespace platform
