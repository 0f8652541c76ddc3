/*
 * Drives the mail composer through a real window as a person would, then reads the resulting
 * Outbox file back with a MIME parser. SharingScreen presents the composer and records what its
 * delegate callback hears; the fixture puts that screen in a key window for the driver to tap and
 * type in. Two further tests check quoted-printable encoding and the device's mail setting without
 * any screen.
 */
#include "platform/services/compose/MailComposeViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/services/system/Device.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// A screen that shares by mail the way feature screens do: it presents the
// composer and dismisses it when the delegate hears the result.
class SharingScreen : public ViewController, public MailComposeViewControllerDelegate {
 public:
  ZV_CLASS_NAME(SharingScreen, ViewController)
  std::vector<MailComposeResult> results;
  // Filled in step with results: the error at an index belongs to the result at the same index,
  // and is empty for a cancel or a successful send.
  std::vector<std::optional<Error>> errors;

  std::shared_ptr<MailComposeViewController> compose() {
    auto composer = std::make_shared<MailComposeViewController>();
    // The composer holds its delegate weakly, so the fixture's screen_ is what keeps this object
    // alive until the callback.
    composer->setMailComposeDelegate(std::dynamic_pointer_cast<SharingScreen>(shared_from_this()));
    presentModalViewController(composer, true);
    return composer;
  }
  void mailComposeController(MailComposeViewController&, MailComposeResult result,
                             const std::optional<Error>& error) override {
    results.push_back(result);
    errors.push_back(error);
    // Dismisses from inside the callback, which exercises the composer's hold on itself during
    // finish.
    dismissModalViewController(true);
  }
};

class MailComposerTest : public ::testing::Test {
 protected:
  // The window must be key and visible before a test calls compose(), so that the driver has a
  // screen to search.
  void SetUp() override {
    window_ = std::make_shared<Window>();
    screen_ = std::make_shared<SharingScreen>();
    window_->setRootViewController(screen_);
    window_->makeKeyAndVisible();
  }
  // Expects exactly one file. With none it records the failure and returns an empty string, so
  // names[0] is not read from an empty list.
  std::string onlyOutboxMessage() {
    auto names = Outbox::list();
    EXPECT_EQ(names.size(), 1u);
    if (names.empty()) return "";
    return files::read(Outbox::folder() / names[0]).value_or("");
  }
  std::shared_ptr<Window> window_;
  std::shared_ptr<SharingScreen> screen_;
  Driver driver_;
};

TEST_F(MailComposerTest, SendLeavesAParseableMessageWithItsAttachmentInTheOutbox) {
  // The length is passed because the data holds zero bytes, at which a plain C string would end.
  // It counts the 21 bytes written here plus the literal's closing zero.
  Data wav("RIFF\0\0\0\0WAVE\xff\x00 binary", 22);
  auto composer = screen_->compose();
  composer->setSubject("Voice message");
  composer->setToRecipients({"owner@business.example"});
  composer->setMessageBody("I just recorded a voice message, check it out.\nSecond line = fine", false);
  composer->addAttachmentData(wav, "audio/x-wav", "RecordedSound.wav");

  // Checks the form's attachment line, built from file name, type and size; 22 is under 1024, so
  // the size appears in bytes.
  ASSERT_TRUE(driver_.findText("RecordedSound.wav (audio/x-wav, 22 bytes)"));
  ASSERT_TRUE(driver_.tap("Send"));
  EXPECT_EQ(screen_->results, std::vector<MailComposeResult>{MailComposeResult::Sent});
  EXPECT_FALSE(screen_->modalViewController());

  std::string text = onlyOutboxMessage();
  auto message = servicestest::readMime(text);
  EXPECT_EQ(message.header("To"), "owner@business.example");
  EXPECT_EQ(message.header("From"), "me@localhost");
  EXPECT_EQ(message.header("Subject"), "Voice message");
  EXPECT_EQ(message.header("MIME-Version"), "1.0");
  // The date comes from the main run loop's clock at the time of sending, so this needs that clock
  // to stand at the expected moment.
  EXPECT_EQ(message.header("Date"), "Thu, 01 Jan 2026 12:00:00 +0000");
  EXPECT_NE(message.header("Message-ID").find('@'), std::string::npos);
  // Compares the beginning alone, since the boundary that follows is random.
  EXPECT_EQ(message.header("Content-Type").rfind("multipart/mixed; boundary=", 0), 0u);
  ASSERT_EQ(message.parts.size(), 2u);
  EXPECT_EQ(message.parts[0].header("Content-Type"), "text/plain; charset=UTF-8");
  // The single "\n" has become CRLF. No line end follows the text, because in a multipart the CRLF
  // before a boundary belongs to the boundary.
  EXPECT_EQ(message.parts[0].body, "I just recorded a voice message, check it out.\r\nSecond line = fine");
  EXPECT_EQ(message.parts[1].header("Content-Type"), "audio/x-wav; name=\"RecordedSound.wav\"");
  EXPECT_EQ(message.parts[1].header("Content-Disposition"), "attachment; filename=\"RecordedSound.wav\"");
  EXPECT_EQ(message.parts[1].body, wav);
  EXPECT_EQ(composer->sentFile()->parent_path(), Outbox::folder());
}

TEST_F(MailComposerTest, CancelReportsCancelledAndSendsNothing) {
  auto composer = screen_->compose();
  composer->setToRecipients({"a@b.example"});
  ASSERT_TRUE(driver_.tap("Cancel"));
  EXPECT_EQ(screen_->results, std::vector<MailComposeResult>{MailComposeResult::Cancelled});
  EXPECT_TRUE(Outbox::list().empty());
}

