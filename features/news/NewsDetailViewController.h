// One article or tweet picked in the news tab: its title or author, its
// date as stored, its text and picture, a button that opens the article in
// the in-app browser, a share button and a favourite button ("Add" keeps it
// on the device). Everything shown comes from the record it is given.
#pragma once
#include <memory>

#include "framework/screens/AMDetailSharingViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace zv {

class GoogleNewsData;
class Tweet;

class NewsDetailViewController : public AMDetailSharingViewController {
 public:
  ZV_CLASS_NAME(NewsDetailViewController, AMDetailSharingViewController)
  static constexpr const char* kInterfaceFile = "NewsDetailViewController";
  static constexpr int kPictureTag = 1999;
  static constexpr int kFavoriteSheetTag = 100;

  NewsDetailViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::shared_ptr<GoogleNewsData> news;
  std::shared_ptr<Tweet> tweet;
  unsigned newsType = 0;

  std::shared_ptr<platform::Label> titleLabel, dateLabel;
  std::shared_ptr<platform::TextView> contentTextView;
  std::shared_ptr<platform::Button> linkButton, fullPostButton;
  std::shared_ptr<platform::ImageView> frameImageView;
  std::shared_ptr<platform::View> informationView, instructionView;
  std::shared_ptr<platform::Button> btnShare, btnFavorite, btnBrowsing;
  std::shared_ptr<platform::ImageView> imageLinkButtonFog, imgDateBox, backgroundImageView;
  std::shared_ptr<platform::ActionSheet> favoriteSheet;

  void setbackgroundImage(const std::shared_ptr<platform::Image>& image);
  void back();
  void share(const std::shared_ptr<platform::View>& sender);
  void favorite(const std::shared_ptr<platform::View>& sender);
  void goToLink();
  void showFullPost() { goToLink(); }
  void updateInformation();
  void loadGoogleNews();
  void loadTweet();
  void loadPhoto(const std::string& url);
  void openWebViewWithURL(const std::string& url);

  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;
  std::string formatTwitterUpdate() override;
  std::string formatEmailSubject() override;
  std::string formatEmailBody() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidUnload() override;

 private:
  void showPhoto(unsigned generation, const std::shared_ptr<platform::Image>& picture);
  unsigned photoGeneration_ = 0;
};

}  // namespace zv
