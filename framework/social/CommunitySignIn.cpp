/*
 * Signs a user in for community posts through Facebook or Twitter, and sends and looks up those
 * posts. A sheet offers the two services; the choice leads to the host's Facebook login or a
 * Twitter client, and both paths fill the same identity fields and end in the host's
 * communitySignedIn. The user type and id are worked out from those fields, the digests from ids
 * passed in. The free functions need no sign-in object: one posts a form and sorts the reply into
 * an outcome, another fetches a list and reports whether a given comment is in it.
 */
#include "framework/social/CommunitySignIn.h"

#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/shell/ContainerModalRouting.h"
#include "framework/social/AMSharing.h"
#include "framework/social/SocialSettings.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

namespace zv {

std::shared_ptr<CommunitySignIn> CommunitySignIn::create(std::weak_ptr<CommunitySignInHost> host, Form form) {
  // Goes through make_shared because makeSheet calls shared_from_this, which throws when no
  // shared_ptr owns the object.
  return std::make_shared<CommunitySignIn>(std::move(host), form);
}

CommunitySignIn::CommunitySignIn(std::weak_ptr<CommunitySignInHost> host, Form form)
    : host_(std::move(host)), form_(form) {}

CommunitySignIn::~CommunitySignIn() { dismissSheet(); }

// Copies who is signed in and nothing else: the host, the form, an open sheet and the Twitter
// client stay with each object.
void CommunitySignIn::takeIdentity(const CommunitySignIn& from) {
  m_loggedIn = from.m_loggedIn;
  m_strFBID = from.m_strFBID;
  m_strTID = from.m_strTID;
  m_strName = from.m_strName;
}

void CommunitySignIn::showSignInSheet(const std::shared_ptr<platform::BarButtonItem>& sender) {
  auto host = host_.lock();
  auto screen = host ? host->signInHostingScreen() : nullptr;
  if (!screen) return;
  makeSheet();
  const bool classic = tabBarLayout();
  // An iPad anchors the sheet to a bar button, the screen's own right one in the tab-bar layout
  // and the sender otherwise; a phone in the tab-bar layout shows it over the tab controller's
  // view. When the button or tab controller is missing, or on a phone in the other layout, the
  // last line shows it in the screen's view.
  if (platform::Device::isPad()) {
    auto item = classic ? screen->navigationItem()->rightBarButtonItem : sender;
    if (item) {
      actionSheet->showFromBarButtonItem(item, true);
      return;
    }
  } else if (classic) {
    auto parent = screen->parentViewController();
    auto tabs = parent ? parent->tabBarController() : screen->tabBarController();
    if (tabs) {
      actionSheet->showInView(tabs->view());
      return;
    }
  }
  actionSheet->showInView(screen->view());
}

void CommunitySignIn::makeSheet() {
  dismissSheet();
  // The order of the two titles must agree with kFacebookButton and kTwitterButton, by which
  // didDismissWithButtonIndex tells the choice.
  actionSheet = std::make_shared<platform::ActionSheet>(
      localizedString("Choose Login Account"), shared_from_this(), localizedString("Cancel"), "",
      std::vector<std::string>{localizedString("Facebook"), localizedString("Twitter")});
}

void CommunitySignIn::showSignInSheetFromRect(platform::Rect rect, const std::shared_ptr<platform::View>& inView) {
  if (!inView) return;
  makeSheet();
  actionSheet->showFromRect(rect, inView, true);
}

void CommunitySignIn::dismissSheet() {
  if (!actionSheet) return;
  // The member is emptied and the delegate cleared before the dismissal, so the closing sheet
  // cannot call back into this object, which may be in its destructor.
  auto sheet = std::exchange(actionSheet, nullptr);
  sheet->setDelegate(nullptr);
  if (sheet->isVisible()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
}

void CommunitySignIn::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  if (actionSheet.get() == &sheet) actionSheet.reset();
  if (buttonIndex == sheet.cancelButtonIndex) return;
  if (buttonIndex == kFacebookButton)
    signInWithFacebook();
  else if (buttonIndex == kTwitterButton)
    signInWithTwitter();
}

void CommunitySignIn::signInWithFacebook() {
  auto host = host_.lock();
  if (!host) return;
  // false: the login dialog is open; the screen's postUserCommentAfterLogin
  // brings the user back here through adoptFacebookUser.
  if (host->startFacebookLogin()) adoptFacebookUser();
}

void CommunitySignIn::adoptFacebookUser() {
  auto& defaults = platform::UserDefaults::standard();
  m_loggedIn = true;
  m_strFBID = defaults.stringForKey("facebookUserID");
  m_strName = defaults.stringForKey("facebookUserName");
  // In the Typed form one identity replaces the other. Any other form keeps the Twitter id beside
  // the Facebook one, and userType and userId then favour Facebook.
  if (form_ == Form::Typed) m_strTID.clear();
  if (auto host = host_.lock()) host->communitySignedIn(false);
}

void CommunitySignIn::signInWithTwitter() {
  auto host = host_.lock();
  if (!host) return;
  const auto& social = SocialSettings::shared();
  twitterEngine = TwitterClient::create(weak_from_this());
  twitterEngine->consumerKey = social.twitterConsumerKey;
  twitterEngine->consumerSecret = social.twitterConsumerSecret;
  auto credentials = twitterEngine->loginController();
  if (!credentials) {
    // A kept access record answered: no screen to show.
    signedInWithTwitter(twitterEngine->username(), false);
    return;
  }
  // True means the host has shown the screen itself; otherwise the hosting screen presents it by
  // way of the shell.
  if (host->presentFromHost(credentials)) return;
  if (auto screen = host->signInHostingScreen()) ContainerModalRouting::present(*screen, credentials);
}

void CommunitySignIn::signedInWithTwitter(const std::string& username, bool afterCredentialsScreen) {
  m_loggedIn = true;
  m_strTID = username;
  m_strName = username;
  if (form_ == Form::Typed) m_strFBID.clear();
  if (auto host = host_.lock()) host->communitySignedIn(afterCredentialsScreen);
}

// The Facebook id decides. With Facebook id "100" and Twitter id "ann" the type is "1" and userId
// gives "100"; with the first empty they are "2" and "ann". With neither, the type is still "2"
// and the id is empty.
std::string CommunitySignIn::userType() const { return m_strFBID.empty() ? "2" : "1"; }

std::string CommunitySignIn::userId() const { return m_strFBID.empty() ? m_strTID : m_strFBID; }

std::string CommunitySignIn::fanWallDigest(const std::string& facebookId, const std::string& twitterId) {
  // The parts are joined with no separator, so their order is part of the digest; whoever checks
  // it must join them the same way.
  return platform::md5Hex(SocialSettings::shared().fanWallDigestKey + facebookId + twitterId, false);
}

std::string CommunitySignIn::commentDigest(const std::string& userId, const std::string& userType) {
  const auto& social = SocialSettings::shared();
  return platform::md5Hex(social.commentDigestPrefix + userId + social.commentDigestMiddle + userType, true);
}

std::string CommunitySignIn::goingDigest(const std::string& userId, const std::string& userType) {
  const auto& social = SocialSettings::shared();
  return platform::md5Hex(social.goingDigestPrefix + userId + social.goingDigestMiddle + userType, true);
}

void CommunitySignIn::storeCachedTwitterOAuthData(const std::string& data, const std::string&) {
  // The record is the one AMSharing keeps, so a sign-in made here also serves sharing, and the
  // other way round.
  AMSharing::storeTwitterAuthData(data);
}

std::optional<std::string> CommunitySignIn::cachedTwitterOAuthDataForUsername(const std::string&) {
  return AMSharing::twitterAuthData();
}

void CommunitySignIn::authenticatedWithUsername(TwitterClient&, const std::string& username) {
  // True tells the host that a credentials screen was shown; the path with a kept record passes
  // false.
  signedInWithTwitter(username, true);
}

void CommunitySignIn::requestSucceeded(TwitterClient&, const std::string&) { AMSharing::showTwitterPostedAlert(); }

void CommunitySignIn::requestFailed(TwitterClient&, const std::string&, const platform::Error&) {
  AMSharing::showTwitterFailedAlert();
}

std::string communityFormBody(const std::vector<std::pair<std::string, std::string>>& fields) {
  return platform::buildQuery(fields);
}

namespace {

constexpr std::size_t kMaxServerMessageBytes = 200;

std::string trimmedLine(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Why a refusal's reply is no message a user can be shown; none when it is.
// The content type is not read: the server sends its words as text/html.
std::optional<std::string> whyNoServerMessage(const std::string& data) {
  if (!platform::isUtf8(data)) return "a reply that is not UTF-8 text";
  // The text is trimmed before the checks, so a closing line break is allowed while one in the
  // middle counts as a control character.
  std::string line = trimmedLine(data);
  if (line.empty()) return "a reply of blanks";
  if (line.size() > kMaxServerMessageBytes) return "a reply too long for a message";
  // unsigned char keeps the bytes of accented letters, 0x80 and up, from turning negative and
  // falling below 0x20.
  for (unsigned char c : line)
    if (c < 0x20 || c == 0x7f) return "a reply with control characters";
  if (line[0] == '<' || line[0] == '{' || line[0] == '[') return "a reply that is markup or data";
  return std::nullopt;
}

}  // namespace

std::string communityPostProblem(const std::string& detail) {
  std::string format = localizedString("There was a problem - %@");
  if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, detail);
  return format;
}

std::string communityPostNotSent() { return localizedString("the comment could not be sent. Please try again."); }

CommunityPostOutcome postCommunityForm(const std::string& url, const std::string& body, double timeoutSeconds) {
  platform::UrlRequest request;
  request.url = url;
  request.method = "POST";
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  request.body = body;
  request.timeout = platform::Duration(timeoutSeconds);
  // A reply to a comment is a short text; anything longer is no answer of ours.
  request.maxBodyBytes = 64 * 1024;
  auto result = platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(timeoutSeconds));
  CommunityPostOutcome outcome;
  if (result.error || !result.response) {
    outcome.cause = "no reply";
    return outcome;
  }
  int status = result.response->statusCode;
  if (status < 200 || status > 299) {
    outcome.cause = "HTTP status " + std::to_string(status);
    return outcome;
  }
  // Success is an empty body; a 2xx reply with words in it is a refusal. For instance " Name
  // missing " gives Refused with "Name missing", while {"ok":0} sets just the cause, "a reply that
  // is markup or data (8 bytes)".
  if (result.data.empty()) {
    outcome.kind = CommunityPostOutcome::Kind::Stored;
    return outcome;
  }
  if (auto why = whyNoServerMessage(result.data)) {
    outcome.cause = *why + " (" + std::to_string(result.data.size()) + " bytes)";
    return outcome;
  }
  outcome.kind = CommunityPostOutcome::Kind::Refused;
  outcome.serverText = trimmedLine(result.data);
  return outcome;
}

