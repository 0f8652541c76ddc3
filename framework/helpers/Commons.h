// Stateless helpers nearly every screen calls: colours from the settings
// record's hex texts, tinted, merged and tab-sized images, coloured
// navigation titles, image downloads on the shared queues and the ad-banner
// screen test. Class operations only; the drawing ones run on the main thread.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/images/AMRemoteImageOperation.h"
#include "framework/images/HighPriorityImageOperation.h"
#include "platform/ui/Geometry.h"

namespace platform {
class Image;
class Responder;
class ViewController;
}  // namespace platform

namespace zv {

class Commons {
 public:
  Commons() = delete;

  // Opaque colour of a hex text RRGGBB ("0x" allowed; reading stops at the
  // first non-hex character; only the low 24 bits count). Black for a text
  // of 4 characters or fewer.
  static platform::Color colorWithHexString(const std::string& hex);
  // The same colour with this alpha; nothing for a text under 5 characters.
  static std::optional<platform::Color> colorWithHexString(const std::string& hex, double alpha);

  // A 30 x 30 point tab icon: on a scale-2 screen the same pixels re-tagged
  // at scale 2 (no redraw), elsewhere redrawn into 30 x 30.
  static std::shared_ptr<platform::Image> scaleImageForDevice(const std::shared_ptr<platform::Image>& image);
  // Stretched into exactly size, at scale 1.
  static std::shared_ptr<platform::Image> scaleImage(const std::shared_ptr<platform::Image>& image,
                                                     platform::Size size);
  // The colour wherever the image has coverage; transparent elsewhere.
  static std::shared_ptr<platform::Image> imageWithOverlayColor(const platform::Color& color,
                                                                const std::shared_ptr<platform::Image>& image);
  // overlay drawn at (0, 0) at its own size over base; base's size.
  static std::shared_ptr<platform::Image> mergeImage(const std::shared_ptr<platform::Image>& base,
                                                     const std::shared_ptr<platform::Image>& overlay);

  // Installs a 200 x 44 bold, centred title label showing the screen's
  // current title; later title changes do not reach it.
  static void setTitleTextColor(platform::ViewController& screen, std::optional<platform::Color> textColor,
                                std::optional<platform::Color> shadowColor);
  // The same label in the text and shadow colour of source's own title label
  // (the defaults when source has none).
  static void setTitleTextColorLike(platform::ViewController& screen, platform::ViewController& source);

  // Downloads url on the low-priority queue; target->imageLoaded(result)
  // follows on the main thread.
  template <class T>
  static void downloadImageWithLowPriorityURL(const std::string& url, const std::shared_ptr<T>& target) {
    queueOnLowPriority(std::make_shared<AMRemoteImageOperation>(url, nullptr, std::nullopt, target, &T::imageLoaded));
  }
  // The same on the high-priority queue, holding the low-priority queue back
  // until the target, having taken the image, resumes it.
  template <class T>
  static void downloadImageWithHighPriorityURL(const std::string& url, const std::shared_ptr<T>& target) {
    queueOnHighPriority(HighPriorityImageOperation::create(url, nullptr, std::nullopt, target, &T::imageLoaded));
  }
  // A row's picture on the high-priority queue; the operation is handed back
  // so the caller can cancel it.
  template <class T>
  static std::shared_ptr<AMRemoteImageOperation> downloadImageWithHighPriorityURL(
      const std::string& url, std::shared_ptr<platform::TableViewCell> cell,
      std::optional<platform::IndexPath> indexPath, const std::shared_ptr<T>& target,
      void (T::*selector)(const AMRemoteImageResult&)) {
    auto operation = HighPriorityImageOperation::create(url, std::move(cell), indexPath, target, selector);
    queueOnHighPriority(operation);
    return operation;
  }

 private:
  static void queueOnLowPriority(std::shared_ptr<AMRemoteImageOperation> operation);
  static void queueOnHighPriority(std::shared_ptr<AMRemoteImageOperation> operation);
};

}  // namespace zv
