// The booking fee charged to a card through Authorize.Net: the card
// (number, expiry month and year, code) and a billing address of ten rows,
// prefilled from the signed-in user's billing data, sent with CheckOut. An
// approved charge is handed to the pre-payment screen, which books; a
// refused one says so and keeps the form. Card data and the transaction key
// go only into the purchase request: never logged, stored or dumped (the
// card fields show their text as dots in the tree and the screenshots).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/booking/BookingFees.h"
#include "features/booking/BookingUi.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/services/payment/AuthorizeNet.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace zv {

class PaymentIntegrateViewController;

class ANetPaymentViewController : public ParentDetailViewController,
                                  public platform::TextFieldDelegate,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(ANetPaymentViewController, ParentDetailViewController)
  static constexpr const char* kInterfaceFile = "ANetPaymentViewController";
  static constexpr int kBillingRows = 10;
  static constexpr double kApprovedPause = 2.0;
  // No answer from the gateway: the card may have been charged. The next
  // CheckOut, with whatever card, asks the gateway about that charge first.
  static constexpr const char* kNotKnownTitle = "Payment not known";
  static constexpr const char* kNotKnownMessage =
      "The card gateway did not answer, so the card may have been charged. Tap CheckOut again: the gateway is "
      "asked about this charge before any card is charged.";
  // The gateway took the charge for review: neither paid nor failed.
  static constexpr const char* kHeldTitle = "Payment held for review";
  static constexpr const char* kHeldMessage =
      "The card gateway is holding this charge for review: it is neither paid nor failed. Do not pay again: "
      "the business confirms it once the review ends.";
  // A charge the gateway named (as the first of a duplicate) and did not
  // say, when asked, whether it was approved: the card may have been charged.
  static constexpr const char* kDuplicateNotKnownMessage =
      "The card gateway says this charge was already sent but not whether it went through. Do not pay again: "
      "the business can tell you whether the card was charged.";

  static constexpr const char* kFailTitle = "Fail";
  static constexpr const char* kFailMessage = "Purchase transaction fails";

  ANetPaymentViewController();
  static void registerInterfaceFiles();
  // Why the gateway refused a charge, in the customer's words (English, the
  // strings bundle's key); none when its answer names no reason a customer
  // can act on.
  static std::optional<std::string> refusalReason(const platform::AuthNetResponse& response);

  // Set by the pre-payment screen. The key lives only here, in memory.
  std::string APILoginID;
  std::string TransactionKey;
  // Two-decimal text, as charged.
  std::string amount = "0.00";
  std::string currency = "USD";
  std::weak_ptr<PaymentIntegrateViewController> prevViewController;
  // The slot whose fee this is (the invoice number and a lost answer are kept with it).
  BookingSlot feeSlot;

  std::shared_ptr<platform::Label> lblAmount;
  std::shared_ptr<platform::TextField> cardNumber, cardCode, expiration_mm, expiration_yy;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::TableView> billAddrTable;
  std::shared_ptr<platform::TextField> firstNameTextField, lastNameTextField, companyTextField, addressTextField,
      cityTextField, stateTextField, zipcodeTextField, countryTextField, phoneTextField, faxTextField;
  platform::TextField* focusTextField = nullptr;

  // Whether the edit is let through (the length and month checks); phone
  // and fax fields are formatted as they are typed.
  bool shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range,
                                     const std::string& replacement) override;
  void textFieldDidBeginEditing(platform::TextField& field) override { focusTextField = &field; }
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

  // Paid: the service's result and the transaction's response both say so,
  // with a transaction id. A duplicate refusal is not: it names the first
  // charge without saying that it was approved, so that charge is looked up.
  static std::optional<std::string> paidTransaction(const platform::AuthNetResponse& response);
  // The transaction the gateway holds for review (result "Ok", response
  // code "4", a transaction id).
  static std::optional<std::string> heldTransaction(const platform::AuthNetResponse& response);
  // The original a duplicate refusal (response code "3", error 11) names.
  static std::optional<std::string> duplicateOf(const platform::AuthNetResponse& response);

  // The purchase request of the form as it stands ("MM" + year as typed).
  platform::AuthNetCreateTransactionRequest purchaseRequest() const;
  void onClickCheckOutButton();
  // The first card field that cannot be right, named for the user ("Card Number" ...); nullopt when all can.
  std::optional<std::string> wrongCardField() const;
  void AuthNetPurchase();
  bool isPurchasing() const { return purchasing_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }
  void loadData(bool) override {}

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView&, int) override { return kBillingRows; }
  std::string titleForHeaderInSection(platform::TableView&, int) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;

 private:
  std::shared_ptr<platform::TextField>& fieldOfRow(int row);
  // sent: the charge went to the gateway (false: nothing was sent).
  void purchaseEnded(bool sent = true);
  bool purchasing_ = false;
  void showAlert(const char* title, const char* message);
  // The "Fail" alert, with the gateway's reason under its message when it gave one.
  void showRefusal(const platform::AuthNetResponse* response);
  // Asks the gateway about a charge that may have taken the money (held
  // for review, or named by a duplicate refusal), then settles the fee by
  // its answer.
  void lookUp(platform::AuthNet& client, const std::string& transId, bool held);
  // Asks the gateway's list of unsettled transactions for the charge sent
  // with the fee's invoice whose answer never came; charges only when the
  // list shows that nothing was taken.
  void lookUpInvoice(platform::AuthNet& client, const std::string& invoice);
  void charge(platform::AuthNet& client);
  void settleCharge(const std::string& transId, platform::AuthNetChargeState state);
  void paidWith(const std::string& transId);
  bool retryingLost_ = false;
};

}  // namespace zv
