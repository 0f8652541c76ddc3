/*
 * Builds the settings record in layers and pushes it into the subsystems that use it. Loading
 * starts from the compiled defaults, lays the text values of a JSON file over them, then the
 * non-empty environment variables, and last trims the base addresses, so the later layer wins
 * field by field. Loading changes neither the shared record nor the subsystems: storing the result
 * with setCurrent and handing it out with apply are separate steps. The shared record sits behind
 * one mutex and is copied in and out.
 */
#include "framework/settings/BuildSettings.h"

#include <mutex>

#include "framework/content/ContentRequest.h"
#include "framework/location/MapTileLoader.h"
#include "framework/social/SocialSettings.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/services/location/MapView.h"

namespace zv {
namespace {

std::mutex& currentMutex() {
  static std::mutex m;
  return m;
}
// Use the reference only while currentMutex is held. Until setCurrent runs, the slot holds the
// compiled defaults.
BuildSettings& currentSlot() {
  static BuildSettings settings = BuildSettings::compiledDefaults();
  return settings;
}

std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// An unset variable (null) and one set to nothing both leave the earlier layer's value. The
// environment can thus replace a field but not blank it, whereas a "" in the file does blank it.
void take(std::string& field, const char* value) {
  if (value && *value) field = value;
}

}  // namespace

BuildSettings BuildSettings::compiledDefaults() {
  BuildSettings s;
  s.contentServerURL = "http://127.0.0.1:8080";
  s.contentServerSecureURL = "https://127.0.0.1:8443";
  // The digest pieces follow whatever SocialSettings declares. Fields not assigned in this
  // function start as empty strings, or unset for the optional payment addresses.
  s.fanWallDigestKey = SocialSettings::kDefaultFanWallDigestKey;
  s.commentDigestPrefix = SocialSettings::kDefaultCommentDigestPrefix;
  s.commentDigestMiddle = SocialSettings::kDefaultCommentDigestMiddle;
  s.goingDigestPrefix = SocialSettings::kDefaultGoingDigestPrefix;
  s.goingDigestMiddle = SocialSettings::kDefaultGoingDigestMiddle;
  s.newsFeedFrontPageURL = kDefaultNewsFeedFrontPageURL;
  s.newsFeedSearchURL = kDefaultNewsFeedSearchURL;
  s.newsSearchApiURL = kDefaultNewsSearchApiURL;
  s.twitterSearchURL = kDefaultTwitterSearchURL;
  return s;
}

// An empty variable counts as missing and falls through to the next. ZV_SETTINGS_FILE is the whole
// path, while the other two name folders that get the rest appended. With none of them set the
// path is empty, which load takes as having no file.
std::filesystem::path BuildSettings::defaultSettingsFile(const std::function<const char*(const char*)>& getenv) {
  if (const char* file = getenv("ZV_SETTINGS_FILE"); file && *file) return file;
  if (const char* config = getenv("XDG_CONFIG_HOME"); config && *config)
    return std::filesystem::path(config) / "zembravaru" / "settings.json";
  if (const char* home = getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / "zembravaru" / "settings.json";
  return {};
}

BuildSettings BuildSettings::load(const std::function<const char*(const char*)>& getenv,
                                  std::vector<std::string>* warnings) {
  BuildSettings s = compiledDefaults();
  auto file = defaultSettingsFile(getenv);
  std::error_code ec;
  // The error_code overload returns false instead of throwing when the path cannot be examined, so
  // loading goes on as if there were no file.
  if (!file.empty() && std::filesystem::exists(file, ec)) {
    auto bytes = platform::files::read(file);
    auto parsed = bytes ? platform::parseJson(*bytes) : std::nullopt;
    // Unreadable bytes, malformed JSON and valid JSON of another kind, such as an array, all end
    // here: one warning, and nothing from the file is used.
    if (!parsed || !parsed->is_object()) {
      if (warnings) warnings->push_back("settings file " + file.string() + " is not a JSON object; ignored");
    } else {
      // Pairs a JSON key with a pointer to the member it fills, so a further text setting needs
      // only a row. Keys in the file that neither table lists are skipped without a warning.
      struct Key {
        const char* name;
        std::string BuildSettings::*field;
      } keys[] = {{"content_server", &BuildSettings::contentServerURL},
                  {"content_server_https", &BuildSettings::contentServerSecureURL},
                  {"app_code", &BuildSettings::appCode},
                  {"ca_file", &BuildSettings::caFile},
                  {"map_tiles", &BuildSettings::mapTilesURL},
                  {"twitter_key", &BuildSettings::twitterConsumerKey},
                  {"twitter_secret", &BuildSettings::twitterConsumerSecret},
                  {"facebook_app_id", &BuildSettings::facebookAppID},
                  {"digest_fan_wall", &BuildSettings::fanWallDigestKey},
                  {"digest_comment_prefix", &BuildSettings::commentDigestPrefix},
                  {"digest_comment_middle", &BuildSettings::commentDigestMiddle},
                  {"digest_going_prefix", &BuildSettings::goingDigestPrefix},
                  {"digest_going_middle", &BuildSettings::goingDigestMiddle},
                  {"shortener_url", &BuildSettings::shortenerURL},
                  {"shortener_login", &BuildSettings::shortenerLogin},
                  {"shortener_key", &BuildSettings::shortenerKey},
                  {"flickr_rest_url", &BuildSettings::flickrRestURL},
                  {"flickr_photo_host", &BuildSettings::flickrPhotoHostURL},
                  {"picasa_feed_url", &BuildSettings::picasaFeedURL},
                  {"flickr_api_key", &BuildSettings::flickrAPIKey},
                  {"flickr_second_api_key", &BuildSettings::flickrSecondAPIKey},
                  {"news_feed_url", &BuildSettings::newsFeedFrontPageURL},
                  {"news_feed_search_url", &BuildSettings::newsFeedSearchURL},
                  {"news_search_api_url", &BuildSettings::newsSearchApiURL},
                  {"twitter_search_url", &BuildSettings::twitterSearchURL}};
      // These fields are optional, hence a second pointer type. A "" from the file leaves the
      // field set but empty, which differs from the unset state an absent key leaves.
      struct ServiceKey {
        const char* name;
        std::optional<std::string> BuildSettings::*field;
      } services[] = {{"express_checkout_url", &BuildSettings::expressCheckoutURL},
                      {"paypal_pages_url", &BuildSettings::payPalPagesURL},
                      {"paypal_payments_url", &BuildSettings::payPalPaymentsURL},
                      {"card_gateway_url", &BuildSettings::cardGatewayURL},
                      {"google_checkout_host", &BuildSettings::googleCheckoutHost}};
      // One reading for both tables: only the field's type differs.
      auto read = [&](const auto& table) {
        for (const auto& key : table) {
          const platform::Value* v = platform::find(*parsed, key.name);
          if (!v) continue;
          // A value of another type, such as 12345 for "app_code", keeps the default and costs one
          // warning naming only the key; the remaining keys are still read.
          if (v->is_string())
            s.*key.field = v->get<std::string>();
          else if (warnings)
            warnings->push_back(std::string("settings file key \"") + key.name + "\" is not a text; ignored");
        }
      };
      read(services);
      read(keys);
    }
  }
  // Must follow the file, since the last write wins. The digest pieces, the Flickr REST and photo
  // host addresses and the Picasa feed have no variable and come from the file alone.
  take(s.contentServerURL, getenv("ZV_CONTENT_SERVER"));
  take(s.contentServerSecureURL, getenv("ZV_CONTENT_SERVER_HTTPS"));
  take(s.appCode, getenv("ZV_APP_CODE"));
  take(s.caFile, getenv("ZV_CA_FILE"));
  take(s.mapTilesURL, getenv("ZV_MAP_TILES"));
  take(s.twitterConsumerKey, getenv("ZV_TWITTER_KEY"));
  take(s.twitterConsumerSecret, getenv("ZV_TWITTER_SECRET"));
  take(s.facebookAppID, getenv("ZV_FACEBOOK_APP_ID"));
  take(s.shortenerURL, getenv("ZV_SHORTENER_URL"));
  take(s.shortenerLogin, getenv("ZV_SHORTENER_LOGIN"));
  take(s.shortenerKey, getenv("ZV_SHORTENER_KEY"));
  take(s.flickrAPIKey, getenv("ZV_FLICKR_API_KEY"));
  take(s.flickrSecondAPIKey, getenv("ZV_FLICKR_SECOND_API_KEY"));
  take(s.newsFeedFrontPageURL, getenv("ZV_NEWS_FEED_URL"));
  take(s.newsFeedSearchURL, getenv("ZV_NEWS_FEED_SEARCH_URL"));
  take(s.newsSearchApiURL, getenv("ZV_NEWS_SEARCH_API_URL"));
  take(s.twitterSearchURL, getenv("ZV_TWITTER_SEARCH_URL"));
  // The same rule as take for optional fields: an empty variable is skipped, so only the file can
  // mark a service as not offered.
  auto takeService = [&](std::optional<std::string>& field, const char* name) {
    if (const char* value = getenv(name); value && *value) field = value;
  };
  takeService(s.expressCheckoutURL, "ZV_EXPRESS_CHECKOUT_URL");
  takeService(s.payPalPagesURL, "ZV_PAYPAL_PAGES_URL");
  takeService(s.payPalPaymentsURL, "ZV_PAYPAL_PAYMENTS_URL");
  takeService(s.cardGatewayURL, "ZV_CARD_GATEWAY_URL");
  takeService(s.googleCheckoutHost, "ZV_GOOGLE_CHECKOUT_HOST");
  // Checked once both layers are in, so the warning concerns the address that won. The address
  // stays in the record even when it is unusable.
  if (!s.mapTilesURL.empty() && !MapTileLoader::isTileAddress(s.mapTilesURL) && warnings)
    warnings->push_back("the map tile address is not an http(s) address with {z}, {x} and {y}; maps show no tiles");
  s.contentServerURL = withoutTrailingSlash(s.contentServerURL);
  s.contentServerSecureURL = withoutTrailingSlash(s.contentServerSecureURL);
  // The news clients put their paths after these bases.
  for (auto* base : {&s.newsFeedFrontPageURL, &s.newsFeedSearchURL, &s.newsSearchApiURL, &s.twitterSearchURL})
    *base = withoutTrailingSlash(*base);
  return s;
}

// The copy is made under the lock, so a caller may keep using it after another thread replaces the
// record.
BuildSettings BuildSettings::current() {
  std::lock_guard lock(currentMutex());
  return currentSlot();
}

// Trims only the two content server bases; a record made by hand should bring its news bases
// without trailing slashes. Nothing reaches the subsystems until apply is called.
void BuildSettings::setCurrent(BuildSettings settings) {
  settings.contentServerURL = withoutTrailingSlash(settings.contentServerURL);
  settings.contentServerSecureURL = withoutTrailingSlash(settings.contentServerSecureURL);
  std::lock_guard lock(currentMutex());
  currentSlot() = std::move(settings);
}

void BuildSettings::apply() const {
  ContentRequest::setBaseAddress(contentServerURL);
  // An empty code registers nothing, so it does not remove one registered by an earlier apply.
  if (!appCode.empty()) platform::UserDefaults::standard().registerDefaults({{"app_code", appCode}});
  platform::UrlConnection::setCaFile(caFile);
  // Set on each call, so a record without a usable address also takes away the tiles of an earlier
  // one.
  platform::MapView::setDefaultTileSource(MapTileLoader::create(mapTilesURL));
  auto& social = SocialSettings::shared();
  // Plain assignment, unlike keep below: empty identifiers clear those of an earlier record.
  social.twitterConsumerKey = twitterConsumerKey;
  social.twitterConsumerSecret = twitterConsumerSecret;
  social.facebookAppID = facebookAppID;
  // A settings record made by hand (not by load) leaves the protocol's pieces as they were.
  auto keep = [](std::string& field, const std::string& value) {
    if (!value.empty()) field = value;
  };
  keep(social.fanWallDigestKey, fanWallDigestKey);
  keep(social.commentDigestPrefix, commentDigestPrefix);
  keep(social.commentDigestMiddle, commentDigestMiddle);
  keep(social.goingDigestPrefix, goingDigestPrefix);
  keep(social.goingDigestMiddle, goingDigestMiddle);
  social.shortenerBaseURL = shortenerURL;
  social.shortenerLogin = shortenerLogin;
  social.shortenerKey = shortenerKey;
}

}  // namespace zv
