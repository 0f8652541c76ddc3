// The photo viewer: a list of gallery image records full screen, one
// zooming page per photo, swiped sideways. Only the pages in sight exist;
// the rest wait in a recycle set. A tap toggles the caption band; the
// slideshow turns a page every 4 s; the action button shares the photo by
// mail or Twitter (with a short link), posts it to Facebook or keeps it in
// the saved-photos album.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "features/media/ImageScrollView.h"
#include "features/media/URLShortener.h"
#include "framework/screens/ParentViewController.h"
#include "framework/screens/ViewControllerExtension.h"
#include "framework/social/AMSharing.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace zv {

class PhotoViewController : public ParentViewController,
                            public ViewControllerExtension,
                            public platform::ScrollViewDelegate,
                            public platform::ActionSheetDelegate,
                            public AMSharingDelegate,
                            public URLShortenerDelegate {
 public:
  ZV_CLASS_NAME(PhotoViewController, ParentViewController)
  static constexpr double kSlideShowInterval = 4.0;

  PhotoViewController();
  ~PhotoViewController() override;

  bool loadFromThirdPartyAPI = false;
  void setImgData(platform::Value records);
  const platform::Value& imgData() const { return imgData_; }

  std::string imageURL;
  std::shared_ptr<AMSharing> sharing;
  std::shared_ptr<platform::ScrollView> pagingScrollView;
  std::vector<std::shared_ptr<ImageScrollView>> recycledPages;
  std::vector<std::shared_ptr<ImageScrollView>> visiblePages;
  std::shared_ptr<platform::Label> label;
  bool showDescription = true;
  bool slideShowRunning = false;
  bool twitterPost = false;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;

  // The viewer's size for the layout, ad banner and music bar now.
  static platform::Size viewerSize();

  void loadView() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // Shows page n, the caption on.
  void setPage(std::size_t n);
  void tilePages();
  // The page with that index among those in sight.
  std::shared_ptr<ImageScrollView> visiblePage(std::size_t index) const;
  // floor((maxX - 1) / W), at most the last record.
  std::size_t currentPage() const;
  std::size_t pageCount() const;

  // The full photo's address for a record, or nothing.
  std::optional<std::string> imageNameAtIndex(std::size_t i) const;
  platform::Size imageSizeAtIndex(std::size_t i) const;
  void imageTextAtIndex(std::size_t i);
  // Each tag (from "<" to the next ">") as one space; nothing for an empty text.
  static std::optional<std::string> flattenHTML(const std::optional<std::string>& html);
  // The caption a record shows: flattened, "&nbsp;" removed, trimmed.
  static std::string captionText(const platform::Value& record);

  // The Slideshow and Stop Slideshow buttons' action: starts or stops.
  void startSlideShow();
  void runSlideShow();
  void stopSlideShow();
  // The action button: the share sheet.
  void addPhotoToLibrary();
  void postImageURLForShorterner();
  void storeImage();
  void toggleCaption();

  // The paging view.
  void scrollViewDidScroll(platform::ScrollView&) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(platform::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(platform::ScrollView&) override;
  // The share sheet.
  void clickedButtonAtIndex(platform::ActionSheet&, int buttonIndex) override;
  // Sharing.
  std::string formatEmailSubject() override;
  std::string formatEmailBody() override;
  std::string formatTwitterUpdate() override;
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& controller) override;
  void dismissModalViewController() override;
  // The link shortener.
  void shortenerDidSucceedWithShortenedURL(URLShortener&, const std::string& shortURL) override;
  void shortenerDidFailWithStatusCode(URLShortener&, int statusCode) override;
  void shortenerDidFailWithError(URLShortener&, const platform::Error& error) override;

 private:
  void configurePage(ImageScrollView& page, std::size_t index);
  platform::Rect frameForPageAtIndex(std::size_t index) const;
  void moveCaptionTo(double x);
  void shareWithCurrentAddress();
  void showActionButton();
  void setSlideShowButton(const std::string& title);

  platform::Value imgData_ = platform::Value::array();
  platform::Size viewerSize_;
  std::optional<platform::TaskId> slideShowStep_;
  std::shared_ptr<platform::ActionSheet> shareSheet_;
};

}  // namespace zv
