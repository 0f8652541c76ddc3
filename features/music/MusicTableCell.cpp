/*
 * Builds a row of the track list in code, fills it from a track record and turns its taps into
 * player or store actions. The views exist only after loadInterfaceFile has run, so setMusicData
 * and musicPlaying need a cell made there. Filling a row keeps the record for the Buy tap and
 * resets the play look, while setIndexRow gives the position that a play tap hands to the shared
 * player. Pictures come tinted from the music picture cache, in colours read from the object
 * store.
 */
#include "features/music/MusicTableCell.h"

#include "features/music/MusicPictures.h"
#include "framework/content/StringsBundle.h"
#include "framework/media/LittleMediaPlayer.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/services/system/Application.h"
#include "platform/ui/Font.h"

namespace zv {

using platform::Rect;

// Only names the interface file; the labels, buttons and image views stay null until
// loadInterfaceFile sets them.
MusicTableCell::MusicTableCell() : TableViewCell(platform::TableViewCellStyle::Default, kInterfaceFile) {}

std::shared_ptr<platform::View> MusicTableCell::loadInterfaceFile(platform::Responder&) {
  auto cell = std::make_shared<MusicTableCell>();
  cell->setFrame(Rect(0, 0, 320, kRowHeight));
  const auto& content = cell->contentView();
  // Each label joins the content view as it is made, so the order of the calls below is also the
  // stacking order: the Buy caption, made last, lies over its button.
  auto label = [&content](Rect frame, platform::Font font) {
    auto made = std::make_shared<platform::Label>(frame);
    made->font = font;
    made->backgroundColor = platform::Color::clear();
    content->addSubview(made);
    return made;
  };
  cell->playButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(8, 10, 37, 37));
  cell->playButton->accessibilityLabel = "Play track";
  content->addSubview(cell->playButton);
  // Shares its centre with the play button: 8 + 37 / 2 and 16 + 21 / 2 both give 26.5 across, and
  // both give 28.5 down.
  cell->playPauseIconView = std::make_shared<platform::ImageView>(Rect(16, 18, 21, 21));
  cell->playPauseIconView->contentMode = platform::ContentMode::Center;
  content->addSubview(cell->playPauseIconView);

  cell->musicTitle = label(Rect(54, 8, 186, 20), platform::Font::boldSystemFont(15));
  cell->musicTitle->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  cell->lblAlbumText = label(Rect(54, 30, 46, 16), platform::Font::systemFont(12));
  // Starts where the caption before it ends (54 + 46 = 100) and ends at 240 like the title, ten
  // points short of the Buy button.
  cell->lblAlbumTitle = label(Rect(100, 30, 140, 16), platform::Font::boldSystemFont(12));
  cell->lblAlbumTitle->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;

  cell->buyButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(250, 15, 62, 28));
  // The flexible left margin keeps the button 8 points from the right edge (320 - 250 - 62) on a
  // wider row, while the title and album labels take up the extra width.
  cell->buyButton->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  cell->buyButton->accessibilityLabel = "Buy track";
  content->addSubview(cell->buyButton);
  cell->imgBuyIcon = std::make_shared<platform::ImageView>(Rect(256, 21, 16, 16));
  cell->imgBuyIcon->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  content->addSubview(cell->imgBuyIcon);
  cell->lblBuyText = label(Rect(274, 15, 36, 28), platform::Font::boldSystemFont(12));
  cell->lblBuyText->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  // The caption and icon lie on the button: a tap on them is the button's.
  cell->imgBuyIcon->userInteractionEnabled = false;
  cell->lblBuyText->userInteractionEnabled = false;
  cell->playPauseIconView->userInteractionEnabled = false;

  // The cell owns the buttons and they hold these handlers, so a strong pointer here would be a
  // cycle that keeps the cell alive.
  std::weak_ptr<MusicTableCell> weak = cell;
  cell->playButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->playMusicForCell();
  });
  cell->buyButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->clickBuyButton();
  });
  return cell;
}

