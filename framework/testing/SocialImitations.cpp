/*
 * Plays both social services by answering requests from handlers on the server. A handler returns
 * either its own reply or std::nullopt, which for a status update leaves the answer to the
 * fixture. The Twitter side is a chain: a request token is issued with a secret, a verifier and a
 * callback, the authorisation page sends the verifier to that callback, and the exchange trades
 * both for the access token a status update must carry. That state is guarded by one mutex, while
 * the answers are atomics a test can change between requests.
 */
#include "framework/testing/SocialImitations.h"

#include <algorithm>

#include "framework/social/OAuthSigner.h"
#include "framework/social/SocialSettings.h"
#include "platform/foundation/Url.h"

namespace zvtest {
namespace {

using zvserver::RecordedRequest;
using zvserver::Reply;

Reply socialFormReply(const std::vector<std::pair<std::string, std::string>>& pairs) {
  return Reply{200, "application/x-www-form-urlencoded", platform::buildQuery(pairs)};
}

// The message goes into the JSON unescaped, so it must hold no quotes or backslashes.
Reply twitterRefusal(int status, int code, const std::string& message) {
  return Reply{status, "application/json",
               "{\"errors\":[{\"code\":" + std::to_string(code) + ",\"message\":\"" + message + "\"}]}"};
}

Reply socialRedirect(const std::string& location) {
  Reply reply{302, "text/html", ""};
  reply.headers.emplace_back("Location", location);
  return reply;
}

// A page that waits for the person, with the one link that approves.
Reply approvalPage(const std::string& title, std::string approveHref, const std::string& linkText) {
  // The search resumes five characters on, past the whole entity just written, or it would find
  // that entity's own ampersand for ever. "a=1&b=2" becomes "a=1&amp;b=2".
  for (std::size_t at = approveHref.find('&'); at != std::string::npos; at = approveHref.find('&', at + 5)) {
    approveHref.replace(at, 1, "&amp;");
  }
  return Reply{200, "text/html",
               "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1><a href=\"" + approveHref +
                   "\">" + linkText + "</a></body></html>"};
}

}  // namespace

SocialImitations::SocialImitations(zvserver::ContentServer& server, const std::filesystem::path& imitationsDir,
                                   Identifiers ids, Answer answer)
    : server_(server), ids_(std::move(ids)), twitterAnswer_(answer), facebookAnswer_(answer) {
  server_.mount("/graph", imitationsDir / "facebook-graph");
  server_.mount("/twitter", imitationsDir / "twitter");
  // Both handlers capture this, so no request may reach them once the object is gone.
  server_.setHandler("/twitter", [this](const RecordedRequest& r) { return twitter(r); });
  server_.setHandler("/facebook", [this](const RecordedRequest& r) { return facebookDialog(r); });
}

// Const for this object, yet it writes the shared settings, which keep these addresses after the
// object has gone unless they are reset.
void SocialImitations::pointClients() const {
  auto& settings = zv::SocialSettings::shared();
  settings.twitterBaseURL = server_.httpsBaseUrl() + "/twitter";
  settings.facebookGraphURL = server_.httpsBaseUrl() + "/graph";
  settings.facebookDialogURL = server_.httpsBaseUrl() + "/facebook";
}

// Returns a copy made under the lock, as the server's thread may be appending meanwhile.
std::vector<std::string> SocialImitations::verifiedStatuses() const {
  std::lock_guard lock(mutex_);
  return statuses_;
}

// Computes the signature afresh from the request as it arrived and compares it with the one sent.
// protocol receives the header's other parameters for twitter() to read, and may be partly filled
// even when the result is false.
bool SocialImitations::verify(const RecordedRequest& request, std::map<std::string, std::string>& protocol) {
  auto header = request.header("Authorization");
  if (!header) return false;
  zv::OAuthParams sent = zv::OAuthSigner::parseAuthorizationHeader(*header);
  std::string signature;
  zv::OAuthParams signedParams = request.form;
  for (const auto& [name, value] : sent) {
    // A signature cannot cover itself, so it is kept out of the signed parameters.
    if (name == "oauth_signature") {
      signature = value;
      continue;
    }
    protocol[name] = value;
    signedParams.emplace_back(name, value);
  }
  // Looking up an absent parameter adds it as an empty string, so missing and empty ones are
  // refused alike.
  if (protocol["oauth_consumer_key"] != ids_.consumerKey || protocol["oauth_signature_method"] != "HMAC-SHA1" ||
      protocol["oauth_timestamp"].empty() || protocol["oauth_nonce"].empty() || signature.empty()) {
    return false;
  }
  std::string tokenSecret;
  {
    std::lock_guard lock(mutex_);
    // The nonce is spent here, before the signature is compared, so a request that fails further
    // down still needs a new one when repeated.
    if (!nonces_.insert(protocol["oauth_nonce"]).second) return false;
    // A request for a first token carries none yet, and is checked with an empty token secret.
    if (!protocol["oauth_token"].empty()) {
      auto it = tokenSecrets_.find(protocol["oauth_token"]);
      if (it == tokenSecrets_.end()) return false;
      tokenSecret = it->second;
    }
  }
  // The address the client signed, as this request reached us.
  std::string url =
      std::string(request.secure ? "https" : "http") + "://" + request.header("Host").value_or("") + request.path;
  // Query parameters are signed as part of the address, whereas form fields went into signedParams
  // above.
  if (!request.query.empty()) url += "?" + platform::buildQuery(request.query);
  std::string base = zv::OAuthSigner::signatureBaseString(request.method, url, signedParams);
  return zv::OAuthSigner::signature(base, ids_.consumerSecret, tokenSecret) == signature;
}

std::optional<Reply> SocialImitations::twitter(const RecordedRequest& request) {
  const std::string& path = request.path;
  // The person's browser opens this page without signing anything, so it is answered before
  // verify(), which all other paths must pass.
  if (path == "/twitter/oauth/authorize") {
    std::string token = request.queryValue("oauth_token").value_or("");
    std::string callback, verifier;
    {
      std::lock_guard lock(mutex_);
      // Testing with count() first keeps an unknown token from being added to the maps by
      // operator[].
      callback = callbacks_.count(token) ? callbacks_[token] : "";
      verifier = verifiers_.count(token) ? verifiers_[token] : "";
    }
    if (callback.empty()) return Reply{400, "text/html", "<p>This request token is not known.</p>"};
    // The approving link wins over the set answer, so following it works while that is still
    // StayOnPage.
    Answer answer =
        request.queryValue("approve") == std::optional<std::string>("yes") ? Answer::Approve : twitterAnswer_.load();
    switch (answer) {
      case Answer::Approve:
        return socialRedirect(callback + "?oauth_token=" + token + "&oauth_verifier=" + verifier);
      case Answer::Deny:
        return socialRedirect(callback + "?denied=" + token);
      case Answer::StayOnPage:
        return approvalPage("Authorize the app to use your account?",
                            "/twitter/oauth/authorize?oauth_token=" + token + "&approve=yes", "Authorize app");
      case Answer::ServerError:
        return Reply{500, "text/html", "<p>Something is technically wrong.</p>"};
    }
  }

  std::map<std::string, std::string> protocol;
  if (!verify(request, protocol)) {
    ++rejected_;
    tell("twitter imitation: refused a request with a bad signature (" + path + ")");
    return twitterRefusal(401, 32, "Could not authenticate you.");
  }
  // Taken only now because verify() locks the same mutex, which is not recursive.
  std::lock_guard lock(mutex_);
  // Counts every verified request, not just tokens: if the first asks for a token and the second
  // exchanges it, they yield request-token-1 and an access token ending in 2.
  std::string n = std::to_string(++issued_);
  if (path == "/twitter/oauth/request_token") {
    // Refusals from here on leave rejected_ alone, as the signature was good.
    if (protocol["oauth_callback"].empty()) return twitterRefusal(401, 32, "Callback missing.");
    std::string token = "request-token-" + n;
    tokenSecrets_[token] = "request-secret-" + n;
    verifiers_[token] = "verifier-" + n;
    callbacks_[token] = protocol["oauth_callback"];
    return socialFormReply(
        {{"oauth_token", token}, {"oauth_token_secret", tokenSecrets_[token]}, {"oauth_callback_confirmed", "true"}});
  }
  if (path == "/twitter/oauth/access_token") {
    std::string requestToken = protocol["oauth_token"];
    if (verifiers_.count(requestToken) == 0 || verifiers_[requestToken] != protocol["oauth_verifier"]) {
      return twitterRefusal(401, 32, "Invalid verifier.");
    }
    // A request token can be exchanged once: with its secret gone, verify() refuses any further
    // request that carries it.
    verifiers_.erase(requestToken);
    tokenSecrets_.erase(requestToken);
    std::string token = ids_.twitterUserId + "-access-token-" + n;
    tokenSecrets_[token] = "access-secret-" + n;
    accessTokens_.insert(token);
    return socialFormReply({{"oauth_token", token},
                            {"oauth_token_secret", tokenSecrets_[token]},
                            {"user_id", ids_.twitterUserId},
                            {"screen_name", ids_.twitterScreenName}});
  }
  if (path == "/twitter/1.1/statuses/update.json") {
    // A request token has a secret too and so passes verify(); this check is what stops it from
    // posting.
    if (accessTokens_.count(protocol["oauth_token"]) == 0) return twitterRefusal(401, 89, "Invalid or expired token.");
    std::string status = request.formValue("status").value_or("");
    // Compares with every earlier status, not just the last. A missing status counts as empty, so
    // a second one is a duplicate.
    if (std::find(statuses_.begin(), statuses_.end(), status) != statuses_.end()) {
      return twitterRefusal(403, 187, "Status is a duplicate.");
    }
    statuses_.push_back(status);
    // The mutex is still held here, so the observer must not call verifiedStatuses(), which would
    // wait on it for ever.
    tell("twitter imitation: status with a verified signature: " + status);
    return std::nullopt;  // the fixture answers
  }
  return std::nullopt;
}

// Takes no lock, since it reads only atomics and the constant identifiers.
std::optional<Reply> SocialImitations::facebookDialog(const RecordedRequest& request) {
  if (request.path != "/facebook/dialog/oauth") return std::nullopt;
  std::string redirectUri = request.queryValue("redirect_uri").value_or("");
  if (request.queryValue("client_id") != std::optional<std::string>(ids_.facebookAppID) || redirectUri.empty()) {
    return Reply{400, "text/html", "<p>Invalid application id.</p>"};
  }
  Answer answer =
      request.queryValue("approve") == std::optional<std::string>("yes") ? Answer::Approve : facebookAnswer_.load();
  switch (answer) {
    case Answer::Approve: {
      std::string fragment = "access_token=" + ids_.facebookToken;
      // Loaded once so that the value tested is the value sent. The default adds
      // "&expires_in=5184000"; zero or less adds nothing.
      if (long e = facebookExpiresIn_.load(); e > 0) fragment += "&expires_in=" + std::to_string(e);
      return socialRedirect(redirectUri + "#" + fragment);
    }
    case Answer::Deny:
      return socialRedirect(redirectUri + "?error_reason=user_denied&error=access_denied");
    case Answer::StayOnPage:
      // The whole query is repeated in the link, so that the follow-up request passes the
      // client_id and redirect_uri checks again.
      return approvalPage("Log in to use your account with the app",
                          "/facebook/dialog/oauth?" + platform::buildQuery(request.query) + "&approve=yes", "Log In");
    case Answer::ServerError:
      return Reply{500, "text/html", "<p>Sorry, something went wrong.</p>"};
  }
  return std::nullopt;
}

}  // namespace zvtest
