// The pin of a wall post: the poster's picture in a frame (68 x 80 points,
// the picture at 11, 12, 50 x 50), read on the pin's own queue. A pin the
// map reuses for another post takes that post's picture; a picture that
// arrives for an address the pin no longer shows, or after the pin went,
// is dropped. While pictures load the network activity indicator shows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "features/community/FanwallAnnotation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/services/location/AnnotationView.h"
#include "platform/ui/ImageView.h"

namespace zv {

class FanwallAnnotationView : public platform::AnnotationView {
 public:
  ZV_CLASS_NAME(FanwallAnnotationView, AnnotationView)
  static constexpr const char* kReuseIdentifier = "PinViewAnnotation";
  static constexpr double kWidth = 68;
  static constexpr double kHeight = 80;

  FanwallAnnotationView(std::shared_ptr<platform::MapAnnotation> annotation, std::string reuseIdentifier);
  ~FanwallAnnotationView() override;

  std::string url_profile_image;
  std::shared_ptr<platform::Image> preview;
  std::shared_ptr<platform::ImageView> frameView, previewView;
  std::shared_ptr<platform::OperationQueue> previewQueue;

  // The annotation to show now (a reused pin): its picture replaces the last.
  void showAnnotation(const std::shared_ptr<platform::MapAnnotation>& annotation);
  // Reads the picture on the pin's queue.
  void loadPreview();

  // Picture reads under way across every pin; the indicator shows while above 0.
  static int loadsUnderWay();

 private:
  void previewArrived(std::uint64_t generation, std::shared_ptr<platform::Image> picture);
  std::uint64_t generation_ = 0;
  bool loading_ = false;
};

}  // namespace zv
