// Text put into HTML or XML markup: the five characters markup gives meaning
// (& < > " ') written as entities, so a value shows as typed and cannot add
// markup, close an attribute or add links.
#pragma once
#include <string>
#include <string_view>

namespace platform {

inline std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace platform
