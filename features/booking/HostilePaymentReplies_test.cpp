// The payment services' replies as they come over the wire, hostile ones
// included: a reply that declares an entity, or whose token or transaction
// id runs past any the services give, is no answer, however it reads.
#include <gtest/gtest.h>

#include "features/booking/ANetPaymentViewController.h"
#include "features/booking/testing/PaymentTabs.h"
#include "platform/services/payment/ExpressCheckout.h"

namespace zv {
namespace {

// Turns whichever callback arrives into one line of text, so each case compares a single string.
// While heard is empty, no answer has come yet.
class HostileReplyListener : public platform::ExpressCheckoutDelegate {
 public:
  void expressCheckoutFailed(const platform::Error& error) override { heard = "failed: " + error.message; }
  void setExpressCheckoutFinished(const std::optional<std::string>& token) override {
    // Tells the length alone, which keeps a failed comparison short even for a huge token. A
    // missing token reads as 0 bytes, like an empty one.
    heard = "token of " + std::to_string(token ? token->size() : 0) + " bytes";
  }
  std::string heard;
};

// An element's text made of one entity of size characters named count times.
std::string entityDocument(const std::string& root, const std::string& before, const std::string& after,
                           std::size_t size, std::size_t count) {
  // The reply stays small while its value is large: 1000 references of 3 bytes to an entity of
  // 1000 characters would expand to 1,000,000 characters.
  std::string refs;
  for (std::size_t i = 0; i < count; ++i) refs += "&t;";
  return "<?xml version=\"1.0\"?><!DOCTYPE " + root + " [<!ENTITY t \"" + std::string(size, 'T') + "\">]>" + before +
         refs + after;
}

class HostilePaymentReplies : public zvtest::PaymentTabs {
 protected:
  // The checkout client is shared and was given this test's endpoints and credentials, so it is
  // reset before the base class tears down.
  void TearDown() override {
    platform::ExpressCheckout::reset();
    PaymentTabs::TearDown();
  }
  void answerWith(const std::string& path, std::string body) {
    // The status is 200 for every case, so a refusal can come from the body alone. The body is
    // captured by value because the handler runs after this call has returned.
    server->setHandler(path, [body](const zvserver::RecordedRequest&) -> std::optional<zvserver::Reply> {
      return zvserver::Reply{200, "text/xml", body};
    });
  }
};

TEST_F(HostilePaymentReplies, AnExpressCheckoutTokenMadeOfEntitiesOrTooLongIsNoAnswer) {
  const std::string before =
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
      "<SetExpressCheckoutResponse xmlns=\"urn:ebay:api:PayPalAPI\"><Ack>Success</Ack><Token>";
  const std::string after = "</Token></SetExpressCheckoutResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  struct Case {
    const char* name;
    std::string reply;
    const char* heard;
  };
  // The first case shows that the shared text around the token is readable, so the other two fail
  // because of the token itself. The real token is 20 characters long, the last one 102,400.
  const Case cases[] = {
      {"a real token", before + "EC-8BF71337L4123501A" + after, "token of 20 bytes"},
      {"an entity named a thousand times", entityDocument("SOAP-ENV:Envelope", before, after, 1000, 1000),
       "failed: The payment service's answer could not be read."},
      {"a token of 100 KB", before + std::string(100 * 1024, 'T') + after,
       "failed: The payment service's answer could not be read."},
  };
  auto& client = platform::ExpressCheckout::sharedPayPalECInstance();
  // Replaces the addresses of the client's current environment, so its API calls reach the path
  // that the cases answer on.
  platform::ExpressCheckout::setEndpoints(client.environment(),
                                          {server->httpsBaseUrl() + "/hostile-api", server->httpsBaseUrl()});
  client.setCredentials("seller_api1.example", "pw", "sig");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerWith("/hostile-api", c.reply);
    // A new listener for each case, so heard starts empty and an earlier answer cannot end the
    // wait.
    auto listener = std::make_shared<HostileReplyListener>();
    platform::SetExpressCheckoutRequest request;
    request.returnURL = "http://ReturnURL";
    request.cancelURL = "http://CancelURL";
    request.paymentDetails.push_back({"8.80", "8.00", "0.00", "0.80", "Total Items", "", {}, "USD", ""});
    client.setExpressCheckout(request, listener);
    // Asserted, not expected: without an answer there is nothing to compare.
    ASSERT_TRUE(runUntil([&] { return !listener->heard.empty(); }));
    EXPECT_EQ(listener->heard, c.heard);
  }
}

TEST_F(HostilePaymentReplies, ACardChargeAnsweredWithEntitiesOrAnOverlongIdIsNotApproved) {
  // Result code and response code both report success, so nothing but the transaction id can make
  // a case fail.
  const std::string before =
      "<createTransactionResponse><messages><resultCode>Ok</resultCode><message><code>I00001</code>"
      "<text>Successful.</text></message></messages><transactionResponse><responseCode>1</responseCode><transId>";
  const std::string after = "</transId></transactionResponse></createTransactionResponse>";
  struct Case {
    const char* name;
    std::string reply;
    bool read;
  };
  // As above, the real answer shows that the surrounding text is readable; the overlong id is
  // 102,400 digits.
  const Case cases[] = {
      {"a real answer", before + "60123456789" + after, true},
      {"an entity named a thousand times", entityDocument("createTransactionResponse", before, after, 1000, 1000),
       false},
      {"an id of 100 KB", before + std::string(100 * 1024, '7') + after, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerWith(kAnetPath, c.reply);
    auto& client =
        platform::AuthNet::authNetWithEnvironment(platform::AuthNetEnvironment::Test, server->httpsBaseUrl() + kAnetPath);
    platform::AuthNetCreateTransactionRequest request;
    request.merchantName = "salon";
    request.transactionKey = "key";
    request.amount = "15.00";
    request.creditCard = {"4007000000027", "1230", "123"};
    bool ended = false;
    // The callback carries no result and just marks the end; what was read is taken from the
    // client's response.
    ASSERT_TRUE(client.purchaseWithRequest(request, [&] { ended = true; }));
    ASSERT_TRUE(runUntil([&] { return ended; }));
    // An unreadable answer must leave no response at all, so there is no approval to act on. This
    // check also guards the dereference below.
    ASSERT_EQ(client.response().has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(ANetPaymentViewController::paidTransaction(*client.response()), "60123456789");
    }
  }
}

}  // namespace
}  // namespace zv