namespace {

// A post's field as the server may send it: a text, or a number for a
// comment of digits.
std::string postField(const platform::Value& post, const char* key) {
  const platform::Value* v = platform::find(post, key);
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return platform::stringValue(post, key);
  return "";
}

}  // namespace

std::optional<bool> communityReplyLists(const std::optional<platform::Value>& reply, const std::string& listKey,
                                        const std::string& text, const std::string& name) {
  const platform::Value* list = reply ? &*reply : nullptr;
  if (list && !listKey.empty()) {
    // With a listKey the list sits in the first element of the outer array: key "comments" finds
    // it in [{"comments":[...]}]. With an empty key the reply itself is the list.
    const platform::Value* first = list->is_array() && !list->empty() ? &(*list)[0] : nullptr;
    list = first && first->is_object() ? platform::find(*first, listKey) : nullptr;
  }
  // No value means the reply could not be read as a list, which leaves open whether the post
  // arrived; false means the list was read and lacks it.
  if (!list || !list->is_array()) return std::nullopt;
  for (const auto& post : *list)
    if (post.is_object() && postField(post, "comment") == text && postField(post, "name") == name) return true;
  return false;
}

std::shared_ptr<HttpExchange> lookUpCommunityPost(const std::string& url, const std::string& listKey,
                                                  const std::string& text, const std::string& name,
                                                  double timeoutSeconds,
                                                  std::function<void(std::optional<bool>)> done) {
  platform::UrlRequest request;
  request.url = url;
  request.timeout = platform::Duration(timeoutSeconds);
  request.deadline = platform::Duration(timeoutSeconds);
  request.maxBodyBytes = 4 * 1024 * 1024;
  return HttpExchange::start(std::move(request), [listKey, text, name, done = std::move(done)](const HttpResult& result) {
    // A failed request also gives no value, not false, so that it is not mistaken for a comment
    // that did not arrive.
    done(result.succeeded() ? communityReplyLists(ContentRequest::parseReply(result.body), listKey, text, name)
                            : std::nullopt);
  });
}

}  // namespace zv
