/*
 * Plays the payment services an app talks to: a SOAP merchant API, a JSON payments API, the
 * buyer's web pages and two cart checkouts. The constructor registers the handlers, and requests
 * then move shared records along: a set-up call issues a token, key or cart number, a web page
 * approves or places it, and charging adds a line to charges_. One mutex guards the records, and
 * saveLocked writes them to the state file while it is held. Waits on hold_ come after its
 * release, so other requests can go on meanwhile.
 */
#include "server/PaymentImitations.h"

#include <algorithm>
#include <fstream>
#include <tuple>
#include <cctype>
#include <utility>

#include "platform/foundation/HtmlEscape.h"
#include <nlohmann/json.hpp>

namespace zvserver {

namespace {

// The text of the first <...:name> or <name> element in xml; nullopt when absent.
std::optional<std::string> soapElementText(const std::string& xml, const std::string& name) {
  // Walks from one < to the next. A closing tag yields an empty tag, because the search for its
  // end stops at the slash, and is passed over. The closing tag sought carries the same prefix as
  // the opening one: for Token, "<ebl:Token>EC-STANDIN1</ebl:Token>" gives "EC-STANDIN1". A
  // self-closed element gives an empty string, one without a closing tag nullopt, and the text
  // comes back still escaped.
  for (std::size_t at = 0; (at = xml.find('<', at)) != std::string::npos; ++at) {
    std::size_t end = xml.find_first_of(" >/", at + 1);
    if (end == std::string::npos) return std::nullopt;
    std::string tag = xml.substr(at + 1, end - at - 1);
    std::string local = tag.substr(tag.find(':') == std::string::npos ? 0 : tag.find(':') + 1);
    if (local != name || tag.empty() || tag[0] == '/') continue;
    std::size_t open = xml.find('>', at);
    if (open == std::string::npos) return std::nullopt;
    if (xml[open - 1] == '/') return std::string();
    std::size_t close = xml.find("</" + tag + ">", open);
    if (close == std::string::npos) return std::nullopt;
    return xml.substr(open + 1, close - open - 1);
  }
  return std::nullopt;
}

// Every <prefix:name ...>...</prefix:name> element of xml, as written.
std::string soapElementsAsWritten(const std::string& xml, const std::string& qualifiedName) {
  std::string out;
  // Matches the opening tag without attributes only. Elements are joined with nothing between
  // them, and one that is not closed ends the search, keeping those found before it.
  for (std::size_t at = 0; (at = xml.find("<" + qualifiedName + ">", at)) != std::string::npos;) {
    std::size_t close = xml.find("</" + qualifiedName + ">", at);
    if (close == std::string::npos) break;
    close += qualifiedName.size() + 3;
    out += xml.substr(at, close - at);
    at = close;
  }
  return out;
}

// The currencyID of the first <...:name ...> element of xml.
std::string soapCurrencyOf(const std::string& xml, const std::string& name) {
  for (std::size_t at = 0; (at = xml.find(name + " currencyID=\"", at)) != std::string::npos; ++at) {
    // The name must be whole: a hit inside a longer name, such as OrderTotal within SubOrderTotal,
    // has a letter before it and is passed over.
    if (at == 0 || (xml[at - 1] != ':' && xml[at - 1] != '<')) continue;
    // 13 is the length of the text between the name and the value: a space, currencyID, the equals
    // sign and the opening quote.
    std::size_t start = at + name.size() + 13, end = xml.find('"', start);
    if (end != std::string::npos) return xml.substr(start, end - start);
  }
  return "";
}

// Undoes the five predefined XML entities. &amp; comes last so that text is decoded once:
// "&amp;lt;" ends as "&lt;", whereas taking &amp; first would go on to turn it into "<". Each
// search resumes after the inserted character.
std::string xmlUnescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities)
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += std::string(plain).size())
      text.replace(at, std::string(entity).size(), plain);
  return text;
}

