// Shop payments an earlier run left open, settled as the app starts rather
// than only when their cart is reviewed again: the library's asked by its
// pay key and Express Checkout's by its token (with the shop's gateways,
// fetched as the shop itself fetches them); one never sent for the buyer's
// approval is closed, as nothing can have been paid; a cart checkout order
// cannot be asked about (it is told once). The buyer is then told, in one alert, of each
// payment that went through, was not taken, or is still not known, and
// that the shop's cart is where it ends: a paid record's goods leave the
// cart and the record goes; a not known one stays until a later
// settlement knows. A record of a shop tab no longer in the app is told
// once, and the alert's Forget ends it.
//
// Its cost is in proportion to the records, and no turn of the main loop
// holds more than a slice of them: what needs no service is settled as it
// starts, a slice a turn; one record is asked at a time, the next on a later
// turn of the run loop; what the answers decided is written at the end, a
// slice a turn (an app ended before then asks again at its next launch).
// The paid records' units leave the cart off the main thread, in one
// transaction that marks each record's units removed, and only then are the
// records closed: an app ended between the two closes them at its next
// launch without taking their units again. Main thread only.
#pragma once
#include "framework/shell/LaunchTasks.h"
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/ProductStoreService.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/payment/PaymentSettlement.h"

namespace zv {

class ShopLaunchSettlement : public GetStoreInfoDelegate, public std::enable_shared_from_this<ShopLaunchSettlement> {
 public:
  static constexpr const char* kPaidTitle = "Payment completed";
  static constexpr const char* kPaidMessage =
      "Your payment of %@ in %@ went through. Its goods have left the cart.";
  static constexpr const char* kRefusedTitle = "Payment not taken";
  static constexpr const char* kRefusedMessage = "Your payment of %@ in %@ was not taken. Its cart is kept: you can pay again.";
  static constexpr const char* kNotKnownTitle = "Payment not known";
  static constexpr const char* kNotKnownMessage =
      "Whether your payment of %@ in %@ went through is not known yet. Its cart asks again before anything is paid.";
  // Money taken, for another amount or currency than the payment's: not
  // this payment, not a refusal either; the buyer is told what to do.
  static constexpr const char* kOtherAmountTitle = "Payment of another amount";
  static constexpr const char* kOtherAmountMessage =
      "PayPal reports a payment of %@ for your order of %@ at %@. It is not taken as that order's payment, and its "
      "cart is not paid again from the app: do not pay again, contact the shop to sort out the difference.";
  static constexpr const char* kOrderNotKnownTitle = "Order not known";
  static constexpr const char* kOrderNotKnownMessage =
      "Your order of %@ in %@ may have been placed; its answer was lost. Check the e-mail the checkout service "
      "sends for each order, then open its cart: tap Order placed if it came, Not placed if none did.";
  static constexpr const char* kSeveralTitle = "Payments";
  static constexpr const char* kLostTitle = "Earlier payments not read";
  static constexpr const char* kLostMessage =
      "Earlier payments could not be read. Check your account with the payment service before paying again.";
  // A payment not known whose shop tab the app no longer has: no cart of it
  // can be reviewed, so the buyer is told once and may end it.
  static constexpr const char* kGoneMessage =
      "Whether your payment of %@ went through is not known, and its shop is no longer in the app. Check your "
      "account with the payment service; Forget stops keeping it.";
  static constexpr const char* kForgetButton = "Forget";
  // What stands for the payments not named.
  static constexpr const char* kMoreMessage = "And %@ more payments: each cart shows how its own ended.";

  // Settles the open shop records, if any; once a launch (LaunchTasks).
  static void start();
  // Under way (tests).
  static bool running();

  void getStoreInfoDidFinish(GetStoreInfo& invocation, const std::optional<std::vector<Store>>& stores,
                             const std::optional<PaymentGateways>& gateways, const std::optional<platform::Error>& error,
                             const std::string& backgroundImage, const std::string& customButton) override;

 private:
  // Records settled or written in one turn of the main loop.
  static constexpr std::size_t kSlice = 100;

  // Settles, a part of the records a turn, what needs no service; keeps the rest to ask.
  void sortOut();
  // The paid records' units leave the cart (off the main thread), then the
  // records are closed a slice a turn, then then runs.
  void actOnPaid(std::vector<platform::PaymentRecord> paid, void (ShopLaunchSettlement::*then)());
  void closePaid(std::vector<platform::PaymentRecord> paid, bool removed, std::size_t from,
                 void (ShopLaunchSettlement::*then)());
  // Posts step to a later turn.
  void later(void (ShopLaunchSettlement::*step)());
  void next();
  void ask();
  void settled(const platform::Settlement& outcome);
  // Money taken for another amount: said as the service reports it, and what to do.
  void tellOtherAmount(const platform::PaymentRecord& record, const platform::Settlement& outcome);
  // A record still open after the launch: told, unless its tab is gone and it was told before.
  void stillOpen(const platform::PaymentRecord& record, const char* title, const char* message);
  void tell(const platform::PaymentRecord& record, const char* title, const char* message);
  // Writes what the answers decided, a slice a turn, then tells.
  void finish();
  void tellAll();

  // The part of the records read and not yet sorted out; where the next part starts.
  std::vector<platform::PaymentRecord> records_;
  long long readFrom_ = 0;
  std::vector<platform::PaymentRecord> paid_;
  std::size_t nextOutcome_ = 0;
  std::vector<platform::PaymentRecord> pending_;
  std::size_t nextPending_ = 0;
  std::vector<std::pair<platform::PaymentRecord, platform::Settlement>> outcomes_;
  // Records of gone tabs told in this launch's alert: its Forget ends them.
  std::vector<std::string> gone_;
  std::optional<platform::PaymentRecord> current_;
  long long currentTab_ = 0;
  std::map<long long, std::optional<PaymentGateways>> gateways_;
  std::shared_ptr<ProductStoreService> service_;
  std::vector<LaunchTasks::Finding> told_, goneTold_;
};

}  // namespace zv
