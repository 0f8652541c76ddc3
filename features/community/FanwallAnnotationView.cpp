/*
 * Draws a wall post's pin and reads its picture in the background. A read goes from loadPreview to
 * a block on the pin's queue, then back to the main run loop, where previewArrived puts the
 * picture in place. Each read takes a new generation number, and a result with an older number is
 * dropped. The count of loading pins is shared by the whole file and drives the network indicator,
 * so a pin enters it once however many reads it starts, and must leave it when its latest read
 * ends or the pin is destroyed.
 */
#include "features/community/FanwallAnnotationView.h"

#include "features/community/WallPictures.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/system/Application.h"

namespace zv {

using platform::Rect;

namespace {

int pinLoadsUnderWay = 0;

void pinLoadStarted() {
  ++pinLoadsUnderWay;
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
}

void pinLoadEnded() {
  if (pinLoadsUnderWay > 0) --pinLoadsUnderWay;
  // One pin done is not every pin done.
  if (pinLoadsUnderWay == 0) platform::Application::shared().setNetworkActivityIndicatorVisible(false);
}

constexpr double kPinReadSeconds = 30;

}  // namespace

int FanwallAnnotationView::loadsUnderWay() { return pinLoadsUnderWay; }

FanwallAnnotationView::FanwallAnnotationView(std::shared_ptr<platform::MapAnnotation> a, std::string reuseIdentifier)
    : AnnotationView(std::move(a), std::move(reuseIdentifier)) {
  setFrame(Rect(frame().x(), frame().y(), kWidth, kHeight));
  backgroundColor = platform::Color::clear();
  canShowCallout = true;
  previewView = std::make_shared<platform::ImageView>(Rect(11, 12, 50, 50));
  previewView->contentMode = platform::ContentMode::ScaleToFill;
  addSubview(previewView);
  // The frame lies over the picture.
  frameView = std::make_shared<platform::ImageView>(Rect(0, 0, kWidth, kHeight));
  frameView->image = WallPictures::named("map_annotation_view.png");
  addSubview(frameView);
  // Drawn in place of the platform's pin: nothing of the pin's own shows.
  image = frameView->image;
  previewQueue = std::make_shared<platform::OperationQueue>();
  previewQueue->setMaxConcurrentOperationCount(1);
  if (auto wall = std::dynamic_pointer_cast<FanwallAnnotation>(annotation)) url_profile_image = wall->pinViewDisplayImageUrl();
}

FanwallAnnotationView::~FanwallAnnotationView() {
  // The block of a read still running finds no pin to report to, so the count has to come down
  // here or the indicator would stay on.
  if (loading_) pinLoadEnded();
  if (previewQueue) previewQueue->cancelAllOperations();
}

void FanwallAnnotationView::showAnnotation(const std::shared_ptr<platform::MapAnnotation>& a) {
  annotation = a;
  auto wall = std::dynamic_pointer_cast<FanwallAnnotation>(a);
  std::string address = wall ? wall->pinViewDisplayImageUrl() : "";
  // An address already shown or on its way is not read again. After a failed read both tests are
  // false, so showing the same post again tries once more.
  if (address == url_profile_image && (preview || loading_)) return;
  url_profile_image = address;
  preview.reset();
  previewView->image.reset();
  loadPreview();
}

void FanwallAnnotationView::loadPreview() {
  const std::uint64_t generation = ++generation_;
  if (previewQueue) previewQueue->cancelAllOperations();
  // A read that replaces another keeps its place in the count: two calls in a row raise it by 1,
  // and the one result accepted lowers it by 1.
  if (!loading_) {
    loading_ = true;
    pinLoadStarted();
  }
  std::weak_ptr<FanwallAnnotationView> weak = weakAs<FanwallAnnotationView>();
  std::string address = url_profile_image;
  previewQueue->addOperationWithBlock([weak, generation, address] {
    std::shared_ptr<platform::Image> picture;
    auto url = platform::Url::parse(address);
    if (url && (url->scheme == "http" || url->scheme == "https")) {
      platform::UrlRequest request;
      request.url = address;
      request.maxBodyBytes = 2 * 1024 * 1024;
      auto reply = platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(kPinReadSeconds));
      if (!reply.error && reply.response && platform::isSuccessStatus(reply.response->statusCode))
        picture = platform::Image::fromData(reply.data);
    }
    platform::RunLoop::main().post([weak, generation, picture] {
      if (auto self = weak.lock()) self->previewArrived(generation, picture);
    });
  });
}

void FanwallAnnotationView::previewArrived(std::uint64_t generation, std::shared_ptr<platform::Image> picture) {
  // A picture of an address the pin showed before.
  if (generation != generation_) return;
  // A failed read arrives here as null: the pin keeps its empty frame, and the load still counts
  // as ended.
  preview = picture;
  previewView->image = picture;
  if (loading_) {
    loading_ = false;
    pinLoadEnded();
  }
}

}  // namespace zv
