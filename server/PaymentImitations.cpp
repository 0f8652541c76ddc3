#include "server/PaymentImitations.h"

#include <cctype>
#include <utility>

#include "platform/foundation/HtmlEscape.h"

namespace zvserver {

namespace {

// The text of the first <...:name> or <name> element in xml; nullopt when absent.
std::optional<std::string> soapElementText(const std::string& xml, const std::string& name) {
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
  for (std::size_t at = 0; (at = xml.find("<" + qualifiedName + ">", at)) != std::string::npos;) {
    std::size_t close = xml.find("</" + qualifiedName + ">", at);
    if (close == std::string::npos) break;
    close += qualifiedName.size() + 3;
    out += xml.substr(at, close - at);
    at = close;
  }
  return out;
}

std::string xmlUnescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities)
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += std::string(plain).size())
      text.replace(at, std::string(entity).size(), plain);
  return text;
}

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

Reply soapFailure(const std::string& response, const std::string& message) {
  return soapReply("<ns:" + response + "><ebl:Ack>Failure</ebl:Ack><ebl:Version>60.0</ebl:Version><ebl:Errors>"
                   "<ebl:ShortMessage>Request refused</ebl:ShortMessage><ebl:LongMessage>" +
                   platform::htmlEscaped(message) + "</ebl:LongMessage></ebl:Errors></ns:" + response + ">");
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

}  // namespace

PaymentImitations::PaymentImitations(ContentServer& server, Merchant merchant, std::string prefix)
    : server_(server), merchant_(std::move(merchant)), prefix_(std::move(prefix)) {
  server_.setHandler(prefix_ + "-api", [this](const RecordedRequest& r) { return api(r); });
  server_.setHandler(prefix_ + "-web", [this](const RecordedRequest& r) { return web(r); });
  server_.setHandler("/api/checkout/v2/checkoutForm/Merchant", [this](const RecordedRequest& r) { return cartForm(r); });
  server_.setHandler("/view/buy", [this](const RecordedRequest& r) { return buyPage(r); });
  server_.setHandler("/m/confirmation", [this](const RecordedRequest& r) { return confirmation(r); });
}

std::string PaymentImitations::apiEndpoint() const { return server_.httpsBaseUrl() + prefix_ + "-api/2.0/"; }
std::string PaymentImitations::webBase() const { return server_.httpsBaseUrl() + prefix_ + "-web"; }
std::string PaymentImitations::checkoutHost() const { return "127.0.0.1:" + std::to_string(server_.httpsPort()); }

NameValues PaymentImitations::lastCartForm() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastCartForm_;
}

