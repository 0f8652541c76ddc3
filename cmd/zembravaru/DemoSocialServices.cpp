#include "cmd/zembravaru/DemoSocialServices.h"

#include <iostream>

#include "framework/social/OAuthSigner.h"
#include "framework/social/SocialSettings.h"
#include "platform/foundation/Url.h"

namespace zvdemo {
namespace {

using zvserver::RecordedRequest;
using zvserver::Reply;

Reply demoFormReply(const std::vector<std::pair<std::string, std::string>>& pairs) {
  return Reply{200, "application/x-www-form-urlencoded", platform::buildQuery(pairs)};
}

Reply demoTwitterRefusal(int status, int code, const std::string& message) {
  return Reply{status, "application/json",
               "{\"errors\":[{\"code\":" + std::to_string(code) + ",\"message\":\"" + message + "\"}]}"};
}

Reply demoRedirect(const std::string& location) {
  Reply reply{302, "text/html", ""};
  reply.headers.emplace_back("Location", location);
  return reply;
}

// A page that waits for the person, with the one link that approves.
Reply demoApprovalPage(const std::string& title, std::string approveHref, const std::string& linkText) {
  for (std::size_t at = approveHref.find('&'); at != std::string::npos; at = approveHref.find('&', at + 5))
    approveHref.replace(at, 1, "&amp;");
  return Reply{200, "text/html",
               "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1><p><a href=\"" +
                   approveHref + "\">" + linkText + "</a></p></body></html>"};
}

}  // namespace

DemoSocialServices::DemoSocialServices(zvserver::ContentServer& server, const std::filesystem::path& fixturesDir)
    : server_(server) {
  auto imitations = fixturesDir / "imitations";
  server_.mount("/graph", imitations / "facebook-graph");
  server_.mount("/twitter", imitations / "twitter");
  server_.setHandler("/twitter", [this](const RecordedRequest& r) { return twitter(r); });
  server_.setHandler("/facebook", [this](const RecordedRequest& r) { return facebookDialog(r); });
}

void DemoSocialServices::fillIdentifiers(zv::BuildSettings& settings) {
  if (settings.twitterConsumerKey.empty() || settings.twitterConsumerSecret.empty()) {
    settings.twitterConsumerKey = kConsumerKey;
    settings.twitterConsumerSecret = kConsumerSecret;
  }
  if (settings.facebookAppID.empty()) settings.facebookAppID = kFacebookAppID;
}

void DemoSocialServices::pointClients() const {
  auto& social = zv::SocialSettings::shared();
  social.twitterBaseURL = server_.httpsBaseUrl() + "/twitter";
  social.facebookGraphURL = server_.httpsBaseUrl() + "/graph";
  social.facebookDialogURL = server_.httpsBaseUrl() + "/facebook";
}

bool DemoSocialServices::verify(const RecordedRequest& request, std::map<std::string, std::string>& protocol) {
  auto header = request.header("Authorization");
  if (!header) return false;
  zv::OAuthParams sent = zv::OAuthSigner::parseAuthorizationHeader(*header);
  std::string signature;
  zv::OAuthParams signedParams = request.form;
  for (const auto& [name, value] : sent) {
    if (name == "oauth_signature") {
      signature = value;
      continue;
    }
    protocol[name] = value;
    signedParams.emplace_back(name, value);
  }
  const auto& social = zv::SocialSettings::shared();
  if (protocol["oauth_consumer_key"] != social.twitterConsumerKey || protocol["oauth_signature_method"] != "HMAC-SHA1" ||
      protocol["oauth_nonce"].empty() || signature.empty())
    return false;
  std::string tokenSecret;
  if (!nonces_.insert(protocol["oauth_nonce"]).second) return false;
  if (!protocol["oauth_token"].empty()) {
    auto it = tokenSecrets_.find(protocol["oauth_token"]);
    if (it == tokenSecrets_.end()) return false;
    tokenSecret = it->second;
  }
  std::string url =
      std::string(request.secure ? "https" : "http") + "://" + request.header("Host").value_or("") + request.path;
  if (!request.query.empty()) url += "?" + platform::buildQuery(request.query);
  std::string base = zv::OAuthSigner::signatureBaseString(request.method, url, signedParams);
  return zv::OAuthSigner::signature(base, social.twitterConsumerSecret, tokenSecret) == signature;
}

std::optional<Reply> DemoSocialServices::twitter(const RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  const std::string& path = request.path;
  if (path == "/twitter/oauth/authorize") {
    std::string token = request.queryValue("oauth_token").value_or("");
    if (!callbacks_.count(token)) return Reply{400, "text/html", "<p>This request token is not known.</p>"};
    if (request.queryValue("approve") == std::optional<std::string>("yes"))
      return demoRedirect(callbacks_[token] + "?oauth_token=" + token + "&oauth_verifier=" + verifiers_[token]);
    return demoApprovalPage("Authorize the app to use your account?",
                            "/twitter/oauth/authorize?oauth_token=" + token + "&approve=yes", "Authorize app");
  }
  std::map<std::string, std::string> protocol;
  if (!verify(request, protocol)) {
    std::cout << "twitter imitation: refused a request with a bad signature (" << path << ")\n";
    return demoTwitterRefusal(401, 32, "Could not authenticate you.");
  }
  std::string n = std::to_string(++issued_);
  if (path == "/twitter/oauth/request_token") {
    std::string token = "request-token-" + n;
    tokenSecrets_[token] = "request-secret-" + n;
    verifiers_[token] = "verifier-" + n;
    callbacks_[token] = protocol["oauth_callback"];
    return demoFormReply(
        {{"oauth_token", token}, {"oauth_token_secret", tokenSecrets_[token]}, {"oauth_callback_confirmed", "true"}});
  }
  if (path == "/twitter/oauth/access_token") {
    std::string requestToken = protocol["oauth_token"];
    if (!verifiers_.count(requestToken) || verifiers_[requestToken] != protocol["oauth_verifier"])
      return demoTwitterRefusal(401, 32, "Invalid verifier.");
    verifiers_.erase(requestToken);
    tokenSecrets_.erase(requestToken);
    std::string token = "404-access-token-" + n;
    tokenSecrets_[token] = "access-secret-" + n;
    accessTokens_.insert(token);
    return demoFormReply({{"oauth_token", token},
                          {"oauth_token_secret", tokenSecrets_[token]},
                          {"user_id", "404"},
                          {"screen_name", kTwitterScreenName}});
  }
  if (path == "/twitter/1.1/statuses/update.json") {
    if (!accessTokens_.count(protocol["oauth_token"])) return demoTwitterRefusal(401, 89, "Invalid or expired token.");
    std::cout << "twitter imitation: status with a verified signature: " << request.formValue("status").value_or("")
              << "\n";
    return std::nullopt;  // the fixture answers
  }
  return std::nullopt;
}

std::optional<Reply> DemoSocialServices::facebookDialog(const RecordedRequest& request) {
  if (request.path != "/facebook/dialog/oauth") return std::nullopt;
  std::string redirectUri = request.queryValue("redirect_uri").value_or("");
  if (redirectUri.empty()) return Reply{400, "text/html", "<p>Invalid request.</p>"};
  if (request.queryValue("approve") == std::optional<std::string>("yes"))
    return demoRedirect(redirectUri + "#access_token=" + kFacebookToken + "&expires_in=5184000");
  return demoApprovalPage("Log in to use your account with the app",
                          "/facebook/dialog/oauth?" + platform::buildQuery(request.query) + "&approve=yes", "Log In");
}

}  // namespace zvdemo
