/*
 * Shows the picture at a web address, with a spinner while it loads. A load first drops the one
 * before it, then tries the memory cache, the cached file and last the network, and the delegate
 * is told once the picture is placed. Downloads run on the high or the low priority queue; a high
 * priority one suspends the low queue until it has reported, is cancelled or the view goes. Late
 * results for an earlier address are kept out by cancelling its operation and by comparing
 * loadGeneration.
 */
#include "framework/images/AsyncImageView.h"

#include "framework/content/AMCache.h"
#include "framework/images/HighPriorityImageOperation.h"
#include "framework/images/ImageDecoding.h"
#include "framework/images/ImageMemoryCache.h"
#include "framework/images/ImageQueues.h"
#include "framework/images/ImageReflection.h"
#include "framework/images/LoadingMark.h"
#include "platform/foundation/Log.h"

namespace zv {
namespace {
constexpr double kReflectionFraction = 0.15;
}  // namespace

AsyncImageView::AsyncImageView(platform::Rect frame, bool darkBackground) : View(frame) {
  myImageView = std::make_shared<platform::ImageView>(bounds());
  myImageView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  myImageView->tag = kImageViewTag;
  // On a dark background the picture keeps its proportions and grey fills the rest; otherwise it
  // is stretched over the whole view.
  if (darkBackground) {
    myImageView->contentMode = platform::ContentMode::ScaleAspectFit;
    myImageView->backgroundColor = platform::Color::darkGray();
  } else {
    myImageView->contentMode = platform::ContentMode::ScaleToFill;
    myImageView->backgroundColor = platform::Color::clear();
  }
  addSubview(myImageView);

  mySpinny = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  mySpinny->tag = kSpinnerTag;
  mySpinny->setCenter({bounds().midX(), bounds().midY()});
  mySpinny->stopAnimating();
  addSubview(mySpinny);

  backgroundColor = platform::Color::clear();
}

// Operations hold the view weakly, so it can go during a download and imageLoaded then never runs.
// The low priority queue has to be resumed here or it would stay suspended.
AsyncImageView::~AsyncImageView() {
  resetLowPriortyQueue();
  if (amOperation) amOperation->cancelDownloading();
}

// Only a high priority download suspends the low queue, so only such a view resumes it. The flag
// must therefore not change between the start and the end of a download.
void AsyncImageView::resetLowPriortyQueue() {
  if (highPirorityQueue) ImageQueues::resumeLowPriorityQueue();
}

void AsyncImageView::cancelDownload() {
  // Cleared before the check for an operation, because a cached file being decoded holds marks
  // without having one.
  loading_.clear();
  if (!amOperation) return;
  // The queue has its own reference, so dropping the pointer alone would not stop the download.
  amOperation->cancelDownloading();
  amOperation.reset();
  resetLowPriortyQueue();
}

void AsyncImageView::loadImageFromURL(const std::string& address) {
  cancelDownload();
  ++loadGeneration;  // a cached picture still decoding belongs to the old address
  if (address.empty()) {
    mySpinny->stopAnimating();
    myImageView->image = nullptr;
    myImageView->backgroundColor = platform::Color::whiteColor();
    return;
  }
  url = address;

  auto picture = ImageMemoryCache::imageForURL(address);
  // The copy in memory counts only while the cache keeps the file (a refresh drops it).
  bool onDisk = AMCache::cachedDataExists(address);
  if (picture && onDisk) {
    showLoadedPicture(picture);
    return;
  }

  myImageView->image = nullptr;
  mySpinny->startAnimating();
  loading_.push_back(markLoading());
  if (auto d = delegate.lock()) loading_.push_back(markLoadingOf(d.get()));
  if (!onDisk) {
    startDownload();
    return;
  }
  // Decoding is too slow for the main thread; bytes that make no picture are fetched again.
  std::weak_ptr<AsyncImageView> weak = sharedAs<AsyncImageView>();
  // If this decode starts at generation 4 and another load begins meanwhile, the counter is 5 when
  // it ends and the picture is dropped. An empty address also counts up, so a cleared view stays
  // clear.
  decodeCachedImage(address, [weak, generation = loadGeneration](std::shared_ptr<platform::Image> decoded) {
    auto self = weak.lock();
    if (!self || self->loadGeneration != generation) return;
    if (!decoded) {
      self->startDownload();
      return;
    }
    ImageMemoryCache::setImage(self->url, decoded);
    self->showLoadedPicture(decoded);
  });
}

void AsyncImageView::showLoadedPicture(const std::shared_ptr<platform::Image>& picture) {
  // Marked until the delegate has placed it (and kept apart from a load it starts).
  std::vector<LoadingMark> marks;
  marks.swap(loading_);
  mySpinny->stopAnimating();
  setMyImageViewFrame(picture);
  if (auto d = delegate.lock()) d->finishedLoadingAnImage(*this);
}

void AsyncImageView::startDownload() {
  auto self = sharedAs<AsyncImageView>();
  if (highPirorityQueue) {
    amOperation = HighPriorityImageOperation::create(url, nullptr, std::nullopt, self, &AsyncImageView::imageLoaded);
    auto high = ImageQueues::highPriorityQueue();
    if (!high) {
      platform::logWarning("No high-priority image queue; not loading " + url);
      // No operation will report back, so the marks are released here; otherwise the view and its
      // delegate would count as loading until the next load.
      loading_.clear();
      return;
    }
    high->addOperation(amOperation);
    // The high queue is set running before the low one is held back, so the new download is not
    // left waiting.
    high->setSuspended(false);
    ImageQueues::suspendLowPriorityQueue();
  } else {
    amOperation = std::make_shared<AMRemoteImageOperation>(url, nullptr, std::nullopt, self, &AsyncImageView::imageLoaded);
    auto low = ImageQueues::lowPriorityQueue();
    if (!low) {
      platform::logWarning("No low-priority image queue; not loading " + url);
      loading_.clear();
      return;
    }
    low->addOperation(amOperation);
  }
}

// A null picture clears the view, and a reflection that cannot be made falls back to the plain
// picture.
void AsyncImageView::setMyImageViewFrame(const std::shared_ptr<platform::Image>& picture) {
  if (picture && addReflectionImage) {
    if (auto reflected = addImageReflection(picture, kReflectionFraction)) {
      myImageView->image = reflected;
      return;
    }
  }
  myImageView->image = picture;
}

void AsyncImageView::imageLoaded(const AMRemoteImageResult& result) {
  resetLowPriortyQueue();
  amOperation.reset();
  // Null when the download failed or its bytes make no picture. When it is set, so is result.data,
  // since makeResult fills the data first; the cache write below relies on that.
  std::shared_ptr<platform::Image> picture = result.image;
  if (picture) ImageMemoryCache::setImage(url, picture);
  mySpinny->stopAnimating();
  setMyImageViewFrame(picture);
  // Bytes that are no picture would only be fetched from the cache and
  // thrown away on every later load.
  if (picture) AMCache::writeDataToCache(url, *result.data);

  // Marked until the delegate has placed what came (and kept apart from a load it starts).
  std::vector<LoadingMark> marks;
  marks.swap(loading_);
  auto d = delegate.lock();
  if (!d) return;
  // A view without height gets the picture's size passed to its delegate, or a zero size when
  // there is none. The delegate is called after a failed download too, so the call does not mean
  // success.
  if (myImageView->frame().height() > 0) d->finishedLoadingAnImage(*this);
  else d->finishedLoadingAnImageWithImageSize(*this, picture ? picture->size() : platform::Size{});
}

}  // namespace zv