// Percent-encodes each byte outside letters, digits and -._~ so a value can stand in a query. The
// loop variable is unsigned because a negative char would be out of range for isalnum and would
// index hex below zero; the byte 0xC3 becomes "%C3".
std::string queryEscaped(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

Reply soapReply(const std::string& bodyInner) {
  return {200, "text/xml; charset=utf-8",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
          "xmlns:ns=\"urn:ebay:api:PayPalAPI\" xmlns:ebl=\"urn:ebay:apis:eBLBaseComponents\">"
          "<SOAP-ENV:Header/><SOAP-ENV:Body>" +
              bodyInner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n"};
}

// A refusal in the shape of the operation's own response element, sent with HTTP status 200 like a
// success, so a client has to read Ack and the error code to tell them apart. The message is
// escaped here; the response name and the code go in as given and must be plain.
Reply soapFailure(const std::string& response, const std::string& message, const std::string& code = "10001") {
  return soapReply("<ns:" + response + "><ebl:Ack>Failure</ebl:Ack><ebl:Version>60.0</ebl:Version><ebl:Errors>"
                   "<ebl:ErrorCode>" + code + "</ebl:ErrorCode><ebl:ShortMessage>Request refused</ebl:ShortMessage><ebl:LongMessage>" +
                   platform::htmlEscaped(message) + "</ebl:LongMessage></ebl:Errors></ns:" + response + ">");
}

// A page that sends the browser on to `to` (302 Found, 303 See other).
Reply redirect(int status, const std::string& to) {
  Reply reply{status, "text/html; charset=utf-8",
              "<a href=\"" + to + "\">" + (status == 303 ? "See other" : "Found") + "</a>"};
  reply.headers.push_back({"Location", to});
  return reply;
}

Reply htmlPage(const std::string& title, const std::string& body) {
  return {200, "text/html; charset=utf-8",
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + platform::htmlEscaped(title) +
              "</title><style>body{font-family:sans-serif;margin:16px;background:#f4f6fa;color:#1a2b44}"
              "h1{font-size:22px}a.button{display:block;margin:14px 0;padding:10px;text-align:center;"
              "background:#1a5fb4;color:#fff;text-decoration:none;border-radius:6px}"
              "a.quiet{background:#c8ccd4;color:#1a2b44}</style></head><body>" +
              body + "</body></html>"};
}

// A plain amount ("8.5", "12.00") in cents; anything else counts as nothing.
long long centsOf(const std::string& text) {
  // Works on digits, not floating point, so no cent is lost to binary rounding. "8.5" splits into
  // "8" and "5", the fraction is padded to "50" and the digits "850" are the cents; a third
  // decimal is cut off, so "8.999" gives 899. A missing whole part, a sign or more than nine whole
  // digits gives 0, the limit keeping stoll within range.
  std::size_t point = text.find('.');
  std::string whole = text.substr(0, point), fraction = point == std::string::npos ? "" : text.substr(point + 1);
  fraction.resize(2, '0');
  std::string digits = whole + fraction;
  if (whole.empty() || whole.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoll(digits);
}

// The inverse of centsOf for amounts not below zero. The added 0 keeps two decimals: 805 has the
// remainder 5 and becomes "8.05", not "8.5".
std::string amountOf(long long cents) {
  std::string fraction = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

std::string formField(const NameValues& form, const std::string& key) {
  for (const auto& [name, value] : form)
    if (name == key) return value;
  return std::string();
}

// The cart form's items' total ("8.00"): quantity times price, summed; a
// field that is not a plain number counts as nothing.
// The items' sum and what the cart is charged: that sum with the tax
// table's rate ("0.1") on it, half a cent up.
struct CartSums {
  long long items = 0;
  long long total = 0;
};

CartSums cartSums(const NameValues& form) {
  auto field = [&](const std::string& key) { return formField(form, key); };
  CartSums sums;
  // Items are numbered from 1 without gaps, as the first empty name ends the loop. centsOf reads
  // the quantity too, hence the division by 100: "2" gives 200 and so 2, and at "4.25" the item
  // adds 2 x 425 = 850.
  for (int n = 1; !field("item_name_" + std::to_string(n)).empty(); ++n)
    sums.items += centsOf(field("item_quantity_" + std::to_string(n))) / 100 * centsOf(field("item_price_" + std::to_string(n)));
  sums.total = sums.items;
  const std::string rate = field("tax_rate");
  if (!rate.empty()) {
    std::string digits = rate.substr(0, rate.find('.'));
    std::string fraction = rate.find('.') == std::string::npos ? "" : rate.substr(rate.find('.') + 1);
    // The rate becomes millionths: "0.1" gives the digits "0100000", so 100000. On 805 cents the
    // tax is 80.5, and (80500000 + 500000) / 1000000 makes it 81. A rate holding anything but
    // digits and one point, or more than six whole digits, adds no tax.
    fraction.resize(6, '0');
    digits += fraction;
    if (digits.size() <= 12 && digits.find_first_not_of("0123456789") == std::string::npos)
      sums.total += (sums.items * std::stoll(digits) + 500000) / 1000000;
  }
  return sums;
}

std::string cartTotal(const NameValues& form) { return amountOf(cartSums(form).total); }

}  // namespace

// Each handler captures this, so the object must stay alive and in place for as long as the server
// can call them. The API and web handlers hang below the prefix; the cart pages sit at fixed
// paths, so two objects on one server would register the same ones.
PaymentImitations::PaymentImitations(ContentServer& server, Merchant merchant, std::string prefix)
    : server_(server), merchant_(std::move(merchant)), prefix_(std::move(prefix)) {
  server_.setHandler(prefix_ + "-api", [this](const RecordedRequest& r) { return api(r); });
  server_.setHandler(prefix_ + "-web", [this](const RecordedRequest& r) { return web(r); });
  server_.setHandler(prefix_ + "-payments", [this](const RecordedRequest& r) { return payments(r); });
  if (merchant_.payees.empty()) merchant_.payees = {merchant_.username};
  server_.setHandler("/api/checkout/v2/checkoutForm/Merchant", [this](const RecordedRequest& r) { return cartForm(r); });
  server_.setHandler("/view/buy", [this](const RecordedRequest& r) { return buyPage(r); });
  server_.setHandler("/m/confirmation", [this](const RecordedRequest& r) { return confirmation(r); });
  server_.setHandler("/m/placeorder", [this](const RecordedRequest& r) { return placeOrder(r); });
  server_.setHandler("/checkout/placeorder", [this](const RecordedRequest& r) { return placeFeeOrder(r); });
  server_.setHandler("/checkout/api", [this](const RecordedRequest& r) { return feeCartForm(r); });
  server_.setHandler("/checkout/buy", [this](const RecordedRequest& r) { return feeBuyPage(r); });
}

std::string PaymentImitations::apiEndpoint() const { return server_.httpsBaseUrl() + prefix_ + "-api/2.0/"; }
std::string PaymentImitations::webBase() const { return server_.httpsBaseUrl() + prefix_ + "-web"; }
std::string PaymentImitations::paymentsBase() const { return server_.httpsBaseUrl() + prefix_ + "-payments"; }
std::string PaymentImitations::checkoutHost() const { return "127.0.0.1:" + std::to_string(server_.httpsPort()); }

NameValues PaymentImitations::lastCartForm() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastCartForm_;
}

std::optional<Reply> PaymentImitations::api(const RecordedRequest& request) {
  if (!request.secure || request.method != "POST") return Reply::notFound("the merchant API takes SOAP posts over https");
  const std::string& xml = request.body;
  // The first of these names found in the body decides the operation. It is settled before the
  // credentials are looked at, because a refusal is wrapped in that operation's response element.
  const char* response = xml.find("SetExpressCheckoutReq") != std::string::npos         ? "SetExpressCheckoutResponse"
                         : xml.find("GetExpressCheckoutDetailsReq") != std::string::npos ? "GetExpressCheckoutDetailsResponse"
                         : xml.find("DoExpressCheckoutPaymentReq") != std::string::npos  ? "DoExpressCheckoutPaymentResponse"
                         : xml.find("GetTransactionDetailsReq") != std::string::npos    ? "GetTransactionDetailsResponse"
                         : xml.find("TransactionSearchReq") != std::string::npos        ? "TransactionSearchResponse"
                                                                                          : nullptr;
  if (!response) return soapFailure("Response", "Unknown operation");
  auto text = [&](const char* name) { return xmlUnescaped(soapElementText(xml, name).value_or("")); };
  const std::string user = text("Username");
  const auto& others = merchant_.otherUsernames;
  if ((user != merchant_.username && std::find(others.begin(), others.end(), user) == others.end()) ||
      text("Password") != merchant_.password || text("Signature") != merchant_.signature)
    return soapFailure(response, "Security header is not valid");
  if (text("Version") != "60.0") return soapFailure(response, "Version is not supported");

  std::optional<Reply> reply;
  {
    // The block ends the lock before the wait below. Held through it, the mutex would stop the
    // other handlers and accessors that need it, for up to the 30 seconds of the hold.
    std::lock_guard<std::mutex> lock(mutex_);
    reply = answerApi(response, xml);
    saveLocked();
  }
  // The operation decides, not the outcome: a payment refused by answerApi waits here as well. A
  // charge, if there was one, has been recorded by now, so a test can see it while the client
  // still waits.
  if (std::string(response) == "DoExpressCheckoutPaymentResponse") hold_.waitWhileHeld();
  return reply;
}

std::optional<Reply> PaymentImitations::answerApi(const char* response, const std::string& xml) {
  auto text = [&](const char* name) { return xmlUnescaped(soapElementText(xml, name).value_or("")); };
  const std::string kind = response;
  if (kind == "SetExpressCheckoutResponse") {
    Checkout checkout;
    checkout.returnURL = text("ReturnURL");
    checkout.cancelURL = text("CancelURL");
    checkout.paymentDetails = soapElementsAsWritten(xml, "ebl:PaymentDetails");
    checkout.orderTotal = text("OrderTotal");
    checkout.merchant = text("Username");
    checkout.invoice = text("InvoiceID");
    // Checked before a number is taken, so a refused set-up leaves neither a checkout nor a gap in
    // the numbering.
    if (checkout.returnURL.empty() || checkout.cancelURL.empty() || checkout.paymentDetails.empty())
      return soapFailure(response, "ReturnURL, CancelURL and PaymentDetails are required");
    // issued_ is one counter for tokens, transactions, pay keys and carts, so a first checkout is
    // EC-STANDIN1 and its payment, if it comes next, STANDINTX2. Counting on without reuse keeps
    // the keys of the maps distinct.
    std::string token = "EC-STANDIN" + std::to_string(++issued_);
    checkouts_[token] = checkout;
    return soapReply("<ns:SetExpressCheckoutResponse><ebl:Ack>Success</ebl:Ack><ebl:Version>60.0</ebl:Version>"
                     "<ns:Token>" + token + "</ns:Token></ns:SetExpressCheckoutResponse>");
  }
  if (kind == "GetTransactionDetailsResponse") {
    const std::string transaction = text("TransactionID");
    // An unpaid checkout has an empty transactionId, so without the test for an empty request an
    // absent TransactionID would match it.
    for (const auto& [token, checkout] : checkouts_)
      if (!transaction.empty() && checkout.transactionId == transaction)
        return soapReply("<ns:GetTransactionDetailsResponse><ebl:Ack>Success</ebl:Ack><ebl:Version>60.0</ebl:Version>"
                         "<ebl:PaymentTransactionDetails><ebl:PaymentInfo><ebl:TransactionID>" + transaction +
                         "</ebl:TransactionID><ebl:PaymentStatus>" + checkout.paymentStatus +
                         "</ebl:PaymentStatus></ebl:PaymentInfo></ebl:PaymentTransactionDetails>"
                         "</ns:GetTransactionDetailsResponse>");
    return soapFailure(response, "The transaction id is not valid");
  }
  if (kind == "TransactionSearchResponse") {
    const std::string invoice = text("InvoiceID");
    if (text("StartDate").empty()) return soapFailure(response, "StartDate is required", "10004");
    std::string found;
    // Finds paid checkouts of this invoice that the calling username opened; an invoice paid
    // through two tokens gives two entries. No match still answers Success, without a
    // PaymentTransactions element, so an empty result is not an error.
    for (const auto& [token, checkout] : checkouts_)
      if (!invoice.empty() && checkout.invoice == invoice && !checkout.transactionId.empty() &&
          checkout.merchant == text("Username"))
        found += "<ebl:PaymentTransactions><ebl:TransactionID>" + checkout.transactionId +
                 "</ebl:TransactionID><ebl:Status>" + checkout.paymentStatus + "</ebl:Status><ebl:GrossAmount currencyID=\"" +
                 checkout.paidCurrency + "\">" + checkout.paidAmount + "</ebl:GrossAmount></ebl:PaymentTransactions>";
    return soapReply("<ns:TransactionSearchResponse><ebl:Ack>Success</ebl:Ack><ebl:Version>60.0</ebl:Version>" + found +
                     "</ns:TransactionSearchResponse>");
  }
  std::string token = text("Token");
  auto it = checkouts_.find(token);
  // A token is its merchant's: another merchant's API user does not see it.
  if (it == checkouts_.end() || (!it->second.merchant.empty() && it->second.merchant != text("Username")))
    return soapFailure(response, "Invalid token");
  // Comes after the ownership test, so another merchant's user learns only that the token is
  // invalid, and before both remaining operations, so an expired token can be neither read nor
  // paid.
  if (it->second.expired) return soapFailure(response, "This Express Checkout session has expired.", "10411");
  if (kind == "GetExpressCheckoutDetailsResponse") {
    std::string payer = it->second.approved && namePayer ? "<ebl:PayerInfo><ebl:PayerID>" + std::string(kPayerID) +
                                                  "</ebl:PayerID><ebl:PayerStatus>verified</ebl:PayerStatus></ebl:PayerInfo>"
                                            : "<ebl:PayerInfo/>";
    // The details are the elements the set-up sent, returned as written, unless answerDetails has
    // put others in their place. Once paid, the transaction id is inserted before the first
    // closing tag, making it a child of the first PaymentDetails; details without that tag go out
    // unchanged.
    std::string details = detailsAnswered_.value_or(it->second.paymentDetails);
    if (!it->second.transactionId.empty())
      if (auto end = details.find("</ebl:PaymentDetails>"); end != std::string::npos)
        details.insert(end, "<ebl:TransactionId>" + it->second.transactionId + "</ebl:TransactionId>");
    return soapReply("<ns:GetExpressCheckoutDetailsResponse><ebl:Ack>Success</ebl:Ack><ebl:Version>60.0</ebl:Version>"
                     "<ebl:GetExpressCheckoutDetailsResponseDetails><ebl:Token>" + token + "</ebl:Token>" + payer +
                     "<ebl:CheckoutStatus>" + it->second.status + "</ebl:CheckoutStatus>" + details +
                     "</ebl:GetExpressCheckoutDetailsResponseDetails></ns:GetExpressCheckoutDetailsResponse>");
  }
  // Paying needs the approval recorded by the web page, the payer id that page hands back, the
  // Sale action and at least one PaymentDetails element in this request.
  if (!it->second.approved || text("PayerID") != kPayerID || text("PaymentAction") != "Sale" ||
      soapElementsAsWritten(xml, "ebl:PaymentDetails").empty())
    return soapFailure(response, "The buyer has not approved this payment");
  return pay(token, text("OrderTotal"), soapCurrencyOf(xml, "OrderTotal"));
}

// Marks the tokens that exist now, paid ones included; one issued later is not touched. The mark
// goes into the state file, so it comes back with the checkouts in the next run.
void PaymentImitations::expireTokens() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [token, checkout] : checkouts_) checkout.expired = true;
  saveLocked();
}

