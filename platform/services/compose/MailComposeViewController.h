// The mail composer screens present modally: recipients, subject, a plain
// or HTML body and attachments, under Cancel and Send. Send writes the
// finished RFC 5322 message into the Outbox and reports it sent; the
// delegate hears the result and dismisses the composer.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/services/compose/MailMessage.h"
#include "platform/ui/NavigationController.h"

namespace platform {

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

class MailComposeViewController;

class MailComposeViewControllerDelegate {
 public:
  virtual ~MailComposeViewControllerDelegate() = default;
  virtual void mailComposeController(MailComposeViewController& controller, MailComposeResult result,
                                     const std::optional<Error>& error) = 0;
};

class MailComposeViewController : public NavigationController {
 public:
  ZV_CLASS_NAME(MailComposeViewController, NavigationController)
  MailComposeViewController();

  // The device has a mail account.
  static bool canSendMail();
  // The address the user's mail goes out from ("me@localhost" unless the runner sets one).
  static void setSenderAddress(const std::string& address);

  void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> d) { delegate_ = std::move(d); }
  void setSubject(const std::string& subject);
  void setToRecipients(const std::vector<std::string>& recipients);
  void setCcRecipients(const std::vector<std::string>& recipients);
  void setBccRecipients(const std::vector<std::string>& recipients);
  void setMessageBody(const std::string& body, bool isHTML);
  void addAttachmentData(const Data& data, const std::string& mimeType, const std::string& fileName);

  // The message as it stands, edits in the form included.
  MailMessage message() const;

  // What a person does. Send needs a recipient (the button is off without
  // one) and returns false then; otherwise the result reaches the delegate.
  bool send();
  void cancel();
  bool canSend() const;
  // The message file the last send wrote.
  const std::optional<std::filesystem::path>& sentFile() const { return sentFile_; }

  void viewDidLoad() override;

 private:
  class Form;
  void finish(MailComposeResult result, const std::optional<Error>& error);
  std::shared_ptr<Form> form() const;

  MailMessage message_;
  std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
  std::optional<std::filesystem::path> sentFile_;
  bool finished_ = false;
};

}  // namespace platform
