// A strip of text tabs over a bar picture, with a highlight that slides
// under the selected tab; it tells its delegate which tab was chosen. Every
// tab gets its title's width plus an equal share of the free width, the
// tabs filling the strip from its left edge.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace zv {

class TabPanelDelegate {
 public:
  virtual ~TabPanelDelegate() = default;
  virtual void DidSelectTab(int index, const std::string& title) = 0;
};

class TabPanel : public platform::View {
 public:
  ZV_CLASS_NAME(TabPanel, View)
  static constexpr int kTabButtonHeight = 36;

  explicit TabPanel(platform::Rect frame);

  void addTabWithTitle(const std::string& title);
  // Selects the tab (nullptr: the first), slides the highlight to it over
  // 0.3 s and tells the delegate at once.
  void selectTabButton(const std::shared_ptr<platform::Button>& button);
  void layoutSubviews() override;

  // The tabs' x and width for a strip width and the titles' widths.
  struct TabSpan {
    int x;
    int width;
  };
  static std::vector<TabSpan> tabSpans(double stripWidth, const std::vector<double>& titleWidths);

  std::vector<std::shared_ptr<platform::Button>> tab_list;
  std::shared_ptr<platform::ImageView> tabBar;
  std::shared_ptr<platform::ImageView> tabActive;
  std::shared_ptr<platform::View> colorOverlay;
  int tabButtonHeight = kTabButtonHeight;
  platform::Color titleColor = platform::Color::whiteColor();
  platform::Color tintColor = platform::Color::clear();
  int selectedIndex = 0;
  std::weak_ptr<TabPanelDelegate> delegate;
  platform::Font font = platform::Font::boldSystemFont(14);

 private:
  platform::Rect highlightFrame(const platform::Rect& tab) const;
};

}  // namespace zv
