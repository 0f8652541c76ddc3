/*
 * Sends card purchases and questions about earlier charges to the payment gateway as XML over
 * HTTPS, and turns the replies into a verdict on whether the money was taken. A single shared
 * client carries one request at a time: pending_ is set in post() and cleared when the reply or
 * failure is handled, and a filled lookedUp_ marks the request as a look-up rather than a
 * purchase. Receiver gathers the reply and hands it to the matching callback. An invoice look-up
 * chains several such requests, from the unsettled list through the settled batches. Throughout, a
 * reply that cannot be read or matched counts as not known, not as refused, since a charge may
 * have been made.
 */
#include "platform/services/payment/AuthorizeNet.h"

#include "platform/foundation/RunLoop.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/services/payment/PayPal.h"
#include "platform/services/web/OutsideXml.h"

namespace platform {

namespace {

constexpr const char* kAnetNamespace = "AnetApi/xml/v1/schema/AnetApiSchema.xsd";
// Given to the connection as the limit on a reply's body, 262144 bytes, so that a reply cannot
// grow in memory without bound.
constexpr std::uint64_t kMaxAnetReplyBytes = 256 * 1024;

// Returns the slot itself by reference, so that callers can replace or empty the one client. It
// holds null until authNetWithEnvironment fills it.
std::unique_ptr<AuthNet>& anetInstance() {
  static std::unique_ptr<AuthNet> client;
  return client;
}

// The writer escapes markup characters in the value, so names and addresses can be passed as
// typed.
void anetElement(xmlTextWriterPtr w, const char* name, const std::string& value) {
  xmlTextWriterWriteElement(w, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

// Each call needs a matching xmlTextWriterEndElement; a missing one would nest the following
// elements inside this one.
void anetStart(xmlTextWriterPtr w, const char* name) {
  xmlTextWriterStartElement(w, reinterpret_cast<const xmlChar*>(name));
}

// A list's newest transactions first, as many as one page holds: the one
// looked for was sent lately.
void anetNewestFirst(xmlTextWriterPtr w) {
  anetStart(w, "sorting");
  anetElement(w, "orderBy", "submitTimeUTC");
  anetElement(w, "orderDescending", "true");
  xmlTextWriterEndElement(w);
  anetStart(w, "paging");
  anetElement(w, "limit", "1000");
  anetElement(w, "offset", "1");
  xmlTextWriterEndElement(w);
}

// Looks at direct children only and returns the first match. A null parent gives null, so calls
// can be nested along a path without testing each step. libxml2 keeps the prefix apart from the
// name, so the reply's namespace plays no part in the match.
const xmlNode* anetChild(const xmlNode* parent, const char* name) {
  if (!parent) return nullptr;
  for (const xmlNode* n = parent->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0) return n;
  return nullptr;
}

// No field of the API comes near this; a reply with a longer one is refused.
constexpr std::size_t kMaxAnetFieldBytes = 4096;

}  // namespace

// The API's schema fixes the order of the elements, so new fields must go in at their place in the
// schema and not simply at the end.
std::string AuthNetCreateTransactionRequest::xml(int duplicateWindow) const {
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
  xmlTextWriterSetIndent(w, 1);
  xmlTextWriterSetIndentString(w, reinterpret_cast<const xmlChar*>("  "));
  xmlTextWriterStartDocument(w, nullptr, "utf-8", nullptr);
  anetStart(w, "createTransactionRequest");
  xmlTextWriterWriteAttribute(w, reinterpret_cast<const xmlChar*>("xmlns"),
                              reinterpret_cast<const xmlChar*>(kAnetNamespace));
  anetStart(w, "merchantAuthentication");
  anetElement(w, "name", merchantName);
  anetElement(w, "transactionKey", transactionKey);
  xmlTextWriterEndElement(w);
  anetStart(w, "transactionRequest");
  anetElement(w, "transactionType", transactionType);
  anetElement(w, "amount", amount);
  anetStart(w, "payment");
  anetStart(w, "creditCard");
  anetElement(w, "cardNumber", creditCard.cardNumber);
  anetElement(w, "expirationDate", creditCard.expirationDate);
  anetElement(w, "cardCode", creditCard.cardCode);
  xmlTextWriterEndElement(w);
  xmlTextWriterEndElement(w);
  // The order element is left out when there is no invoice. Otherwise the number is cut to 20
  // bytes; chargeState and chargeOfInvoice cut theirs the same way before comparing, so the three
  // limits must change together or longer invoices would never match.
  if (!invoiceNumber.empty()) {
    anetStart(w, "order");
    anetElement(w, "invoiceNumber", invoiceNumber.substr(0, 20));
    xmlTextWriterEndElement(w);
  }
  anetStart(w, "billTo");
  anetElement(w, "firstName", billTo.firstName);
  anetElement(w, "lastName", billTo.lastName);
  anetElement(w, "company", billTo.company);
  anetElement(w, "address", billTo.address);
  anetElement(w, "city", billTo.city);
  anetElement(w, "state", billTo.state);
  anetElement(w, "zip", billTo.zip);
  anetElement(w, "country", billTo.country);
  anetElement(w, "phoneNumber", billTo.phoneNumber);
  anetElement(w, "faxNumber", billTo.faxNumber);
  xmlTextWriterEndElement(w);
  anetStart(w, "transactionSettings");
  anetStart(w, "setting");
  // The gateway turns away a like transaction sent again within this window, which guards against
  // a double charge when a purchase is repeated.
  anetElement(w, "settingName", "duplicateWindow");
  anetElement(w, "settingValue", std::to_string(duplicateWindow));
  xmlTextWriterEndElement(w);
  xmlTextWriterEndElement(w);
  xmlTextWriterEndDocument(w);
  // Freeing the writer flushes what it still holds, so the text is taken from the buffer after
  // this. The writer does not own the buffer, which is freed separately below.
  xmlFreeTextWriter(w);
  std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  // The buffer held card data: wipe it before it goes back to the heap.
  std::memset(buffer->content, 0, buffer->use);
  xmlBufferFree(buffer);
  return text;
}

// Gives nullopt when the XML cannot be read, when the root is of another kind, or when a field was
// too long. The length check stands at the end because it covers all the fields read before it.
std::optional<AuthNetResponse> AuthNetResponse::parse(const std::string& xml) {
  auto reply = OutsideXml::read(xml);
  if (!reply) return std::nullopt;
  const xmlNode* root = reply->root();
  if (OutsideXml::localName(root) != "createTransactionResponse") return std::nullopt;
  auto anetText = [&reply](const xmlNode* node) { return reply->text(node, kMaxAnetFieldBytes); };
  AuthNetResponse response;
  const xmlNode* messages = anetChild(root, "messages");
  response.resultCode = anetText(anetChild(messages, "resultCode"));
  // Of several messages, the first one is kept.
  const xmlNode* message = anetChild(messages, "message");
  response.messageCode = anetText(anetChild(message, "code"));
  response.messageText = anetText(anetChild(message, "text"));
  // A reply without this element leaves transactionResponse unset, which tells a request turned
  // away as a whole from a transaction that was processed and refused.
  if (const xmlNode* transaction = anetChild(root, "transactionResponse")) {
    AuthNetTransactionResponse t;
    t.responseCode = anetText(anetChild(transaction, "responseCode"));
    t.authCode = anetText(anetChild(transaction, "authCode"));
    t.transId = anetText(anetChild(transaction, "transId"));
    // Follows errors, error, errorCode down to the first error; a step that is absent passes null
    // along.
    t.errorCode = anetText(anetChild(anetChild(anetChild(transaction, "errors"), "error"), "errorCode"));
    response.transactionResponse = t;
  }
  // A cut transaction id is no answer to act on.
  if (reply->anyFieldCut()) return std::nullopt;
  return response;
}

// Reads the reply about a single transaction, under the same conditions for nullopt as
// AuthNetResponse::parse. Without a transaction element the id stays unset, and chargeState then
// finds that it does not match the one asked about.
std::optional<AuthNetTransactionDetails> AuthNetTransactionDetails::parse(const std::string& xml) {
  auto reply = OutsideXml::read(xml);
  if (!reply) return std::nullopt;
  const xmlNode* root = reply->root();
  if (OutsideXml::localName(root) != "getTransactionDetailsResponse") return std::nullopt;
  auto anetText = [&reply](const xmlNode* node) { return reply->text(node, kMaxAnetFieldBytes); };
  AuthNetTransactionDetails details;
  details.resultCode = anetText(anetChild(anetChild(root, "messages"), "resultCode"));
  if (const xmlNode* t = anetChild(root, "transaction")) {
    details.transId = anetText(anetChild(t, "transId"));
    details.transactionStatus = anetText(anetChild(t, "transactionStatus"));
    details.responseCode = anetText(anetChild(t, "responseCode"));
    details.invoiceNumber = anetText(anetChild(anetChild(t, "order"), "invoiceNumber"));
    details.authAmount = anetText(anetChild(t, "authAmount"));
  }
  // A cut field is no answer to act on.
  if (reply->anyFieldCut()) return std::nullopt;
  return details;
}

namespace {

// The unsettled list and the list of one settled batch have the same shape under different roots.
// The expected root is passed in so that one kind of reply is not taken for the other.
std::optional<AuthNetTransactionList> parseTransactionList(const std::string& xml, const char* rootName) {
  auto reply = OutsideXml::read(xml);
  if (!reply) return std::nullopt;
  const xmlNode* root = reply->root();
  if (OutsideXml::localName(root) != rootName) return std::nullopt;
  auto anetText = [&reply](const xmlNode* node) { return reply->text(node, kMaxAnetFieldBytes); };
  AuthNetTransactionList list;
  list.resultCode = anetText(anetChild(anetChild(root, "messages"), "resultCode"));
  if (const xmlNode* transactions = anetChild(root, "transactions"))
    for (const xmlNode* t = transactions->children; t; t = t->next) {
      // Whitespace between elements shows up as text nodes among the children, so those are passed
      // over.
      if (t->type != XML_ELEMENT_NODE || OutsideXml::localName(t) != "transaction") continue;
      AuthNetTransactionDetails details;
      details.resultCode = list.resultCode;
      details.transId = anetText(anetChild(t, "transId"));
      details.transactionStatus = anetText(anetChild(t, "transactionStatus"));
      // In a list the invoice number stands directly in the transaction, while a details reply
      // keeps it inside order.
      details.invoiceNumber = anetText(anetChild(t, "invoiceNumber"));
      // Lists give the settled amount. It is stored as authAmount so that chargeOfInvoice can
      // compare it in the same way as a details reply.
      details.authAmount = anetText(anetChild(t, "settleAmount"));
      list.transactions.push_back(std::move(details));
    }
  const std::string total = anetText(anetChild(root, "totalNumInResultSet"));
  // The total tells whether this page held the whole list. With 1000 entries read and a total of
  // 1500, chargeOfInvoice knows that a missing invoice may be among the rest. Without a total the
  // page is taken as complete.
  list.totalNumInResultSet = total.empty() ? static_cast<long long>(list.transactions.size()) : std::atoll(total.c_str());
  // A cut field is no answer to act on.
  if (reply->anyFieldCut()) return std::nullopt;
  return list;
}

}  // namespace

std::optional<AuthNetTransactionList> AuthNetTransactionList::parse(const std::string& xml) {
  return parseTransactionList(xml, "getUnsettledTransactionListResponse");
}

// For the transactions of one settled batch; parse above is for those not yet settled.
std::optional<AuthNetTransactionList> AuthNetTransactionList::parseBatch(const std::string& xml) {
  return parseTransactionList(xml, "getTransactionListResponse");
}

// Keeps the batches in the order of the reply, which is also the order in which InvoiceLookUp
// later asks for them.
std::optional<AuthNetBatchList> AuthNetBatchList::parse(const std::string& xml) {
  auto reply = OutsideXml::read(xml);
  if (!reply) return std::nullopt;
  const xmlNode* root = reply->root();
  if (OutsideXml::localName(root) != "getSettledBatchListResponse") return std::nullopt;
  auto anetText = [&reply](const xmlNode* node) { return reply->text(node, kMaxAnetFieldBytes); };
  AuthNetBatchList list;
  list.resultCode = anetText(anetChild(anetChild(root, "messages"), "resultCode"));
  if (const xmlNode* batches = anetChild(root, "batchList"))
    for (const xmlNode* b = batches->children; b; b = b->next) {
      if (b->type != XML_ELEMENT_NODE || OutsideXml::localName(b) != "batch") continue;
      list.batches.push_back({anetText(anetChild(b, "batchId")), anetText(anetChild(b, "settlementTimeUTC"))});
    }
  if (reply->anyFieldCut()) return std::nullopt;
  return list;
}

namespace {

// What a transaction's status says of the money.
AuthNetChargeState stateOfStatus(const std::string& status) {
  // Held means the gateway's own checks have stopped the transaction: the money is not taken yet
  // but still may be.
  if (status == "FDSPendingReview" || status == "FDSAuthorizedPendingReview" || status == "underReview")
    return AuthNetChargeState::Held;
  if (status == "declined" || status == "voided" || status == "expired" || status == "failedReview" ||
      status == "generalError" || status == "settlementError" || status == "communicationError" ||
      status == "couldNotVoid")
    return AuthNetChargeState::Declined;
  // Captured counts as approved even before settlement, since the charge is already made and a
  // second one would double it.
  if (status == "capturedPendingSettlement" || status == "settledSuccessfully") return AuthNetChargeState::Approved;
  // Any other status, such as an authorization that waits for capture or a status new to this
  // code, says neither that money was taken nor that it was refused.
  return AuthNetChargeState::NotKnown;
}

// Taken, but for another amount: not the fee's charge as the screen showed it.
bool sameAmount(const std::string& taken, const std::string& asked) {
  // Compares cents rather than text. An amount that cannot be parsed matches nothing, not even the
  // same text.
  const auto t = payPalCents(taken), a = payPalCents(asked);
  return t && a && *t == *a;
}

}  // namespace

// Judges one transaction by its id. The reply must be Ok, name the id asked about and carry the
// same invoice; failing that, it is NotKnown.
AuthNetChargeState chargeState(const std::optional<AuthNetTransactionDetails>& details, const std::string& transId,
                               const std::string& invoiceNumber, const std::string& amount) {
  if (!details || details->resultCode != "Ok" || details->transId != transId) return AuthNetChargeState::NotKnown;
  // Another order's transaction says nothing of this one.
  if (details->invoiceNumber != invoiceNumber.substr(0, 20)) return AuthNetChargeState::NotKnown;
  const auto state = stateOfStatus(details->transactionStatus);
  // Held and Declined stand without an amount check. Approved also needs response code 1 and the
  // asked amount: a settled charge of 20.00 when 25.00 was asked comes out as NotKnown, because
  // money did move.
  if (state != AuthNetChargeState::Approved) return state;
  if (details->responseCode != "1" || !sameAmount(details->authAmount, amount)) return AuthNetChargeState::NotKnown;
  return AuthNetChargeState::Approved;
}

// Sums up all the charges of one invoice in a list, since a declined card may have been followed
// by a second try. An unreadable list gives the empty result, which InvoiceLookUp::take recognises
// by its missing id.
AuthNetInvoiceCharge chargeOfInvoice(const std::optional<AuthNetUnsettledList>& list, const std::string& invoiceNumber,
                                     const std::string& amount) {
  if (!list || list->resultCode != "Ok" || invoiceNumber.empty()) return {};
  const std::string invoice = invoiceNumber.substr(0, 20);
  // Any charge of the invoice that took or may take the money outweighs
  // those that were refused: approved first, then held, then not known.
  AuthNetInvoiceCharge found{AuthNetChargeState::Declined, ""};
  // Orders the states for choosing among several charges. Given a declined charge 11, an approved
  // 12 and a held 13, the result is Approved with id 12.
  auto rank = [](AuthNetChargeState s) {
    switch (s) {
      case AuthNetChargeState::Approved: return 3;
      case AuthNetChargeState::Held: return 2;
      case AuthNetChargeState::NotKnown: return 1;
      case AuthNetChargeState::Declined:
      case AuthNetChargeState::NotListed: return 0;
    }
    return 0;
  };
  bool any = false;
  for (const auto& t : list->transactions) {
    if (t.invoiceNumber != invoice || t.transId.empty()) continue;
    any = true;
    auto state = stateOfStatus(t.transactionStatus);
    // An approved charge of another amount drops to NotKnown but still outranks a refusal, so it
    // is not hidden by a declined attempt.
    if (state == AuthNetChargeState::Approved && !sameAmount(t.authAmount, amount)) state = AuthNetChargeState::NotKnown;
    // Declined has the same rank as the starting value, so the test for an empty id is what lets
    // the first declined charge be recorded with its id. On equal rank the earlier entry stays.
    if (rank(state) > rank(found.state) || found.transId.empty()) found = {state, t.transId};
  }
  // Absence proves something only when the whole list was read. With more transactions than this
  // page holds, the answer is the empty result instead of NotListed.
  if (!any && list->totalNumInResultSet > static_cast<long long>(list->transactions.size())) return {};
  if (!any) return {AuthNetChargeState::NotListed, ""};
  return found;
}

struct AuthNet::Receiver : UrlConnectionDelegate {
  Data body;
  bool ok = false;
  void didReceiveResponse(UrlConnection&, const UrlResponse& response) override {
    // A connection may report more than one response; bytes kept from an earlier one would spoil
    // the XML.
    body.clear();
    ok = response.statusCode >= 200 && response.statusCode < 300;
  }
  void didReceiveData(UrlConnection&, const Data& bytes) override { body += bytes; }
  void didFinishLoading(UrlConnection&) override {
    auto* client = AuthNet::getInstance();
    // By the time an old connection reports, the client may have been replaced or a newer request
    // started. Its answer is then ignored, or it would end a request it does not belong to.
    if (!client || client->receiver_.get() != this) return;
    if (client->lookedUp_) {
      // The callback is moved out and the client marked free before the call, because the callback
      // may start the next request at once, as InvoiceLookUp does. With pending_ still set, that
      // request would be refused. The body is copied into the argument first, since a new request
      // replaces this receiver.
      auto done = std::move(client->lookedUp_);
      client->lookedUp_ = nullptr;
      client->pending_ = false;
      client->connection_.reset();
      done(ok ? std::optional<std::string>(std::string(body.begin(), body.end())) : std::nullopt);
      return;
    }
    // A purchase whose status lies outside 200 to 299 ends without a response, the same as one
    // whose XML cannot be read.
    client->ended(ok ? AuthNetResponse::parse(body) : std::nullopt);
  }
  void didFailWithError(UrlConnection&, const Error&) override {
    auto* client = AuthNet::getInstance();
    if (!client || client->receiver_.get() != this) return;
    // The same hand-over as in didFinishLoading, with no text to pass on.
    if (client->lookedUp_) {
      auto done = std::move(client->lookedUp_);
      client->lookedUp_ = nullptr;
      client->pending_ = false;
      client->connection_.reset();
      done(std::nullopt);
      return;
    }
    client->ended(std::nullopt);
  }
};

// Replaces the shared client with one for this environment and endpoint. While a purchase is
// pending the existing client comes back unchanged, so the arguments then have no effect.
// References to the replaced client are no longer valid.
AuthNet& AuthNet::authNetWithEnvironment(AuthNetEnvironment environment, const std::string& endpoint) {
  auto& client = anetInstance();
  // A purchase under way is never cut short: its answer is the only word on
  // a charge that may be made. Whoever asks meanwhile finds the client busy.
  if (client && client->pending_ && !client->lookedUp_) return *client;
  // A look-up cut short hears that no answer came, on a later turn, rather
  // than nothing: whoever waits on it goes on.
  auto cut = client ? std::move(client->lookedUp_) : nullptr;
  // The look-up's callback has been moved out above, because this destroys the client that held
  // it.
  reset();
  client.reset(new AuthNet());
  client->environment_ = environment;
  client->endpoint_ = endpoint;
  if (cut) RunLoop::main().post([cut] { cut(std::nullopt); });
  return *client;
}

AuthNet* AuthNet::getInstance() { return anetInstance().get(); }

// Cancels the connection and then destroys the client. It does not itself call a waiting callback;
// authNetWithEnvironment deals with a cut look-up separately.
void AuthNet::reset() {
  auto& client = anetInstance();
  if (client && client->connection_) client->connection_->cancel();
  client.reset();
}

// Returns false without calling done when the client is busy or the endpoint does not begin with
// https. When it returns true, done is called on the end of the request, and the outcome is in
// response_.
bool AuthNet::purchaseWithRequest(const AuthNetCreateTransactionRequest& request, std::function<void()> done) {
  if (pending_ || endpoint_.rfind("https://", 0) != 0) return false;
  // Clears the last purchase's response, so that it cannot be taken for the answer to this one.
  response_.reset();
  done_ = std::move(done);
  return post(request.xml(duplicateWindow));
}

namespace {

// A reporting request: root with the merchant's authentication, then what
// body writes. The buffer held the transaction key: wiped before it is freed.
std::string anetReportRequest(const char* root, const std::string& merchantName, const std::string& transactionKey,
                              const std::function<void(xmlTextWriterPtr)>& body) {
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
  xmlTextWriterStartDocument(w, nullptr, "utf-8", nullptr);
  anetStart(w, root);
  xmlTextWriterWriteAttribute(w, reinterpret_cast<const xmlChar*>("xmlns"),
                              reinterpret_cast<const xmlChar*>(kAnetNamespace));
  anetStart(w, "merchantAuthentication");
  anetElement(w, "name", merchantName);
  anetElement(w, "transactionKey", transactionKey);
  xmlTextWriterEndElement(w);
  // The body must close every element it opens: the next call closes the root, and an element left
  // open would be closed in its place.
  body(w);
  xmlTextWriterEndElement(w);
  xmlTextWriterEndDocument(w);
  xmlFreeTextWriter(w);
  std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  std::memset(buffer->content, 0, buffer->use);
  xmlBufferFree(buffer);
  return text;
}

}  // namespace

// Asks about one transaction by id. False means that nothing was sent and done will not be called.
bool AuthNet::lookUpTransaction(const std::string& merchantName, const std::string& transactionKey,
                                const std::string& transId,
                                std::function<void(std::optional<AuthNetTransactionDetails>)> done) {
  if (pending_ || endpoint_.rfind("https://", 0) != 0) return false;
  std::string body = anetReportRequest("getTransactionDetailsRequest", merchantName, transactionKey,
                                       [&](xmlTextWriterPtr w) { anetElement(w, "transId", transId); });
  // Filling lookedUp_ before post is what makes Receiver treat the reply as a look-up. The wrapper
  // parses the raw text, so Receiver needs no knowledge of the reply types; no reply and an
  // unreadable one both reach done as nullopt.
  lookedUp_ = [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? AuthNetTransactionDetails::parse(*reply) : std::nullopt);
  };
  return post(std::move(body));
}

// Asks for the transactions that no settled batch holds yet, newest first, where a recent purchase
// is found.
bool AuthNet::lookUpUnsettled(const std::string& merchantName, const std::string& transactionKey,
                              std::function<void(std::optional<AuthNetUnsettledList>)> done) {
  if (pending_ || endpoint_.rfind("https://", 0) != 0) return false;
  std::string body =
      anetReportRequest("getUnsettledTransactionListRequest", merchantName, transactionKey, [](xmlTextWriterPtr w) {
        anetNewestFirst(w);
      });
  lookedUp_ = [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? AuthNetUnsettledList::parse(*reply) : std::nullopt);
  };
  return post(std::move(body));
}

namespace {

// Fractions of a second are dropped and the time is given in UTC: 86400.9 becomes
// 1970-01-02T00:00:00Z. The text takes 20 characters, well within the buffer.
std::string anetUtcText(double secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Ranks results across lists. Unlike the ranking inside chargeOfInvoice, Declined stands above
// NotListed here, so that a refusal found in one list replaces the starting value.
int anetRank(AuthNetChargeState s) {
  switch (s) {
    case AuthNetChargeState::Approved: return 4;
    case AuthNetChargeState::Held: return 3;
    case AuthNetChargeState::NotKnown: return 2;
    case AuthNetChargeState::Declined: return 1;
    case AuthNetChargeState::NotListed: return 0;
  }
  return 0;
}

// One invoice's look-up across the gateway's lists, a request at a time.
struct InvoiceLookUp : std::enable_shared_from_this<InvoiceLookUp> {
  // Kept for the later requests, which are sent from callbacks long after lookUpInvoice has
  // returned. The window from first to last is in seconds since 1970.
  std::string login, key, invoice, amount;
  double first = 0, last = 0;
  std::function<void(AuthNetInvoiceCharge)> done;
  // The best of what the lists said so far (NotListed: nothing of it yet).
  AuthNetInvoiceCharge found{AuthNetChargeState::NotListed, ""};
  // Set when some list could not be read or asked for; finish() then does not report the invoice
  // as absent.
  bool incomplete = false;
  std::vector<std::string> batches;

  void take(const AuthNetInvoiceCharge& listed) {
    // NotKnown without an id means that the list itself gave no answer. NotKnown with an id is a
    // charge that was found but is unclear, and it is ranked like the others.
    if (listed.state == AuthNetChargeState::NotKnown && listed.transId.empty()) {
      incomplete = true;
      return;
    }
    if (anetRank(listed.state) > anetRank(found.state)) found = listed;
  }
  void finish() {
    auto result = found;
    // Absent from what was read, when not all of it could be read, is not known.
    if (result.state == AuthNetChargeState::NotListed && incomplete) result = {};
    // Moved out before the call, so the callback runs at most once even if finish() is reached
    // again.
    auto callback = std::move(done);
    done = nullptr;
    if (callback) callback(result);
  }
  // A charge that took or may take the money ends the search. A declined or unclear one does not,
  // since a later batch may hold a better answer.
  bool settledOrHeld() const {
    return found.state == AuthNetChargeState::Approved || found.state == AuthNetChargeState::Held;
  }
  void askBatches() {
    auto* client = AuthNet::getInstance();
    // The callback holds a shared reference, which keeps this object alive while a request is out;
    // no one else need hold it.
    auto self = shared_from_this();
    if (!client || !client->lookUpSettledBatches(login, key, first, last, [self](std::optional<AuthNetBatchList> list) {
          if (!list || list->resultCode != "Ok") {
            self->incomplete = true;
            return self->finish();
          }
          for (const auto& batch : list->batches) self->batches.push_back(batch.batchId);
          self->nextBatch();
        })) {
      // The request was not sent, so its callback will not come; finishing here is what lets the
      // caller hear an answer.
      incomplete = true;
      finish();
    }
  }
  // Asks for one batch and goes on from its reply, because the client takes a single request at a
  // time. With batches 7 and 8 it asks for 7, then 8, then finds the queue empty and finishes, or
  // stops after 7 if the charge is there.
  void nextBatch() {
    if (batches.empty() || settledOrHeld()) return finish();
    const std::string batch = batches.front();
    // Taken off the queue before the request, so that the call made from the reply moves on to the
    // next batch.
    batches.erase(batches.begin());
    auto* client = AuthNet::getInstance();
    auto self = shared_from_this();
    if (!client || !client->lookUpBatch(login, key, batch, [self](std::optional<AuthNetTransactionList> list) {
          self->take(chargeOfInvoice(list, self->invoice, self->amount));
          // A batch that cannot be read leaves the charge not known: it may be there.
          if (self->incomplete) return self->finish();
          self->nextBatch();
        })) {
      incomplete = true;
      finish();
    }
  }
};

}  // namespace

// Asks which batches were settled between the two times, without their statistics. The reply names
// batches, not transactions; those come from lookUpBatch.
bool AuthNet::lookUpSettledBatches(const std::string& merchantName, const std::string& transactionKey, double first,
                                   double last, std::function<void(std::optional<AuthNetBatchList>)> done) {
  if (pending_ || endpoint_.rfind("https://", 0) != 0) return false;
  std::string body =
      anetReportRequest("getSettledBatchListRequest", merchantName, transactionKey, [&](xmlTextWriterPtr w) {
        anetElement(w, "includeStatistics", "false");
        anetElement(w, "firstSettlementDate", anetUtcText(first));
        anetElement(w, "lastSettlementDate", anetUtcText(last));
      });
  lookedUp_ = [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? AuthNetBatchList::parse(*reply) : std::nullopt);
  };
  return post(std::move(body));
}

// Asks for one batch's transactions, newest first. The reply has its own root, so parseBatch reads
// it rather than parse.
bool AuthNet::lookUpBatch(const std::string& merchantName, const std::string& transactionKey,
                          const std::string& batchId, std::function<void(std::optional<AuthNetTransactionList>)> done) {
  if (pending_ || endpoint_.rfind("https://", 0) != 0) return false;
  std::string body =
      anetReportRequest("getTransactionListRequest", merchantName, transactionKey, [&](xmlTextWriterPtr w) {
        anetElement(w, "batchId", batchId);
        anetNewestFirst(w);
      });
  lookedUp_ = [done = std::move(done)](std::optional<std::string> reply) {
    done(reply ? AuthNetTransactionList::parseBatch(*reply) : std::nullopt);
  };
  return post(std::move(body));
}

// Finds out what became of an invoice whose transaction id is not known. If it returns false,
// nothing was sent and done will not be called; once the first request is out, later failures
// reach done through finish() as a result.
bool AuthNet::lookUpInvoice(const std::string& merchantName, const std::string& transactionKey,
                            const std::string& invoiceNumber, const std::string& amount, std::optional<double> sentAt,
                            std::function<void(AuthNetInvoiceCharge)> done) {
  if (invoiceNumber.empty()) return false;
  auto lookUp = std::make_shared<InvoiceLookUp>();
  lookUp->login = merchantName;
  lookUp->key = transactionKey;
  lookUp->invoice = invoiceNumber;
  lookUp->amount = amount;
  // The outside service's own time: the wall clock, whatever the run loop's.
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // With a sending time, the window opens a little before it, to allow for clocks that disagree.
  // Without one, the window is the span that ends now.
  lookUp->first = sentAt ? *sentAt - kSettledSlackSeconds : now - kSettledSpanSeconds;
  lookUp->last = lookUp->first + kSettledSpanSeconds;
  lookUp->done = std::move(done);
  return lookUpUnsettled(merchantName, transactionKey, [lookUp](std::optional<AuthNetTransactionList> list) {
    // No answer at all: nothing more is asked now.
    if (!list) {
      lookUp->incomplete = true;
      return lookUp->finish();
    }
    // A reply that came but was not Ok marks the look-up incomplete, yet the batches are still
    // asked: the charge may be found there.
    lookUp->take(chargeOfInvoice(list, lookUp->invoice, lookUp->amount));
    // Taken or held while unsettled: no batch holds it yet.
    if (lookUp->settledOrHeld()) return lookUp->finish();
    lookUp->askBatches();
  });
}

bool AuthNet::post(std::string body) {
  // Set before the connection starts, so that a second request is refused from here until the
  // reply or failure is handled.
  pending_ = true;
  UrlRequest post;
  post.url = endpoint_;
  post.method = "POST";
  post.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  post.body = std::move(body);
  post.timeout = Duration(60.0);
  // However steadily the answer trickles, the wait ends: a purchase then
  // ends without a response, which the payer holds as not known.
  post.deadline = Duration(kDeadlineSeconds);
  post.maxBodyBytes = kMaxAnetReplyBytes;
  // Stored before the start, because Receiver compares itself with receiver_ and would ignore
  // anything reported while the connection is being started.
  receiver_ = std::make_shared<Receiver>();
  connection_ = UrlConnection::start(post, receiver_);
  return true;
}

// Ends a purchase. The response is stored before done runs, since done takes no argument, and the
// client is already free by then, so done may start another request.
void AuthNet::ended(std::optional<AuthNetResponse> response) {
  pending_ = false;
  response_ = std::move(response);
  connection_.reset();
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done();
}

}  // namespace platform
