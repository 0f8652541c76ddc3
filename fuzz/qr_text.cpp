// The text a QR code decodes to, as the scanner screen handles it: kept in
// the history as scanned ("www..." gains "http://"), opened as a page only
// when it is an http or https address, and otherwise shown in a page of its
// own. No crash, no hang, and a text shown is never markup: the page holds
// no link and no title of the text's making, and a text of printable
// characters reads back as written, its blanks made one.
#include <cctype>
#include <cstdint>
#include <string>

#include "features/loyalty/QRViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/services/web/HtmlText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

namespace {

bool printable(const std::string& text) {
  for (unsigned char c : text)
    if (!(c >= 0x20 && c < 0x7f) && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

// Blanks made one, none at either end.
std::string collapsed(const std::string& text) {
  std::string out;
  bool blank = false;
  for (unsigned char c : text) {
    if (std::isspace(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zv::QRViewController;
  const std::string decoded(zvfuzz::text(data, size));
  const std::string text = QRViewController::scannedText(decoded);
  ZV_FUZZ_CHECK(text == decoded || (decoded.rfind("www", 0) == 0 && text == "http://" + decoded), decoded);
  const bool web = QRViewController::isWebAddress(text);
  const std::string scheme = text.substr(0, text.find(':'));
  if (web) {
    std::string lower;
    for (char c : scheme) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ZV_FUZZ_CHECK((lower == "http" || lower == "https") && text.compare(scheme.size(), 3, "://") == 0, text);
    zvfuzz::forgetLog();
    return 0;
  }
  const platform::HtmlText page = platform::HtmlText::extract(QRViewController::textPage(text));
  ZV_FUZZ_CHECK(page.links.empty(), text);
  ZV_FUZZ_CHECK(page.title.empty(), text);
  if (printable(text)) ZV_FUZZ_CHECK(page.text == collapsed(text), text);
  zvfuzz::forgetLog();
  return 0;
}
