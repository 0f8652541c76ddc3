/*
 * Speaks the payment service's SOAP API: builds requests as XML envelopes, posts them and turns
 * the replies into typed answers for a weakly held delegate. A public call hands its envelope to
 * send(), which keeps one Exchange in exchange_; that object gathers the transfer's events and
 * passes the end to replied() or failed(). replied() has readReply() parse the body, then picks
 * the delegate call by operation. Credentials are copied into an envelope as it is built, so they
 * must be set before the call. A Set reply's token stays in token_ for Get and Do envelopes and
 * redirectURL().
 */
#include "platform/services/payment/ExpressCheckout.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <functional>
#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/services/web/OutsideXml.h"

namespace platform {

namespace {

constexpr const char* kSoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kPayPalApiNs = "urn:ebay:api:PayPalAPI";
constexpr const char* kPayPalBaseNs = "urn:ebay:apis:eBLBaseComponents";
// A reply larger than this is no answer of the API.
constexpr std::uint64_t kMaxEnvelopeBytes = 1024 * 1024;

// Holds just the overrides made by setEndpoints(); endpoints() supplies built-in addresses for an
// environment without an entry.
std::map<PayPalEnvironment, ExpressCheckout::Endpoints>& endpointTable() {
  static std::map<PayPalEnvironment, ExpressCheckout::Endpoints> table;
  return table;
}

const xmlChar* ecXml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// An envelope under construction: the API's namespaces declared once on the
// root, every element text escaped by libxml2.
class EnvelopeWriter {
 public:
  // The steps depend on each other: a namespace is declared on a node, so the root is made without
  // one, then carries the three declarations, and last takes the SOAP one for itself.
  EnvelopeWriter() {
    doc_ = xmlNewDoc(ecXml("1.0"));
    root_ = xmlNewDocNode(doc_, nullptr, ecXml("Envelope"), nullptr);
    xmlDocSetRootElement(doc_, root_);
    soap_ = xmlNewNs(root_, ecXml(kSoapEnvelopeNs), ecXml("SOAP-ENV"));
    api_ = xmlNewNs(root_, ecXml(kPayPalApiNs), ecXml("ns"));
    base_ = xmlNewNs(root_, ecXml(kPayPalBaseNs), ecXml("ebl"));
    xmlSetNs(root_, soap_);
  }
  // Frees the nodes and namespaces with the document, so a node pointer handed out by soap(),
  // api(), base() or text() must not be used after the writer is gone.
  ~EnvelopeWriter() { xmlFreeDoc(doc_); }
  EnvelopeWriter(const EnvelopeWriter&) = delete;
  EnvelopeWriter& operator=(const EnvelopeWriter&) = delete;

  xmlNodePtr soap(xmlNodePtr parent, const char* name) { return xmlNewChild(parent ? parent : root_, soap_, ecXml(name), nullptr); }
  xmlNodePtr api(xmlNodePtr parent, const char* name) { return xmlNewChild(parent, api_, ecXml(name), nullptr); }
  xmlNodePtr base(xmlNodePtr parent, const char* name) { return xmlNewChild(parent, base_, ecXml(name), nullptr); }
  // A text element of the base namespace; xmlNewTextChild escapes the text.
  xmlNodePtr text(xmlNodePtr parent, const char* name, const std::string& value, bool apiNs = false) {
    // The value is passed as a C string, so it would end at an embedded zero byte. xmlNewChild
    // would instead take "&" in it as the start of an entity.
    return xmlNewTextChild(parent, apiNs ? api_ : base_, ecXml(name), ecXml(value.c_str()));
  }
  void amount(xmlNodePtr parent, const char* name, const std::string& value, const std::string& currency) {
    auto node = text(parent, name, value);
    xmlNewProp(node, ecXml("currencyID"), ecXml(currency.c_str()));
  }
  std::string dump() {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc_, &out, &size, "UTF-8");
    std::string text(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
    xmlFree(out);
    return text;
  }

