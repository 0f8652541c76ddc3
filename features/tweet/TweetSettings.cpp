/*
 * Layers the stored settings record over a complete set of built-in texts. current() starts from
 * builtIn() and replaces one field at a time, so a record that gives only hashtags still leaves a
 * usable prefix, recipients and disclosure. A field that is missing, empty or of the wrong type is
 * passed over without an error.
 */
#include "features/tweet/TweetSettings.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace zv {

namespace {

// An empty result means "nothing usable", whether the key is missing, is no array or holds no
// text. For example, ["", 5, "#Offers"] gives just "#Offers".
std::vector<std::string> tweetTextList(const platform::Value& settings, const char* key) {
  std::vector<std::string> items;
  const platform::Value* list = platform::find(settings, key);
  if (!list || !list->is_array()) return items;
  for (const auto& item : *list)
    if (item.is_string() && !item.get<std::string>().empty()) items.push_back(item.get<std::string>());
  return items;
}

}  // namespace

TweetSettings TweetSettings::builtIn() {
  TweetSettings s;
  s.mentionPrefix = kBuiltInMentionPrefix;
  s.recipients = {"@ava_lindqvist", "@ben_okafor",  "@carla_mendes", "@dev_patel",
                  "@emma_novak",    "@felix_brandt", "@grace_tanaka", "@hugo_laurent"};
  s.hashtags = {"#SmallBusiness", "#ShopLocal", "#ZembraVaru", "#Offers", "#Events", "#Community", "#ThankYou"};
  s.disclosure =
      "Tweets you send from this tab are posted to your own Twitter account and mention ours. "
      "We never post without your tap on the send button, and we keep no copy of your tweets.";
  return s;
}

TweetSettings TweetSettings::current() {
  TweetSettings s = builtIn();
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  // The record may be stored bare or as the first element of an array; both end as one object
  // here.
  if (settings.is_array() && !settings.empty()) settings = settings[0];
  if (!settings.is_object()) return s;
  // tweetMsg() joins prefix and text with nothing between them, so a stored prefix has to carry
  // its own trailing space.
  if (platform::isNonEmptyString(settings, "TweetMentionPrefix"))
    s.mentionPrefix = platform::stringValue(settings, "TweetMentionPrefix");
  if (auto list = tweetTextList(settings, "TweetRecipients"); !list.empty()) s.recipients = std::move(list);
  if (auto list = tweetTextList(settings, "TweetHashtags"); !list.empty()) s.hashtags = std::move(list);
  if (platform::isNonEmptyString(settings, "TweetDisclosure"))
    s.disclosure = platform::stringValue(settings, "TweetDisclosure");
  return s;
}

}  // namespace zv
