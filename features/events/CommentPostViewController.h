// The composer in which a signed-in user writes a comment on an event and
// posts it to comment_post.php; the event page hands it the identity. It
// closes once the server accepts the comment; a refusal keeps the text.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/content/HttpExchange.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace zv {

class CommentPostViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(CommentPostViewController, ViewController)
  static constexpr const char* kPhoneInterfaceFile = "CommentPostViewController";
  static constexpr const char* kPadInterfaceFile = "CommentPostViewController-iPad";

  CommentPostViewController();
  static void registerInterfaceFiles();

  std::shared_ptr<platform::TextView> commentTextView;
  std::shared_ptr<platform::Toolbar> postToolbar;
  std::shared_ptr<platform::BarButtonItem> btnCancel, btnClear, btnPost;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;
  // "1" Facebook, "2" Twitter, with the matching id.
  std::string userType;
  std::string userId;
  std::string userName;
  int tab_id = 0;
  platform::Value cur_event = platform::Value::object();
  // The post in flight, or the look-up before a retry; Post is ignored while either runs.
  std::shared_ptr<HttpExchange> postExchange;
  // How long the look-up before a retry waits for the event's comments.
  static constexpr double kLookUpTimeoutSeconds = 20;

  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  void clickPostButton();
  void clickClearButton();
  void clickCancelButton();
  void requestForPostComment();
  enum class Reply { Accepted, Refused, Unreadable };
  // Accepted: an array whose first element has "error" "0"; refused: one
  // whose "error" is anything else; unreadable: any other body.
  static Reply readReply(const platform::Data& body);

 private:
  void send(const std::string& text);
  void postEnded(const HttpResult& result);
  void sayNotAccepted(bool refused);
  // A comment whose answer never came (no answer, an error status, a reply
  // that says nothing) may have been kept: the same text again is first
  // looked up among the event's comments.
  std::optional<std::string> unanswered_;
  std::string sending_;
};

}  // namespace zv
