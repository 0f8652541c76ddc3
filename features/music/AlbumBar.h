// The music tab's album selector: a horizontal strip of album names (index
// 0 is every track), separated by thin columns, with a small arrow under the
// chosen name and a music note beside it. The list hands it the names and
// hears which one the user picks; the bar knows nothing of tracks.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace zv {

class AlbumBarDelegate {
 public:
  virtual ~AlbumBarDelegate() = default;
  // index: the chosen name's place in the bar's albums; 0 = all tracks.
  virtual void selectedAlbum(int index) = 0;
};

class AlbumBar : public platform::View {
 public:
  ZV_CLASS_NAME(AlbumBar, View)
  static constexpr int kSeparatorTagBase = 1111;
  static constexpr int kMusicIconTag = 9999;
  static constexpr double kSelectedShift = 10;

  explicit AlbumBar(platform::Rect frame);

  // Rebuilds the buttons and separators; colours apply from here on.
  void setAlbums(const std::vector<std::string>& names);
  const std::optional<std::vector<std::string>>& albums() const { return albums_; }
  void layoutSubviews() override;
  // A name's button was tapped.
  void clickAlbumButton(platform::Button& button);

  // Album i's button at 2i, its separator at 2i + 1.
  std::vector<std::shared_ptr<platform::View>> albumButtons;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::View> bottomBorder;
  std::shared_ptr<platform::ImageView> highlightArrow;
  int leftMargin = 10;
  int rightMargin = 10;
  int selectedIndex = 0;
  std::weak_ptr<AlbumBarDelegate> delegate;
  platform::Color textColor = platform::Color::whiteColor();
  platform::Color highlightedTextColor = platform::Color::whiteColor();
  // A tap is being handled: further taps wait for the next layout.
  bool albumSelected = false;

 private:
  void baseInit();
  std::optional<std::vector<std::string>> albums_;
};

}  // namespace zv
