// The PayPal payment library as this platform offers it: initialised with an
// application id and an environment, it makes the pay button, takes a
// payment (recipient, currency, description, subtotal, invoice) and pays it
// through the payment service: the payment is created at the service
// (which answers its pay key), the person approves it on the service's page
// in the library's sheet over the key window, and the library asks the
// service whether the payment completed. The delegate then hears success
// (with the service's pay key), failure or cancellation, and after the sheet
// has gone, the exit. Only the service's "COMPLETED" is a success. From the
// approval until the service's answer nothing on the sheet acts; a payment
// whose answer was lost or is still pending is "not known": the sheet offers
// Check (asks again) and Close (the delegate hears "not known" with the
// key, then the exit with the result NotKnown, never a failure); the
// payment can be looked up by its key afterwards. Without a service address there is no button and no checkout.
// The last result is none again at the start of every checkout.
// It also hands out a device reference token per application id.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace platform {

enum class PayPalEnvironment { Live, Sandbox, None };
enum class PayPalPaymentStatus { None, Succeeded, Failed, Canceled, NotKnown };

struct PayPalAddress {
  std::string name, street1, street2, city, state, postalCode, countryCode;
};

// Decimal texts ("8.80").
struct PayPalAmounts {
  std::string currency;
  std::string amount, tax, shipping;
};

struct PayPalInvoiceItem {
  std::string totalPrice;
  std::string name;
};

struct PayPalPayment {
  std::string recipient;
  std::string paymentCurrency;
  std::string description;
  std::string merchantName;
  std::string subTotal;
  std::string totalShipping;
  std::string totalTax;
  std::vector<PayPalInvoiceItem> invoiceItems;
  // The payment's durable record (PaymentRecords), when the payer keeps
  // one: the library writes the pay key and each answer's state into it as
  // they come, so an app ended on any step leaves what is known on disk.
  std::string recordId;
};

class PayPalPaymentDelegate {
 public:
  virtual ~PayPalPaymentDelegate() = default;
  virtual void paymentSuccessWithKey(const std::string& payKey) = 0;
  virtual void paymentFailed() = 0;
  virtual void paymentCanceled() = 0;
  // The sheet closed on a payment the service has not confirmed either way
  // (its answer was lost or is pending): it may have been made. The key
  // looks it up later (lookUpPayment).
  virtual void paymentNotKnownWithKey(const std::string& payKey) = 0;
  virtual void paymentLibraryExit() = 0;
  // The buyer chose address: the amounts to charge (by default those given).
  virtual PayPalAmounts adjustAmountsForAddress(const PayPalAddress& address, const PayPalAmounts& given) {
    (void)address;
    return given;
  }
};

class PayPalDeviceTokenDelegate {
 public:
  virtual ~PayPalDeviceTokenDelegate() = default;
  virtual void receivedDeviceReferenceToken(const std::string& token) = 0;
  virtual void couldNotFetchDeviceReferenceToken() = 0;
};

// The library's sheet over the key window.
class PayPalSheet : public View {
 public:
  ZV_CLASS_NAME(PayPalSheet, View)
  explicit PayPalSheet(Rect frame) : View(frame) {}
};

class PayPalCheckout;

class PayPal {
 public:
  static constexpr int kButtonTypePayWithPayPal = 3;
  // Every request to the service ends by then, however steadily its answer trickles.
  static constexpr double kDeadlineSeconds = 60;
  static constexpr const char* kCancelTitle = "Cancel";
  static constexpr const char* kCheckTitle = "Check";
  static constexpr const char* kCloseTitle = "Close";
  static constexpr const char* kNotKnownText = "Payment not known: do not pay again until PayPal has confirmed it.";
  // Money taken, for another amount or currency: neither this payment nor a failure.
  static constexpr const char* kOtherAmountText =
      "PayPal reported a payment of another amount. The shop will sort it out: do not pay again.";
  // The addresses the service sends the sheet to; never loaded.
  static constexpr const char* kReturnURL = "https://PayPalLibraryReturn";
  static constexpr const char* kCancelURL = "https://PayPalLibraryCancel";

