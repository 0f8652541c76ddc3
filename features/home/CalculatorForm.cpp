#include "features/home/CalculatorForm.h"

#include <cctype>
#include <charconv>
#include <climits>

#include "framework/content/ContentRequest.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/images/ImageDecoding.h"
#include "platform/services/system/Device.h"
#include "platform/ui/GestureRecognizer.h"

namespace zv {

int CalculatorForm::leadingInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float CalculatorForm::leadingFloat(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // from_chars reads the longest number it can and never looks at the locale.
  float value = 0;
  auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) return negative ? -HUGE_VALF : HUGE_VALF;
  if (error != std::errc()) return 0;
  (void)end;
  return negative ? -value : value;
}

void CalculatorForm::addOverlay(platform::View& view, std::function<void()> onTap) {
  removeOverlay(view);
  double height = platform::Device::isPad() ? 832 : 155;
  auto overlay = std::make_shared<platform::View>(platform::Rect(0, 0, view.bounds().width(), height));
  overlay->tag = kOverlayTag;
  overlay->backgroundColor = platform::Color::clear();
  overlay->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [onTap = std::move(onTap)](platform::GestureRecognizer&) { onTap(); }));
  view.addSubview(overlay);
}

bool CalculatorForm::removeOverlay(platform::View& view) {
  auto overlay = view.viewWithTag(kOverlayTag);
  if (!overlay) return false;
  overlay->removeFromSuperview();
  return true;
}

std::shared_ptr<AsyncImageView> CalculatorForm::startBackground(const platform::Value& item,
                                                                platform::ViewController& screen,
                                                                const std::shared_ptr<platform::ImageView>& imageView,
                                                                const std::weak_ptr<AsyncImageViewDelegate>& delegate,
                                                                bool highPriority) {
  const platform::Value* image = platform::find(item, "image");
  if (!image || !image->is_string()) return nullptr;
  const std::string& picture = image->get_ref<const std::string&>();
  if (ContentRequest::holdsInlineImage(picture)) {
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(picture)) {
      std::weak_ptr<platform::ImageView> target = imageView;
      decodeImageData(std::move(*bytes), [target](std::shared_ptr<platform::Image> decoded) {
        if (auto view = target.lock()) view->image = decoded;
      });
    }
    return nullptr;
  }
  platform::Rect b = screen.view()->bounds();
  auto loader = std::make_shared<AsyncImageView>(platform::Rect(0, 0, b.width(), b.height()), false);
  loader->tag = kBackgroundTag;
  loader->backgroundColor = platform::Color::clear();
  loader->highPirorityQueue = highPriority;
  loader->delegate = delegate;
  loader->loadImageFromURL(picture);
  return loader;
}

std::shared_ptr<platform::Label> CalculatorForm::label(platform::Rect frame, double fontSize) {
  auto l = std::make_shared<platform::Label>(frame);
  l->backgroundColor = platform::Color::clear();
  l->font = platform::Font::systemFont(fontSize);
  return l;
}

std::shared_ptr<platform::TextField> CalculatorForm::field(platform::Rect frame) {
  auto f = std::make_shared<platform::TextField>(frame);
  f->borderStyle = platform::TextBorderStyle::RoundedRect;
  f->keyboardType = platform::KeyboardType::DecimalPad;
  f->backgroundColor = platform::Color::whiteColor();
  return f;
}

}  // namespace zv
