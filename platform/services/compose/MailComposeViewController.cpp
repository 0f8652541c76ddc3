/*
 * Runs a mail draft from setup to result. The composer keeps the draft in message_ and a nested
 * form displays it: setters for what the form shows change message_ and then refresh the form,
 * while message() copies message_ and lays the typed text over the copy. Sending stamps such a
 * copy with the time, renders it, hands the text to the Outbox and ends in finish, which tells the
 * delegate. The sender address is shared by the whole process behind a mutex.
 */
#include "platform/services/compose/MailComposeViewController.h"

#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/compose/RecipientText.h"
#include "platform/services/system/Device.h"
#include "platform/services/web/HtmlText.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemText.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform {
namespace {

// Guards senderAddress(), which hands out a bare reference: hold this lock for as long as that
// reference is read or written.
std::mutex& senderMutex() {
  static std::mutex m;
  return m;
}
std::string& senderAddress() {
  static std::string s = "me@localhost";
  return s;
}

// Rounds to the nearest KB from 1024 bytes up: 1535 gives (1535 + 512) / 1024 = 1 KB, 1536 gives 2
// KB. Below that the exact count is shown, as in "22 bytes".
std::string sizeText(std::size_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  return std::to_string((bytes + 512) / 1024) + " KB";
}

}  // namespace

// The form a person fills in: one row per header, the body and the attachments.
class MailComposeViewController::Form : public ViewController {
 public:
  ZV_CLASS_NAME(MailComposeForm, ViewController)

  std::shared_ptr<TextField> to, cc, subject;
  std::shared_ptr<TextView> body;
  std::shared_ptr<Label> attachments;

  // Null while the form has no parent or the parent is not a mail composer, so refresh checks it
  // before use.
  MailComposeViewController* composer() const { return dynamic_cast<MailComposeViewController*>(parentPointer()); }

  void loadView() override {
    Rect frame = Screen::main().applicationFrame();
    auto root = std::make_shared<View>(Rect(0, 0, frame.width(), frame.height() - 44));
    root->backgroundColor = Color::whiteColor();
    double w = frame.width();
    // Caption on the left, field from x = 80 to 8 short of the right edge (80 + w - 88 = w - 8).
    // The field is returned so that refresh and collect can reach it.
    auto row = [&](const std::string& caption, double y) {
      auto label = std::make_shared<Label>(Rect(8, y, 70, 31));
      label->text = caption;
      label->textColor = Color::gray();
      root->addSubview(label);
      auto field = std::make_shared<TextField>(Rect(80, y, w - 88, 31));
      root->addSubview(field);
      return field;
    };
    to = row(systemText("To:"), 4);
    cc = row(systemText("Cc/Bcc:"), 40);
    subject = row(systemText("Subject:"), 76);
    attachments = std::make_shared<Label>(Rect(8, 112, w - 16, 0));
    attachments->numberOfLines = 0;
    root->addSubview(attachments);
    body = std::make_shared<TextView>(Rect(8, 112, w - 16, root->frame().height() - 120));
    root->addSubview(body);
    // The view has to be set before refresh, which returns early while no view is loaded and would
    // leave the new fields blank.
    setView(root);
    refresh();
  }

  // Shows the composer's message in the fields.
  void refresh() {
    auto* c = composer();
    // Setters may run before the view exists. Nothing is lost then, since loadView ends with a
    // refresh of its own.
    if (!c || !isViewLoaded()) return;
    const MailMessage& m = c->message_;
    to->text = recipients::join(m.to);
    cc->text = recipients::join(m.cc);
    subject->text = m.subject;
    setTitle(m.subject.empty() ? systemText("New Message") : m.subject);
    if (m.isHTML) {
      // The form shows the text of an HTML body without its markup and locks it, because an edit
      // of that text could not be carried back into the HTML.
      body->text = HtmlText::extract(m.body).text;
      body->editable = false;
    } else {
      body->text = m.body;
      body->editable = true;
    }
    std::string list;
    for (const auto& a : m.attachments) {
      list += (list.empty() ? "" : "\n") + a.fileName + " (" + a.mimeType + ", " + sizeText(a.data.size()) + ")";
    }
    attachments->text = list;
    // One line of 21 per attachment, and the body moves down by the same amount. Two attachments
    // give a height of 42, so the body starts at 112 + 42 = 154 and loses 42 in height, but keeps
    // at least 44. The 112 and 120 must match the frames made in loadView.
    double height = m.attachments.empty() ? 0 : 21.0 * static_cast<double>(m.attachments.size());
    attachments->setFrame(Rect(8, 112, attachments->frame().width(), height));
    Rect b = body->frame();
    body->setFrame(Rect(b.x(), 112 + height, b.width(), std::max(44.0, view()->frame().height() - 120 - height)));
  }