std::optional<Reply> PaymentImitations::api(const RecordedRequest& request) {
  if (!request.secure || request.method != "POST") return Reply::notFound("the merchant API takes SOAP posts over https");
  const std::string& xml = request.body;
  const char* response = xml.find("SetExpressCheckoutReq") != std::string::npos         ? "SetExpressCheckoutResponse"
                         : xml.find("GetExpressCheckoutDetailsReq") != std::string::npos ? "GetExpressCheckoutDetailsResponse"
                         : xml.find("DoExpressCheckoutPaymentReq") != std::string::npos  ? "DoExpressCheckoutPaymentResponse"
                                                                                          : nullptr;
  if (!response) return soapFailure("Response", "Unknown operation");
  auto text = [&](const char* name) { return xmlUnescaped(soapElementText(xml, name).value_or("")); };
  if (text("Username") != merchant_.username || text("Password") != merchant_.password ||
      text("Signature") != merchant_.signature)
    return soapFailure(response, "Security header is not valid");
  if (text("Version") != "60.0") return soapFailure(response, "Version is not supported");

  std::lock_guard<std::mutex> lock(mutex_);
  const std::string kind = response;
  if (kind == "SetExpressCheckoutResponse") {
    Checkout checkout;
    checkout.returnURL = text("ReturnURL");
    checkout.cancelURL = text("CancelURL");
    checkout.paymentDetails = soapElementsAsWritten(xml, "ebl:PaymentDetails");
    checkout.orderTotal = text("OrderTotal");
    if (checkout.returnURL.empty() || checkout.cancelURL.empty() || checkout.paymentDetails.empty())
      return soapFailure(response, "ReturnURL, CancelURL and PaymentDetails are required");
    std::string token = "EC-STANDIN" + std::to_string(++issued_);
    checkouts_[token] = checkout;
    return soapReply("<ns:SetExpressCheckoutResponse><ebl:Ack>Success</ebl:Ack><ebl:Version>60.0</ebl:Version>"
                     "<ns:Token>" + token + "</ns:Token></ns:SetExpressCheckoutResponse>");
  }
  std::string token = text("Token");
  auto it = checkouts_.find(token);
  if (it == checkouts_.end()) return soapFailure(response, "Invalid token");
  if (kind == "GetExpressCheckoutDetailsResponse") {
    std::string payer = it->second.approved && namePayer ? "<ebl:PayerInfo><ebl:PayerID>" + std::string(kPayerID) +
                                                  "</ebl:PayerID><ebl:PayerStatus>verified</ebl:PayerStatus></ebl:PayerInfo>"
                                            : "<ebl:PayerInfo/>";
    return soapReply("<ns:GetExpressCheckoutDetailsResponse><ebl:Ack>Success</ebl:Ack><ebl:Version>60.0</ebl:Version>"
                     "<ebl:GetExpressCheckoutDetailsResponseDetails><ebl:Token>" + token + "</ebl:Token>" + payer +
                     it->second.paymentDetails +
                     "</ebl:GetExpressCheckoutDetailsResponseDetails></ns:GetExpressCheckoutDetailsResponse>");
  }
  if (!it->second.approved || text("PayerID") != kPayerID || text("PaymentAction") != "Sale" ||
      soapElementsAsWritten(xml, "ebl:PaymentDetails").empty())
    return soapFailure(response, "The buyer has not approved this payment");
  if (!completePayment)
    return soapReply("<ns:DoExpressCheckoutPaymentResponse><ebl:Ack>Success</ebl:Ack><ebl:Version>60.0</ebl:Version>"
                     "<ebl:DoExpressCheckoutPaymentResponseDetails><ebl:Token>" + token +
                     "</ebl:Token></ebl:DoExpressCheckoutPaymentResponseDetails></ns:DoExpressCheckoutPaymentResponse>");
  std::string transaction = "STANDINTX" + std::to_string(++issued_);
  checkouts_.erase(it);
  return soapReply("<ns:DoExpressCheckoutPaymentResponse><ebl:Ack>Success</ebl:Ack><ebl:Version>60.0</ebl:Version>"
                   "<ebl:DoExpressCheckoutPaymentResponseDetails><ebl:Token>" + token +
                   "</ebl:Token><ebl:PaymentInfo><ebl:TransactionID>" + transaction +
                   "</ebl:TransactionID><ebl:PaymentStatus>Completed</ebl:PaymentStatus></ebl:PaymentInfo>"
                   "</ebl:DoExpressCheckoutPaymentResponseDetails></ns:DoExpressCheckoutPaymentResponse>");
}

std::optional<Reply> PaymentImitations::web(const RecordedRequest& request) {
  if (request.path != prefix_ + "-web/cgi-bin/webscr") return Reply::notFound("no such page");
  std::string token = request.queryValue("token").value_or("");
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = checkouts_.find(token);
  if (request.queryValue("cmd") != "_express-checkout-mobile" || it == checkouts_.end())
    return htmlPage("PayPal", "<h1>PayPal</h1><p>This checkout has expired. Please return to the merchant.</p>");
  // The buyer shown this page is signed in and approves by paying.
  it->second.approved = true;
  const bool commit = request.queryValue("useraction") == "commit";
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
  std::string buy = server_.httpsBaseUrl() + "/view/buy?o=shoppingcart&shoppingcart=" + std::to_string(cart);
  Reply reply{303, "text/html; charset=utf-8", "<a href=\"" + buy + "\">See other</a>"};
  reply.headers.push_back({"Location", buy});
  return reply;
}

std::optional<Reply> PaymentImitations::buyPage(const RecordedRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string rows;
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
  }
  std::string cart = request.queryValue("shoppingcart").value_or("");
  return htmlPage("Google Checkout",
                  "<h1>Google Checkout</h1><p>Signed in as sam.buyer@example.com</p>" + rows +
                      "<a class=\"button\" href=\"" + server_.httpsBaseUrl() + "/m/confirmation?shoppingcart=" +
                      queryEscaped(cart) + "\">Place your order now</a>" + "<a class=\"button quiet\" href=\"" +
                      server_.baseUrl() + "/cart\">Edit cart</a>");
}

std::optional<Reply> PaymentImitations::confirmation(const RecordedRequest&) {
  return htmlPage("Google Checkout", "<h1>Thank you</h1><p>Your order has been placed.</p>");
}

}  // namespace zvserver
