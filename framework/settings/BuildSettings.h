// The build's settings: the content server's base addresses, the build's own
// app code, the extra certificate authority to trust, the map tiles' address
// and the build's own social identifiers. Compiled-in
// defaults, then a settings file, then the environment; the runner may
// override them from its flags. One current set per process.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct BuildSettings {
  std::string contentServerURL;        // http base, no trailing "/"
  std::string contentServerSecureURL;  // https base, for the strings bundle
  std::string appCode;                 // empty: the preview build, which has none
  std::string caFile;                  // PEM of an extra authority; empty: the system's
  std::string mapTilesURL;             // tile address with {z}, {x} and {y}; empty: maps show a grid
  // The build's own Twitter consumer pair and Facebook application id, which
  // stand wherever a business brings none of its own. Empty unless set; they
  // are secrets of the build, so nothing prints them.
  std::string twitterConsumerKey;
  std::string twitterConsumerSecret;
  std::string facebookAppID;
  // The fixed pieces of the community posts' digests (SocialSettings has
  // their defaults); the content server must hold the same.
  std::string fanWallDigestKey;
  std::string commentDigestPrefix;
  std::string commentDigestMiddle;
  std::string goingDigestPrefix;
  std::string goingDigestMiddle;
  // The link shortener's base address, account login and API key (the key
  // is a secret of the build: nothing prints it). Empty: links are shared
  // long.
  std::string shortenerURL;
  std::string shortenerLogin;
  std::string shortenerKey;
  // The album tabs' services: the photo service's REST base, its photo host
  // ("{farm}" for the farm number) and the album feeds' base; and the photo
  // service's API key with the second key tried once (secrets, never logged).
  std::string flickrRestURL;
  std::string flickrPhotoHostURL;
  std::string picasaFeedURL;
  std::string flickrAPIKey;
  std::string flickrSecondAPIKey;
  // The news tab's services: the news feed's front page (plain HTTP) and
  // keyword search (HTTPS), the news search API and the Twitter search.
  // They default to the real services.
  std::string newsFeedFrontPageURL;
  std::string newsFeedSearchURL;
  std::string newsSearchApiURL;
  std::string twitterSearchURL;
  // The payment services the app pays through. Unset: each service's own
  // address (live or sandbox, as the environment in use); set: that address
  // in every environment; set empty (the settings file's ""): the service is
  // not offered. Express Checkout's merchant API endpoint, PayPal's pages
  // where the buyer approves (Express Checkout's checkout page and the
  // payment library's), the payment library's service, the card gateway's
  // endpoint and the Google Checkout host ("host[:port]").
  std::optional<std::string> expressCheckoutURL;
  std::optional<std::string> payPalPagesURL;
  std::optional<std::string> payPalPaymentsURL;
  std::optional<std::string> cardGatewayURL;
  std::optional<std::string> googleCheckoutHost;

  static constexpr const char* kDefaultNewsFeedFrontPageURL = "http://news.google.com";
  static constexpr const char* kDefaultNewsFeedSearchURL = "https://news.google.com";
  static constexpr const char* kDefaultNewsSearchApiURL = "https://ajax.googleapis.com";
  static constexpr const char* kDefaultTwitterSearchURL = "http://search.twitter.com";

  static BuildSettings compiledDefaults();
  // Settings file: $ZV_SETTINGS_FILE, else $XDG_CONFIG_HOME (or ~/.config)/zembravaru/settings.json.
  static std::filesystem::path defaultSettingsFile(const std::function<const char*(const char*)>& getenv);
  // Defaults, then the file's keys ("content_server", "content_server_https",
  // "app_code", "ca_file", "map_tiles", "twitter_key", "twitter_secret",
  // "facebook_app_id", "digest_fan_wall", "digest_comment_prefix",
  // "digest_comment_middle", "digest_going_prefix", "digest_going_middle",
  // "shortener_url", "shortener_login", "shortener_key", "flickr_rest_url",
  // "flickr_photo_host", "picasa_feed_url", "flickr_api_key",
  // "flickr_second_api_key", "news_feed_url", "news_feed_search_url",
  // "news_search_api_url", "twitter_search_url", "express_checkout_url",
  // "paypal_pages_url", "paypal_payments_url", "card_gateway_url",
  // "google_checkout_host"), then ZV_CONTENT_SERVER, ZV_CONTENT_SERVER_HTTPS,
  // ZV_APP_CODE, ZV_CA_FILE, ZV_MAP_TILES, ZV_TWITTER_KEY, ZV_TWITTER_SECRET,
  // ZV_FACEBOOK_APP_ID, ZV_SHORTENER_URL, ZV_SHORTENER_LOGIN, ZV_SHORTENER_KEY,
  // ZV_FLICKR_API_KEY, ZV_FLICKR_SECOND_API_KEY, ZV_NEWS_FEED_URL,
  // ZV_NEWS_FEED_SEARCH_URL, ZV_NEWS_SEARCH_API_URL, ZV_TWITTER_SEARCH_URL,
  // ZV_EXPRESS_CHECKOUT_URL,
  // ZV_PAYPAL_PAGES_URL, ZV_PAYPAL_PAYMENTS_URL, ZV_CARD_GATEWAY_URL,
  // ZV_GOOGLE_CHECKOUT_HOST. A missing
  // file is no error; problems with an unreadable one, and a tile address
  // that is not usable, are added to warnings (values are never quoted).
  static BuildSettings load(const std::function<const char*(const char*)>& getenv,
                            std::vector<std::string>* warnings = nullptr);

  static BuildSettings current();
  static void setCurrent(BuildSettings settings);

  // Gives the screens' content requests the base address, registers the app
  // code as user defaults "app_code" (when there is one), trusts the CA
  // file for HTTPS, gives maps their tiles (none without a usable address)
  // and the social clients the build's identifiers (SocialSettings).
  void apply() const;

  // base + path, for both bases.
  std::string url(const std::string& path) const { return contentServerURL + path; }
  std::string secureURL(const std::string& path) const { return contentServerSecureURL + path; }
};

}  // namespace zv