// From here on both APIs report this amount and currency instead of the ones asked for, until
// another call replaces them.
void PaymentImitations::answerGrossAmount(const std::string& amount, const std::string& currency) {
  std::lock_guard<std::mutex> lock(mutex_);
  grossAnswered_ = {amount, currency};
}

void PaymentImitations::answerDetails(const std::string& paymentDetails) {
  std::lock_guard<std::mutex> lock(mutex_);
  detailsAnswered_ = paymentDetails;
}

// Runs under mutex_; the wait of a held payment does not.
std::optional<Reply> PaymentImitations::pay(const std::string& token, const std::string& total,
                                            const std::string& currency) {
  Checkout& checkout = checkouts_.at(token);
  const char* kResponse = "DoExpressCheckoutPaymentResponse";
  // Completed is the one status that bars another payment. After a refusal, or an answer without a
  // transaction, the same token can be paid again.
  if (checkout.status == "PaymentActionCompleted")
    return soapFailure(kResponse, "A successful transaction has already been completed for this token.");
  // Builds the response around an Ack; anything but Success brings the 10486 error element with
  // it. info may be empty, which is how a reply without a transaction is made.
  auto answer = [&](const std::string& ack, const std::string& info) {
    return soapReply("<ns:DoExpressCheckoutPaymentResponse><ebl:Ack>" + ack + "</ebl:Ack><ebl:Version>60.0</ebl:Version>" +
                     (ack == "Success" ? std::string()
                                       : "<ebl:Errors><ebl:ErrorCode>10486</ebl:ErrorCode><ebl:ShortMessage>This "
                                         "transaction couldn't be completed.</ebl:ShortMessage><ebl:LongMessage>This "
                                         "transaction couldn't be completed. Please redirect your customer to "
                                         "PayPal.</ebl:LongMessage></ebl:Errors>") +
                     "<ebl:DoExpressCheckoutPaymentResponseDetails><ebl:Token>" + token + "</ebl:Token>" + info +
                     "</ebl:DoExpressCheckoutPaymentResponseDetails></ns:DoExpressCheckoutPaymentResponse>");
  };
  // The amount reported can differ from the amount charged: with a total of 8.80 and
  // answerGrossAmount("9.99", "EUR"), the reply and the checkout's record say 9.99 EUR while the
  // line in charges_ says 8.80.
  const auto gross = grossAnswered_.value_or(std::make_pair(total, currency));
  auto paymentInfo = [&gross](const std::string& transaction, const std::string& status) {
    return "<ebl:PaymentInfo><ebl:TransactionID>" + transaction + "</ebl:TransactionID><ebl:GrossAmount currencyID=\"" +
           gross.second + "\">" + gross.first + "</ebl:GrossAmount><ebl:PaymentStatus>" + status +
           "</ebl:PaymentStatus></ebl:PaymentInfo>";
  };
  const PaymentReply mode = paymentReply;
  const std::string transaction = "STANDINTX" + std::to_string(++issued_);
  Reply reply;
  switch (mode) {
    case PaymentReply::NoTransaction:
      // Reports success without a PaymentInfo, charges nothing and leaves the checkout as it was.
      reply = answer("Success", "");
      break;
    case PaymentReply::Refused:
    case PaymentReply::RefusedCompleted:
      // Nothing is charged. The two modes differ only in the payment status sent beside the
      // Failure: None, or a Completed that contradicts it.
      checkout.status = "PaymentActionFailed";
      reply = answer("Failure", paymentInfo(transaction, mode == PaymentReply::Refused ? "None" : "Completed"));
      break;
    case PaymentReply::Denied:
    case PaymentReply::Failed:
      // The other way round: the Ack is Success and only the payment status inside tells that no
      // money was taken, so a client reading the Ack alone would be misled.
      checkout.status = "PaymentActionFailed";
      reply = answer("Success", paymentInfo(transaction, mode == PaymentReply::Denied ? "Denied" : "Failed"));
      break;
    case PaymentReply::Complete:
    case PaymentReply::Pending:
    case PaymentReply::AnswerLost:
    case PaymentReply::AnswerTrickles:
    case PaymentReply::Fault:
    case PaymentReply::EmptyBody:
    case PaymentReply::NoAck:
      // These modes charge and record alike, but for Pending's status; they differ in what the
      // client gets to hear. The record is filled in whatever the reply will be, so
      // GetTransactionDetails and TransactionSearch can still report a charge whose answer was
      // lost or unreadable.
      checkout.status = "PaymentActionCompleted";
      checkout.paymentStatus = mode == PaymentReply::Pending ? "Pending" : "Completed";
      checkout.transactionId = transaction;
      checkout.paidAmount = gross.first;
      checkout.paidCurrency = gross.second;
      charges_.push_back("express-checkout " + transaction + " " + total +
                         (checkout.merchant.empty() ? "" : " to " + checkout.merchant));
      reply = mode == PaymentReply::AnswerLost
                  ? Reply::answerLost()
                  : answer("Success", paymentInfo(transaction, mode == PaymentReply::Pending ? "Pending" : "Completed"));
      if (mode == PaymentReply::AnswerTrickles) reply.trickleEvery = std::chrono::milliseconds(200);
      // From here the normal reply may be swapped for a fault, an empty SOAP body or a response
      // without an Ack; the charge stands in each case.
      if (mode == PaymentReply::Fault)
        reply = soapReply("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Internal "
                          "error</faultstring></SOAP-ENV:Fault>");
      if (mode == PaymentReply::EmptyBody) reply = soapReply("");
      if (mode == PaymentReply::NoAck)
        reply = soapReply("<ns:DoExpressCheckoutPaymentResponse><ebl:Version>60.0</ebl:Version>"
                          "<ebl:DoExpressCheckoutPaymentResponseDetails><ebl:Token>" + token +
                          "</ebl:Token>" + paymentInfo(transaction, "Completed") +
                          "</ebl:DoExpressCheckoutPaymentResponseDetails></ns:DoExpressCheckoutPaymentResponse>");
      break;
  }
  return reply;
}

