/*
 * Redraws a photo into a fresh bitmap so that its orientation is in the pixels, and, separately,
 * fills printf-style placeholders from typed arguments. The formatter walks the format once, takes
 * arguments in order, and rebuilds each numeric or %s placeholder with a length modifier that fits
 * the value it passes. The caller's own length modifier therefore never decides how snprintf reads
 * an argument.
 */
#include "framework/images/PhotoPicker.h"

#include <cstdio>

#include "platform/ui/BitmapContext.h"
#include "platform/ui/Image.h"

namespace zv {

std::shared_ptr<platform::Image> correctOrientation(const platform::Image& photo) {
  double w = photo.pixelWidth(), h = photo.pixelHeight();
  platform::ImageOrientation o = photo.orientation();
  bool turned = o == platform::ImageOrientation::Left || o == platform::ImageOrientation::Right ||
                o == platform::ImageOrientation::LeftMirrored || o == platform::ImageOrientation::RightMirrored;
  // A quarter turn swaps the sides: a Left photo stored as 3 x 2 needs a context 2 wide and 3
  // high.
  platform::Size out = turned ? platform::Size{h, w} : platform::Size{w, h};
  platform::BitmapContext context(out, 1.0);
  if (!context.isValid()) return nullptr;
  // One pixel a point, and no stretch caps: the whole bitmap, turned by its
  // orientation, fills the context.
  context.drawImage(*photo.withScale(1.0, o), platform::Rect(0, 0, out.width, out.height));
  return context.image();
}

namespace format_detail {
namespace {

std::string textOf(const Arg& a) {
  switch (a.kind) {
    case Arg::Kind::Text: return a.text;
    case Arg::Kind::Signed: return std::to_string(a.i);
    case Arg::Kind::Unsigned: return std::to_string(a.u);
    case Arg::Kind::Real: {
      char buffer[64];
      // %g keeps six significant digits and drops trailing zeros: 0.25 gives "0.25", 1234567.0
      // gives "1.23457e+06".
      std::snprintf(buffer, sizeof buffer, "%g", a.d);
      return buffer;
    }
  }
  return {};
}

// A real loses its fraction, so 2.9 gives 2; a text counts as 0 and is not parsed.
long long signedOf(const Arg& a) {
  switch (a.kind) {
    case Arg::Kind::Signed: return a.i;
    case Arg::Kind::Unsigned: return static_cast<long long>(a.u);
    case Arg::Kind::Real: return static_cast<long long>(a.d);
    case Arg::Kind::Text: return 0;
  }
  return 0;
}

double realOf(const Arg& a) {
  switch (a.kind) {
    case Arg::Kind::Signed: return static_cast<double>(a.i);
    case Arg::Kind::Unsigned: return static_cast<double>(a.u);
    case Arg::Kind::Real: return a.d;
    case Arg::Kind::Text: return 0;
  }
  return 0;
}

// The first snprintf only measures; the second writes into a string with one extra character for
// the terminating zero, which resize then cuts off. The type of value must match the conversion in
// spec, which format sees to by converting each argument first.
template <typename V>
std::string printed(const std::string& spec, V value) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string format(std::string_view format, const std::vector<Arg>& args) {
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    std::size_t start = i++;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags, width and precision are kept; length modifiers are read past,
    // since the arguments carry their own types.
    std::string spec = "%";
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
      spec += format[i++];
    // Four digits at most, for width and precision alike. In "%12345d" the 5 is then read as the
    // conversion, is unknown, and the whole text stands as written.
    std::size_t digits = 0;
    while (i < format.size() && isDigit(format[i]) && digits++ < 4) spec += format[i++];
    if (i < format.size() && format[i] == '.') {
      spec += format[i++];
      digits = 0;
      while (i < format.size() && isDigit(format[i]) && digits++ < 4) spec += format[i++];
    }
    while (i < format.size() && std::string_view("hlqLjzt").find(format[i]) != std::string_view::npos) ++i;
    // The format ended inside a placeholder: what was read of it is put out unchanged.
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    char conversion = format[i++];
    // A conversion outside this list, such as n, p or *, never reaches snprintf and uses up no
    // argument.
    bool known = std::string_view("@sdiuxXocfFeEgG").find(conversion) != std::string_view::npos;
    if (!known) {
      out.append(format.substr(start, i - start));
      continue;
    }
    if (next >= args.size()) continue;
    const Arg& a = args[next++];
    switch (conversion) {
      // Appended directly, so flags and width have no effect and zero bytes survive; %s goes
      // through a C string and stops at the first zero byte.
      case '@': out += textOf(a); break;
      case 's': out += printed(spec + "s", textOf(a).c_str()); break;
      case 'd':
      case 'i': out += printed(spec + "lld", signedOf(a)); break;
      case 'c': out += static_cast<char>(signedOf(a)); break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        // A negative signed value wraps to 64 bits: -1 with %x gives ffffffffffffffff.
        out += printed(spec + "ll" + conversion,
                       a.kind == Arg::Kind::Unsigned ? a.u : static_cast<unsigned long long>(signedOf(a)));
        break;
      default: out += printed(spec + conversion, realOf(a)); break;
    }
  }
  return out;
}

}  // namespace format_detail
}  // namespace zv
