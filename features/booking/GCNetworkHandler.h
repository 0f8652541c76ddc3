// The Google Checkout client: posts a cart (or a notification-history
// request), written as a name-value form, to the merchant's endpoint with
// HTTP Basic on the merchant id and key, and hands the name-value reply,
// parsed, to its delegate once. One process-wide instance; one request at a
// time (a new one cancels the last, whose delegate hears nothing). Main
// thread only. The key is never logged or stored; the request is a POST, so
// it never follows a redirect and the credentials go nowhere else.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/UrlConnection.h"

namespace zv {

using GCReply = std::map<std::string, std::string>;

class GoogleCheckoutResponseHandler {
 public:
  virtual ~GoogleCheckoutResponseHandler() = default;
  // The parsed reply, or the transfer's error.
  virtual void googleCheckoutResponseReceived(const std::variant<GCReply, platform::Error>& reply) = 0;
};

class ShoppingCartItem {
 public:
  std::string ItemName, ItemDescription;
  // Two-decimal text, as it goes on the wire ("25.00").
  std::string UnitPrice;
  int Quantity = 0;
  void setUnitPrice(double price);
  // "&--prefix--.name=value" pairs; the cart fills in the prefix.
  std::string text(const std::string& currencyCode) const;
};

class ShoppingCart {
 public:
  void addShoppingCartItem(ShoppingCartItem item) { items_.push_back(std::move(item)); }
  const std::vector<ShoppingCartItem>& items() const { return items_; }
  std::string text(const std::string& currencyCode) const;

 private:
  std::vector<ShoppingCartItem> items_;
};

class CheckoutShoppingCart {
 public:
  ShoppingCart shoppingCart;
  std::string text(const std::string& currencyCode) const;
};

class NotificationHistoryRequest {
 public:
  std::string SerialNumber;
  std::string text() const;
};

class GCNetworkHandler {
 public:
  // The longest a request may take, however steadily its reply arrives.
  static constexpr double kDeadlineSeconds = 90;
  static GCNetworkHandler& sharedInstance();

  std::string merchantId;
  std::string merchantKey;
  bool isSandBox = true;
  // "USD" while empty.
  std::string currencyCode;
  // "serial-number" of the last reply; none when it had none.
  std::optional<std::string> serialNumber;

  std::string checkoutURL() const;
  std::string notificationURL() const;
  std::string effectiveCurrencyCode() const { return currencyCode.empty() ? "USD" : currencyCode; }
  // "Basic " + base64("id:key") on one line.
  std::string authorizationHeader() const;

  void doGoogleCheckoutWithRequest(const CheckoutShoppingCart& cart,
                                   std::weak_ptr<GoogleCheckoutResponseHandler> delegate);
  void RequestWithNotification(const NotificationHistoryRequest& request,
                               std::weak_ptr<GoogleCheckoutResponseHandler> delegate);
  bool isRequestRunning() const { return connection_ != nullptr; }

  // Pairs split at "&", each at its first "="; values percent-decoded.
  // Text that is not UTF-8 gives an empty reply; a later key wins.
  static GCReply parseReply(const std::string& text);

  // Forgets the settings and any request (tests).
  static void reset();

  struct Receiver;

 private:
  void send(const std::string& url, const std::string& body, std::weak_ptr<GoogleCheckoutResponseHandler> delegate);
  void finished();
  void failed(const platform::Error& error);

  std::weak_ptr<GoogleCheckoutResponseHandler> delegate_;
  bool hasDelegate_ = false;
  std::shared_ptr<platform::UrlConnection> connection_;
  std::shared_ptr<Receiver> receiver_;
  std::string data_;
};

}  // namespace zv