std::vector<std::string> PaymentImitations::charges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return charges_;
}

namespace {

using Json = nlohmann::json;

// Gives null both for a missing name and for a value that is not an object, so a lookup on odd
// input does not throw. The pointer looks into object and is good only while that lives unchanged.
const Json* jsonField(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// A number or any other non-string counts as missing, so an amount sent as 8.80 without quotes is
// read as empty and then refused by isAmount.
std::string jsonText(const Json& object, const char* name) {
  const Json* field = jsonField(object, name);
  return field && field->is_string() ? field->get<std::string>() : "";
}

Reply jsonReply(const Json& value) { return {200, "application/json", value.dump()}; }

Reply libraryFailure(const std::string& id, const std::string& message) {
  return jsonReply({{"responseEnvelope", {{"ack", "Failure"}}},
                    {"error", Json::array({{{"errorId", id}, {"message", message}}})}});
}

// "8.80": digits, a point and two decimals, above nothing.
bool isAmount(const std::string& text) {
  // The distance from the point to the end has to be 3, the point and two digits: "8.80" passes
  // with 4 - 1, while "8.8", "8" and ".80" do not. The last test wants one character other than 0
  // and the point, which turns "0.00" away.
  auto point = text.find('.');
  if (point == std::string::npos || point == 0 || text.size() - point != 3) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != point && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return text.find_first_not_of("0.") != std::string::npos;
}

}  // namespace

std::optional<Reply> PaymentImitations::payments(const RecordedRequest& request) {
  if (!request.secure || request.method != "POST") return Reply::notFound("the payments API takes posts over https");
  // With the false, bad JSON gives a discarded value instead of an exception, and the next test
  // turns it into a failure reply.
  auto body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || request.header("X-PAYPAL-REQUEST-DATA-FORMAT").value_or("") != "JSON")
    return libraryFailure("580001", "Invalid request");
  const std::string application = request.header("X-PAYPAL-APPLICATION-ID").value_or("");
  const auto& known = merchant_.applicationIds;
  if (application.empty() || (!known.empty() && std::find(known.begin(), known.end(), application) == known.end()))
    return libraryFailure("550001", "The application is not known");
  bool charged = false;
  std::optional<Reply> reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reply = answerPayments(request, body, &charged);
    saveLocked();
  }
  // Unlike api, this waits only when the call has just made a payment; opening one or asking again
  // about a finished one is answered at once.
  if (charged) hold_.waitWhileHeld();
  return reply;
}

