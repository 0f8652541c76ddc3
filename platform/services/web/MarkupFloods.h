// Documents that cost a parser more than their size: one element carrying a
// flood of attributes or namespace declarations, or namespaces piled up
// over nested elements. Shared by the tests, the benchmark and the fuzz
// smoke's seeds, each wrapping them as its reader expects.
#pragma once
#include <cstddef>
#include <string>

namespace platform::floods {

// count attributes " a0="1" a1="1" ...", distinct as a parser requires.
inline std::string attributes(std::size_t count, const std::string& prefix = "a") {
  std::string out;
  out.reserve(count * (prefix.size() + 10));
  for (std::size_t i = 0; i < count; ++i) out += " " + prefix + std::to_string(i) + "=\"1\"";
  return out;
}

// count namespace declarations " xmlns:p0="urn:p0" ...".
inline std::string namespaces(std::size_t count) {
  std::string out;
  out.reserve(count * 24);
  for (std::size_t i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    out += " xmlns:p" + n + "=\"urn:p" + n + "\"";
  }
  return out;
}

// An RSS feed whose first item carries extra (an attribute run) on its
// start tag, then items plain items.
inline std::string feed(const std::string& extra, std::size_t items = 1) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>News</title>";
  for (std::size_t i = 0; i < items; ++i)
    out += std::string("<item") + (i == 0 ? extra : "") + "><title>Harbour news " + std::to_string(i) +
           "</title><link>http://example.com/" + std::to_string(i) +
           "</link><description>The boats leave every hour from the east pier.</description></item>";
  return out + "</channel></rss>";
}

// A plain feed of about bytes, to set a flood's cost against.
inline std::string plainFeed(std::size_t bytes) {
  std::size_t items = 1;
  while (feed("", items).size() < bytes) items *= 2;
  std::size_t low = items / 2, high = items;
  while (low + 1 < high) {
    std::size_t mid = (low + high) / 2;
    (feed("", mid).size() < bytes ? low : high) = mid;
  }
  return feed("", high);
}

// An HTML page whose body carries extra.
inline std::string page(const std::string& extra) {
  return "<!DOCTYPE html><html><head><title>Harbour</title></head><body" + extra +
         "><p>The boats leave every hour.</p></body></html>";
}

}  // namespace platform::floods