void MusicTableCell::setMusicData(const platform::Value& track) {
  musicData_ = track;
  const platform::Color buttonText = music::storedColour("ButtonTextColor");
  const platform::Color buttonBg = music::storedColour("ButtonBgColor");
  const platform::Color featureText = music::storedColour("FeatureTextColor");
  lblAlbumText->text = localizedString("Album:");
  lblBuyText->text = localizedString("Buy");
  lblBuyText->textColor = buttonText;
  lblAlbumTitle->textColor = buttonBg;
  musicTitle->textColor = featureText;
  lblAlbumText->textColor = featureText;
  musicTitle->text = platform::stringValue(track, "title");
  lblAlbumTitle->text = platform::stringValue(track, "album");
  // Only the string "1" counts as on sale. The three Buy views are set either way, so a row filled
  // again with another track loses or regains them.
  const bool onSale = platform::stringValue(track, "onsale") == "1";
  buyButton->hidden = !onSale;
  imgBuyIcon->hidden = !onSale;
  lblBuyText->hidden = !onSale;
  buyButton->setBackgroundImage(music::tintedPicture("buyBox.png", buttonBg));
  imgBuyIcon->image = music::tintedPicture("buyIcon.png", buttonText);
  // Clears the playing state left by the row's previous track; a row whose track is playing needs
  // musicPlaying(true) after this call.
  musicPlaying(false);
}

void MusicTableCell::setIndexRow(int row) {
  indexRow_ = row;
  playButton->tag = row;
}

// The state is stored before the early return, so isMusicPlaying() is right even when no picture
// is set. The colours are part of the comparison, so a changed colour repaints the row though its
// state is the same.
void MusicTableCell::musicPlaying(bool playing) {
  isMusicPlaying_ = playing;
  const platform::Color buttonText = music::storedColour("ButtonTextColor");
  const platform::Color buttonBg = music::storedColour("ButtonBgColor");
  // Each track change sets the mark on every row shown, and two of them change.
  if (shownMark_ && shownMark_->playing == playing && shownMark_->text == buttonText &&
      shownMark_->background == buttonBg)
    return;
  shownMark_ = ShownMark{playing, buttonText, buttonBg};
  playPauseIconView->image = music::tintedPicture(playing ? "pauseIconPressed.png" : "playIcon.png", buttonText);
  playButton->setBackgroundImage(music::tintedPicture(playing ? "playPasueBox.png" : "playBox.png", buttonBg));
  playButton->accessibilityLabel = playing ? "Pause track" : "Play track";
}

bool MusicTableCell::pauseMusic() {
  const bool was = isMusicPlaying_;
  musicPlaying(!was);
  return was;
}

void MusicTableCell::playMusicForCell() {
  // The flip comes first because it yields the earlier state, which decides between pausing and
  // playing.
  const bool wasPlaying = pauseMusic();
  auto player = LittleMediaPlayer::sharedInstance();
  if (!player) return;
  // Pausing needs no row, but playing passes indexRow_ as the place in the queue, so the row index
  // and the queue must follow the same order.
  if (wasPlaying)
    player->pause();
  else
    player->playMusicInQueue(indexRow_);
}

bool MusicTableCell::isBuyAddress(const std::string& address) {
  auto url = platform::Url::parse(address);
  if (!url) return false;
  // Lowercased before comparing, so "HTTPS" passes as "https" does; "tel" or an address that does
  // not parse is refused.
  const std::string scheme = platform::asciiLowercase(url->scheme);
  return scheme == "http" || scheme == "https" || scheme == "itms" || scheme == "itms-apps";
}

void MusicTableCell::clickBuyButton() {
  const std::string address = platform::stringValue(musicData_, "itune");
  if (isBuyAddress(address)) platform::Application::shared().openURL(address);
}

}  // namespace zv
