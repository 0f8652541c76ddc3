/*
 * Runs a text message draft from setup to result. The composer holds recipients and body, and a
 * nested form shows them; setters store a value and refresh the form, while the getters prefer
 * what the form's fields hold once these exist. Sending writes a small plain text file to the
 * Outbox, with one line per recipient, the date, a blank line and the body, and then reports
 * through finish to the delegate.
 */
#include "platform/services/compose/MessageComposeViewController.h"

#include <ctime>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/compose/RecipientText.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemText.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform {
namespace {

// Recipients are one line each; nothing in them may start another line.
std::string oneLine(const std::string& s) {
  std::string out;
  // Each control byte becomes one blank, so a recipient "a\nb" is written as "a b".
  for (unsigned char c : s) out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
  return out;
}

}  // namespace

class MessageComposeViewController::Form : public ViewController {
 public:
  ZV_CLASS_NAME(MessageComposeForm, ViewController)
  std::shared_ptr<TextField> to;
  std::shared_ptr<TextView> body;

  // Null until the form has a text message composer as its parent.
  MessageComposeViewController* composer() const {
    return dynamic_cast<MessageComposeViewController*>(parentPointer());
  }

  void loadView() override {
    Rect frame = Screen::main().applicationFrame();
    auto root = std::make_shared<View>(Rect(0, 0, frame.width(), frame.height() - 44));
    root->backgroundColor = Color::whiteColor();
    auto label = std::make_shared<Label>(Rect(8, 4, 40, 31));
    label->text = systemText("To:");
    label->textColor = Color::gray();
    root->addSubview(label);
    to = std::make_shared<TextField>(Rect(50, 4, frame.width() - 58, 31));
    root->addSubview(to);
    body = std::make_shared<TextView>(Rect(8, 40, frame.width() - 16, root->frame().height() - 48));
    root->addSubview(body);
    setTitle(systemText("New Message"));
    setView(root);
    // Comes after setView, because refresh does nothing while no view is loaded. Values set before
    // this point reach the fields here.
    refresh();
  }

  void refresh() {
    auto* c = composer();
    if (!c || !isViewLoaded()) return;
    to->text = recipients::join(c->recipients_);
    body->text = c->body_;
  }
};

MessageComposeViewController::MessageComposeViewController() : NavigationController(std::make_shared<Form>()) {}

// A question for callers to ask beforehand; send does not check it.
bool MessageComposeViewController::canSendText() { return Device::canSendText(); }

std::shared_ptr<MessageComposeViewController::Form> MessageComposeViewController::form() const {
  return viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<Form>(viewControllers().front());
}

void MessageComposeViewController::viewDidLoad() {
  auto f = form();
  if (!f) return;
  // Weak, because the composer holds the form and the form holds these buttons; a strong pointer
  // would keep all of them alive.
  std::weak_ptr<MessageComposeViewController> weak = weakAs<MessageComposeViewController>();
  f->navigationItem()->rightBarButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weak] {
    if (auto c = weak.lock()) c->cancel();
  });
  auto send = [weak] {
    if (auto c = weak.lock()) c->send();
  };
  f->navigationItem()->leftBarButtonItem =
      std::make_shared<BarButtonItem>(systemText("Send"), BarButtonItemStyle::Done, send);
  // Called so that the form builds its fields; the view it returns is not needed.
  f->view();
}

void MessageComposeViewController::setRecipients(const std::vector<std::string>& recipients) {
  recipients_ = recipients;
  if (auto f = form()) f->refresh();
}

void MessageComposeViewController::setBody(const std::string& body) {
  body_ = body;
  if (auto f = form()) f->refresh();
}

std::vector<std::string> MessageComposeViewController::recipients() const {
  auto f = form();
  // Before loadView the field is null and the stored list answers. Afterwards the field wins, so a
  // list that the person has emptied counts as empty.
  return f && f->to ? recipients::split(f->to->text) : recipients_;
}

std::string MessageComposeViewController::body() const {
  auto f = form();
  return f && f->body ? f->body->text : body_;
}

bool MessageComposeViewController::send() {
  std::vector<std::string> to = recipients();
  // Reports false when the message is finished or has no recipient, and the delegate then hears
  // nothing. Past this point the result is true, even if the write fails.
  if (finished_ || to.empty()) return false;
  auto seconds = static_cast<std::time_t>(secondsSince1970(RunLoop::main().now()));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  // The format yields 25 characters, as in "2026-01-01 12:00:00 +0000", so 40 leaves room for it
  // and the closing zero.
  char date[40];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S +0000", &tm);
  std::string text;
  for (const auto& r : to) text += "To: " + oneLine(r) + "\n";
  // The blank line ends the header lines. The body after it may have line breaks of its own, so it
  // does not pass through oneLine.
  text += std::string("Date: ") + date + "\n\n" + body() + "\n";
  Outbox::WriteResult written = Outbox::write(text, "sms");
  if (written.error) {
    // The delegate's callback carries no error for text messages, so the reason is logged here.
    logError("Text message not sent: " + written.error->message);
    finish(MessageComposeResult::Failed);
    return true;
  }
  // Stored before finish, so that it is in place when the delegate is called.
  sentFile_ = written.file;
  logInfo("Text message sent to " + recipients::join(to) + " as " + written.file.filename().string());
  finish(MessageComposeResult::Sent);
  return true;
}

void MessageComposeViewController::cancel() {
  if (finished_) return;
  finish(MessageComposeResult::Cancelled);
}

void MessageComposeViewController::finish(MessageComposeResult result) {
  // A failed send leaves the composer usable, so the person can send again or cancel.
  if (result != MessageComposeResult::Failed) finished_ = true;
  // Holds the composer until the callback returns, since the delegate may drop the last other
  // reference to it.
  auto self = sharedAs<MessageComposeViewController>();
  if (auto d = delegate_.lock()) d->messageComposeViewController(*this, result);
}

}  // namespace platform
