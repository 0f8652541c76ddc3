// The order review: the cart's rows with their quantities (Update, Remove),
// the subtotal, sales tax and grand total priced by the shop's gateway
// ("Google Checkout", else "PayPal"), and the way to payment. Amounts are
// kept in whole cents.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/CartCell.h"
#include "features/shop/ImageCache.h"
#include "features/shop/ShopMoney.h"
#include "features/shop/ShopRecords.h"
#include "framework/screens/ParentDetailViewController.h"
#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/payment/PayPal.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/payment/PaymentSettlement.h"
#include "platform/services/web/WebView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace zv {

class ReviewOrderViewController : public ParentDetailViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public CartCellDelegate,
                                  public ImageCacheDelegate,
                                  public platform::PayPalPaymentDelegate,
                                  public platform::PayPalDeviceTokenDelegate,
                                  public platform::ExpressCheckoutDelegate,
                                  public platform::WebViewDelegate,
                                  public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(ReviewOrderViewController, ParentDetailViewController)
  static constexpr double kRowHeight = CartCell::kRowHeight;
  static constexpr const char* kNoPaymentMessage = "Payment information has not set up. Come back soon.";
  // An earlier order of these goods whose service cannot be asked about it.
  // The buyer, who can see the service's e-mail, ends it: placed, or not
  // placed, knowing that paying again may charge twice if it was.
  static constexpr const char* kOrderNotKnownMessage =
      "An order of these goods may have been placed; its answer was lost. Check the e-mail the checkout service "
      "sends for each order: if it came, tap Order placed. If none came, Not placed lets you pay again, but you "
      "will be charged twice if the order did go through.";
  static constexpr const char* kOrderPlacedButton = "Order placed";
  static constexpr const char* kOrderNotPlacedButton = "Not placed: pay again";
  // The markers PayPal sends the buyer back to; the web step never loads them.
  static constexpr const char* kReturnURL = "http://ReturnURL";
  static constexpr const char* kCancelURL = "http://CancelURL";
  static constexpr const char* kExpressCheckoutTitle = "PayPal Express";
  static constexpr const char* kTransactionTitle = "Transcation Completed";
  static constexpr const char* kNotStartedMessage = "PayPal did not start the payment. Your cart is kept.";
  // A row an open payment guards: not paid again until that payment is known.
  static constexpr const char* kCoveredPrice = "Payment not known";
  // An earlier payment found paid when the cart has changed since.
  static constexpr const char* kPaidPartTitle = "Payment completed";
  static constexpr const char* kPaidPartMessage =
      "Your payment of %@ went through: its goods have left the cart. What is still in the cart is not paid.";
  // The library's last result: none yet, then 0 success, 1 failed, 2 canceled,
  // 3 not known.
  static constexpr int kStatusNone = -1;
  static constexpr int kStatusNotKnown = 3;

  using ParentDetailViewController::ParentDetailViewController;
  ~ReviewOrderViewController() override;
  static void registerInterfaceFiles();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  // Opens the review over opener (the cart has rows): pushed, or in a grid
  // container, with the opener's background picture.
  static std::shared_ptr<ReviewOrderViewController> open(platform::ViewController& opener, int tabId,
                                                         const std::shared_ptr<platform::Image>& background,
                                                         const std::shared_ptr<platform::Image>& buttonImage);

  std::vector<Product> products;
  float subTotal = 0;
  unsigned itemsCount = 0;
  std::vector<Product> toppingsArray;
  ShopMoney money;
  // The amounts of the last totals computation (money, as floats).
  float orderAmount = 0, taxAmount = 0, shippingAmount = 0;
  int status = kStatusNone;
  // The library's payment the service has not confirmed either way (kept
  // with the cart beyond this screen): no second payment through the
  // library while it is set; Check looks it up.
  std::string notKnownPayKey;
  bool tokenFetchAttempted = false;
  // The Express Checkout order last set up: the web step pays it.
  std::optional<platform::ExpressCheckoutPaymentDetails> expressOrder;
  bool forDelivery = false;
  int tab_id = 0;
  std::shared_ptr<platform::Image> buttonImage;

  std::shared_ptr<platform::TableView> tblView;
  std::shared_ptr<platform::Label> lblSubTotal, lblTax, lblTotal;
  std::shared_ptr<platform::Label> subTotalLabel, taxAmountLabel, totalAmountLabel;
  std::shared_ptr<platform::Label> amountLabel, descriptionLabel, shippingAmountLabel;
  std::shared_ptr<platform::Label> numberLabel, forDeliveryLabel, shippingLabel, sectionBar1;
  std::shared_ptr<platform::View> contrainerForTextView;
  std::shared_ptr<platform::ImageView> backgroundImage;
  std::shared_ptr<ImageCache> imageCache;
  // The payment library's button (placed when the PayPal record has an
  // application id), the Express Checkout button and the cart form's view.
  std::shared_ptr<platform::Button> payPalButton, expressCheckoutButton;
  std::shared_ptr<platform::WebView> webview;
  std::shared_ptr<platform::View> paymentStrip;

  // The number of cart rows.
  unsigned getBadgeValue();
  void getProducts();
  void checkoutDetails();
  // Leaves the review for the shop screen that opened it (the Cancel button).
  void Cancel();
  // An order that cannot be paid (beyond the bounds, an item not for sale,
  // the tax rate unread): says why and answers true.
  bool refuseUnpayable() const;
  // The gateway that prices the order: "Google Checkout", else "PayPal".
  std::optional<PaymentGW> pricingGateway() const;
  void setVCContentsColors();

  // Payment: the library's checkout, the device token, Express Checkout.
  void paypalPayment();
  // False (after the empty-cart alert) when there is nothing to pay.
  bool reviewOrder();
  void payWithPayPal();
  void paymentSuccess(const std::string& payKey);
  // The SetExpressCheckout request for the cart (amounts of money).
  platform::SetExpressCheckoutRequest expressCheckoutRequest() const;
  platform::PayPalPayment libraryPayment() const;
  // What identifies the cart under review to its not-known payments.
  std::string cartKey() const;
  // The payment records' subject of this tab's cart as it stands.
  std::string paymentSubject() const;
  // An earlier payment of this cart still on record (from this review, an
  // earlier one or an earlier launch) is settled before any new payment:
  // asked of its service where it can be, else shown to the buyer. next
  // runs once nothing is left on record; paid ends in the transaction
  // completed screen; not known shows the not-known alert and runs nothing.
  void settleThen(std::function<void()> next);
  // Open payments guarding rows of the cart as it stands, oldest first.
  std::vector<platform::PaymentRecord> coveringRecords() const;
  // A record the service says is paid: its goods leave the cart, then the
  // transaction screen (cart empty) or the rest of the cart with a word.
  void paidRecordSettled(const std::string& recordId);

  void paymentSuccessWithKey(const std::string& payKey) override;
  void paymentFailed() override;
  void paymentCanceled() override;
  void paymentNotKnownWithKey(const std::string& payKey) override;
  void paymentLibraryExit() override;
  // The not-known alert's Check: asks the service about notKnownPayKey.
  void checkNotKnownPayment();
  // The buyer has the checkout service's word that the order not known was placed.
  void orderPlacedAsTheBuyerSays();
  // ... or that it never reached the service (no e-mail came): its goods may be paid again.
  void orderNotPlacedAsTheBuyerSays();
  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;
  using platform::ActionSheetDelegate::clickedButtonAtIndex;
  platform::PayPalAmounts adjustAmountsForAddress(const platform::PayPalAddress& address,
                                                  const platform::PayPalAmounts& given) override;
  void receivedDeviceReferenceToken(const std::string& token) override;
  void couldNotFetchDeviceReferenceToken() override;
  void expressCheckoutFailed(const platform::Error& error) override;
  void setExpressCheckoutFinished(const std::optional<std::string>& token) override;

  // The cart checkout form.
  std::string createGoogleCheckoutButtonHTML() const;
  static std::string addElementWithName(const std::string& name, const std::vector<std::string>& attributeKeys,
                                        const std::map<std::string, std::string>& attributeValues, bool endTag,
                                        int itemCount);
  void loadGoogleCheckoutForm();
  bool webView(platform::WebView& view, const platform::UrlRequest& request,
               platform::WebViewNavigationType type) override;

  void viewDidLoad() override;
  void viewDidUnload() override;

 private:
  void startExpressCheckout();
  void startLibraryCheckout();
  // The record being settled (its lookup under way) and what runs once it is.
  std::string settlingId_;
  std::optional<platform::PaymentRecord> settlingRecord_;
  std::function<void()> afterSettling_;
  // The Express Checkout payment this review set up, until its page opens.
  std::string expressRecordId_;
  void settled(const platform::Settlement& outcome);

 public:
  void viewWillAppear(bool animated) override;
  void childViewDidAppear(bool animated) override;

  void BtnClicked(CartCell& cell, CartButtonKind kind, const std::string& title) override;
  void iconDownloadedForUrl(const std::string& url, const std::vector<platform::IndexPath>& indexPaths,
                            const std::shared_ptr<platform::Image>& icon, ImageCache& downloader) override;

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
};

}  // namespace zv
