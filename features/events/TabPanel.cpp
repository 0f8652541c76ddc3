/*
 * Lays out and drives a strip of tab buttons. Adding a tab only stores the button and asks for
 * layout; layoutSubviews later measures the titles, places the buttons and puts the highlight
 * behind the selected one. A tap goes through selectTabButton, which updates selectedIndex,
 * animates the highlight and informs the delegate. selectedIndex must stay a valid position in
 * tab_list, because layout uses it unchecked.
 */
#include "features/events/TabPanel.h"

#include "framework/helpers/Commons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/store/Bundle.h"
#include "platform/ui/Image.h"

namespace zv {

namespace {

std::shared_ptr<platform::Image> tabPanelPicture(const char* stem) {
  auto bundle = platform::Bundle::mainBundle();
  auto path = bundle ? bundle->pathForResource(stem, "png") : std::nullopt;
  return path ? platform::Image::fromFile(*path) : nullptr;
}

// The stored settings may be an object or an array; for a non-empty array the first element is
// used.
std::string tabPanelSetting(const char* key) {
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  if (settings.is_array() && !settings.empty()) settings = settings[0];
  return platform::stringValue(settings, key);
}

}  // namespace

TabPanel::TabPanel(platform::Rect frame) : View(frame) {
  const double w = frame.width();
  const double h = frame.height();
  tabBar = std::make_shared<platform::ImageView>();
  tabBar->image = tabPanelPicture("tabbar");
  // The bar takes its picture's height and sits on the bottom edge; without a picture it fills the
  // whole panel.
  const double barHeight = tabBar->image ? tabBar->image->size().height : h;
  tabBar->setFrame(platform::Rect(0, h - barHeight, w, barHeight));
  tabBar->backgroundColor = Commons::colorWithHexString(tabPanelSetting("NavigationBarColor"));
  tabActive = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 100, kTabButtonHeight));
  if (auto active = tabPanelPicture("tabactive")) tabActive->image = active->stretchable(10, 0);
  colorOverlay = std::make_shared<platform::View>(platform::Rect(0, 0, w, h));
  colorOverlay->userInteractionEnabled = false;
  // The order sets the stacking: the overlay tints the bar and the highlight, while buttons added
  // later lie above it and keep their own colours.
  addSubview(tabBar);
  addSubview(tabActive);
  addSubview(colorOverlay);
}

void TabPanel::addTabWithTitle(const std::string& title) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom);
  button->titleLabel()->adjustsFontSizeToFitWidth = true;
  button->titleLabel()->font = font;
  button->backgroundColor = platform::Color::clear();
  button->contentEdgeInsets = platform::EdgeInsets{-1, 0, 0, 0};
  button->setTitle(title);
  button->setTitleColor(titleColor);
  button->showsTouchWhenHighlighted = true;
  std::weak_ptr<TabPanel> weak = sharedAs<TabPanel>();
  // Weak, because the button owns this handler and a strong pointer would make it own itself.
  std::weak_ptr<platform::Button> weakButton = button;
  button->addTarget(platform::ControlEvent::TouchUpInside, [weak, weakButton] {
    if (auto self = weak.lock()) self->selectTabButton(weakButton.lock());
  });
  tab_list.push_back(button);
  addSubview(button);
  setNeedsLayout();
}

void TabPanel::selectTabButton(const std::shared_ptr<platform::Button>& button) {
  // A null or unknown button falls back to the first tab.
  selectedIndex = 0;
  for (std::size_t i = 0; button && i < tab_list.size(); ++i)
    if (tab_list[i] == button) selectedIndex = static_cast<int>(i);
  std::weak_ptr<TabPanel> weak = sharedAs<TabPanel>();
  platform::View::animate(
      0.3,
      [weak] {
        auto self = weak.lock();
        if (!self || self->tab_list.empty()) return;
        // Tabs added just before may still lack a frame, so pending layout runs before the
        // highlight's target is read.
        self->layoutIfNeeded();
        self->tabActive->setFrame(self->highlightFrame(self->tab_list[self->selectedIndex]->frame()));
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->setNeedsLayout();
      });
  std::string title = tab_list.empty() ? "" : tab_list[selectedIndex]->titleForState(platform::ControlStateNormal);
  if (auto d = delegate.lock()) d->DidSelectTab(selectedIndex, title);
}

// Fractions are cut off, so a few points can stay free on the right. For a strip of 320 and titles
// of 40, 50 and 60, the total is 150 and the share 170 / 3, cut to 56; the widths become 96, 106
// and 116 at x 0, 96 and 202, ending at 318. Titles wider than the strip make the share negative
// and narrow the tabs.
std::vector<TabPanel::TabSpan> TabPanel::tabSpans(double stripWidth, const std::vector<double>& titleWidths) {
  std::vector<TabSpan> spans;
  if (titleWidths.empty()) return spans;
  int total = 0;
  for (double w : titleWidths) total = static_cast<int>(total + w);
  int share = static_cast<int>((stripWidth - total) / static_cast<double>(titleWidths.size()));
  int x = 0;
  for (double w : titleWidths) {
    int width = static_cast<int>(w + share);
    spans.push_back({x, width});
    x += width;
  }
  return spans;
}

platform::Rect TabPanel::highlightFrame(const platform::Rect& tab) const {
  return platform::Rect(tab.x() - 5, tab.y(), tab.width() + 10, kTabButtonHeight);
}

// Colours and font are applied again on each pass, so a change to those fields shows after the
// next layout.
void TabPanel::layoutSubviews() {
  View::layoutSubviews();
  colorOverlay->backgroundColor = tintColor;
  if (tab_list.empty()) return;
  std::vector<double> widths;
  for (const auto& button : tab_list) widths.push_back(platform::measureText(button->titleForState(platform::ControlStateNormal), font).width);
  auto spans = tabSpans(bounds().width(), widths);
  for (std::size_t i = 0; i < tab_list.size(); ++i) {
    tab_list[i]->setTitleColor(titleColor);
    tab_list[i]->titleLabel()->font = font;
    tab_list[i]->setFrame(platform::Rect(spans[i].x, 0, spans[i].width, tabButtonHeight));
  }
  tabActive->setFrame(highlightFrame(tab_list[static_cast<std::size_t>(selectedIndex)]->frame()));
}

}  // namespace zv