  // The message with what the person typed.
  void collect(MailMessage& m) const {
    // The fields are created together in loadView, so a null "to" means none exist yet and the
    // stored message stands as it is.
    if (!to) return;
    m.to = recipients::split(to->text);
    m.cc = recipients::split(cc->text);
    m.subject = subject->text;
    // An HTML body is left alone: the view holds its extracted text, and copying that back would
    // replace the markup.
    if (!m.isHTML) m.body = body->text;
  }
};

// The form goes in as the root controller, which is why form() looks for it at the front of the
// stack.
MailComposeViewController::MailComposeViewController() : NavigationController(std::make_shared<Form>()) {
  std::lock_guard lock(senderMutex());
  message_.from = senderAddress();
}

// Asked by callers before they present a composer; neither the constructor nor send checks it.
bool MailComposeViewController::canSendMail() { return Device::canSendMail(); }

void MailComposeViewController::setSenderAddress(const std::string& address) {
  std::lock_guard lock(senderMutex());
  senderAddress() = address;
}

// Null when the stack is empty or its first controller is something else; callers test for it.
std::shared_ptr<MailComposeViewController::Form> MailComposeViewController::form() const {
  return viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<Form>(viewControllers().front());
}

void MailComposeViewController::viewDidLoad() {
  auto f = form();
  if (!f) return;
  // The buttons hang on the form, which the composer holds. A strong pointer in their actions
  // would close a cycle and keep the composer alive for good.
  std::weak_ptr<MailComposeViewController> weak = weakAs<MailComposeViewController>();
  f->navigationItem()->leftBarButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weak] {
    if (auto c = weak.lock()) c->cancel();
  });
  auto send = [weak] {
    if (auto c = weak.lock()) c->send();
  };
  f->navigationItem()->rightBarButtonItem =
      std::make_shared<BarButtonItem>(systemText("Send"), BarButtonItemStyle::Done, send);
  // The returned view is dropped: the call is there to have the form build its fields now.
  f->view();
}

void MailComposeViewController::setSubject(const std::string& subject) {
  message_.subject = subject;
  if (auto f = form()) f->refresh();
}

void MailComposeViewController::setToRecipients(const std::vector<std::string>& r) {
  message_.to = r;
  if (auto f = form()) f->refresh();
}

void MailComposeViewController::setCcRecipients(const std::vector<std::string>& r) {
  message_.cc = r;
  if (auto f = form()) f->refresh();
}

// No refresh here, as the form has no field that shows message_.bcc. The list still counts in
// canSend and is rendered.
void MailComposeViewController::setBccRecipients(const std::vector<std::string>& r) { message_.bcc = r; }

void MailComposeViewController::setMessageBody(const std::string& body, bool isHTML) {
  message_.body = body;
  message_.isHTML = isHTML;
  if (auto f = form()) f->refresh();
}

void MailComposeViewController::addAttachmentData(const Data& data, const std::string& mimeType,
                                                  const std::string& fileName) {
  message_.attachments.push_back({data, mimeType, fileName});
  if (auto f = form()) f->refresh();
}

MailMessage MailComposeViewController::message() const {
  // Works on a copy, so reading the typed text leaves message_ unchanged.
  MailMessage m = message_;
  if (auto f = form()) f->collect(m);
  return m;
}

bool MailComposeViewController::canSend() const {
  MailMessage m = message();
  // Goes through message(), so a recipient that was just typed counts. A Bcc recipient alone is
  // enough.
  return !finished_ && !(m.to.empty() && m.cc.empty() && m.bcc.empty());
}

bool MailComposeViewController::send() {
  if (!canSend()) return false;
  MailMessage m = message();
  m.date = RunLoop::main().now();
  MailMessage::Rendered rendered = m.render();
  // Rendering comes before the write, so a bad address leaves no file in the Outbox. The return
  // value is true even on failure: it says that a result was reported, not that the mail went out.
  if (rendered.error) {
    finish(MailComposeResult::Failed, rendered.error);
    return true;
  }
  Outbox::WriteResult written = Outbox::write(rendered.text, "eml");
  if (written.error) {
    finish(MailComposeResult::Failed, written.error);
    return true;
  }
  // Set before finish, so the delegate can already read sentFile() in its callback.
  sentFile_ = written.file;
  logInfo("Mail sent to " + recipients::join(m.to) + " as " + written.file.filename().string());
  finish(MailComposeResult::Sent, std::nullopt);
  return true;
}

void MailComposeViewController::cancel() {
  if (finished_) return;
  finish(MailComposeResult::Cancelled, std::nullopt);
}

void MailComposeViewController::finish(MailComposeResult result, const std::optional<Error>& error) {
  // A failed send leaves the draft open for another try, as the platform's composer does.
  if (result != MailComposeResult::Failed) finished_ = true;
  auto self = sharedAs<MailComposeViewController>();  // the delegate usually dismisses us
  // finished_ is set by now unless the send failed, so a send or cancel made from inside the
  // callback does nothing. If the delegate is gone, the composer still counts as finished.
  if (auto d = delegate_.lock()) d->mailComposeController(*this, result, error);
}

}  // namespace platform
