/*
 * Builds form bodies from cart and history objects, sends them over one connection and returns the
 * reply through the shared instance. Both request methods pick a URL and body, then meet in
 * send(), which starts the connection with a Receiver as its listener. The Receiver gathers bytes
 * in the shared data_ and ends in finished() or failed(), which clear the request's state before
 * calling the delegate. merchantId and merchantKey must be set before a request, because the URL
 * and header are built from them at that moment.
 */
#include "features/booking/GCNetworkHandler.h"

#include <cstdio>

#include "features/booking/BookingPaymentSettings.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"

namespace zv {

namespace {

constexpr const char* kGCCheckoutPath = "/api/checkout/v2/merchantCheckoutForm/Merchant/";
constexpr const char* kGCReportsPath = "/api/checkout/v2/reportsForm/Merchant/";

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or find would keep matching and the
// loop would not end.
std::string replaceEvery(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

// Keeps no state of its own, so one object can serve request after request.
struct GCNetworkHandler::Receiver : platform::UrlConnectionDelegate {
  void didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse&) override {
    // Starts the body afresh, so bytes gathered before this response do not end up in the reply.
    GCNetworkHandler::sharedInstance().data_.clear();
  }
  void didReceiveData(platform::UrlConnection&, const platform::Data& bytes) override {
    GCNetworkHandler::sharedInstance().data_ += bytes;
  }
  void didFinishLoading(platform::UrlConnection&) override { GCNetworkHandler::sharedInstance().finished(); }
  void didFailWithError(platform::UrlConnection&, const platform::Error& error) override {
    GCNetworkHandler::sharedInstance().failed(error);
  }
};

void ShoppingCartItem::setUnitPrice(double price) {
  char text[64];
  // Rounds to two places: 25 becomes "25.00" and 3.14159 becomes "3.14".
  std::snprintf(text, sizeof text, "%.2f", price);
  UnitPrice = text;
}

std::string ShoppingCartItem::text(const std::string& currencyCode) const {
  // Each pair opens with "&" because the text is appended after the "_type" field. Only values are
  // encoded; the keys are fixed literals. A Quantity of 2 gives "&--prefix--.quantity=2".
  auto pair = [](const std::string& key, const std::string& value) {
    return "&--prefix--." + key + "=" + platform::percentEncodeQueryComponent(value);
  };
  return pair("item-name", ItemName) + pair("item-description", ItemDescription) + pair("unit-price", UnitPrice) +
         pair("unit-price.currency", currencyCode) + pair("quantity", std::to_string(Quantity));
}

std::string ShoppingCart::text(const std::string& currencyCode) const {
  std::string out;
  // Items are numbered from 1 on the wire: index 0 yields keys such as
  // "shopping-cart.items.item-1.unit-price". An empty cart adds nothing.
  for (std::size_t n = 0; n < items_.size(); ++n)
    out += replaceEvery(items_[n].text(currencyCode), "--prefix--", "shopping-cart.items.item-" + std::to_string(n + 1));
  return out;
}

std::string CheckoutShoppingCart::text(const std::string& currencyCode) const {
  return "_type=checkout-shopping-cart" + shoppingCart.text(currencyCode);
}

std::string NotificationHistoryRequest::text() const {
  return "_type=notification-history-request&serial-number=" + platform::percentEncodeQueryComponent(SerialNumber);
}

GCNetworkHandler& GCNetworkHandler::sharedInstance() {
  static GCNetworkHandler* instance = new GCNetworkHandler();  // never destroyed
  return *instance;
}

void GCNetworkHandler::reset() {
  auto& handler = sharedInstance();
  // Cancel comes first, since the assignment below merely drops this handler's reference to the
  // connection. Assigning in place keeps references from sharedInstance() valid.
  if (handler.connection_) handler.connection_->cancel();
  handler = GCNetworkHandler();
}

// The merchant id comes from the content server: encoded, it stays one
// segment of the path ("/", "?" or "#" in it cannot lead elsewhere).
std::string GCNetworkHandler::checkoutURL() const {
  const auto& settings = BookingPaymentSettings::shared();
  const std::string merchant = platform::percentEncodeQueryComponent(merchantId);
  // Only the sandbox puts "/checkout" before the path; with merchant "123" the live path ends in
  // "merchantCheckoutForm/Merchant/123" just the same.
  return isSandBox ? "https://" + settings.googleCheckoutSandboxHost + "/checkout" + kGCCheckoutPath + merchant
                   : "https://" + settings.googleCheckoutLiveHost + kGCCheckoutPath + merchant;
}

std::string GCNetworkHandler::notificationURL() const {
  const auto& settings = BookingPaymentSettings::shared();
  const std::string merchant = platform::percentEncodeQueryComponent(merchantId);
  return isSandBox ? "https://" + settings.googleCheckoutSandboxHost + "/checkout" + kGCReportsPath + merchant
                   : "https://" + settings.googleCheckoutLiveHost + kGCReportsPath + merchant;
}

std::string GCNetworkHandler::authorizationHeader() const {
  // Basic authentication splits the decoded text at its first colon, so the id must not contain
  // one, though the key may.
  return "Basic " + platform::base64Encode(merchantId + ":" + merchantKey);
}

void GCNetworkHandler::doGoogleCheckoutWithRequest(const CheckoutShoppingCart& cart,
                                                   std::weak_ptr<GoogleCheckoutResponseHandler> delegate) {
  send(checkoutURL(), cart.text(effectiveCurrencyCode()), std::move(delegate));
}

void GCNetworkHandler::RequestWithNotification(const NotificationHistoryRequest& request,
                                               std::weak_ptr<GoogleCheckoutResponseHandler> delegate) {
  send(notificationURL(), request.text(), std::move(delegate));
}

void GCNetworkHandler::send(const std::string& url, const std::string& body,
                            std::weak_ptr<GoogleCheckoutResponseHandler> delegate) {
  delegate_ = std::move(delegate);
  // Marks that an answer is owed, which an expired weak pointer alone could not tell from no
  // request.
  hasDelegate_ = true;
  data_.clear();
  if (connection_) connection_->cancel();
  connection_.reset();
  platform::UrlRequest request;
  request.url = url;
  request.method = "POST";
  request.headers = {{"Authorization", authorizationHeader()},
                     {"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = body;
  // A reply that trickles in still ends: the buyer is not left waiting on it.
  request.deadline = platform::Duration(kDeadlineSeconds);
  if (!receiver_) receiver_ = std::make_shared<Receiver>();
  connection_ = platform::UrlConnection::start(request, receiver_);
}

// The connection and delegate fields are cleared before the callback, so the delegate sees
// isRequestRunning() as false and may start another request without its state being wiped
// afterwards. Parsing happens even if the delegate has gone, which keeps serialNumber current.
void GCNetworkHandler::finished() {
  connection_.reset();
  GCReply reply = parseReply(data_);
  data_.clear();
  if (!hasDelegate_) return;
  auto delegate = delegate_.lock();
  delegate_.reset();
  hasDelegate_ = false;
  if (delegate) delegate->googleCheckoutResponseReceived(reply);
}

// Same order as finished(), but nothing is parsed, so serialNumber keeps its earlier value.
void GCNetworkHandler::failed(const platform::Error& error) {
  connection_.reset();
  data_.clear();
  if (!hasDelegate_) return;
  auto delegate = delegate_.lock();
  delegate_.reset();
  hasDelegate_ = false;
  if (delegate) delegate->googleCheckoutResponseReceived(error);
}

GCReply GCNetworkHandler::parseReply(const std::string& text) {
  GCReply reply;
  if (platform::isUtf8(text)) {
    std::size_t start = 0;
    // With "a=1&b=x%3Dy&c", a becomes "1", b becomes "x=y" and c is skipped for want of "=".
    // Splitting before decoding keeps an encoded "&" or "=" inside its value. A start equal to the
    // size yields one empty part, also skipped.
    while (start <= text.size()) {
      std::size_t end = text.find('&', start);
      if (end == std::string::npos) end = text.size();
      std::string part = text.substr(start, end - start);
      std::size_t equals = part.find('=');
      if (equals != std::string::npos) {
        std::string value = platform::percentDecode(part.substr(equals + 1));
        // A value whose bytes are not text is left out, as an undecodable one would be.
        if (platform::isUtf8(value)) reply[part.substr(0, equals)] = value;
      }
      start = end + 1;
    }
  }
  auto serial = reply.find("serial-number");
  // Although static, parsing writes to the shared instance, so a direct call also replaces or
  // clears serialNumber.
  sharedInstance().serialNumber =
      serial == reply.end() ? std::nullopt : std::optional<std::string>(serial->second);
  return reply;
}

}  // namespace zv