 private:
  xmlDocPtr doc_;
  xmlNodePtr root_;
  xmlNsPtr soap_, api_, base_;
};

// The header with the merchant's credentials and the request element inside
// the body, with the API version.
xmlNodePtr beginRequest(EnvelopeWriter& w, const char* req, const char* request, const std::string& username,
                        const std::string& password, const std::string& signature) {
  auto header = w.soap(nullptr, "Header");
  auto requester = w.api(header, "RequesterCredentials");
  auto credentials = w.base(requester, "Credentials");
  w.text(credentials, "Username", username);
  w.text(credentials, "Password", password);
  w.text(credentials, "Signature", signature);
  auto body = w.soap(nullptr, "Body");
  auto outer = w.api(body, req);
  auto inner = w.api(outer, request);
  // Version goes in first, and the caller adds its own fields after it to the returned element.
  // For a search that is TransactionSearchRequest, inside TransactionSearchReq, inside Body.
  w.text(inner, "Version", ExpressCheckout::kVersion);
  return inner;
}

// Appends one payment under parent, with the same currency on each amount. The four totals are
// written even when empty, while the order's description, note and invoice are left out when
// empty.
void writePaymentDetails(EnvelopeWriter& w, xmlNodePtr parent, const ExpressCheckoutPaymentDetails& details,
                         const std::string& currency) {
  auto node = w.base(parent, "PaymentDetails");
  w.amount(node, "OrderTotal", details.orderTotal, currency);
  w.amount(node, "ItemTotal", details.itemTotal, currency);
  w.amount(node, "ShippingTotal", details.shippingTotal, currency);
  w.amount(node, "TaxTotal", details.taxTotal, currency);
  if (!details.orderDescription.empty()) w.text(node, "OrderDescription", details.orderDescription);
  if (!details.noteText.empty()) w.text(node, "NoteText", details.noteText);
  if (!details.invoiceID.empty()) w.text(node, "InvoiceID", details.invoiceID);
  for (const auto& item : details.items) {
    auto entry = w.base(node, "PaymentDetailsItem");
    w.text(entry, "Name", item.name);
    w.amount(entry, "Amount", item.amount, currency);
    w.text(entry, "Quantity", std::to_string(item.quantity));
    if (item.description) w.text(entry, "Description", *item.description);
  }
}

// --- reading replies

std::string localName(xmlNodePtr node) { return node && node->name ? reinterpret_cast<const char*>(node->name) : ""; }

// Looks at direct children only and compares names without their prefix, so "ebl:Token" matches
// "Token" whatever prefix the service picks. A null node gives an empty list, which lets look-ups
// be chained through an element that may be missing.
std::vector<xmlNodePtr> childElements(xmlNodePtr node, const std::string& name) {
  std::vector<xmlNodePtr> out;
  if (!node) return out;
  for (auto child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && localName(child) == name) out.push_back(child);
  return out;
}

xmlNodePtr childElement(xmlNodePtr node, const std::string& name) {
  auto all = childElements(node, name);
  return all.empty() ? nullptr : all.front();
}

// The first element of that name anywhere below node, depth first.
xmlNodePtr findElement(xmlNodePtr node, const std::string& name) {
  for (auto child = node ? node->children : nullptr; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (localName(child) == name) return child;
    // A child's whole subtree is searched before its next sibling, so a deep match early in the
    // document wins over a shallow one further on.
    if (auto found = findElement(child, name)) return found;
  }
  return nullptr;
}

// No field of the API comes near this; a reply with a longer one is refused.
constexpr std::size_t kMaxEnvelopeFieldBytes = 4096;

std::string textOf(const OutsideXml& xml, xmlNodePtr node) { return xml.text(node, kMaxEnvelopeFieldBytes); }

std::string childText(const OutsideXml& xml, xmlNodePtr node, const std::string& name) {
  return textOf(xml, childElement(node, name));
}

// The currencyID of an amount element.
std::string currencyOf(const OutsideXml& xml, xmlNodePtr node) {
  return node ? xml.attribute(node, "currencyID", kMaxEnvelopeFieldBytes) : "";
}

ExpressCheckoutPaymentDetails readPaymentDetails(const OutsideXml& xml, xmlNodePtr node) {
  ExpressCheckoutPaymentDetails d;
  d.orderTotal = childText(xml, node, "OrderTotal");
  d.currency = currencyOf(xml, childElement(node, "OrderTotal"));
  d.itemTotal = childText(xml, node, "ItemTotal");
  d.shippingTotal = childText(xml, node, "ShippingTotal");
  d.taxTotal = childText(xml, node, "TaxTotal");
  d.orderDescription = childText(xml, node, "OrderDescription");
  d.noteText = childText(xml, node, "NoteText");
  d.invoiceID = childText(xml, node, "InvoiceID");
  for (auto entry : childElements(node, "PaymentDetailsItem")) {
    ExpressCheckoutItem item;
    item.name = childText(xml, entry, "Name");
    item.amount = childText(xml, entry, "Amount");
    item.quantity = intFromText(childText(xml, entry, "Quantity"));
    if (auto description = childElement(entry, "Description")) item.description = textOf(xml, description);
    d.items.push_back(std::move(item));
  }
  return d;
}

}  // namespace

// One request from start to end: who asked, the transfer and what has arrived so far. exchange_
// points to the current one; a replaced exchange may still get a late ending, which the ended flag
// makes it ignore.
struct ExpressCheckout::Exchange : UrlConnectionDelegate {
  Operation operation = Operation::Set;
  std::weak_ptr<ExpressCheckoutDelegate> delegate;
  // Identifies the asker and is compared, never dereferenced. Once an object's destructor runs,
  // lock() on the weak pointer gives null, yet detachDelegate() can still match this address.
  const ExpressCheckoutDelegate* delegatePointer = nullptr;
  std::shared_ptr<UrlConnection> connection;
  int status = 0;
  Data body;
  // Set before the delegate hears anything, so a request is reported at most once, whichever of
  // finish, failure or replacement comes first.
  bool ended = false;