  // Where an environment's service is reached: the payments API's base
  // ("/Pay" and "/PaymentDetails" follow) and the base of the pages where
  // the person approves ("/cgi-bin/webscr" follows). Settings; an empty one
  // means no service.
  struct Endpoints {
    std::string api;
    std::string pages;
  };
  static void setEndpoints(PayPalEnvironment environment, Endpoints endpoints);
  // The sheet speaks the app's language: lookup takes a text in English and
  // gives it as the customer reads it (unset: the English text). Kept across reset().
  static void setTextLookup(std::function<std::string(const std::string&)> lookup);
  static std::string text(const std::string& english);
  static Endpoints endpoints(PayPalEnvironment environment);
  // The environment (by default the one in use) has a service to pay through.
  static bool hasService(PayPalEnvironment environment);
  bool hasService() const { return hasService(environment_); }

  // The process-wide library (initialiseWithAppID makes it ready).
  static PayPal& getPayPalInst();
  static void initializeWithAppID(const std::string& appId, PayPalEnvironment environment);
  bool isInitialized() const { return !appId_.empty(); }
  const std::string& appId() const { return appId_; }
  PayPalEnvironment environment() const { return environment_; }

  // "Pay with PayPal", 194 x 37; action runs on a tap. None without a service.
  std::shared_ptr<Button> getPayButton(std::function<void()> action, int buttonType = kButtonTypePayWithPayPal);

  bool shippingEnabled = false;
  bool dynamicAmountUpdateEnabled = false;

  // Creates the payment at the service and shows the sheet; false (and
  // nothing shown) when the library is not initialised or has no service, a
  // checkout is already showing, there is no window, or the amounts are not
  // amounts of money.
  bool checkoutWithPayment(const PayPalPayment& payment, const std::weak_ptr<PayPalPaymentDelegate>& delegate);
  // The last checkout's result; None until its outcome is known.
  PayPalPaymentStatus lastResult() const { return lastResult_; }
  const std::optional<PayPalPayment>& currentPayment() const { return payment_; }
  std::shared_ptr<PayPalSheet> sheet() const { return sheet_; }
  // The service's pay key of the checkout showing (or last shown).
  const std::string& payKey() const { return payKey_; }
  // Asks the service about an approved payment of amount (decimal text) in
  // currency by its key, as the sheet's Check does; done hears on the main
  // loop Succeeded (completed for that amount and currency), Failed, or
  // NotKnown (no answer, still pending, or completed for another amount or
  // currency: then otherAmount, with what it names where it can be read).
  // False, and nothing asked, without an initialised library, a service, a
  // key or an amount of money.
  struct LookUp {
    PayPalPaymentStatus status = PayPalPaymentStatus::NotKnown;
    bool otherAmount = false;
    std::string amount, currency;
  };
  bool lookUpPayment(const std::string& payKey, const std::string& amount, const std::string& currency,
                     std::function<void(const LookUp&)> done);

  // What the service's 2xx answers say, as the checkout reads them: the pay
  // key of a Pay answer that created the payment ("" for any other), and
  // what a PaymentDetails answer says of the payment with payKey.
  static std::string createdPayKey(const std::string& body);
  static PayPalPaymentStatus outcomeOfPaymentDetails(const std::string& payKey, const std::string& body);

  // Asks for a device reference token; it arrives on the main loop.
  void fetchDeviceReferenceTokenWithAppID(const std::string& appId, PayPalEnvironment environment,
                                          const std::weak_ptr<PayPalDeviceTokenDelegate>& delegate);

  // The world's side: the address the buyer's account holds (reported when
  // shipping is enabled), and whether tokens can be fetched.
  static void setBuyerAddress(const PayPalAddress& address);
  static void setDeviceTokensAvailable(bool available);

  // Forgets everything but the endpoints (tests).
  static void reset();

 private:
  friend class PayPalCheckout;
  void finish(PayPalPaymentStatus status);
  std::string appId_;
  PayPalEnvironment environment_ = PayPalEnvironment::None;
  std::optional<PayPalPayment> payment_;
  std::weak_ptr<PayPalPaymentDelegate> delegate_;
  std::shared_ptr<PayPalSheet> sheet_;
  std::shared_ptr<PayPalCheckout> checkout_;
  std::string payKey_;
  PayPalPaymentStatus lastResult_ = PayPalPaymentStatus::None;
  PayPalAddress buyerAddress_{"Sam Buyer", "1 Quay Street", "", "Harbourtown", "CA", "95060", "US"};
  bool tokensAvailable_ = true;
};

// "8.00" + "0.80" as whole cents; nullopt for a text that is not an amount
// of money (digits, at most two decimals, no sign) or too large.
std::optional<long long> payPalCents(const std::string& amount);

}  // namespace platform
