/*
 * Builds the composer's views, posts the typed text as a form and decides from the reply whether
 * to close or to stay open with an alert. Post runs through requestForPostComment, which calls
 * send at once or, when the same text went out before without a clear answer, first looks for it
 * among the event's comments. postExchange holds whichever request is running and blocks another
 * until it is cleared. The text of an unclear post is carried from send through sending_ to
 * unanswered_, where the next Post finds it.
 */
#include "features/events/CommentPostViewController.h"

#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/social/CommunitySignIn.h"
#include "platform/foundation/Log.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

namespace {

// Serves both layouts: a frame 320 wide gets a text box 300 wide and 150 high, one 768 wide a box
// of 748 by 400. Only an owner that is a composer is handed the toolbar, text view and spinner;
// for another owner the view is built all the same.
std::shared_ptr<platform::View> buildCommentPostComposer(platform::Responder& owner, platform::Rect frame) {
  using platform::Rect;
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.93, 0.93, 0.93);
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  auto toolbar = std::make_shared<platform::Toolbar>(Rect(0, 0, frame.width(), platform::Toolbar::kHeight));
  toolbar->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(toolbar);
  // The keyboard covers the lower half: the text stays above it.
  const double textHeight = frame.width() > 400 ? 400 : 150;
  auto text = std::make_shared<platform::TextView>(Rect(10, platform::Toolbar::kHeight + 10, frame.width() - 20, textHeight));
  text->font = platform::Font::systemFont(16);
  text->backgroundColor = platform::Color::whiteColor();
  text->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(text);
  auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  // Half of the spinner's 20 points is taken off the middle of the text box: at width 320 its x is
  // 160 - 10 = 150.
  spinner->setFrame(Rect(frame.width() / 2 - 10, platform::Toolbar::kHeight + 10 + textHeight / 2 - 10, 20, 20));
  view->addSubview(spinner);
  if (auto* composer = dynamic_cast<CommentPostViewController*>(&owner)) {
    composer->postToolbar = toolbar;
    composer->commentTextView = text;
    composer->activityIndicator = spinner;
  }
  return view;
}

}  // namespace

CommentPostViewController::CommentPostViewController()
    : platform::ViewController(platform::Device::isPad() ? kPadInterfaceFile : kPhoneInterfaceFile) {}

// The two names are the ones the constructor chooses between, so they have to be registered before
// a composer loads its view.
void CommentPostViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile,
               [](platform::Responder& o) { return buildCommentPostComposer(o, platform::Rect(0, 0, 320, 367)); });
  registry.add(kPadInterfaceFile,
               [](platform::Responder& o) { return buildCommentPostComposer(o, platform::Rect(0, 0, 768, 911)); });
}

void CommentPostViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  // The buttons belong to this controller, so their actions hold it weakly; a strong pointer would
  // close a cycle that keeps it alive.
  std::weak_ptr<CommentPostViewController> weak = sharedAs<CommentPostViewController>();
  auto action = [weak](void (CommentPostViewController::*what)()) {
    return [weak, what] {
      if (auto self = weak.lock()) ((*self).*what)();
    };
  };
  btnCancel = std::make_shared<platform::BarButtonItem>(localizedString("Cancel"), platform::BarButtonItemStyle::Bordered,
                                                        action(&CommentPostViewController::clickCancelButton));
  btnClear = std::make_shared<platform::BarButtonItem>(localizedString("Clear"), platform::BarButtonItemStyle::Bordered,
                                                       action(&CommentPostViewController::clickClearButton));
  btnPost = std::make_shared<platform::BarButtonItem>(localizedString("Post"), platform::BarButtonItemStyle::Done,
                                                      action(&CommentPostViewController::clickPostButton));
  // Makes a new spacer on each call, as the bar takes two separate ones.
  auto space = [] { return std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::FlexibleSpace, nullptr); };
  if (postToolbar) postToolbar->setItems({btnCancel, space(), btnClear, space(), btnPost});
  if (commentTextView) commentTextView->becomeFirstResponder();
}

bool CommentPostViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void CommentPostViewController::clickPostButton() { requestForPostComment(); }

void CommentPostViewController::clickClearButton() {
  if (commentTextView) commentTextView->text.clear();
}

