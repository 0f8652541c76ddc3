/*
 * Settles stored payments against a local server and checks the verdict each one gets. A case
 * pairs a payment record with canned replies, each filed under a marker. The fixture loads them,
 * the server's handler answers the first marker it finds in a request and logs it, and settle()
 * pumps the run loop until the callback is heard. The builders at the top make the SOAP, JSON and
 * XML replies, so that cases differ only in the status, amount or currency that should decide. The
 * last test calls the settlement directly instead, because it needs requests that overlap on the
 * card gateway's client.
 */
#include "platform/services/payment/PaymentSettlement.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <mutex>

#include "features/booking/BookingFees.h"
#include "features/booking/testing/PaymentTabs.h"
#include "platform/foundation/RunLoop.h"

namespace zv {
namespace {

using platform::Settled;

// The services' answers, as the stand-in gives them for one case: by what
// the request asks (a marker of its body or path), the body answered;
// kLost closes the connection unanswered, and a request no answer names
// gets a server error.
constexpr const char* kLost = "(lost)";

// Declares the ns and ebl prefixes once for every SOAP builder below. Their fragments use both
// prefixes without declaring them, so a fragment sent without this envelope would not be
// well-formed for a namespace-aware reader.
std::string soap(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns=\"urn:ebay:api:PayPalAPI\" "
         "xmlns:ebl=\"urn:ebay:apis:eBLBaseComponents\"><SOAP-ENV:Body>" +
         inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// GetExpressCheckoutDetails: a checkout in status, its one payment of total in currency.
std::string checkout(const std::string& status, const std::string& total, const std::string& currency = "USD",
                     const std::string& ack = "<ebl:Ack>Success</ebl:Ack>") {
  // The token and payer match the express record used in the cases. Passing an empty ack drops the
  // whole Ack element, which is how the "express no ack" case is made; details() instead keeps its
  // ack key and leaves the value empty.
  return soap("<ns:GetExpressCheckoutDetailsResponse>" + ack +
              "<ebl:GetExpressCheckoutDetailsResponseDetails><ebl:Token>EC-1</ebl:Token><ebl:PayerInfo><ebl:PayerID>"
              "P1</ebl:PayerID></ebl:PayerInfo><ebl:CheckoutStatus>" +
              status + "</ebl:CheckoutStatus><ebl:PaymentDetails><ebl:OrderTotal currencyID=\"" + currency + "\">" +
              total + "</ebl:OrderTotal><ebl:TransactionId>T1</ebl:TransactionId></ebl:PaymentDetails>"
              "</ebl:GetExpressCheckoutDetailsResponseDetails></ns:GetExpressCheckoutDetailsResponse>");
}

// Cases that begin with this reply expect tokenExpired to be set and a TransactionSearch to
// follow, even though the reply itself is a Failure. That failure alone must not be read as a
// refused payment.
const std::string kExpired =
    soap("<ns:GetExpressCheckoutDetailsResponse><ebl:Ack>Failure</ebl:Ack><ebl:Errors><ebl:ErrorCode>10411"
         "</ebl:ErrorCode><ebl:LongMessage>This Express Checkout session has expired.</ebl:LongMessage></ebl:Errors>"
         "</ns:GetExpressCheckoutDetailsResponse>");

// T1 is the transaction that checkout() names, so the two replies describe one payment. No amount
// is given here: in the express cases the amount and currency held against the record come from
// checkout().
std::string transaction(const std::string& status) {
  return soap("<ns:GetTransactionDetailsResponse><ebl:Ack>Success</ebl:Ack><ebl:PaymentTransactionDetails>"
              "<ebl:PaymentInfo><ebl:TransactionID>T1</ebl:TransactionID><ebl:PaymentStatus>" +
              status + "</ebl:PaymentStatus></ebl:PaymentInfo></ebl:PaymentTransactionDetails>"
              "</ns:GetTransactionDetailsResponse>");
}

// TransactionSearch: the transactions found, as (status, amount, currency).
std::string search(const std::vector<std::array<std::string, 3>>& found) {
  // An empty list still gives a successful reply with no transactions in it. That is an answer
  // ("nothing found"), unlike a lost connection, and the two lead to different outcomes for an
  // expired token: Refused for the first, NotKnown for the second.
  std::string list;
  // The three parts are plain strings taken by position, so a row written in another order
  // compiles and merely produces a misleading reply.
  for (const auto& [status, amount, currency] : found)
    list += "<ebl:PaymentTransactions><ebl:TransactionID>T9</ebl:TransactionID><ebl:Status>" + status +
            "</ebl:Status><ebl:GrossAmount currencyID=\"" + currency + "\">" + amount +
            "</ebl:GrossAmount></ebl:PaymentTransactions>";
  return soap("<ns:TransactionSearchResponse><ebl:Ack>Success</ebl:Ack>" + list + "</ns:TransactionSearchResponse>");
}

// PaymentDetails of the library's payment AP-1.
std::string details(const std::string& status, const std::string& transactionStatus, const std::string& amount,
                    const std::string& currency = "USD", const std::string& ack = "Success") {
  // The payment's status and its transaction's status vary separately: COMPLETED with a PENDING
  // transaction must stay NotKnown, while ERROR with an empty transaction status is a refusal.
  // paymentInfo is made an array explicitly, so a single payment is still sent as a list of one.
  return platform::Value{{"responseEnvelope", {{"ack", ack}}},
                         {"payKey", "AP-1"},
                         {"status", status},
                         {"currencyCode", currency},
                         {"paymentInfoList",
                          {{"paymentInfo", platform::Value::array({platform::Value{
                                               {"transactionId", "TX-1"},
                                               {"transactionStatus", transactionStatus},
                                               {"receiver", {{"amount", amount}, {"email", "payments@rosemary.example"}}}}})}}}}
      .dump();
}

// The reply starts with a UTF-8 byte order mark, so the reader has to get past it before the XML
// declaration. The result code is Ok throughout; what a card case means is decided by inner alone.
std::string anetReply(const std::string& response, const std::string& inner) {
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><" + response +
         " xmlns=\"AnetApi/xml/v1/schema/AnetApiSchema.xsd\"><messages><resultCode>Ok</resultCode></messages>" + inner +
         "</" + response + ">";
}

// The answer to a look-up by charge id. Id 601, invoice BF1 and 15.00 agree with the cardNamed
// record, so that only the status and response code can decide the outcome.
std::string cardDetails(const std::string& status, const std::string& code) {
  return anetReply("getTransactionDetailsResponse",
              "<transaction><transId>601</transId><transactionStatus>" + status + "</transactionStatus><responseCode>" +
                  code + "</responseCode><order><invoiceNumber>BF1</invoiceNumber></order><authAmount>15.00"
                  "</authAmount></transaction>");
}

// The total is given apart from the entries so that a list can admit to being incomplete.
// unsettled("", 1500) shows no charge but says 1500 exist, and a charge absent from such a page
// must not be taken as absent altogether.
std::string unsettled(const std::string& transactions, int total) {
  return anetReply("getUnsettledTransactionListResponse",
              "<transactions>" + transactions + "</transactions><totalNumInResultSet>" + std::to_string(total) +
                  "</totalNumInResultSet>");
}

const std::string kCaptured =
    "<transaction><transId>601</transId><transactionStatus>capturedPendingSettlement</transactionStatus>"
    "<invoiceNumber>BF1</invoiceNumber><settleAmount>15.00</settleAmount></transaction>";

// The same charge as kCaptured with only its status changed, as it is listed once it belongs to a
// batch.
const std::string kSettled =
    "<transaction><transId>601</transId><transactionStatus>settledSuccessfully</transactionStatus>"
    "<invoiceNumber>BF1</invoiceNumber><settleAmount>15.00</settleAmount></transaction>";

// The id has a second use: express records carry the same text as their invoice, and when the
// references are unreadable the search can still find the payment by it. Changing it here means
// changing the invoice in the express cases too.
platform::PaymentRecord record(const char* way, std::map<std::string, std::string> refs, const char* amount = "15.00") {
  platform::PaymentRecord r;
  r.id = "P1766000000000-42";
  r.way = way;
  r.amount = amount;
  r.currency = "USD";
  r.subject = "fee:602:1:32:2013-12-30:540:570";
  r.refs = std::move(refs);
  return r;
}

// Works on a copy, so the record passed in stays usable for other cases. With the references
// cleared, the flag is all that tells this record from one that never had any, and the second test
// depends on that difference.
platform::PaymentRecord unreadable(platform::PaymentRecord r) {
  r.refs.clear();
  r.refsUnreadable = true;
  return r;
}

// Answers the services' prefixes from the current case and turns the asynchronous settlement into
// a plain return value. Within it the result type must be written platform::Settlement, since the
// fixture itself has the same short name.
class Settlement : public zvtest::PaymentTabs {
 protected:
  void SetUp() override {
    // The base set-up goes first because the lines below already use server.
    PaymentTabs::SetUp();
    // Both environments point at the local server, so no request leaves the machine whichever of
    // them a settlement picks.
    for (auto environment : {platform::PayPalEnvironment::Live, platform::PayPalEnvironment::Sandbox}) {
      platform::PayPal::setEndpoints(environment, {server->httpsBaseUrl() + "/settle-library", server->httpsBaseUrl() + "/settle-pages"});
      platform::ExpressCheckout::setEndpoints(environment, {server->httpsBaseUrl() + "/settle-express", ""});
    }
    for (const char* prefix : {"/settle-library", "/settle-express", "/authorize-net"})
      server->setHandler(prefix, [this](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
        std::lock_guard<std::mutex> lock(mutex);
        // The map is walked in key order and the first match wins, so one marker must not occur
        // inside a request meant for another. "getTransactionListRequest" is not contained in
        // "getUnsettledTransactionListRequest", which lets the settled batch case use both.
        for (const auto& [marker, body] : answers)
          if (r.body.find(marker) != std::string::npos || r.path.find(marker) != std::string::npos) {
            // Logged before the lost check, so that a question whose answer is lost still counts
            // as asked. Otherwise the "answer lost" cases would come up one short in the final
            // count.
            asked.push_back(marker);
            if (body == kLost) return zvserver::Reply::answerLost();
            return zvserver::Reply{200, "text/xml; charset=utf-8", body};
          }
        // A request that matches no marker is not logged, so it shows only through the outcome
        // that the server error leads to.
        return zvserver::Reply{500, "text/plain", "no answer"};
      });
  }
  void TearDown() override {
    platform::ExpressCheckout::reset();
    PaymentTabs::TearDown();
  }
  // The same access serves every record, so the record's way decides which service is asked. If no
  // verdict is heard, the expectation below has already failed and a default Settlement is
  // returned, which lets the remaining cases run.
  platform::Settlement settle(const platform::PaymentRecord& r) {
    auto access = BookingFees::access("APP-80W284485P519543T", "standin-anet-login", "standin-anet-transaction-key");
    access.username = "salon_api1.example";
    access.password = "pw";
    access.signature = "sig";
    access.currency = "USD";
    std::optional<platform::Settlement> heard;
    platform::PaymentSettlement::settle(r, access, [&](const platform::Settlement& s) { heard = s; });
    // The callback must come after the call has returned, even for a record refused without any
    // request. A caller may therefore finish its own set-up after calling.
    EXPECT_FALSE(heard) << "heard within the call";
    EXPECT_TRUE(runUntil([&] { return heard.has_value(); }));
    return heard.value_or(platform::Settlement{});
  }

  // Guards answers and asked, which the server's handler uses while a test body replaces or reads
  // them.
  std::mutex mutex;
  std::map<std::string, std::string> answers;
  // The markers in the order they were answered. A question asked twice appears twice.
  std::vector<std::string> asked;
};

// Every way to pay through its one settlement, with the answers that
// decide: only the service's refusal refuses, what cannot be read or
// found stays not known, and money taken for another amount or currency
// is never this payment.
TEST_F(Settlement, EachWayAnswersWhatItsServiceSaidAndNothingMore) {
  // The references steer each look-up. The card record has only its invoice and is searched for in
  // the lists, while cardNamed also has charge 601 and is asked about directly. Express uses 8.80
  // where the others use 15.00.
  const auto library = record(platform::kLibraryWay, {{"pay_key", "AP-1"}});
  const auto express = record(platform::kExpressCheckoutWay,
                              {{"token", "EC-1"}, {"payer_id", "P1"}, {"invoice", "P1766000000000-42"}}, "8.80");
  const auto card = record(platform::kCardWay, {{"invoice", "BF1"}});
  const auto cardNamed = record(platform::kCardWay, {{"invoice", "BF1"}, {"transaction_id", "601"}});
  // These are names of request elements, matched against what the app sends; the builders above
  // write the corresponding Response elements.
  const std::string get = "GetExpressCheckoutDetailsReq", status = "GetTransactionDetailsReq",
                    find = "TransactionSearchReq";
  // Each entry in answers is expected to be asked for exactly once. The last two fields have
  // defaults so that a row can stop at its outcome; a row that sets expired must also fill amount,
  // if only with an empty string.
  struct Case {
    const char* name;
    platform::PaymentRecord record;
    std::map<std::string, std::string> answers;
    Settled outcome;
    std::string amount = {};  // taken for another amount: what the service named
    bool expired = false;
  };
  const Case cases[] = {
      // The payment library, asked by the pay key, held to the record's amount and currency.
      {"library paid", library, {{"/PaymentDetails", details("COMPLETED", "COMPLETED", "15.00")}}, Settled::Paid},
      {"library paid another amount", library, {{"/PaymentDetails", details("COMPLETED", "COMPLETED", "0.01")}},
       Settled::PaidOtherAmount, "0.01 USD"},
      {"library paid another currency", library,
       {{"/PaymentDetails", details("COMPLETED", "COMPLETED", "15.00", "EUR")}}, Settled::PaidOtherAmount, "15.00 EUR"},
      {"library refused", library, {{"/PaymentDetails", details("ERROR", "", "15.00")}}, Settled::Refused},
      {"library pending", library, {{"/PaymentDetails", details("COMPLETED", "PENDING", "15.00")}}, Settled::NotKnown},
      {"library no ack", library, {{"/PaymentDetails", details("COMPLETED", "COMPLETED", "15.00", "")}},
       Settled::NotKnown},
      {"library unreadable", library, {{"/PaymentDetails", "{\"responseEnvelope\":{\"ack\":\"Succ"}}, Settled::NotKnown},
      {"library answer lost", library, {{"/PaymentDetails", kLost}}, Settled::NotKnown},
      {"library refs unreadable", unreadable(library), {}, Settled::NotKnown},
      // Express Checkout: the checkout by its token, then its transaction.
      {"express paid", express, {{get, checkout("PaymentActionCompleted", "8.80")}, {status, transaction("Completed")}},
       Settled::Paid},
      {"express paid another amount", express,
       {{get, checkout("PaymentActionCompleted", "0.01")}, {status, transaction("Completed")}},
       Settled::PaidOtherAmount, "0.01 USD"},
      {"express paid another currency", express,
       {{get, checkout("PaymentActionCompleted", "8.80", "EUR")}, {status, transaction("Completed")}},
       Settled::PaidOtherAmount, "8.80 EUR"},
      {"express never made", express, {{get, checkout("PaymentActionNotInitiated", "8.80")}}, Settled::Refused},
      {"express denied", express,
       {{get, checkout("PaymentActionCompleted", "8.80")}, {status, transaction("Denied")}}, Settled::Refused},
      {"express held", express, {{get, checkout("PaymentActionCompleted", "8.80")}, {status, transaction("Pending")}},
       Settled::Held},
      {"express no ack", express, {{get, checkout("PaymentActionCompleted", "8.80", "USD", "")}}, Settled::NotKnown},
      {"express unreadable", express, {{get, "<SOAP-ENV:Envelope><SOAP-ENV:Bo"}}, Settled::NotKnown},
      {"express answer lost", express, {{get, checkout("PaymentActionCompleted", "8.80")}, {status, kLost}},
       Settled::NotKnown},
      // A token past its life: the payment is looked for by its invoice id.
      {"expired, found paid", express, {{get, kExpired}, {find, search({{"Completed", "8.80", "USD"}})}},
       Settled::Paid, "", true},
      {"expired, found for another amount", express,
       {{get, kExpired}, {find, search({{"Completed", "0.01", "USD"}})}}, Settled::PaidOtherAmount, "0.01 USD", true},
      {"expired, found for another currency", express,
       {{get, kExpired}, {find, search({{"Completed", "8.80", "EUR"}})}}, Settled::PaidOtherAmount, "8.80 EUR", true},
      {"expired, found pending", express, {{get, kExpired}, {find, search({{"Pending", "8.80", "USD"}})}},
       Settled::Held, "", true},
      {"expired, only refused", express, {{get, kExpired}, {find, search({{"Denied", "8.80", "USD"}})}},
       Settled::Refused, "", true},
      {"expired, none found", express, {{get, kExpired}, {find, search({})}}, Settled::Refused, "", true},
      {"expired, search lost", express, {{get, kExpired}, {find, kLost}}, Settled::NotKnown, "", true},
      // References that no longer read: asked by the record's own id, the invoice it was sent with.
      {"express refs unreadable, found", unreadable(express), {{find, search({{"Completed", "8.80", "USD"}})}},
       Settled::Paid},
      {"express refs unreadable, none found", unreadable(express), {{find, search({})}}, Settled::NotKnown},
      // The card gateway: by the charge's id once the gateway named one, else by its invoice.
      {"card paid", card, {{"getUnsettledTransactionListRequest", unsettled(kCaptured, 1)}}, Settled::Paid},
      {"card held", cardNamed, {{"getTransactionDetailsRequest", cardDetails("FDSPendingReview", "4")}}, Settled::Held},
      {"card declined", cardNamed, {{"getTransactionDetailsRequest", cardDetails("declined", "2")}}, Settled::Refused},
      // Settled by its daily batch, the charge has left the unsettled list: found in the batch.
      {"card in a settled batch", card,
       {{"getUnsettledTransactionListRequest", unsettled("", 0)},
        {"getSettledBatchListRequest",
         anetReply("getSettledBatchListResponse", "<batchList><batch><batchId>B1</batchId><settlementTimeUTC>"
                                             "2026-12-17T23:00:00Z</settlementTimeUTC></batch></batchList>")},
        {"getTransactionListRequest", anetReply("getTransactionListResponse",
                                           "<transactions>" + kSettled + "</transactions><totalNumInResultSet>1"
                                           "</totalNumInResultSet>")}},
       Settled::Paid},
      // Listed nowhere is not known, never "not taken".
      {"card listed nowhere", card,
       {{"getUnsettledTransactionListRequest", unsettled("", 0)},
        {"getSettledBatchListRequest", anetReply("getSettledBatchListResponse", "")}},
       Settled::NotKnown},
      {"card partial list without it", card, {{"getUnsettledTransactionListRequest", unsettled("", 1500)}},
       Settled::NotKnown},
      {"card answer lost", card, {{"getUnsettledTransactionListRequest", kLost}}, Settled::NotKnown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The lock ends with this block, before settle() runs. The handler takes the same mutex, so
      // holding it longer would leave every request waiting and the settlement would never be
      // heard.
      std::lock_guard<std::mutex> lock(mutex);
      answers = c.answers;
      asked.clear();
    }
    const auto settled = settle(c.record);
    EXPECT_EQ(settled.outcome, c.outcome);
    // False even for "library refs unreadable", where the case supplies no answer at all. The flag
    // speaks of the payment having never been sent, not of whether this look-up made a request.
    EXPECT_FALSE(settled.nothingSent);
    EXPECT_EQ(settled.tokenExpired, c.expired);
    if (c.outcome == Settled::PaidOtherAmount) { EXPECT_EQ(settled.amount + " " + settled.currency, c.amount); }
    // Every answer the case gives was asked for: none decided on less.
    std::lock_guard<std::mutex> lock(mutex);
    // Equality catches both directions: fewer means the verdict came early, more means something
    // was asked twice. "expired, found paid" must log two markers, the checkout and then the
    // search.
    EXPECT_EQ(asked.size(), c.answers.size());
  }
}

// A record that never reached the buyer's approval cannot have been paid:
// refused without a word to any service. One whose references no longer
// read is never taken for such a record.
TEST_F(Settlement, OnlyARecordThatNeverReachedTheApprovalIsClosedWithoutAsking) {
  struct Case {
    const char* name;
    platform::PaymentRecord record;
    bool never;
  };
  // The express row with a token but no payer_id is the closest miss: the checkout was opened, yet
  // nothing shows that payment was asked for. The unreadable rows hold equally empty references
  // and must still give no verdict.
  const Case cases[] = {
      {"library without pay key", record(platform::kLibraryWay, {}), true},
      {"express without token", record(platform::kExpressCheckoutWay, {{"invoice", "P1766000000000-42"}}), true},
      {"express without payment asked", record(platform::kExpressCheckoutWay, {{"token", "EC-1"}}), true},
      {"library, refs unreadable", unreadable(record(platform::kLibraryWay, {})), false},
      {"express, refs unreadable", unreadable(record(platform::kExpressCheckoutWay, {})), false},
      {"library with pay key", record(platform::kLibraryWay, {{"pay_key", "AP-1"}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Decides from the record alone, at once. An empty result means that only a service can tell.
    auto known = platform::PaymentSettlement::withoutAsking(c.record);
    EXPECT_EQ(known.has_value(), c.never);
    // Records that need a service stop here, as this test loads no answers for them.
    if (!c.never) continue;
    const auto settled = settle(c.record);
    EXPECT_EQ(settled.outcome, Settled::Refused);
    // This is what separates a refusal known from the record from one a service gave; in the
    // previous test the refusals have it false.
    EXPECT_TRUE(settled.nothingSent);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(asked.empty());
  }
}

// The card gateway's one client asks one thing at a time. Two fees asked
// about at once (the launch and a fee screen): the second's look-up takes
// the client, and the first hears no answer (not known) rather than nothing.
// A purchase under way is never cut short by a look-up: the look-up finds
// the client busy (not known) and the purchase's answer still comes.
TEST_F(Settlement, TheCardClientCutsNoPurchaseAndLeavesNoLookUpWaiting) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The purchase is answered with charge 602 and the list holds 601, so the last check can tell
    // whose response the client kept.
    answers = {{"getUnsettledTransactionListRequest", unsettled(kCaptured, 1)},
               {"createTransactionRequest",
                anetReply("createTransactionResponse", "<transactionResponse><responseCode>1</responseCode><transId>"
                                                       "602</transId></transactionResponse>")}};
  }
  // Each answer a moment late, so the first request is still on its way.
  server->setFault(kAnetPath, zvserver::Fault::delayed(std::chrono::milliseconds(200)));
  auto access = BookingFees::access("", "standin-anet-login", "standin-anet-transaction-key");
  std::optional<platform::Settlement> first, second;
  // Both look-ups start without a turn of the run loop between them, so the second always meets
  // the first still waiting.
  platform::PaymentSettlement::settle(record(platform::kCardWay, {{"invoice", "BF1"}}), access,
                                      [&](const platform::Settlement& s) { first = s; });
  platform::PaymentSettlement::settle(record(platform::kCardWay, {{"invoice", "BF1"}}), access,
                                      [&](const platform::Settlement& s) { second = s; });
  ASSERT_TRUE(runUntil([&] { return first && second; })) << "a look-up left waiting";
  EXPECT_EQ(first->outcome, Settled::NotKnown);
  EXPECT_EQ(second->outcome, Settled::Paid);

  // Fetched with the environment and endpoint that the look-ups were given, so that the purchase
  // and the look-up meet on the same client.
  auto& client = platform::AuthNet::authNetWithEnvironment(access.cardEnvironment, access.cardEndpoint);
  platform::AuthNetCreateTransactionRequest purchase;
  purchase.merchantName = "standin-anet-login";
  purchase.transactionKey = "standin-anet-transaction-key";
  purchase.amount = "15.00";
  bool answered = false;
  ASSERT_TRUE(client.purchaseWithRequest(purchase, [&] { answered = true; }));
  std::optional<platform::Settlement> during;
  platform::PaymentSettlement::settle(record(platform::kCardWay, {{"invoice", "BF1"}}), access,
                                      [&](const platform::Settlement& s) { during = s; });
  // Waits for both, since the look-up that found the client busy may be heard well before the
  // delayed purchase is answered.
  ASSERT_TRUE(runUntil([&] { return during && answered; }));
  EXPECT_EQ(during->outcome, Settled::NotKnown);
  ASSERT_TRUE(platform::AuthNet::getInstance() && platform::AuthNet::getInstance()->response());
  ASSERT_TRUE(platform::AuthNet::getInstance()->response()->transactionResponse);
  // 602 shows that the response left on the client is the purchase's own and that the look-up did
  // not replace it.
  EXPECT_EQ(platform::AuthNet::getInstance()->response()->transactionResponse->transId, "602");
}

}  // namespace
}  // namespace zv
