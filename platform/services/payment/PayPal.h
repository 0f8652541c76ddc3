// The PayPal payment library as this platform offers it: initialised with an
// application id and an environment, it makes the pay button, takes a
// payment (recipient, currency, description, subtotal, invoice) and shows
// its own sheet over the key window, on which a person (or a test, through
// the driver) pays, declines or cancels. The delegate then hears success
// (with a pay key), failure or cancellation, and after the sheet has gone,
// the exit. The last result is none again at the start of every checkout.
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
enum class PayPalPaymentStatus { None, Succeeded, Failed, Canceled };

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
};

class PayPalPaymentDelegate {
 public:
  virtual ~PayPalPaymentDelegate() = default;
  virtual void paymentSuccessWithKey(const std::string& payKey) = 0;
  virtual void paymentFailed() = 0;
  virtual void paymentCanceled() = 0;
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

class PayPal {
 public:
  static constexpr int kButtonTypePayWithPayPal = 3;
  static constexpr const char* kPayTitle = "Pay";
  static constexpr const char* kDeclineTitle = "Decline";
  static constexpr const char* kCancelTitle = "Cancel";

  // The process-wide library (initialiseWithAppID makes it ready).
  static PayPal& getPayPalInst();
  static void initializeWithAppID(const std::string& appId, PayPalEnvironment environment);
  bool isInitialized() const { return !appId_.empty(); }
  const std::string& appId() const { return appId_; }
  PayPalEnvironment environment() const { return environment_; }

  // "Pay with PayPal", 194 x 37; action runs on a tap.
  std::shared_ptr<Button> getPayButton(std::function<void()> action, int buttonType = kButtonTypePayWithPayPal);

  bool shippingEnabled = false;
  bool dynamicAmountUpdateEnabled = false;

  // Shows the sheet for payment; false (and nothing shown) when the library
  // is not initialised, a checkout is already showing or there is no window.
  bool checkoutWithPayment(const PayPalPayment& payment, const std::weak_ptr<PayPalPaymentDelegate>& delegate);
  // The last checkout's result; None until its outcome is picked.
  PayPalPaymentStatus lastResult() const { return lastResult_; }
  const std::optional<PayPalPayment>& currentPayment() const { return payment_; }
  std::shared_ptr<PayPalSheet> sheet() const { return sheet_; }

  // Asks for a device reference token; it arrives on the main loop.
  void fetchDeviceReferenceTokenWithAppID(const std::string& appId, PayPalEnvironment environment,
                                          const std::weak_ptr<PayPalDeviceTokenDelegate>& delegate);

  // The world's side: the address the buyer's account holds (reported when
  // shipping is enabled), and whether tokens can be fetched.
  static void setBuyerAddress(const PayPalAddress& address);
  static void setDeviceTokensAvailable(bool available);

  // Forgets everything (tests).
  static void reset();

 private:
  void finish(PayPalPaymentStatus status);
  std::string appId_;
  PayPalEnvironment environment_ = PayPalEnvironment::None;
  std::optional<PayPalPayment> payment_;
  std::weak_ptr<PayPalPaymentDelegate> delegate_;
  std::shared_ptr<PayPalSheet> sheet_;
  PayPalPaymentStatus lastResult_ = PayPalPaymentStatus::None;
  PayPalAddress buyerAddress_{"Sam Buyer", "1 Quay Street", "", "Harbourtown", "CA", "95060", "US"};
  bool tokensAvailable_ = true;
  unsigned long long payKeyCounter_ = 0;
};

}  // namespace platform