// Runs under mutex_.
std::optional<Reply> PaymentImitations::answerPayments(const RecordedRequest& request, const nlohmann::json& body,
                                                       bool* charged) {
  // Pay only files a payment under a new key; the money is taken in PaymentDetails. In between,
  // the buyer has to be sent to the approval page with that key, or asking for the details leaves
  // the payment uncharged.
  if (request.path == prefix_ + "-payments/Pay") {
    const Json* receivers = jsonField(body, "receiverList");
    receivers = receivers ? jsonField(*receivers, "receiver") : nullptr;
    if (!receivers || !receivers->is_array() || receivers->size() != 1 || !(*receivers)[0].is_object())
      return libraryFailure("580022", "Exactly one receiver is needed");
    const auto& receiver = (*receivers)[0];
    LibraryPayment payment;
    payment.amount = jsonText(receiver, "amount");
    payment.currency = jsonText(body, "currencyCode");
    payment.receiver = jsonText(receiver, "email");
    payment.returnURL = jsonText(body, "returnUrl");
    payment.cancelURL = jsonText(body, "cancelUrl");
    if (jsonText(body, "actionType") != "PAY" || std::find(merchant_.payees.begin(), merchant_.payees.end(), jsonText(receiver, "email")) == merchant_.payees.end() ||
        !isAmount(payment.amount) || payment.currency.size() != 3 || payment.returnURL.empty() || payment.cancelURL.empty())
      return libraryFailure("580022", "The payment request is not valid");
    if (libraryReply == LibraryReply::Refused) return libraryFailure("520009", "The account is restricted");
    std::string key = "AP-STANDIN" + std::to_string(++issued_);
    libraryPayments_[key] = payment;
    return jsonReply({{"responseEnvelope", {{"ack", "Success"}}}, {"payKey", key}, {"paymentExecStatus", "CREATED"}});
  }
  if (request.path == prefix_ + "-payments/PaymentDetails") {
    std::string key = jsonText(body, "payKey");
    auto it = libraryPayments_.find(key);
    if (it == libraryPayments_.end()) return libraryFailure("580022", "The pay key is not valid");
    LibraryPayment& payment = it->second;
    // An approved payment is made when the merchant first asks about it, once per key.
    if (payment.status == "CREATED" && payment.approved) {
      const LibraryReply mode = libraryReply;
      if (mode == LibraryReply::Failed) {
        payment.status = "ERROR";
      } else {
        payment.status = mode == LibraryReply::Pending ? "PENDING" : "COMPLETED";
        payment.transactionId = "STANDINAP" + std::to_string(++issued_);
        payment.detailsLost = mode == LibraryReply::DetailsLost;
        payment.echeckPending = mode == LibraryReply::EcheckPending;
        // Kept with the payment and so in the state file, since grossAnswered_ itself is not
        // saved: after a restart the answer still names the amount given before. While
        // grossAnswered_ is set it goes first, then this amount, then the one asked for.
        if (grossAnswered_) std::tie(payment.takenAmount, payment.takenCurrency) = *grossAnswered_;
        charges_.push_back("paypal-library " + key + " " + payment.amount + " to " + payment.receiver);
        *charged = true;
      }
    }
    // Loses one answer only. The charge has been made and recorded, the flag is cleared, and the
    // next question about the same key is answered in full.
    if (it->second.detailsLost) {
      it->second.detailsLost = false;
      return Reply::answerLost();
    }
    // What was taken and where, as the service says it (unless told to answer for another order).
    const auto taken = grossAnswered_.value_or(
        it->second.takenAmount.empty() ? std::make_pair(it->second.amount, it->second.currency)
                                       : std::make_pair(it->second.takenAmount, it->second.takenCurrency));
    // Stays empty until there is a transaction, so a payment still waiting or in ERROR lists none.
    // With echeckPending the transaction says PENDING while the payment's own status is COMPLETED.
    Json info = Json::array();
    if (!it->second.transactionId.empty())
      info.push_back({{"transactionId", it->second.transactionId},
                      {"transactionStatus", it->second.echeckPending ? "PENDING" : it->second.status},
                      {"receiver", {{"amount", taken.first}, {"email", it->second.receiver}}}});
    return jsonReply({{"responseEnvelope", {{"ack", "Success"}}},
                      {"payKey", key},
                      {"status", it->second.status},
                      {"currencyCode", taken.second},
                      {"paymentInfoList", {{"paymentInfo", info}}}});
  }
  return libraryFailure("580001", "Unknown operation");
}