  void didReceiveResponse(UrlConnection&, const UrlResponse& response) override { status = response.statusCode; }
  void didReceiveData(UrlConnection&, const Data& data) override { body += data; }
  void didFinishLoading(UrlConnection&) override {
    if (ended) return;
    ended = true;
    sharedPayPalECInstance().replied(*this, status, body);
  }
  void didFailWithError(UrlConnection&, const Error& error) override {
    if (ended) return;
    ended = true;
    sharedPayPalECInstance().failed(*this, error);
  }
};

ExpressCheckout& ExpressCheckout::sharedPayPalECInstance() {
  static ExpressCheckout client;
  return client;
}

void ExpressCheckout::setEndpoints(PayPalEnvironment environment, Endpoints endpoints) {
  endpointTable()[environment] = std::move(endpoints);
}

ExpressCheckout::Endpoints ExpressCheckout::endpoints(PayPalEnvironment environment) {
  auto& table = endpointTable();
  if (auto it = table.find(environment); it != table.end()) return it->second;
  if (environment == PayPalEnvironment::Sandbox)
    return {"https://api-3t.sandbox.paypal.com/2.0/", "https://www.sandbox.paypal.com"};
  return {"https://api-3t.paypal.com/2.0/", "https://www.paypal.com"};
}

void ExpressCheckout::reset() {
  auto& client = sharedPayPalECInstance();
  if (client.exchange_ && client.exchange_->connection) client.exchange_->connection->cancel();
  // Assigning a fresh client returns the credentials, token and exchange to their defaults
  // together. The transfer is cancelled first, while its connection can still be reached through
  // the old exchange_.
  client = ExpressCheckout();
  endpointTable().clear();
}

void ExpressCheckout::setCredentials(const std::string& username, const std::string& password,
                                     const std::string& signature) {
  username_ = username;
  password_ = password;
  signature_ = signature;
}

PayPalEnvironment ExpressCheckout::environment() const {
  auto environment = PayPal::getPayPalInst().environment();
  return environment == PayPalEnvironment::Sandbox ? PayPalEnvironment::Sandbox : PayPalEnvironment::Live;
}

std::string ExpressCheckout::setExpressCheckoutEnvelope(const SetExpressCheckoutRequest& request) const {
  EnvelopeWriter w;
  auto inner = beginRequest(w, "SetExpressCheckoutReq", "SetExpressCheckoutRequest", username_, password_, signature_);
  auto details = w.base(inner, "SetExpressCheckoutRequestDetails");
  w.text(details, "ReturnURL", request.returnURL);
  w.text(details, "CancelURL", request.cancelURL);
  w.text(details, "NoShipping", std::to_string(request.noShipping));
  for (const auto& payment : request.paymentDetails) writePaymentDetails(w, details, payment, currencyCode);
  return w.dump();
}

std::string ExpressCheckout::getExpressCheckoutDetailsEnvelope(const std::string& token) const {
  EnvelopeWriter w;
  auto inner = beginRequest(w, "GetExpressCheckoutDetailsReq", "GetExpressCheckoutDetailsRequest", username_,
                            password_, signature_);
  // An empty token stands for the one kept from the last Set reply that had one, so a caller in
  // the same checkout need not carry it.
  w.text(inner, "Token", token.empty() ? token_ : token);
  return w.dump();
}

std::string ExpressCheckout::doExpressCheckoutPaymentEnvelope(const DoExpressCheckoutPaymentRequest& request) const {
  EnvelopeWriter w;
  auto inner = beginRequest(w, "DoExpressCheckoutPaymentReq", "DoExpressCheckoutPaymentRequest", username_,
                            password_, signature_);
  auto details = w.base(inner, "DoExpressCheckoutPaymentRequestDetails");
  w.text(details, "PaymentAction", request.paymentAction);
  w.text(details, "Token", request.token.empty() ? token_ : request.token);
  w.text(details, "PayerID", request.payerID);
  for (const auto& payment : request.paymentDetails) writePaymentDetails(w, details, payment, currencyCode);
  return w.dump();
}

std::string ExpressCheckout::getTransactionDetailsEnvelope(const std::string& transactionID) const {
  EnvelopeWriter w;
  auto inner = beginRequest(w, "GetTransactionDetailsReq", "GetTransactionDetailsRequest", username_, password_,
                            signature_);
  // The true puts the element in the API namespace instead of the base one; StartDate and
  // InvoiceID of a search go there too.
  w.text(inner, "TransactionID", transactionID, true);
  return w.dump();
}

std::string ExpressCheckout::transactionSearchEnvelope(const std::string& invoiceID, const std::string& startDate) const {
  EnvelopeWriter w;
  auto inner = beginRequest(w, "TransactionSearchReq", "TransactionSearchRequest", username_, password_, signature_);
  w.text(inner, "StartDate", startDate, true);
  w.text(inner, "InvoiceID", invoiceID, true);
  return w.dump();
}

void ExpressCheckout::transactionSearch(const std::string& invoiceID, const std::string& startDate,
                                        const std::weak_ptr<ExpressCheckoutDelegate>& delegate) {
  send(Operation::Search, transactionSearchEnvelope(invoiceID, startDate), delegate);
}

void ExpressCheckout::getTransactionDetails(const std::string& transactionID,
                                            const std::weak_ptr<ExpressCheckoutDelegate>& delegate) {
  send(Operation::Status, getTransactionDetailsEnvelope(transactionID), delegate);
}

void ExpressCheckout::setExpressCheckout(const SetExpressCheckoutRequest& request,
                                         const std::weak_ptr<ExpressCheckoutDelegate>& delegate) {
  send(Operation::Set, setExpressCheckoutEnvelope(request), delegate);
}

void ExpressCheckout::getExpressCheckoutDetails(const std::string& token,
                                                const std::weak_ptr<ExpressCheckoutDelegate>& delegate) {
  send(Operation::Get, getExpressCheckoutDetailsEnvelope(token), delegate);
}

void ExpressCheckout::doExpressCheckoutPayment(const DoExpressCheckoutPaymentRequest& request,
                                               const std::weak_ptr<ExpressCheckoutDelegate>& delegate) {
  send(Operation::Do, doExpressCheckoutPaymentEnvelope(request), delegate);
}

// Silences the asker without stopping its request: the transfer runs on, a payment still counts as
// under way, and replied() later finds no delegate. A request that belongs to another delegate is
// left alone.
void ExpressCheckout::detachDelegate(const ExpressCheckoutDelegate* delegate) {
  if (exchange_ && exchange_->delegatePointer == delegate) {
    exchange_->delegate.reset();
    exchange_->delegatePointer = nullptr;
  }
}

// Only a Do blocks others; a Set, Get, Status or Search may be replaced. ended is already true
// when the delegate hears the result, so it can send its next request from inside that call.
bool ExpressCheckout::paymentUnderWay() const {
  return exchange_ && !exchange_->ended && exchange_->operation == Operation::Do;
}

// Starts a request after settling the one before: a payment on its way makes the new request fail,
// anything else is cancelled and replaced. Failures found here are posted to the main loop and not
// delivered from inside this call.
void ExpressCheckout::send(Operation operation, const std::string& envelope,
                           const std::weak_ptr<ExpressCheckoutDelegate>& delegate) {
  // Cancelling a payment on the way would lose its answer, not the charge.
  if (paymentUnderWay()) {
    RunLoop::main().post([delegate] {
      if (auto d = delegate.lock())
        d->expressCheckoutFailed(Error{kUrlErrorDomain, kUrlErrorCancelled, "A payment is under way."});
    });
    return;
  }
  if (exchange_) {
    // exchange_ is emptied and ended set before cancel(), so an ending raised by cancelling finds
    // the old exchange closed and reports nothing.
    auto superseded = std::exchange(exchange_, nullptr);
    superseded->ended = true;
    if (superseded->connection) superseded->connection->cancel();
    // Another asker's request is not dropped in silence (one waiting for
    // its answer would wait for good): it hears that it was cancelled.
    if (superseded->delegatePointer != delegate.lock().get())
      RunLoop::main().post([asker = superseded->delegate] {
        // The same delegate asking again is not told: expressCheckoutFailed() receives just an
        // error, and it could take this one for its new request's. The asker is held weakly, as it
        // may be gone before the task runs.
        if (auto d = asker.lock())
          d->expressCheckoutFailed(Error{kUrlErrorDomain, kUrlErrorCancelled, "Another request took its place."});
      });
  }
  auto exchange = std::make_shared<Exchange>();
  exchange->operation = operation;
  exchange->delegate = delegate;
  exchange->delegatePointer = delegate.lock().get();
  exchange_ = exchange;
  const std::string endpoint = endpoints(environment()).api;
  auto url = Url::parse(endpoint);
  // The credentials ride in the envelope: they go to a verified https peer or nowhere.
  if (!url || asciiLowercase(url->scheme) != "https") {
    // Held weakly and tested again when the task runs: another send() may have replaced this
    // exchange by then, and it must not report twice.
    std::weak_ptr<Exchange> weak = exchange;
    RunLoop::main().post([weak] {
      auto e = weak.lock();
      if (!e || e->ended) return;
      e->ended = true;
      sharedPayPalECInstance().failed(*e, Error{kUrlErrorDomain, kUrlErrorBadURL,
                                                "The payment service's address is not a secure (https) address."});
    });
    return;
  }
  UrlRequest request;
  request.url = endpoint;
  request.method = "POST";
  request.setHeader("Content-Type", "text/xml; charset=utf-8");
  request.setHeader("SOAPAction", "");
  request.body = envelope;
  request.maxBodyBytes = kMaxEnvelopeBytes;
  // A redirect, if followed, could carry the credentials in the body to another address.
  // Unfollowed, its 3xx status falls outside the 2xx range that replied() accepts.
  request.followRedirects = false;
  request.deadline = Duration(ExpressCheckout::kDeadlineSeconds);
  exchange->connection = UrlConnection::start(std::move(request), exchange);
}

void ExpressCheckout::failed(Exchange& exchange, const Error& error) {
  // Keeps the exchange alive: resetting exchange_ could otherwise destroy the object that the
  // exchange parameter refers to, which is still used below. replied() does the same.
  auto keep = exchange_;
  // Cleared before the delegate is called, so that a request it sends from there starts fresh and
  // is not wiped afterwards. The comparison leaves a newer exchange in place.
  if (exchange_.get() == &exchange) exchange_.reset();
  if (auto delegate = exchange.delegate.lock()) delegate->expressCheckoutFailed(error);
}

void ExpressCheckout::replied(Exchange& exchange, int status, const Data& body) {
  auto keep = exchange_;
  if (exchange_.get() == &exchange) exchange_.reset();
  auto delegate = exchange.delegate.lock();
  // The status is judged before the body, so a 500 is reported as a failure even when it carries a
  // readable SOAP fault.
  if (status < 200 || status >= 300) {
    if (delegate)
      delegate->expressCheckoutFailed(
          Error{kUrlErrorDomain, kUrlErrorBadServerResponse, "The payment service answered with status " +
                                                                 std::to_string(status) + "."});
    return;
  }
  auto reply = readReply(exchange.operation, body);
  if (!reply) {
    if (delegate)
      delegate->expressCheckoutFailed(
          Error{kUrlErrorDomain, kUrlErrorCannotDecodeContentData, "The payment service's answer could not be read."});
    return;
  }
  if (!delegate) return;
  // expressCheckoutFailed() tells of a request without a usable answer. A reply whose Ack reports
  // a failure still arrives through a Finished call, so the delegate must look at what the reply
  // holds.
  switch (exchange.operation) {
    case Operation::Set:
      // Stored before the delegate is called, which can therefore ask for redirectURL() at once.
      if (reply->token) token_ = *reply->token;
      delegate->setExpressCheckoutFinished(reply->token);
      return;
    case Operation::Get:
      delegate->getExpressCheckoutDetailsFinished(reply->details);
      return;
    case Operation::Do:
      delegate->doExpressCheckoutPaymentFinished(reply->payment);
      return;
    case Operation::Status:
      delegate->getTransactionDetailsFinished(reply->transaction);
      return;
    case Operation::Search:
      delegate->transactionSearchFinished(reply->search);
      return;
  }
}

// Gives nullopt for an unusable text: not XML, no Envelope root, no Body, or a cut field. An
// envelope without the expected response element, such as one with a SOAP fault, still gives a
// Reply, with nothing filled in from that element.
std::optional<ExpressCheckout::Reply> ExpressCheckout::readReply(Operation operation, const Data& body) {
  if (body.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  auto xml = OutsideXml::read(body);
  xmlNodePtr root = xml ? xml->root() : nullptr;
  xmlNodePtr envelopeBody = localName(root) == "Envelope" ? childElement(root, "Body") : nullptr;
  if (!envelopeBody) return std::nullopt;
  // Fills the part that several replies share from the response element: its Ack and the first
  // Errors entry, further ones being ignored. The short message stands in when there is no long
  // one.
  auto readAnswer = [&xml](xmlNodePtr response, ExpressCheckoutAnswer& answer) {
    answer.ack = childText(*xml, response, "Ack");
    auto errors = childElement(response, "Errors");
    answer.errorCode = childText(*xml, errors, "ErrorCode");
    answer.errorMessage = childText(*xml, errors, "LongMessage");
    if (answer.errorMessage.empty()) answer.errorMessage = childText(*xml, errors, "ShortMessage");
  };
  Reply reply;
  switch (operation) {
    case Operation::Set: {
      std::string token = childText(*xml, findElement(envelopeBody, "SetExpressCheckoutResponse"), "Token");
      if (!token.empty()) reply.token = token;
      break;
    }
    case Operation::Get: {
      auto& response = reply.details;
      readAnswer(findElement(envelopeBody, "GetExpressCheckoutDetailsResponse"), response);
      auto details = findElement(envelopeBody, "GetExpressCheckoutDetailsResponseDetails");
      response.token = childText(*xml, details, "Token");
      response.payerID = childText(*xml, childElement(details, "PayerInfo"), "PayerID");
      response.checkoutStatus = childText(*xml, details, "CheckoutStatus");
      for (auto payment : childElements(details, "PaymentDetails")) response.paymentDetails.push_back(readPaymentDetails(*xml, payment));
      // The spelling is "TransactionId" here and "TransactionID" in the other replies; names are
      // compared with case, so the two cannot be interchanged. The first payment stands for the
      // checkout.
      if (auto first = childElement(details, "PaymentDetails")) response.transactionID = childText(*xml, first, "TransactionId");
      break;
    }
    case Operation::Do: {
      auto& response = reply.payment;
      readAnswer(findElement(envelopeBody, "DoExpressCheckoutPaymentResponse"), response);
      auto details = findElement(envelopeBody, "DoExpressCheckoutPaymentResponseDetails");
      for (auto info : childElements(details, "PaymentInfo"))
        response.paymentInfo.push_back({childText(*xml, info, "TransactionID"), childText(*xml, info, "PaymentStatus"),
                                         childText(*xml, info, "GrossAmount"),
                                         currencyOf(*xml, childElement(info, "GrossAmount"))});
      break;
    }
    case Operation::Status: {
      auto& response = reply.transaction;
      readAnswer(findElement(envelopeBody, "GetTransactionDetailsResponse"), response);
      auto info = findElement(envelopeBody, "PaymentInfo");
      response.transactionID = childText(*xml, info, "TransactionID");
      response.paymentStatus = childText(*xml, info, "PaymentStatus");
      break;
    }
    case Operation::Search: {
      auto& response = reply.search;
      auto answer = findElement(envelopeBody, "TransactionSearchResponse");
      readAnswer(answer, response);
      // No match leaves the list empty, which is an answer and not a failure. The state is read
      // from "Status" in this reply, not "PaymentStatus".
      for (auto found : childElements(answer, "PaymentTransactions"))
        response.transactions.push_back({childText(*xml, found, "TransactionID"), childText(*xml, found, "Status"),
                                         childText(*xml, found, "GrossAmount"),
                                         currencyOf(*xml, childElement(found, "GrossAmount"))});
      break;
    }
  }
  // A cut token or transaction id is no answer to act on.
  if (xml->anyFieldCut()) return std::nullopt;
  return reply;
}

ExpressCheckoutOutcome DoExpressCheckoutPaymentResponse::outcome() const {
  // Only the service's own word refuses a payment it may have taken: a
  // fault, an empty or unreadable answer, one without an Ack, or a success
  // naming no transaction is not known, and asked about.
  if (ack == "Failure" || ack == "FailureWithWarning") return ExpressCheckoutOutcome::Refused;
  // The tests run in this order because front() needs a non-empty list. The first payment alone
  // decides, also when several came back.
  if (!succeeded() || paymentInfo.empty() || paymentInfo.front().transactionID.empty())
    return ExpressCheckoutOutcome::NotKnown;
  const std::string& status = paymentInfo.front().paymentStatus;
  if (status == "Completed" || status == "Processed" || status == "Completed-Funds-Held")
    return ExpressCheckoutOutcome::Paid;
  if (status == "Denied" || status == "Failed" || status == "Expired" || status == "Voided")
    return ExpressCheckoutOutcome::Refused;
  // "Pending", for one, ends here: this reply shows the payment neither taken nor refused.
  return ExpressCheckoutOutcome::NotKnown;
}

ExpressCheckoutOutcome TransactionDetailsResponse::outcome() const {
  // A failing Ack gives NotKnown here, unlike in a payment reply: it says that the look-up failed,
  // and nothing about the payment.
  if (!succeeded() || transactionID.empty()) return ExpressCheckoutOutcome::NotKnown;
  const std::string& status = paymentStatus;
  if (status == "Completed" || status == "Processed" || status == "Completed-Funds-Held")
    return ExpressCheckoutOutcome::Paid;
  // Reversed and Refunded count as refused too: the money was taken once but has gone back.
  if (status == "Denied" || status == "Failed" || status == "Voided" || status == "Reversed" ||
      status == "Refunded" || status == "Expired")
    return ExpressCheckoutOutcome::Refused;
  return ExpressCheckoutOutcome::NotKnown;
}

ExpressCheckoutOutcome checkoutOutcome(const GetExpressCheckoutDetailsResponse& response) {
  if (!response.succeeded()) return ExpressCheckoutOutcome::NotKnown;
  // A completed status without a transaction id is not enough for Paid and falls through to
  // NotKnown, since nothing names the charge.
  if (response.checkoutStatus == "PaymentActionCompleted" && !response.transactionID.empty())
    return ExpressCheckoutOutcome::Paid;
  if (response.checkoutStatus == "PaymentActionNotInitiated" || response.checkoutStatus == "PaymentActionFailed")
    return ExpressCheckoutOutcome::Refused;
  return ExpressCheckoutOutcome::NotKnown;
}

// Gives the page to send the buyer to, or an empty string while no token is kept, which the caller
// must test for. With userAction 1 and token "AB5" the query holds "useraction=commit&token=AB5";
// any other userAction gives "continue".
std::string ExpressCheckout::redirectURL() const {
  if (token_.empty()) return "";
  std::string url = endpoints(environment()).web + "/cgi-bin/webscr?cmd=_express-checkout-mobile";
  url += "&useraction=" + std::string(userAction == 1 ? "commit" : "continue");
  url += "&token=" + percentEncodeQueryComponent(token_);
  if (!deviceReferenceToken.empty()) url += "&drt=" + percentEncodeQueryComponent(deviceReferenceToken);
  return url;
}

}  // namespace platform
