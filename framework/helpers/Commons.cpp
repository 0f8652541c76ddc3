/*
 * Turns hex texts into colours, resizes and tints images, builds title labels and queues image
 * downloads. Both colour functions measure the text first, then scan it and split the number into
 * channels. The image functions pass a missing main image on as null. The download templates in
 * the header end in the two queue functions here, which tie the queues together: a high-priority
 * download suspends the low-priority queue.
 */
#include "framework/helpers/Commons.h"

#include <cctype>
#include <cstdint>

#include "framework/images/ImageQueues.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace zv {
namespace {

// Length as the platform counts it: UTF-16 code units.
std::size_t textLength(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    // Continuation bytes add nothing. A lead byte from F0 up starts a four-byte character, which
    // UTF-16 holds as two units, so "é" counts 1 and an emoji 2.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One unsigned 32-bit hex number from the start of the text; all bits set
// when it does not fit, 0 when the text does not begin with one.
std::uint32_t scanHex(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // The prefix is skipped only when a hex digit follows it. A bare "0x" is read as the digit 0 and
  // stops at the "x".
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      hexDigit(text[i + 2]) >= 0)
    i += 2;
  std::uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    int d = hexDigit(text[i]);
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
    // Resetting value keeps the 64-bit sum from wrapping however long the text is; the flag
    // remembers the overflow while the remaining digits are read.
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value = 0;
    }
  }
  return overflow ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

// Each channel keeps only its low byte, so bits above the 24th drop out: 0x11FF8800 gives 255,
// 136, 0, the same as 0xFF8800.
platform::Color colorOf(std::uint32_t rgb, double alpha) {
  // Single-precision division gives, for every byte, the same value as the
  // platform's double division narrowed to float; GCC 12's vectoriser drops
  // that narrowing when it is written as a cast.
  auto channel = [](std::uint32_t v) { return static_cast<double>(static_cast<float>(v & 0xFF) / 255.0f); };
  return platform::Color::rgba(channel(rgb >> 16), channel(rgb >> 8), channel(rgb), alpha);
}

}  // namespace

platform::Color Commons::colorWithHexString(const std::string& hex) {
  // The length counts the whole text, prefix included, so "0xFF" is black. "#FF8800" is long
  // enough, but the scan stops at "#" with 0, which is black too.
  if (textLength(hex) <= 4) return platform::Color::black();
  return colorOf(scanHex(hex), 1.0);
}

std::optional<platform::Color> Commons::colorWithHexString(const std::string& hex, double alpha) {
  // The same threshold as the opaque version, but a short text gives nothing, so the caller can
  // tell it from a real black.
  if (textLength(hex) < 5) return std::nullopt;
  return colorOf(scanHex(hex), alpha);
}

std::shared_ptr<platform::Image> Commons::scaleImageForDevice(const std::shared_ptr<platform::Image>& image) {
  if (!image) return nullptr;
  if (platform::Screen::main().scale == 2.0) return image->withScale(2.0, platform::ImageOrientation::Up);
  return scaleImage(image, {30, 30});
}

std::shared_ptr<platform::Image> Commons::scaleImage(const std::shared_ptr<platform::Image>& image,
                                                     platform::Size size) {
  if (!image) return nullptr;
  return image->scaledTo(size, 1.0);
}

std::shared_ptr<platform::Image> Commons::imageWithOverlayColor(const platform::Color& color,
                                                                const std::shared_ptr<platform::Image>& image) {
  if (!image) return nullptr;
  return image->tinted(color, platform::Screen::main().scale);
}

std::shared_ptr<platform::Image> Commons::mergeImage(const std::shared_ptr<platform::Image>& base,
                                                     const std::shared_ptr<platform::Image>& overlay) {
  if (!base) return nullptr;
  // Without an overlay the base is still redrawn at its own size, so the result has the screen's
  // scale either way.
  if (!overlay) return base->scaledTo(base->size(), platform::Screen::main().scale);
  return base->merged(*overlay, {}, platform::Screen::main().scale);
}

void Commons::setTitleTextColor(platform::ViewController& screen, std::optional<platform::Color> textColor,
                                std::optional<platform::Color> shadowColor) {
  auto label = std::make_shared<platform::Label>(platform::Rect(0, 0, 200, 44));
  label->backgroundColor = platform::Color::clear();
  label->font = platform::Font::boldSystemFont(20);
  label->shadowColor = shadowColor;
  label->shadowOffset = {0, 1};
  label->textAlignment = platform::TextAlignment::Center;
  // With no text colour the label keeps its default, whereas a missing shadow colour is assigned
  // above as it is.
  if (textColor) label->textColor = *textColor;
  screen.navigationItem()->titleView = label;
  label->text = screen.title();
}

void Commons::setTitleTextColorLike(platform::ViewController& screen, platform::ViewController& source) {
  std::optional<platform::Color> textColor, shadowColor;
  // The cast also fails for a title view that is not a Label; both colours then stay empty.
  if (auto own = std::dynamic_pointer_cast<platform::Label>(source.navigationItem()->titleView)) {
    textColor = own->textColor;
    shadowColor = own->shadowColor;
  }
  setTitleTextColor(screen, textColor, shadowColor);
}

void Commons::queueOnLowPriority(std::shared_ptr<AMRemoteImageOperation> operation) {
  auto queue = ImageQueues::lowPriorityQueue();
  if (!queue) {
    // The URL is read here while operation is still held; after the move below it would be null.
    platform::logWarning("No low-priority image queue; not loading " + operation->imageURL);
    return;
  }
  queue->addOperation(std::move(operation));
}

void Commons::queueOnHighPriority(std::shared_ptr<AMRemoteImageOperation> operation) {
  auto queue = ImageQueues::highPriorityQueue();
  if (!queue) {
    platform::logWarning("No high-priority image queue; not loading " + operation->imageURL);
    return;
  }
  queue->addOperation(std::move(operation));
  // Reached only once the operation is queued. Suspending without one would leave no target to
  // resume the low-priority queue, which is why the missing-queue case returns earlier.
  ImageQueues::suspendLowPriorityQueue();
}

}  // namespace zv