// Loads what an earlier run saved and makes later saves go to the same file. A missing file, or
// one that does not parse, leaves the present state as it is. The counter and the charges are
// replaced, while records are put into the maps beside those already there, so the call belongs
// before the first request.
void PaymentImitations::keepStateIn(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  stateFile_ = file;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  auto state = Json::parse(in, nullptr, false);
  if (state.is_discarded() || !state.is_object()) return;
  issued_ = state.value("issued", 0);
  charges_ = state.value("charges", std::vector<std::string>{});
  // Named copies are needed because items() refers to the object it is called on; a temporary from
  // value() could be gone while the loop runs.
  const Json checkouts = state.value("checkouts", Json::object()), library = state.value("library", Json::object()),
             carts = state.value("carts", Json::object());
  // The values fill Checkout by position, so they must stay in the order in which it declares its
  // fields. A key missing from the file takes the default given; an empty merchant then lets any
  // accepted username use the token.
  for (const auto& [token, c] : checkouts.items())
    checkouts_[token] = Checkout{c.value("returnURL", ""), c.value("cancelURL", ""), c.value("paymentDetails", ""),
                                 c.value("orderTotal", ""),  c.value("approved", false), c.value("status", ""),
                                 c.value("transactionId", ""), c.value("paymentStatus", ""), c.value("merchant", ""),
                                 c.value("invoice", ""), c.value("paidAmount", ""), c.value("paidCurrency", ""),
                                 c.value("expired", false)};
  for (const auto& [key, p] : library.items()) {
    LibraryPayment payment;
    payment.amount = p.value("amount", "");
    payment.currency = p.value("currency", "");
    payment.returnURL = p.value("returnURL", "");
    payment.cancelURL = p.value("cancelURL", "");
    payment.receiver = p.value("receiver", "");
    payment.status = p.value("status", "CREATED");
    payment.transactionId = p.value("transactionId", "");
    payment.approved = p.value("approved", false);
    payment.detailsLost = p.value("detailsLost", false);
    payment.echeckPending = p.value("echeckPending", false);
    payment.takenAmount = p.value("takenAmount", "");
    payment.takenCurrency = p.value("takenCurrency", "");
    libraryPayments_[key] = payment;
  }
  for (const auto& [cart, o] : carts.items())
    carts_[cart] = CartOrder{o.value("total", ""), o.value("placed", false)};
}