// Also the way out after an accepted comment, when the exchange is already cleared and just the
// closing is left. Cancelling gives up the answer; it cannot take back a post the server has
// already received.
void CommentPostViewController::clickCancelButton() {
  if (postExchange) {
    postExchange->cancel();
    postExchange.reset();
  }
  auto shell = appDelegate();
  // This controller's own navigation pops only when there is no shell or when the shell's call
  // returns true.
  if (!shell || shell->popViewContorllerInMasterContainer(true))
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

void CommentPostViewController::requestForPostComment() {
  // One post at a time: a second tap while it runs would post the comment twice.
  if (postExchange) return;
  const std::string text = commentTextView ? commentTextView->text : "";
  // Started before the two paths part, since send does not start it: it turns through a look-up
  // and through the post that may follow.
  if (activityIndicator) {
    activityIndicator->hidden = false;
    activityIndicator->startAnimating();
  }
  // An empty optional differs from any string, even an empty one, so a first post goes straight
  // out.
  if (unanswered_ != text) {
    send(text);
    return;
  }
  auto args = ContentRequest::standardArgs(tab_id);
  args["id"] = platform::stringValue(cur_event, "id");
  std::weak_ptr<CommentPostViewController> weak = sharedAs<CommentPostViewController>();
  postExchange = lookUpCommunityPost(ContentRequest::feedURL("comment_list", args), "", text, userName,
                                     kLookUpTimeoutSeconds, [weak, text](std::optional<bool> listed) {
                                       auto self = weak.lock();
                                       if (!self) return;
                                       // Cleared first: send puts a new exchange here, and
                                       // clickCancelButton would cancel whatever it still found.
                                       self->postExchange.reset();
                                       if (listed && !*listed) {
                                         self->send(text);
                                         return;
                                       }
                                       if (self->activityIndicator) self->activityIndicator->stopAnimating();
                                       if (!listed) {
                                         // Neither sent again nor said sent: nothing tells whether the event has it.
                                         platform::logWarning("event comment: the comments could not be asked before a retry");
                                         // unanswered_ keeps its text, so the next Post of the
                                         // same words asks the comments again.
                                         self->sayNotAccepted(false);
                                         return;
                                       }
                                       self->unanswered_.reset();
                                       self->clickCancelButton();
                                     });
}

void CommentPostViewController::send(const std::string& text) {
  // Typing or Clear can change the field while the post runs, so the text that went out is kept
  // apart for postEnded.
  sending_ = text;
  platform::UrlRequest request;
  auto args = ContentRequest::standardArgs(tab_id);
  args["id"] = platform::stringValue(cur_event, "id");
  request.url = ContentRequest::feedURL("comment_post", args);
  request.method = "POST";
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  request.body = communityFormBody({{"parent_id", "0"},
                                    {"user_type", userType},
                                    {"user_id", userId},
                                    {"name", userName},
                                    {"comment", text},
                                    {"hash", CommunitySignIn::commentDigest(userId, userType)}});
  request.maxBodyBytes = 64 * 1024;
  std::weak_ptr<CommentPostViewController> weak = sharedAs<CommentPostViewController>();
  postExchange = HttpExchange::start(std::move(request), [weak](const HttpResult& result) {
    if (auto self = weak.lock()) self->postEnded(result);
  });
}

// An error of 0 is accepted as a number or as text. The type test comes before the comparison, so
// an object such as {"code":"0"} is a refusal whatever text it would turn into.
CommentPostViewController::Reply CommentPostViewController::readReply(const platform::Data& body) {
  auto reply = ContentRequest::parseReply(body);
  if (!reply || !reply->is_array() || reply->empty() || !(*reply)[0].is_object()) return Reply::Unreadable;
  const platform::Value* error = platform::find((*reply)[0], "error");
  if (!error) return Reply::Unreadable;
  return (error->is_string() || error->is_number()) && platform::stringValue(*error) == "0" ? Reply::Accepted
                                                                                            : Reply::Refused;
}

void CommentPostViewController::postEnded(const HttpResult& result) {
  postExchange.reset();
  if (activityIndicator) activityIndicator->stopAnimating();
  // The body counts only after a successful status: a 500 that carries [{"error":"0"}] is still
  // unreadable.
  Reply reply = result.succeeded() ? readReply(result.body) : Reply::Unreadable;
  if (reply == Reply::Accepted) {
    unanswered_.reset();
    clickCancelButton();
    return;
  }
  // The composer stays open with its text either way, for another try.
  if (reply == Reply::Refused) {
    // The server has given its answer, so the same text may be posted again without a look-up.
    unanswered_.reset();
    platform::logWarning("event comment: the server refused the comment");
  } else {
    // Whether the server kept the comment is unknown; requestForPostComment compares the next text
    // with this one.
    unanswered_ = sending_;
    // The log gets the status or the size of the reply, not the comment or the reply's own text.
    platform::logWarning("event comment: the post failed: " +
                         (result.error ? std::string("no reply")
                          : !result.succeeded() ? "HTTP status " + std::to_string(result.status())
                                                : "a reply that is no answer (" + std::to_string(result.body.size()) +
                                                      " bytes)"));
  }
  sayNotAccepted(reply == Reply::Refused);
}

void CommentPostViewController::sayNotAccepted(bool refused) {
  const std::string detail = refused ? localizedString("the comment was not accepted.") : communityPostNotSent();
  std::make_shared<platform::AlertView>(localizedString("Error"), communityPostProblem(detail), nullptr,
                                        localizedString("Okay"))
      ->show();
}

}  // namespace zv
