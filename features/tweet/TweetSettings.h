// The tweet composer's texts of the organisation that runs the app: the
// mention every tweet starts with, the recipients and hashtags offered, and
// the disclosure notice. The business's settings record may give its own
// ("TweetMentionPrefix", "TweetRecipients", "TweetHashtags",
// "TweetDisclosure"); otherwise the built-in ones stand.
#pragma once
#include <string>
#include <vector>

namespace zv {

struct TweetSettings {
  static constexpr const char* kBuiltInMentionPrefix = "@ZembraVaru ";

  std::string mentionPrefix;
  std::vector<std::string> recipients;
  std::vector<std::string> hashtags;
  std::string disclosure;

  static TweetSettings builtIn();
  // The stored settings record's values over the built-in ones; a value of
  // the wrong form (a list that holds no text) leaves the built-in one.
  static TweetSettings current();
};

}  // namespace zv