// The caller holds mutex_, which is not recursive and so cannot be taken again here. Without a
// state file this does nothing. The field names must match the ones keepStateIn reads, or a value
// silently comes back as its default. The last cart forms and the answers set through
// answerGrossAmount and answerDetails are left out and end with the run.
void PaymentImitations::saveLocked() const {
  if (stateFile_.empty()) return;
  Json checkouts = Json::object(), library = Json::object(), carts = Json::object();
  for (const auto& [token, c] : checkouts_)
    checkouts[token] = {{"returnURL", c.returnURL}, {"cancelURL", c.cancelURL}, {"paymentDetails", c.paymentDetails},
                        {"orderTotal", c.orderTotal}, {"approved", c.approved}, {"status", c.status},
                        {"transactionId", c.transactionId}, {"paymentStatus", c.paymentStatus},
                        {"merchant", c.merchant}, {"invoice", c.invoice}, {"paidAmount", c.paidAmount},
                        {"paidCurrency", c.paidCurrency}, {"expired", c.expired}};
  for (const auto& [key, p] : libraryPayments_)
    library[key] = {{"amount", p.amount},           {"currency", p.currency},   {"returnURL", p.returnURL},
                    {"cancelURL", p.cancelURL},     {"receiver", p.receiver},   {"status", p.status},       {"transactionId", p.transactionId},
                    {"approved", p.approved},       {"detailsLost", p.detailsLost}, {"echeckPending", p.echeckPending},
                    {"takenAmount", p.takenAmount}, {"takenCurrency", p.takenCurrency}};
  for (const auto& [cart, o] : carts_) carts[cart] = {{"total", o.total}, {"placed", o.placed}};
  const Json state = {{"issued", issued_}, {"charges", charges_}, {"checkouts", checkouts}, {"library", library},
                      {"carts", carts}};
  // Whole or not at all: a run ended mid-write leaves the last state.
  auto temporary = stateFile_;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << state.dump();
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, stateFile_, ec);
}

void PaymentImitations::clearEcheques() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [key, payment] : libraryPayments_) payment.echeckPending = false;
  for (auto& [token, checkout] : checkouts_)
    if (checkout.paymentStatus == "Pending") checkout.paymentStatus = "Completed";
}

std::optional<Reply> PaymentImitations::approvalPage(const RecordedRequest& request) {
  std::string key = request.queryValue("paykey").value_or("");
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = libraryPayments_.find(key);
  if (it == libraryPayments_.end() || it->second.status != "CREATED")
    return htmlPage("PayPal", "<h1>PayPal</h1><p>This payment is no longer waiting for you.</p>");
  // The buyer shown this page is signed in; going on to the merchant is the approval.
  it->second.approved = true;
  // Saved at once, as PaymentDetails reads the approval in a later request, perhaps after a
  // restart. It is set by showing the page, before either link is followed.
  saveLocked();
  return htmlPage("PayPal", "<h1>PayPal</h1><p>Signed in as Sam Buyer</p><p>Pay " +
                                platform::htmlEscaped(it->second.amount + " " + it->second.currency) +
                                "</p><a class=\"button\" href=\"" + platform::htmlEscaped(it->second.returnURL) + "\">Pay</a><a class=\"button quiet\" href=\"" +
                                platform::htmlEscaped(it->second.cancelURL) + "\">Cancel and return to the merchant</a>");
}

std::optional<Reply> PaymentImitations::web(const RecordedRequest& request) {
  // Handed over before the lock below is taken, because approvalPage locks mutex_ itself and one
  // thread must not lock a std::mutex twice.
  if (request.path == prefix_ + "-web/cgi-bin/webscr" && request.queryValue("cmd") == "_ap-payment")
    return approvalPage(request);
  if (request.path != prefix_ + "-web/cgi-bin/webscr") return Reply::notFound("no such page");
  std::string token = request.queryValue("token").value_or("");
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = checkouts_.find(token);
  if (request.queryValue("cmd") != "_express-checkout-mobile" || it == checkouts_.end())
    return htmlPage("PayPal", "<h1>PayPal</h1><p>This checkout has expired. Please return to the merchant.</p>");
  // The buyer shown this page is signed in and approves by paying.
  it->second.approved = true;
  saveLocked();
  const bool commit = request.queryValue("useraction") == "commit";
  // returnURL gets "/?token=" added, so it has to come without a query of its own. For EC-STANDIN1
  // the link ends in "/?token=EC-STANDIN1&PayerID=" and the payer id, the one answerApi asks for
  // when the payment is made. The whole address is escaped again for HTML when it goes into the
  // href.
  std::string back = it->second.returnURL + "/?token=" + queryEscaped(token) + "&PayerID=" + kPayerID;
  std::string cancel = it->second.cancelURL + "/?token=" + queryEscaped(token);
  return htmlPage("PayPal Checkout",
                  "<h1>PayPal</h1><p>Signed in as Sam Buyer</p><p>Total: " + platform::htmlEscaped(it->second.orderTotal) +
                      "</p><a class=\"button\" href=\"" + platform::htmlEscaped(back) + "\">" +
                      (commit ? "Pay Now" : "Continue") + "</a><a class=\"button quiet\" href=\"" +
                      platform::htmlEscaped(cancel) + "\">Cancel and return to the merchant</a>");
}

std::optional<Reply> PaymentImitations::cartForm(const RecordedRequest& request) {
  const std::string expected = "/api/checkout/v2/checkoutForm/Merchant/" + merchant_.merchantId;
  if (!request.secure || request.method != "POST" || request.path != expected)
    return htmlPage("Google Checkout", "<h1>Google Checkout</h1><p>Oops! This merchant is unknown.</p>");
  std::lock_guard<std::mutex> lock(mutex_);
  lastCartForm_ = request.form;
  int cart = ++issued_;
  // The total is worked out now and kept with the cart, so the later charge is for this form even
  // if another is posted before the order is placed.
  carts_[std::to_string(cart)] = CartOrder{cartTotal(request.form), false};
  saveLocked();
  std::string buy = server_.httpsBaseUrl() + "/view/buy?o=shoppingcart&shoppingcart=" + std::to_string(cart);
  // 303 makes the browser fetch the buy page with GET instead of repeating the post.
  return redirect(303, buy);
}

