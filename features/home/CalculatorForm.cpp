/*
 * Reads typed numbers and makes the labels, fields and tap strip of a calculator form. The reader
 * copies the characters it accepts into a plain string and converts that, so grouping commas and
 * "$" never reach the conversion. The strip is stored nowhere: its tag alone finds it again for
 * removal.
 */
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

std::optional<double> CalculatorForm::leadingNumber(const std::string& text) {
  std::size_t i = 0;
  auto skipSpaces = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  auto digit = [&](std::size_t at) { return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); };
  skipSpaces();
  if (i < text.size() && text[i] == '$') {
    ++i;
    skipSpaces();
  }
  bool negative = false;
  // The "$" may stand on either side of the sign: "$-5" and "-$5" both read as -5.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i < text.size() && text[i] == '$') ++i;
  std::string plain;
  while (digit(i)) {
    plain += text[i++];
    // A "," counts only between groups of three digits, as the locale writes it.
    if (i < text.size() && text[i] == ',' && digit(i + 1) && digit(i + 2) && digit(i + 3) && !digit(i + 4)) ++i;
  }
  // A point counts only with a digit behind it, so "12." reads as 12, while ".5" reads as 0.5.
  if (i < text.size() && text[i] == '.' && digit(i + 1)) {
    plain += text[i++];
    while (digit(i)) plain += text[i++];
  }
  if (plain.empty() || plain == ".") return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A number too large for a double gives nullopt as well, not infinity.
  if (error != std::errc()) return std::nullopt;
  (void)end;
  return negative ? -value : value;
}

void CalculatorForm::addOverlay(platform::View& view, std::function<void()> onTap, const platform::View* above) {
  // An old strip goes first, so repeated calls leave one strip, with the newest onTap.
  removeOverlay(view);
  double height = platform::Device::isPad() ? 832 : 155;
  auto overlay = std::make_shared<platform::View>(platform::Rect(0, 0, view.bounds().width(), height));
  overlay->tag = kOverlayTag;
  overlay->backgroundColor = platform::Color::clear();
  overlay->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [onTap = std::move(onTap)](platform::GestureRecognizer&) { onTap(); }));
  // A view that is not a direct child of this one cannot anchor the strip, which then goes on top
  // of everything.
  if (above && above->superviewPointer() == &view)
    view.insertSubviewAbove(overlay, above);
  else
    view.addSubview(overlay);
}

bool CalculatorForm::removeOverlay(platform::View& view) {
  auto overlay = view.viewWithTag(kOverlayTag);
  if (!overlay) return false;
  overlay->removeFromSuperview();
  return true;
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
