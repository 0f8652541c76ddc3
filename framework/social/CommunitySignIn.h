// Who is posting from a community screen (fan wall, wall of posts, events):
// the account the user picked on the "Choose Login Account" sheet, signed in
// through the Facebook session or the Twitter client, and the request
// digests by which the content server accepts a post as the app's. Each
// posting screen owns one; a screen starts signed out and stays signed in
// for its life. The Twitter access record lives in the secure store only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/content/HttpExchange.h"
#include "framework/social/TwitterClient.h"
#include "platform/foundation/Error.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"

namespace platform {
class BarButtonItem;
class ViewController;
}  // namespace platform

namespace zv {

// The posting screen's side of a sign-in.
class CommunitySignInHost {
 public:
  virtual ~CommunitySignInHost() = default;
  // The screen the sheet and the credentials screen show over: the page that
  // hosts an embedded wall, else the posting screen itself.
  virtual std::shared_ptr<platform::ViewController> signInHostingScreen() = 0;
  // The screen's Facebook login (ViewControllerExtension::loginUserToFacebook):
  // true when a login is open and the user id is known.
  virtual bool startFacebookLogin() = 0;
  // Signed in; the screen goes on with the post the user asked for.
  // afterCredentialsScreen: the Twitter screen was shown and is closing.
  virtual void communitySignedIn(bool afterCredentialsScreen) = 0;
  // A modal screen from an embedded wall goes up from its host page;
  // false leaves it to the app shell and the posting screen.
  virtual bool presentFromHost(const std::shared_ptr<platform::ViewController>& screen) {
    (void)screen;
    return false;
  }
};

class CommunitySignIn : public TwitterClientDelegate,
                        public platform::ActionSheetDelegate,
                        public std::enable_shared_from_this<CommunitySignIn> {
 public:
  // How an account enters the identity: the fan wall keeps whatever it
  // held of the other account's id; the typed form (wall posts, events)
  // clears it.
  enum class Form { FanWall, Typed };
  // Sheet buttons.
  enum SheetButton { kFacebookButton = 0, kTwitterButton = 1 };

  static std::shared_ptr<CommunitySignIn> create(std::weak_ptr<CommunitySignInHost> host, Form form);
  CommunitySignIn(std::weak_ptr<CommunitySignInHost> host, Form form);
  ~CommunitySignIn() override;

  bool m_loggedIn = false;
  std::string m_strFBID;
  std::string m_strTID;
  std::string m_strName;
  std::shared_ptr<TwitterClient> twitterEngine;
  std::shared_ptr<platform::ActionSheet> actionSheet;

  // The identity of another screen (a wall handing it to its replies).
  void takeIdentity(const CommunitySignIn& from);

  // The "Choose Login Account" sheet. sender: the bar button that asked,
  // which a tablet in the grid layout shows it from.
  void showSignInSheet(const std::shared_ptr<platform::BarButtonItem>& sender = nullptr);
  // The same sheet opened from a rectangle of a view (a button inside a row).
  void showSignInSheetFromRect(platform::Rect rect, const std::shared_ptr<platform::View>& inView);
  // The screen's view is going: a visible sheet goes without a word.
  void dismissSheet();
  void signInWithFacebook();
  void signInWithTwitter();
  // A Facebook login ended well (the screen's postUserCommentAfterLogin):
  // the identity is the stored Facebook user.
  void adoptFacebookUser();

  // Typed form: "1" and the Facebook id when that id is non-empty, else "2"
  // and the Twitter id.
  std::string userType() const;
  std::string userId() const;

  // The request digests: 32 hex digits of MD5 over the UTF-8 bytes of the
  // endpoint's pieces joined (settings give the fixed ones).
  // fan_wall_post.php: key, Facebook id, Twitter id; lower case.
  static std::string fanWallDigest(const std::string& facebookId, const std::string& twitterId);
  // comment_post.php: prefix, user_id, middle, user_type; upper case.
  static std::string commentDigest(const std::string& userId, const std::string& userType);
  // going_post.php: prefix, user_id, middle, user_type; upper case.
  static std::string goingDigest(const std::string& userId, const std::string& userType);
  std::string fanWallDigest() const { return fanWallDigest(m_strFBID, m_strTID); }
  std::string commentDigest() const { return commentDigest(userId(), userType()); }
  std::string goingDigest() const { return goingDigest(userId(), userType()); }

  void didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) override;

  void storeCachedTwitterOAuthData(const std::string& data, const std::string& username) override;
  std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) override;
  void authenticatedWithUsername(TwitterClient&, const std::string& username) override;
  void requestSucceeded(TwitterClient&, const std::string& connectionIdentifier) override;
  void requestFailed(TwitterClient&, const std::string& connectionIdentifier, const platform::Error& error) override;

 private:
  void makeSheet();
  void signedInWithTwitter(const std::string& username, bool afterCredentialsScreen);

  std::weak_ptr<CommunitySignInHost> host_;
  Form form_;
};

// A community form post: every name and value percent-encoded as UTF-8
// (all but letters, digits, "-", ".", "_" and "~"), joined in the order given.
std::string communityFormBody(const std::vector<std::pair<std::string, std::string>>& fields);

// What a synchronous community post came to.
struct CommunityPostOutcome {
  enum class Kind { Stored, Refused, Failed };
  Kind kind = Kind::Failed;
  // Refused: the server's text.
  std::string serverText;
  // Failed: why, for the log (never the reply's bytes themselves).
  std::string cause;
  bool stored() const { return kind == Kind::Stored; }
};

// "There was a problem - <detail>", in the business's language: how every
// community post that was not kept is told.
std::string communityPostProblem(const std::string& detail);
// The detail for a post nothing said was kept, nor that it was not.
std::string communityPostNotSent();

// POSTs the form body to url and waits at most timeout. Only a 2xx reply
// with an empty body is stored; a 2xx reply with a short line of plain text
// is refused with it; a failed connection, a time-out, any other status and
// a reply that is no message to show (an HTML page, a JSON record, bytes
// that are not text, a text too long for an alert) fail, with the cause.
CommunityPostOutcome postCommunityForm(const std::string& url, const std::string& body, double timeoutSeconds);

// A post whose answer never came (no answer, an error status, a reply that
// says nothing) may have been kept: the same text again is first looked up
// among the posts the server lists, and sent only when they lack it, so
// that a retry does not post it twice. Every community composer does so.
//
// What a list reply says of a post of this text by this name: listed
// (true), not listed (false), or nothing (nullopt: no list could be read).
// With listKey the list is under that key of the reply's first record,
// else the reply is the list.
std::optional<bool> communityReplyLists(const std::optional<platform::Value>& reply, const std::string& listKey,
                                        const std::string& text, const std::string& name);
// Asks url for the list, at most timeoutSeconds, and hands what it says to
// done on the main loop (not after the exchange is cancelled).
std::shared_ptr<HttpExchange> lookUpCommunityPost(const std::string& url, const std::string& listKey,
                                                  const std::string& text, const std::string& name,
                                                  double timeoutSeconds,
                                                  std::function<void(std::optional<bool>)> done);

}  // namespace zv