// Shows the form posted last; the shoppingcart number in the query is only passed on to the
// place-order link. Items are read from item_name_1 upwards until a name is missing.
std::optional<Reply> PaymentImitations::buyPage(const RecordedRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string rows, shownCurrency;
  for (int n = 1;; ++n) {
    std::string suffix = "_" + std::to_string(n);
    std::optional<std::string> name;
    for (const auto& [key, value] : lastCartForm_)
      if (key == "item_name" + suffix) name = value;
    if (!name) break;
    std::string quantity, price, currency;
    for (const auto& [key, value] : lastCartForm_) {
      if (key == "item_quantity" + suffix) quantity = value;
      if (key == "item_price" + suffix) price = value;
      if (key == "item_currency" + suffix) currency = value;
    }
    rows += "<p>" + platform::htmlEscaped(quantity + " x " + *name + " at " + price + " " + currency) + "</p>";
    shownCurrency = currency;
  }
  // What placing the order charges, as the service shows it before the buyer
  // places it: the items' sum, the tax on it and the total.
  const CartSums sums = cartSums(lastCartForm_);
  auto line = [&](const std::string& label, long long cents) {
    return "<p>" + platform::htmlEscaped(label + ": " + amountOf(cents) + " " + shownCurrency) + "</p>";
  };
  // With items of 8.50 and a rate of 0.1 the lines read 8.50, 0.85 and 9.35. The tax is the
  // difference of the two sums, so the lines add up after rounding.
  rows += line("Subtotal", sums.items) + line("Tax", sums.total - sums.items) + line("Total", sums.total);
  std::string cart = request.queryValue("shoppingcart").value_or("");
  return htmlPage("Google Checkout",
                  "<h1>Google Checkout</h1><p>Signed in as sam.buyer@example.com</p>" + rows +
                      "<a class=\"button\" href=\"" + server_.httpsBaseUrl() + "/m/placeorder?shoppingcart=" +
                      queryEscaped(cart) + "\">Place your order now</a>" + "<a class=\"button quiet\" href=\"" +
                      server_.baseUrl() + "/cart\">Edit cart</a>");
}

// Placing the order charges the buyer once per cart (a second arrival finds
// it placed), then sends the browser on to the confirmation page.
std::optional<Reply> PaymentImitations::placeOrder(const RecordedRequest& request) {
  std::string cart = request.queryValue("shoppingcart").value_or("");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = carts_.find(cart);
    if (it == carts_.end())
      return htmlPage("Google Checkout", "<h1>Google Checkout</h1><p>This order is not known.</p>");
    // The flag and the charge change under one lock, so two arrivals at the same time still make
    // one charge.
    if (!it->second.placed) {
      it->second.placed = true;
      charges_.push_back("google-checkout " + cart + " " + it->second.total);
      saveLocked();
    }
  }
  // Outside the lock, and reached by a repeated arrival too, which waits and is redirected like
  // the first.
  hold_.waitWhileHeld();
  return redirect(302, server_.httpsBaseUrl() + "/m/confirmation?shoppingcart=" + queryEscaped(cart));
}

// A booking fee's cart posted to the sandbox's checkout form: kept for its
// buy page, and answered by the sandbox's fixtures as before.
std::optional<Reply> PaymentImitations::feeCartForm(const RecordedRequest& request) {
  if (request.method == "POST" && request.path.rfind("/checkout/api/checkout/v2/merchantCheckoutForm/", 0) == 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastFeeCartForm_ = request.form;
  }
  return std::nullopt;
}

// The buy page the checkout form sends the buyer to: the items and amounts
// of the cart the app posted, as the service shows them before the order
// is placed.
std::optional<Reply> PaymentImitations::feeBuyPage(const RecordedRequest&) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string rows;
  long long total = 0;
  std::string currency;
  for (int n = 1;; ++n) {
    // Fields are found by a numbered prefix, for the first item "shopping-cart.items.item-1.", and
    // the first number without an item-name ends the list.
    const std::string item = "shopping-cart.items.item-" + std::to_string(n) + ".";
    const std::string name = formField(lastFeeCartForm_, item + "item-name");
    if (name.empty()) break;
    const std::string description = formField(lastFeeCartForm_, item + "item-description");
    const std::string quantity = formField(lastFeeCartForm_, item + "quantity");
    const std::string price = formField(lastFeeCartForm_, item + "unit-price");
    currency = formField(lastFeeCartForm_, item + "unit-price.currency");
    // Adds whole units times cents, as in cartSums but without tax: "2" at "1.50" adds 200 / 100 x
    // 150 = 300, shown as 3.00.
    total += centsOf(quantity) / 100 * centsOf(price);
    rows += "<p>" + platform::htmlEscaped(description.empty() ? name : name + " (" + description + ")") + "</p><p>" +
            platform::htmlEscaped(quantity + " x " + price + " " + currency) + "</p>";
  }
  // No rows means that no fee cart has been posted or that it had no first item. The posted form
  // is not part of the saved state, so a restart leads here too until the next post.
  if (rows.empty())
    return htmlPage("Google Checkout", "<h1>Google Checkout</h1><p>This order is not known.</p>");
  return htmlPage("Google Checkout",
                  "<h1>Review your order</h1>" + rows + "<p>" + platform::htmlEscaped("Total: " + amountOf(total) + " " + currency) +
                      "</p><p><a class=\"button\" href=\"" + server_.httpsBaseUrl() +
                      "/checkout/placeorder?serial-number=" + kFeeSerialNumber +
                      "\">Place your order now</a></p><p><a class=\"button quiet\" href=\"http://CancelURL\">"
                      "Cancel and return to the merchant</a></p>");
}

// A booking fee's order (the sandbox pages mounted under /checkout): each
// arrival is a new order and charges, as a buyer placing it twice would be.
std::optional<Reply> PaymentImitations::placeFeeOrder(const RecordedRequest& request) {
  std::string serial = request.queryValue("serial-number").value_or("");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    charges_.push_back("google-checkout fee " + serial);
    saveLocked();
  }
  // The charge is already listed and the lock released, so a test can read charges() while the
  // buyer's browser waits for the redirect.
  hold_.waitWhileHeld();
  return redirect(302, server_.httpsBaseUrl() + "/checkout/confirmation?serial-number=" + queryEscaped(serial));
}

// Reads no shared state and so needs no lock; the charge was made by placeOrder, and loading this
// page again adds none.
std::optional<Reply> PaymentImitations::confirmation(const RecordedRequest&) {
  return htmlPage("Google Checkout", "<h1>Thank you</h1><p>Your order has been placed.</p>");
}

}  // namespace zvserver
