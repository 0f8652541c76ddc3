// A view showing a picture given by URL: from the URL-keyed cache at once
// when stored there, else downloaded on one of the two shared image queues
// behind a spinner, then cached and announced to its delegate. Owned by the
// screen or view it sits in; main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/images/AMRemoteImageOperation.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace zv {

class AsyncImageView;

class AsyncImageViewDelegate {
 public:
  virtual ~AsyncImageViewDelegate() = default;
  // A picture has been put into the view (or a download ended without one).
  virtual void finishedLoadingAnImage(AsyncImageView& view) = 0;
  // The same for a download into a view whose inner image view has no
  // height: the size (points; zero without a picture) lets it lay out.
  virtual void finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size size) = 0;
};

class AsyncImageView : public platform::View {
 public:
  ZV_CLASS_NAME(AsyncImageView, View)
  static constexpr int kImageViewTag = 7777;
  static constexpr int kSpinnerTag = 5555;

  // darkBackground: the picture fits inside, proportions kept, on dark grey;
  // otherwise it is stretched to fill on clear.
  explicit AsyncImageView(platform::Rect frame, bool darkBackground = true);
  ~AsyncImageView() override;

  // url may be empty: the view then shows nothing on white. A picture kept
  // in memory reaches the delegate before this returns; one in the cache's
  // files is decoded on a worker and reaches it from the main loop.
  void loadImageFromURL(const std::string& url);
  // Shows the picture (with its reflection when asked); no frame changes.
  void setMyImageViewFrame(const std::shared_ptr<platform::Image>& picture);
  // The download's result, on the main thread.
  void imageLoaded(const AMRemoteImageResult& result);
  // Resumes the low-priority queue when this view loads on the high one.
  void resetLowPriortyQueue();

  std::weak_ptr<AsyncImageViewDelegate> delegate;
  std::shared_ptr<platform::ImageView> myImageView;
  std::shared_ptr<platform::ActivityIndicatorView> mySpinny;
  // The address loading or last loaded.
  std::string url;
  bool addReflectionImage = false;
  std::shared_ptr<AMRemoteImageOperation> amOperation;
  bool highPirorityQueue = false;

 private:
  void cancelDownload();
  void startDownload();
  void showLoadedPicture(const std::shared_ptr<platform::Image>& picture);
  unsigned long long loadGeneration = 0;
  // This view and the screen it loads for are loading from the request of a
  // picture until it is shown or the load ends without one.
  std::vector<LoadingMark> loading_;
};

}  // namespace zv
