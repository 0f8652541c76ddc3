// The text-message composer screens present modally: recipients and a body
// under Cancel and Send. Send leaves the message in the Outbox (a .sms text
// file) and reports it sent; the delegate hears the result.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"

namespace platform {

enum class MessageComposeResult { Cancelled, Sent, Failed };

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void messageComposeViewController(MessageComposeViewController& controller, MessageComposeResult result) = 0;
};

class MessageComposeViewController : public NavigationController {
 public:
  ZV_CLASS_NAME(MessageComposeViewController, NavigationController)
  MessageComposeViewController();

  static bool canSendText();

  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> d) { delegate_ = std::move(d); }
  void setRecipients(const std::vector<std::string>& recipients);
  void setBody(const std::string& body);
  // As they stand, edits in the form included.
  std::vector<std::string> recipients() const;
  std::string body() const;

  // What a person does. Send needs a recipient and returns false without one.
  bool send();
  void cancel();
  const std::optional<std::filesystem::path>& sentFile() const { return sentFile_; }

  void viewDidLoad() override;

 private:
  class Form;
  std::shared_ptr<Form> form() const;
  void finish(MessageComposeResult result);

  std::vector<std::string> recipients_;
  std::string body_;
  std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
  std::optional<std::filesystem::path> sentFile_;
  bool finished_ = false;
};

}  // namespace platform
