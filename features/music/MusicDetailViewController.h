// A track's page: album art, title, artist and album, a Buy control for
// tracks on sale, and a strip of three tabs: the track's own fan wall
// (Comments, embedded in the lower part of the page), its Lyrics and its
// Notes.
#pragma once
#include <memory>
#include <string>

#include "features/community/FanWallViewController.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMDetailSharingViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

namespace zv {

class MusicDetailViewController : public AMDetailSharingViewController,
                                  public AsyncImageViewDelegate,
                                  public FanWallHost {
 public:
  ZV_CLASS_NAME(MusicDetailViewController, AMDetailSharingViewController)
  static constexpr const char* kInterfaceFile = "MusicDetailViewController";
  static constexpr int kArtLoaderTag = 1999;
  // A longer album_art is the picture itself, in base64.
  static constexpr std::size_t kInlineArtLength = 100;
  // Where the wall starts under the track's texts and strip.
  static constexpr double kFanWallTop = 200;

  MusicDetailViewController();
  ~MusicDetailViewController() override;
  static void registerInterfaceFiles();

  std::string trackId;
  int tab_id = 0;
  std::string artist, album, albumArtUrl, lyrics, note;
  bool canSale = false;
  std::shared_ptr<FanWallViewController> fanwallViewController;
  // Loads an album-art address; never shown itself.
  std::shared_ptr<AsyncImageView> artLoader;

  std::shared_ptr<platform::ImageView> albumart_img, imgSalesIcon, tabBottomImage;
  std::shared_ptr<platform::Label> titleLabel, artistLabel, albumLabel, lblSalesText;
  std::shared_ptr<platform::Button> saleButton, commentsButton, lyricsButton, noteButton;
  std::shared_ptr<platform::View> tabView, loadingView;
  std::shared_ptr<platform::TextView> lyricsNoteView;
  std::shared_ptr<platform::TableView> commentsTable;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void populateFromDetail() override;
  void connectionDidFinishLoading() override;
  void didFailWithError(const platform::Error& error) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void click_comments();
  void click_lyrics();
  void click_notes();
  void click_buy();

  void increaseHeightOfFanWall() override;
  void descreseHeightOfFanWall() override;

  void finishedLoadingAnImage(AsyncImageView& loaded) override;
  void finishedLoadingAnImageWithImageSize(AsyncImageView&, platform::Size) override {}

 private:
  void bringTabForward(platform::Button& tapped);
  void endLoading();
  std::shared_ptr<platform::BarButtonItem> addItem_;
};

}  // namespace zv
