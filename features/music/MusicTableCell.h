// A row of the music tab: the track's title and album, a play/pause button
// that drives the mini player, and a Buy button for tracks on sale.
#pragma once
#include <memory>
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace zv {

class MusicTableCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(MusicTableCell, TableViewCell)
  static constexpr const char* kInterfaceFile = "MusicTableCell";
  static constexpr double kRowHeight = 57;

  MusicTableCell();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  // Fills every view of the row from the track and shows the play look.
  void setMusicData(const platform::Value& track);
  const platform::Value& musicData() const { return musicData_; }
  // The row's index, also the play button's tag.
  void setIndexRow(int row);
  int indexRow() const { return indexRow_; }
  bool isMusicPlaying() const { return isMusicPlaying_; }
  void musicPlaying(bool playing);
  // Flips the look; returns the state it had.
  bool pauseMusic();
  // The play button: pauses the mini player, or plays this row's track.
  void playMusicForCell();
  // The Buy button: the track's store link, when it is a web or store link.
  void clickBuyButton();
  // Only these leave the app from a Buy button.
  static bool isBuyAddress(const std::string& address);

  std::shared_ptr<platform::Label> musicTitle, lblAlbumText, lblAlbumTitle, lblBuyText;
  std::shared_ptr<platform::Button> buyButton, playButton;
  std::shared_ptr<platform::ImageView> imgBuyIcon, playPauseIconView;

 private:
  platform::Value musicData_;
  int indexRow_ = 0;
  bool isMusicPlaying_ = false;
  // The mark as last put on the row: the state and the colours it was tinted in.
  struct ShownMark {
    bool playing = false;
    platform::Color text, background;
  };
  std::optional<ShownMark> shownMark_;
};

}  // namespace zv