TEST_F(MailComposerTest, SendWaitsForARecipientThePersonTypes) {
  auto composer = screen_->compose();
  composer->setMessageBody("<h2>Hello</h2><p>there</p>", true);
  // With no recipient, send returns false and the delegate hears nothing, so the composer stays
  // open for the steps below.
  EXPECT_FALSE(composer->send());
  EXPECT_TRUE(screen_->results.empty());
  EXPECT_TRUE(driver_.findText("Hello\nthere"));  // the HTML body shows as text

  auto fields = driver_.findAllOfClass("TextField");
  ASSERT_GE(fields.size(), 3u);
  std::shared_ptr<View> toField;
  for (auto& f : fields) {
    // Finds the To field by position, as the one highest on screen: the form puts To at y = 4,
    // Cc/Bcc at 40 and Subject at 76.
    if (!toField || f->convertPoint({0, 0}, nullptr).y < toField->convertPoint({0, 0}, nullptr).y) toField = f;
  }
  ASSERT_TRUE(driver_.tapView(toField));
  ASSERT_TRUE(driver_.type("friend@example.org"));
  ASSERT_TRUE(driver_.tap("Send"));
  EXPECT_EQ(screen_->results, std::vector<MailComposeResult>{MailComposeResult::Sent});
  auto message = servicestest::readMime(onlyOutboxMessage());
  EXPECT_EQ(message.header("To"), "friend@example.org");
  EXPECT_EQ(message.header("Content-Type"), "text/html; charset=UTF-8");
  // The markup is sent as it was set, though the form showed plain text. With no attachments there
  // is no boundary to claim the final CRLF, so it stays in the body.
  EXPECT_EQ(message.body, "<h2>Hello</h2><p>there</p>\r\n");
}

TEST_F(MailComposerTest, HeadersCannotBeInjectedAndNonAsciiIsEncoded) {
  auto composer = screen_->compose();
  composer->setToRecipients({"a@b.example"});
  // The accented letter and the symbol force the encoded-word path, while the line break must not
  // start a header of its own.
  composer->setSubject("Caf\xC3\xA9 \xE2\x98\xBA offer\r\nBcc: victim@evil.example");
  composer->addAttachmentData("x", "text/plain\r\nX-Evil: 1", "../../etc/R\xC3\xA9sum\xC3\xA9\".txt");
  ASSERT_TRUE(composer->send());
  std::string text = onlyOutboxMessage();
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  EXPECT_EQ(text.find("X-Evil"), std::string::npos);
  auto message = servicestest::readMime(text);
  // CR and LF turn into one blank each, hence the two blanks before "Bcc:", which is now plain
  // subject text.
  EXPECT_EQ(message.header("Subject"), "Caf\xC3\xA9 \xE2\x98\xBA offer  Bcc: victim@evil.example");
  ASSERT_EQ(message.parts.size(), 2u);
  // The type holds characters outside the allowed set, so the generic one replaces it. In the
  // name, the folders are cut off and each accented letter and the quote become one "_".
  EXPECT_EQ(message.parts[1].header("Content-Type"), "application/octet-stream; name=\"R_sum__.txt\"");
  EXPECT_EQ(message.parts[1].header("Content-Disposition"), "attachment; filename*=UTF-8''R%C3%A9sum%C3%A9%22.txt");
}

TEST_F(MailComposerTest, InvalidRecipientFailsWithAnErrorAndWritesNothing) {
  auto composer = screen_->compose();
  composer->setToRecipients({"not an address\r\nX: y"});
  // True although the send fails: the text has no "@", render returns an error, and that error
  // reaches the delegate.
  ASSERT_TRUE(composer->send());
  ASSERT_EQ(screen_->results, std::vector<MailComposeResult>{MailComposeResult::Failed});
  ASSERT_TRUE(screen_->errors[0]);
  EXPECT_TRUE(Outbox::list().empty());
}

TEST(MailMessage, QuotedPrintableKeepsLinesShortAndEncodesWhatItMust) {
  std::string long_line(200, 'a');
  std::string qp = MailMessage::quotedPrintable(long_line + " \n=\xC3\xA9\t");
  std::size_t start = 0;
  while (start < qp.size()) {
    auto end = qp.find("\r\n", start);
    if (end == std::string::npos) end = qp.size();
    // 76 counts the "=" of a soft break but not the CRLF. The 200 letters split into 75, 75 and
    // 50.
    EXPECT_LE(end - start, 76u);
    start = end + 2;
  }
  // Soft breaks vanish in decoding, while the hard "\n" comes back as CRLF.
  EXPECT_EQ(servicestest::decodeQuotedPrintable(qp), long_line + " \r\n=\xC3\xA9\t");
  EXPECT_NE(qp.find("=20\r\n"), std::string::npos);  // a blank before a line end is encoded
  EXPECT_NE(qp.find("=3D=C3=A9=09"), std::string::npos);
}

TEST(MailComposer, CanSendFollowsTheDevice) {
  EXPECT_TRUE(MailComposeViewController::canSendMail());
  ASSERT_FALSE(Device::applySetting("mail=no"));
  // The answer is asked from Device on every call, so the new setting shows at once.
  EXPECT_FALSE(MailComposeViewController::canSendMail());
}

}  // namespace
}  // namespace platform
