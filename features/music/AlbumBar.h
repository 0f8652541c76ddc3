// The music tab's album selector: a horizontal strip of album names (index
// 0 is every track), separated by thin columns, with a small arrow under the
// chosen name and a music note beside it. The list hands it the names and
// hears which one the user picks; the bar knows nothing of tracks. Only the
// names its scroll view shows have views: those scrolled away are handed to
// the names scrolled to, so a bar of any length costs what is on screen.
#pragma once
#include <map>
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
  ~AlbumBar() override;

  // Rebuilds the buttons and separators; colours apply from here on.
  void setAlbums(std::vector<std::string> names);
  const std::optional<std::vector<std::string>>& albums() const { return albums_; }
  void layoutSubviews() override;
  // A name's button was tapped.
  void clickAlbumButton(platform::Button& button);

  // The albums on screen, in order: each one's button (tagged with its
  // index among the albums), then its separator.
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
  struct Slot {
    std::shared_ptr<platform::Button> button;
    std::shared_ptr<platform::ImageView> separator;
  };
  void baseInit();
  // Gives the albums the scroll view's bounds meet their views, placed.
  void tile();
  Slot makeSlot();
  // Where album j's name ends (its separator's right edge), the chosen one's
  // shift included.
  double albumEnd(std::size_t j) const;
  std::optional<std::vector<std::string>> albums_;
  // Each name's width in the title font, measured once per list of names;
  // ends_[j]: the widths and margins of albums 0..j-1, without the shift.
  std::vector<double> widths_;
  std::vector<double> ends_;
  std::pair<int, int> endsMargins_{-1, -1};
  std::map<std::size_t, Slot> shown_;
  std::vector<Slot> spare_;
  std::shared_ptr<platform::Image> separatorPicture_;
  // The first list's buttons lie under the music note, which came after them.
  bool buttonsUnderIcon_ = true;
};

}  // namespace zv
