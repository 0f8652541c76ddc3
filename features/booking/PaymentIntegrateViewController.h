// The booking fee's pre-payment: reads the business's payment gateways,
// shows the service, its price and the fee, and offers one way to pay
// (PayPal, else a card through Authorize.Net, else Google Checkout). A paid
// fee uploads the billing address, is handed to the wizard once, and the
// screen closes so the wizard books. Gateway keys arrive over HTTPS and
// live only in this screen's memory: nothing logs or stores them.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "features/booking/BookingFees.h"
#include "features/booking/BookingUi.h"
#include "features/booking/GCNetworkHandler.h"
#include "platform/foundation/Value.h"
#include "platform/services/payment/PayPal.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace zv {

class ReservationBookViewController;

// The billing address as the payment screens hand it over.
using BillingAddress = std::map<std::string, std::string>;

class PaymentIntegrateViewController : public platform::ViewController,
                                       public ReservationChild,
                                       public platform::PayPalPaymentDelegate,
                                       public GoogleCheckoutResponseHandler,
                                       public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(PaymentIntegrateViewController, ViewController)
  static constexpr const char* kInterfaceFile = "PaymentIntegrateViewController";
  static constexpr const char* kPayPalMethod = "1";
  static constexpr const char* kGoogleCheckoutMethod = "2";
  static constexpr const char* kAuthorizeNetMethod = "3";
  // The pay button's tag, whichever gateway it is for.
  static constexpr int kPayButtonTag = 4101;

  PaymentIntegrateViewController();
  static void registerInterfaceFiles();

  // The fee as the server wrote it, read as an exact amount: "12.5" gives
  // "12.50", none or blanks "0.00" (no fee); anything that is not an exact
  // amount ("abc", "-3", "7.005") none, and the service cannot be booked.
  static std::optional<std::string> feeText(const std::string& serverText);

  // Set by the wizard.
  std::weak_ptr<ReservationBookViewController> prevViewController;
  std::string currency = "USD";
  std::string serviceName;
  // The service's price as the service list shows it.
  std::string servicePrice;
  // The fee, as the two-decimal text every gateway is charged.
  std::string subTotal = "0.00";
  // The slot the fee is for: where a card charge keeps its invoice number.
  BookingSlot feeSlot;

  // Gateways of the last reply.
  std::vector<platform::Value> paymentGateways;
  std::string paypalAPPID, paypalRecipient;
  bool enablePaypal = false;
  std::string authorizeLoginId, authorizeTransKey;
  bool enableAuthorize = false;
  std::string merchantId, merchantKey;
  bool enableGoogleCheckout = false;

  // The PayPal library's outcome of the checkout under way; None until one.
  platform::PayPalPaymentStatus status = platform::PayPalPaymentStatus::None;
  // The library's fee payment the service has not confirmed either way: no
  // second payment through the library while it is set; Check looks it up.
  std::string notKnownPayKey;
  BillingAddress billAddress;
  bool payment_success = false;
  std::string paymentTranID, paymentMethod;

  std::shared_ptr<platform::ImageView> backgroundImageView;
  std::shared_ptr<platform::Label> serviceNameLbl, priceLbl, prepaymentLbl;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;
  // The one button shown, if any.
  std::shared_ptr<platform::Button> payButton;

  std::string urlForPaymentGateway() const;
  std::string urlForBillingAddr() const;
  // The billing body ("f=..&l=..&...&c=..").
  std::string billingBody() const;
  void loadPaymentGateway();
  // Skipped when every value is empty.
  void sendBillingAddressInfo();

  void paypalPayment();
  void payWithGoogleCheckout();
  void onClickAuthorizeNetCheckOutButton();
  struct OtherFees;
  // The web step on the buy page a checkout reply names.
  void openGoogleCheckoutStep(const std::string& redirectURL);
  std::string urlGoogleCheckoutButton() const;

  // What the card and Google Checkout steps call once they have closed
  // after a successful payment; hands the payment over once.
  void paymentCompleted(const std::string& tranID, const std::string& method);

  // PayPal library callbacks.
  void paymentSuccessWithKey(const std::string& payKey) override;
  void paymentFailed() override;
  void paymentCanceled() override;
  void paymentNotKnownWithKey(const std::string& payKey) override;
  void paymentLibraryExit() override;
  // The not-known alert's Check: asks the service about notKnownPayKey.
  void checkNotKnownPayment();
  // The slot's library payment with payKey, as its record keeps it (or, kept
  // by the fee's entry alone, with the entry's amount and currency).
  static platform::PaymentRecord libraryRecord(const BookingSlot& slot, const std::string& payKey);
  // A Google Checkout order of this fee whose answer was lost, which the
  // service cannot be asked about: says so and answers true, so that
  // nothing is charged meanwhile. The buyer, who can see the service's
  // e-mail, ends it: "Order placed" pays this fee with it; "Not placed"
  // closes it and then runs (the payment the buyer asked for).
  bool tellOrderNotKnown(std::function<void()> then);
  static constexpr const char* kOrderPlacedButton = "Order placed";
  static constexpr const char* kOrderNotPlacedButton = "Not placed";
  static constexpr const char* kOrderNotKnownMessage =
      "The checkout order for this fee may have been placed; its answer was lost. If the checkout service's e-mail "
      "for it came, tap Order placed to book this time with it. If none came, tap Not placed to pay; if it did go "
      "through, you pay twice.";
  // Such an order of another time of the tab, met before this fee is paid.
  static constexpr const char* kOtherOrderNotKnownMessage =
      "The checkout order for the fee of your %@ on %@ may have been placed; its answer was lost. If the checkout "
      "service's e-mail for it came, tap Order placed: that fee is used. If none came, tap Not placed to pay this "
      "fee; if it did go through, you pay twice.";
  // The buyer's word that the fee's order was placed: the fee of its slot is
  // paid with the order's serial number, and the record closes.
  static void orderPlacedAsTheBuyerSays(const platform::PaymentRecord& record, const BookingSlot& slot);
  // The slot's day has passed in the business's zone: nothing can be booked with its fee.
  static bool dayPassed(const BookingSlot& slot);
  // The payment records' subject of the fee's slot.
  std::string feeSubject() const;
  static std::string subjectOf(const BookingSlot& slot);
  // The slot a fee record's subject names; nullopt when it names none.
  static std::optional<BookingSlot> slotOfSubject(const std::string& subject);
  // The slot of a fee's payment record, with the service's name as the
  // record keeps it (kServiceNameRef; records of older runs have none, and
  // the slot's fee entry, if any, names it then).
  static std::optional<BookingSlot> slotOfRecord(const platform::PaymentRecord& record);
  static constexpr const char* kServiceNameRef = "service_name";
  // Opens the fee's payment record of way with the service's name.
  platform::PaymentRecord openFeeRecord(const std::string& way, const std::string& merchant) const;
  // Before any fee of this tab is charged, the tab's other fees still open
  // (a card charge or a library payment whose answer was lost, a held
  // charge, a checkout order not known) are asked about: one found paid
  // for this fee's amount pays it instead (the buyer is told which), and
  // one that may still have taken the money stops the payment with an
  // alert naming its time. One paid for another amount stays its time's:
  // the buyer is told, and pay runs only on Pay this fee. Otherwise pay runs.
  void settleOtherFeesThen(std::function<void()> pay);
  static constexpr const char* kOtherFeeUsedTitle = "Fee paid";
  static constexpr const char* kOtherFeeUsedMessage =
      "The fee you paid for your %@ on %@ is used for this time: nothing more is charged.";
  // A fee paid for another time, of another amount or currency.
  static constexpr const char* kOtherFeeKeptTitle = "Fee kept for another time";
  static constexpr const char* kOtherFeeKeptMessage =
      "The fee you paid for your %@ on %@ is another amount: it is kept for that time, so choosing it again books "
      "it without paying twice. This time's fee is paid only if you choose Pay this fee.";
  static constexpr const char* kPayThisFeeButton = "Pay this fee";
  static constexpr const char* kOtherFeeNotKnownTitle = "Fee not known";
  static constexpr const char* kOtherFeeNotKnownMessage =
      "Whether the fee for your %@ on %@ was paid is not known yet: nothing more is charged until it is.";
  static constexpr const char* kOtherFeeHeldTitle = "Fee held for review";
  static constexpr const char* kOtherFeeHeldMessage =
      "The card charge for your %@ on %@ is held for review: nothing more is charged until the review ends.";
  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;
  platform::PayPalAmounts adjustAmountsForAddress(const platform::PayPalAddress& address,
                                                  const platform::PayPalAmounts& given) override;
  // Google Checkout client's reply.
  void googleCheckoutResponseReceived(const std::variant<GCReply, platform::Error>& reply) override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }

  struct ButtonPicture;

 private:
  void addPaypalButton();
  void addAuthorizeButton();
  void addGoogleCheckOutButton();
  void handOver();
  void startIndicator();
  void stopIndicator();
  void payPalNow();
  void googleCheckoutNow();
  void openCardForm();
  // Shows the order alert for record (this fee's, or another time's named by slot).
  void showOrderNotKnown(const platform::PaymentRecord& record, const BookingSlot& slot, std::function<void()> then);
  bool handedOver_ = false;
  // The order the shown order alert is about, and what follows Not placed.
  std::string orderShown_;
  std::function<void()> afterOrder_;
  // The payment the buyer may still ask for after the kept-fee alert.
  std::function<void()> payAfterWarning_;
  std::shared_ptr<OtherFees> otherFees_;
  std::shared_ptr<ButtonPicture> buttonPicture_;
};

}  // namespace zv
