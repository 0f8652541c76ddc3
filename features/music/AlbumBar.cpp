#include "features/music/AlbumBar.h"

#include "features/music/MusicPictures.h"
#include "platform/ui/Font.h"

namespace zv {

using platform::Rect;

AlbumBar::AlbumBar(Rect frame) : View(frame) { baseInit(); }

void AlbumBar::baseInit() {
  albums_.reset();
  leftMargin = 10;
  rightMargin = 10;
  const Rect all = bounds();
  scrollView = std::make_shared<platform::ScrollView>(Rect(0, 0, all.width(), all.height()));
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

void AlbumBar::setAlbums(const std::vector<std::string>& names) {
  albums_ = names;
  for (auto& old : albumButtons) old->removeFromSuperview();
  albumButtons.clear();
  std::weak_ptr<AlbumBar> weak = sharedAs<AlbumBar>();
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
    button->setTitle(names[i]);
    button->alpha = 1.0;
    button->showsTouchWhenHighlighted = true;
    button->tag = static_cast<int>(i);
    std::weak_ptr<platform::Button> tapped = button;
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tapped] {
      auto self = weak.lock();
      auto which = tapped.lock();
      if (self && which) self->clickAlbumButton(*which);
    });
    albumButtons.push_back(button);
    scrollView->addSubview(button);
    auto separator = std::make_shared<platform::ImageView>(music::tintedPicture("VerticleColumn.png", textColor));
    separator->tag = static_cast<int>(i) + kSeparatorTagBase;
    albumButtons.push_back(separator);
    scrollView->addSubview(separator);
  }
  if (!scrollView->viewWithTag(kMusicIconTag)) {
    auto icon = std::make_shared<platform::ImageView>(music::tintedPicture("musicIcon.png", textColor));
    icon->tag = kMusicIconTag;
    scrollView->addSubview(icon);
  }
  setNeedsLayout();
}

void AlbumBar::layoutSubviews() {
  View::layoutSubviews();
  if (!albums_) return;
  const double height = bounds().height();
  double x = 0;
  for (std::size_t j = 0; 2 * j + 1 < albumButtons.size(); ++j) {
    auto button = std::dynamic_pointer_cast<platform::Button>(albumButtons[2 * j]);
    if (!button) continue;
    button->setTitleColor(textColor);
    const std::string name = j < albums_->size() ? (*albums_)[j] : "";
    const double width = leftMargin + platform::measureText(name, button->titleLabel()->font).width + rightMargin;
    button->setFrame(Rect(x, 0, width, height));
    double advance = width;
    if (static_cast<int>(j) == selectedIndex) {
      button->setFrame(Rect(x + kSelectedShift, 0, width, height));
      button->setTitleColor(highlightedTextColor);
      const Rect arrow = highlightArrow->frame();
      highlightArrow->setFrame(Rect(x + width / 2 - arrow.width() / 2, height - arrow.height() - 1, arrow.width(),
                                    arrow.height()));
      if (auto icon = scrollView->viewWithTag(kMusicIconTag)) icon->setFrame(Rect(x + 3, 15, 11, 13));
      advance = width + kSelectedShift;
    }
    x += advance;
    albumButtons[2 * j + 1]->setFrame(Rect(x - 2, 9, 2, 25));
  }
  scrollView->contentSize = platform::Size{x, height};
  albumSelected = false;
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
  if (auto listener = delegate.lock()) listener->selectedAlbum(selectedIndex);
}

}  // namespace zv
