// The feed reader the news clients use: RSS 2.0 and Atom items out of a
// feed's bytes, and the plain text of an HTML fragment. libxml2 reads both,
// as outside XML (platform/services/web/OutsideXml.h); an HTML fragment is read in recover mode, so any
// text gives a result.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DateFormatter.h"

namespace zv {

struct FeedItem {
  std::string title;
  std::string link;
  std::string summary;  // the item's content when it has no summary
  std::string content;
  std::optional<platform::Date> date;
};

// A feed item's summary as the news feed shapes it: the last div's second
// and third font elements (publisher, text) and the first picture. A summary
// of another shape gives its whole plain text and neither of the others.
struct NewsSummaryParts {
  std::string publisher;
  std::string summary;
  std::string thumbnailUrl;
};

class NewsFeedReader {
 public:
  // A title or link is cut to this many bytes; other texts to
  // OutsideXml::kMaxFieldBytes.
  static constexpr std::size_t kMaxTitleBytes = 1024;
  static constexpr std::size_t kMaxLinkBytes = 4096;

  // The items in feed order; nullopt when the bytes are no RSS or Atom feed,
  // declare an entity or are past the markup's bounds (refusal, when
  // given, then says why). A fault partway keeps the items that ended before
  // it (complete set false), or is nullopt when there are none; text
  // without an encoding that is not UTF-8 is read as windows-1252.
  static std::optional<std::vector<FeedItem>> parse(const std::string& bytes, bool* complete = nullptr,
                                                    std::string* refusal = nullptr);
  // Markup removed, character references decoded, runs of blanks made one
  // space, trimmed. A summary past the markup's bounds has no text and no
  // parts.
  static std::string plainText(const std::string& html);
  static NewsSummaryParts summaryParts(const std::string& html);
};

}  // namespace zv
