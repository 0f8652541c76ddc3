/*
 * Shows the cart of one shop tab with its totals and starts a payment by the PayPal library's
 * button, by Express Checkout or by the Google Checkout form. getProducts reads the rows from
 * CartStore, and checkoutDetails then turns them into toppingsArray and money, from which the
 * payments, their records and the form are built, so the two run in that order. Before a new
 * payment starts, settleThen deals with payment records that still cover goods in the cart; the
 * answer of a lookup comes back through settled. Goods found paid leave by paidRecordSettled,
 * which ends on the transaction screen or on a review of what remains.
 */
#include "features/shop/ReviewOrderViewController.h"

#include <utility>

#include "features/shop/CartStore.h"
#include "features/shop/CheckOutWebViewController.h"
#include "features/shop/CoveredRows.h"
#include "features/shop/GoogleCheckoutViewController.h"
#include "features/shop/NotKnownPayments.h"
#include "features/shop/OrderMatch.h"
#include "features/shop/TransactionVC.h"
#include "features/shop/ShopCartButton.h"
#include "features/shop/ShopState.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/HtmlEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/payment/CheckoutAddress.h"
#include "platform/services/payment/PayPalOrderAlert.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

namespace {

// The clear background lets the colour of the panel show through, which setVCContentsColors may
// change later. The label is already in the parent when it is returned.
std::shared_ptr<platform::Label> reviewLabel(platform::View& parent, platform::Rect frame, double size, bool bold,
                                             platform::TextAlignment alignment = platform::TextAlignment::Left) {
  auto label = std::make_shared<platform::Label>(frame);
  label->font = bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size);
  label->backgroundColor = platform::Color::clear();
  label->textAlignment = alignment;
  parent.addSubview(label);
  return label;
}

}  // namespace

// Both names lead to the same builder, which takes its sizes from the screen's frame. They must
// match the names that open() chooses between.
void ReviewOrderViewController::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add("ReviewOrderViewController", loadInterfaceFile);
  layouts.add("ReviewOrderViewController-iPad", loadInterfaceFile);
}

// Builds the views from the bottom layer up and, when the owner is a review screen, fills its
// outlets. With a frame 460 high the table gets 460 - 128 - 106 = 226, the totals panel runs from
// 226 to 354 and the payment strip from 354 to 460.
std::shared_ptr<platform::View> ReviewOrderViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  // Null when the owner is of another type; the views are then still built, but no outlet is set
  // and no button is wired.
  auto* screen = dynamic_cast<ReviewOrderViewController*>(&owner);
  const double width = view->bounds().width();
  const double height = view->bounds().height();
  // Compact, so that the cart above it shows two rows whole on a phone.
  constexpr double kPanel = 128;
  // Below the totals: the PayPal buttons in a row, the cart form under them.
  constexpr double kStrip = 106;
  // Added first, so it lies behind the table, whose background viewWillAppear clears to let the
  // picture through.
  auto background = std::make_shared<platform::ImageView>(view->bounds());
  background->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(background);
  auto table = std::make_shared<platform::TableView>(platform::Rect(0, 0, width, height - kPanel - kStrip),
                                                     platform::TableViewStyle::Plain);
  // The table takes up a change in height, while the panel and the strip keep theirs and move with
  // the bottom edge through their flexible top margins.
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(table);
  auto panel = std::make_shared<platform::View>(platform::Rect(0, height - kPanel - kStrip, width, kPanel));
  panel->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  panel->backgroundColor = platform::Color::rgba(0.2, 0.2, 0.2);
  view->addSubview(panel);
  auto strip = std::make_shared<platform::View>(platform::Rect(0, height - kStrip, width, kStrip));
  strip->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  strip->backgroundColor = platform::Color::rgba(0.16, 0.16, 0.16);
  view->addSubview(strip);
  // Ends 10 short of the right edge: at a width of 320 it runs from 214 to 310. The library's own
  // button is put at the left end of the same row in viewDidLoad.
  auto express = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect,
                                                    platform::Rect(width - 106, 5, 96, 37));
  express->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  express->titleLabel()->font = platform::Font::boldSystemFont(11);
  strip->addSubview(express);
  // The form's image button is 294 by 43, inside the page's margins of 8.
  auto form = std::make_shared<platform::WebView>(platform::Rect((width - 310) / 2, 44, 310, 60));
  // Two flexible side margins keep the form centred when the width changes. At a width of 320 it
  // starts at 5, and it ends at 104 of the strip's 106.
  form->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin | platform::ViewAutoresizingFlexibleRightMargin;
  strip->addSubview(form);
  // From here on the outlets are filled, which needs a review screen as owner.
  if (!screen) return view;
  screen->paymentStrip = strip;
  screen->expressCheckoutButton = express;
  screen->webview = form;
  // The button keeps this closure, so a strong pointer in it could keep the screen alive through
  // its own views. shared_from_this also requires that a shared_ptr already owns the screen when
  // its view is built, as open() sees to.
  std::weak_ptr<ReviewOrderViewController> weak =
      std::static_pointer_cast<ReviewOrderViewController>(screen->shared_from_this());
  express->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    auto self = weak.lock();
    // reviewOrder answers false for an empty cart after telling the buyer, so the payment is not
    // begun.
    if (self && self->reviewOrder()) self->payWithPayPal();
  });
  screen->backgroundImage = background;
  screen->tblView = table;
  screen->contrainerForTextView = panel;
  auto& p = *panel;
  // Captions start at 10 and amounts at 160, ending 10 short of the right edge. The rows are
  // placed by hand and the last one ends at 127 of the panel's 128, so another row needs a higher
  // panel.
  screen->sectionBar1 = reviewLabel(p, {0, 0, width, 22}, 13, true);
  screen->sectionBar1->text = "  " + localizedString("Order Summary");
  screen->amountLabel = reviewLabel(p, {10, 24, width - 20, 18}, 13, true);
  screen->lblSubTotal = reviewLabel(p, {10, 42, 150, 18}, 13, false);
  screen->subTotalLabel = reviewLabel(p, {160, 42, width - 170, 18}, 13, true, platform::TextAlignment::Right);
  screen->lblTax = reviewLabel(p, {10, 60, 150, 18}, 13, false);
  screen->taxAmountLabel = reviewLabel(p, {160, 60, width - 170, 18}, 13, true, platform::TextAlignment::Right);
  screen->lblTotal = reviewLabel(p, {10, 78, 150, 18}, 13, false);
  screen->totalAmountLabel = reviewLabel(p, {160, 78, width - 170, 18}, 13, true, platform::TextAlignment::Right);
  screen->descriptionLabel = reviewLabel(p, {10, 96, 150, 16}, 11, false);
  screen->numberLabel = reviewLabel(p, {160, 96, width - 170, 16}, 11, false, platform::TextAlignment::Right);
  screen->shippingAmountLabel = reviewLabel(p, {10, 111, 150, 16}, 11, false);
  screen->shippingLabel = reviewLabel(p, {160, 111, width - 170, 16}, 11, false, platform::TextAlignment::Right);
  screen->shippingLabel->text = localizedString("Free");
  // Has no size and stays hidden, yet it is a real label that setVCContentsColors colours with the
  // others.
  screen->forDeliveryLabel = reviewLabel(p, {0, 0, 0, 0}, 11, false);
  screen->forDeliveryLabel->hidden = true;
  return view;
}

// Creates the review, pushes it and hands over the pictures. The order matters: the tab id is set
// before the view loads, the background only after it.
std::shared_ptr<ReviewOrderViewController> ReviewOrderViewController::open(
    platform::ViewController& opener, int tabId, const std::shared_ptr<platform::Image>& background,
    const std::shared_ptr<platform::Image>& buttonImage) {
  auto review = std::make_shared<ReviewOrderViewController>(platform::Device::isPad() ? "ReviewOrderViewController-iPad"
                                                                                     : "ReviewOrderViewController");
  // viewDidLoad reads the cart and the payment gateways by this id, so it has to be set before
  // anything loads the view.
  review->tab_id = tabId;
  review->setTitle("Review");
  // The tab bar goes for the pushed screen itself: it would cover the payment buttons.
  review->hidesBottomBarWhenPushed = true;
  listings::openScreen(opener, review);
  // Asks for the view so that it is loaded and the backgroundImage outlet exists before the next
  // line tests it.
  review->view();
  if (review->backgroundImage) review->backgroundImage->image = background;
  review->buttonImage = buttonImage;
  return review;
}

// --- cart

namespace {

// Has no delegate and a single button, so closing it triggers nothing in this class.
void showReviewAlert(const std::string& title, const std::string& message, const std::string& button) {
  auto alert = std::make_shared<platform::AlertView>(title, message, nullptr, button);
  alert->show();
}

}  // namespace

// Answers true when the cart must not be paid, and has then already told the buyer why, so callers
// just stop. An order that is too large is named first, then goods not for sale, and what is left
// is put down to the missing tax rate. It judges the money of the last checkoutDetails.
bool ReviewOrderViewController::refuseUnpayable() const {
  if (money.payable()) return false;
  if (money.tooLarge)
    showReviewAlert(localizedString(ShopMoney::kTooLargeTitle), localizedString(ShopMoney::kTooLargeMessage),
                    localizedString("OK"));
  else
    showReviewAlert(localizedString(ShopMoney::kCannotPayTitle),
                    localizedString(money.notForSale ? ShopMoney::kNotForSaleInCartMessage : ShopMoney::kNoTaxRateMessage),
                    localizedString("OK"));
  return true;
}

// Counts rows, not units: one row with a quantity of 5 counts as 1. It also reads the cart anew
// into products, but leaves money and the labels as they were.
unsigned ReviewOrderViewController::getBadgeValue() {
  getProducts();
  itemsCount = static_cast<unsigned>(products.size());
  return itemsCount;
}

// Clears first, so a tab without stored contents ends with no rows and a subtotal of zero rather
// than the earlier ones. It does not touch money or toppingsArray; checkoutDetails has to follow
// where the amounts should match the new rows.
void ReviewOrderViewController::getProducts() {
  products.clear();
  subTotal = 0;
  if (auto contents = CartStore::getProducts(tab_id)) {
    products = std::move(contents->products);
    subTotal = contents->subTotal;
  }
}

// Decides whose currency sign and tax rate the review uses: Google Checkout if the tab has it,
// otherwise PayPal, otherwise none. The choice does not depend on the way the buyer pays later.
std::optional<PaymentGW> ReviewOrderViewController::pricingGateway() const {
  const auto& gateways = ShopState::forTab(tab_id).paymentGatewayInfo;
  if (auto it = gateways.find("Google Checkout"); it != gateways.end()) return it->second;
  if (auto it = gateways.find("PayPal"); it != gateways.end()) return it->second;
  return std::nullopt;
}

// Takes a copy of the rows and prices it. Payments, their records and the checkout form use this
// copy together with money, so goods and amounts belong to the same moment even if products is
// read again.
void ReviewOrderViewController::checkoutDetails() {
  auto gateway = pricingGateway();
  toppingsArray = products;
  // No gateway at all counts as a tax rate of zero. A gateway without a rate passes its empty
  // value on instead, so that a missing rate is not taken for zero.
  money = ShopMoney::forProducts(toppingsArray, gateway ? gateway->taxMillionths : std::optional<long long>(0));
  const std::string sign = gateway ? gateway->currency_sign : "";
  // An order that cannot be paid shows no amount rather than a wrong one.
  auto shown = [&](long long cents) { return money.payable() ? sign + ShopMoney::decimal(cents) : std::string("\u2014"); };
  // Units, not rows: 9,999 ropes are not one item.
  if (amountLabel) {
    // Puts the number of units where the text has its placeholder. A translation without the
    // placeholder is shown as it is.
    std::string line = localizedString("SUBTOTAL (%d ITEMS)");
    if (auto at = line.find("%d"); at != std::string::npos) line.replace(at, 2, std::to_string(money.units));
    amountLabel->text = line;
  }
  if (subTotalLabel) subTotalLabel->text = shown(money.orderCents);
  if (taxAmountLabel) taxAmountLabel->text = shown(money.taxCents);
  if (totalAmountLabel) totalAmountLabel->text = shown(money.totalCents());
  if (numberLabel) numberLabel->text = std::to_string(money.units);
  // These floats are copies of the cents. The payment requests below are built from money itself,
  // so the rounding of a float does not reach an amount to be paid.
  orderAmount = static_cast<float>(money.orderCents) / 100.0f;
  taxAmount = static_cast<float>(money.taxCents) / 100.0f;
  shippingAmount = static_cast<float>(money.shippingCents) / 100.0f;
  // Comes last because the form is written from toppingsArray and the pricing gateway, and must be
  // written again after each change to the cart.
  loadGoogleCheckoutForm();
}

// --- screen

void ReviewOrderViewController::viewDidLoad() {
  // Fills the outlets, reads the cart, sets up the ways to pay and finally looks for earlier
  // payments. The outlets are tested one by one, since a view built for another owner sets none.
  ParentDetailViewController::viewDidLoad();
  if (lblSubTotal) lblSubTotal->text = localizedString("Subtotal:");
  if (lblTax) lblTax->text = localizedString("Sales Tax:");
  if (lblTotal) lblTotal->text = localizedString("Grand Total:");
  if (descriptionLabel) descriptionLabel->text = localizedString("Total Items");
  if (expressCheckoutButton) expressCheckoutButton->setTitle(localizedString(kExpressCheckoutTitle));
  if (webview) {
    webview->opaque = false;
    webview->backgroundColor = platform::Color::clear();
    // Sends the form's navigations through webView(), which can stop an order before it is posted.
    webview->setDelegate(sharedAs<platform::WebViewDelegate>());
  }
  if (shippingAmountLabel) shippingAmountLabel->text = localizedString("Delivery Fees Included");
  if (tblView) {
    tblView->setDataSource(std::dynamic_pointer_cast<platform::TableViewDataSource>(shared_from_this()));
    tblView->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
  }
  // The tab bar layout puts Cancel on the navigation bar, the grid layout on its container's header.
  std::weak_ptr<ReviewOrderViewController> weakSelf = sharedAs<ReviewOrderViewController>();
  auto cancel = [weakSelf] {
    if (auto self = weakSelf.lock()) self->Cancel();
  };
  if (auto shell = appDelegate(); shell && !shell->olderVersionOfApp())
    shell->addNavigationBarButtonLeftWithType(kHeaderTitledType, localizedString("Cancel"), cancel);
  else
    navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(
        localizedString("Cancel"), platform::BarButtonItemStyle::Plain, cancel);
  // The order is fixed: checkoutDetails prices what getProducts has just read.
  getProducts();
  checkoutDetails();
  // A cache that exists already is kept if the view loads a second time, along with the pictures
  // in it.
  if (!imageCache)
    imageCache = std::make_shared<ImageCache>(std::dynamic_pointer_cast<ImageCacheDelegate>(shared_from_this()));
  const auto& gateways = ShopState::forTab(tab_id).paymentGatewayInfo;
  auto paypal = gateways.find("PayPal");
  // The library's button depends on the application ID alone. Express Checkout has its own
  // condition in payWithPayPal, which looks at the user name, password and signature instead.
  if (paypal != gateways.end() && !paypal->second.pgateway_applicationID.empty()) {
    platform::PayPal::initializeWithAppID(paypal->second.pgateway_applicationID, platform::PayPalEnvironment::Live);
    std::weak_ptr<ReviewOrderViewController> weak = sharedAs<ReviewOrderViewController>();
    // None when the build has no payment service for the library to pay through.
    payPalButton = platform::PayPal::getPayPalInst().getPayButton([weak] {
      if (auto self = weak.lock()) self->paypalPayment();
    });
    if (paymentStrip && payPalButton) {
      // The button's size comes from the library; just its place in the strip is set here.
      auto frame = payPalButton->frame();
      payPalButton->setFrame(platform::Rect(10, 5, frame.width(), frame.height()));
      paymentStrip->addSubview(payPalButton);
    }
    setVCContentsColors();
  } else {
    auto alert = std::make_shared<platform::AlertView>("", localizedString(kNoPaymentMessage), nullptr,
                                                       localizedString("Ok"));
    alert->show();
  }
  // A payment of this cart left unsettled by an earlier review or an app
  // that ended is settled as the review opens, once the review shows.
  if (!coveringRecords().empty()) {
    // Weak, because the screen may be gone by the time the main loop runs the posted work.
    std::weak_ptr<ReviewOrderViewController> self = sharedAs<ReviewOrderViewController>();
    // The continuation is empty but not null, and settled tells the two apart: after a refused
    // payment it goes on quietly to the next record instead of showing a failure the buyer did not
    // ask about.
    platform::RunLoop::main().post([self] {
      if (auto review = self.lock()) review->settleThen([] {});
    });
  }
}

// The Express Checkout client is shared and outlives this screen, so it must let go of the
// delegate here. It is given the plain pointer, as shared_from_this no longer works in a
// destructor.
ReviewOrderViewController::~ReviewOrderViewController() {
  platform::ExpressCheckout::sharedPayPalECInstance().detachDelegate(this);
}

void ReviewOrderViewController::viewDidUnload() {
  platform::ExpressCheckout::sharedPayPalECInstance().detachDelegate(this);
  ParentDetailViewController::viewDidUnload();
}

// Reads two hex colours from the stored settings. A colour that is missing or empty leaves the
// views as they were built. The bar colour goes to the heading and to the whole totals panel, the
// text colour to the labels on them.
void ReviewOrderViewController::setVCContentsColors() {
  platform::Value settings = platform::UserDefaults::standard().objectForKey("settings");
  if (platform::isNonEmptyString(settings, "SectionBarColor")) {
    auto bar = Commons::colorWithHexString(platform::stringValue(settings, "SectionBarColor"));
    if (sectionBar1) sectionBar1->backgroundColor = bar;
    if (contrainerForTextView) contrainerForTextView->backgroundColor = bar;
  }
  if (platform::isNonEmptyString(settings, "SectionBarTextColor")) {
    auto text = Commons::colorWithHexString(platform::stringValue(settings, "SectionBarTextColor"));
    for (const auto& label : {taxAmountLabel, amountLabel, numberLabel, forDeliveryLabel, descriptionLabel,
                              shippingLabel, shippingAmountLabel, totalAmountLabel, subTotalLabel, lblSubTotal, lblTax,
                              lblTotal, sectionBar1})
      if (label) label->textColor = text;
  }
}

void ReviewOrderViewController::viewWillAppear(bool animated) {
  ParentDetailViewController::viewWillAppear(animated);
  // Takes the place of the title that open() gave the screen.
  navigationItem()->title = localizedString("Checkout");
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  if (tblView) {
    // The table must be clear with no background view, or the picture behind it would be hidden.
    tblView->backgroundColor = platform::Color::clear();
    tblView->setBackgroundView(nullptr);
  }
}

// With a shell, the shell is asked first, and the navigation pop follows only if it answers true.
// Without a shell the navigation controller pops at once.
void ReviewOrderViewController::Cancel() {
  auto navigation = navigationController();
  if (navigation) navigation->setNavigationBarHidden(false, true);
  if (auto shell = appDelegate(); shell && !shell->popViewContorllerInMasterContainer(true)) return;
  if (navigation) navigation->popViewController(true);
}

void ReviewOrderViewController::childViewDidAppear(bool) {
  getProducts();
  if (tblView) tblView->reloadData();
}

// --- rows

int ReviewOrderViewController::numberOfRowsInSection(platform::TableView&, int) {
  // cellForRowAtIndexPath reads the same vector, so a change to products has to be followed by a
  // reload of the table.
  return static_cast<int>(products.size());
}

// Returns a cell in every case: a reused one, a new one, or a plain one when no cart cell can be
// made.
std::shared_ptr<platform::TableViewCell> ReviewOrderViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<CartCell>(tableView.dequeueReusableCell("CartCell"));
  if (!cell) cell = CartCell::createCartCellWithOwner(*this, std::dynamic_pointer_cast<CartCellDelegate>(shared_from_this()));
  if (!cell) return std::make_shared<platform::TableViewCell>();
  // The sign is tested before the cast, since a negative row would turn into a huge index. A row
  // beyond the cart gets its cell back unfilled.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= products.size()) return cell;
  const Product& product = products[static_cast<std::size_t>(indexPath.row)];
  auto gateway = pricingGateway();
  cell->lblId->text = product.Id;
  cell->lblName->text = product.Name;
  // An empty result means that the product has no price to charge; the row then shows the
  // not-for-sale text instead of a zero amount.
  auto price = ShopMoney::priceCents(product);
  cell->showPrice(price ? (gateway ? gateway->currency_sign : "") + ShopMoney::decimal(*price)
                        : localizedString(ShopMoney::kNotForSale),
                  CoveredRows::isCovered(tab_id, product.Id) ? localizedString(kCoveredPrice) : "");
  cell->txtQuantity->text = product.quantity;
  // The tab's own button picture is optional; it is stretched from 12 in from the left, so its
  // ends keep their shape at the button's width.
  if (auto root = rootController(); root && root->customButtonImage) {
    auto stretched = root->customButtonImage->stretchable(12, 0);
    cell->btnRemove->setBackgroundImage(stretched);
    cell->btnUpdate->setBackgroundImage(stretched);
  }
  // There are three cases: no address shows the default picture, a picture already in the cache is
  // shown at once, and otherwise a download starts. When that ends, iconDownloadedForUrl reloads
  // the table and this method runs again for the row.
  if (product.Image.empty()) {
    cell->img->image = ShopCartButton::resourceImage("ProductDefault.png");
  } else if (auto icon = imageCache ? imageCache->iconForUrl(product.Image) : nullptr) {
    cell->img->image = icon;
  } else if (imageCache) {
    imageCache->startDownloadForUrl(product.Image, ImageCache::kRowImageSize, indexPath);
  }
  return cell;
}

// Handles both buttons of a row. Whatever the outcome, the end of the method reads the cart,
// prices it and reloads the table, so a quantity that was turned down is replaced in its field by
// the stored one.
void ReviewOrderViewController::BtnClicked(CartCell& cell, CartButtonKind kind, const std::string&) {
  // The product is found by the id shown in the cell, not by a row number, which could be out of
  // date after a removal.
  const std::string id = cell.lblId->text;
  if (kind == CartButtonKind::Remove) {
    CartStore::removeProduct(id, tab_id);
  } else if (const auto typed = ShopMoney::typedQuantity(cell.txtQuantity->text); !typed) {
    // The row keeps the quantity it had.
    showReviewAlert(localizedString(ShopMoney::kQuantityNotValidTitle),
                    localizedString(ShopMoney::kQuantityNotValidMessage), localizedString("OK"));
  } else if (*typed > ShopMoney::kMaxQuantity) {
    // The text is a valid number here but lies above kMaxQuantity; the limit itself is still
    // accepted.
    showReviewAlert(localizedString(ShopMoney::kTooLargeTitle), localizedString(ShopMoney::kQuantityMessage),
                    localizedString("OK"));
  } else {
    // CartStore gets the text as typed; the parsed number serves just for the checks above.
    CartStore::updateProduct(id, cell.txtQuantity->text, tab_id);
  }
  // The row's typing ends with its button: the reload hands the cells out
  // in another order, so a field still editing would show in another row.
  if (auto editing = platform::Responder::firstResponder()) editing->resignFirstResponder();
  // Read, price, reload: the totals, the records' goods and the checkout form would otherwise
  // still describe the cart before the button was pressed.
  getProducts();
  checkoutDetails();
  if (tblView) tblView->reloadData();
}

void ReviewOrderViewController::iconDownloadedForUrl(const std::string&, const std::vector<platform::IndexPath>&,
                                                     const std::shared_ptr<platform::Image>&, ImageCache&) {
  // Reloads the whole table, so all the rows that show this picture get it, wherever they now
  // stand.
  if (tblView) tblView->reloadData();
}


// --- payment

namespace {

// A rate in millionths as a plain decimal fraction: 100000 is "0.1".
std::string rateText(long long millionths) {
  // Writes the part below one with six digits and then drops the zeros at its end: 82500 becomes
  // "082500", then "0825", and the result is "0.0825". The rate must not be negative; the one
  // caller passes rates above zero.
  std::string fraction = std::to_string(millionths % 1000000);
  fraction.insert(0, 6 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // For 1000000 the fraction has been trimmed to nothing, so the result is "1" without a point.
  return std::to_string(millionths / 1000000) + (fraction.empty() ? "" : "." + fraction);
}

// Returns a copy, so the caller's gateway stays valid if the tab's gateway table changes. A tab
// without a gateway of that name gives an empty result.
std::optional<PaymentGW> reviewGateway(long long tabId, const char* name) {
  const auto& gateways = ShopState::forTab(tabId).paymentGatewayInfo;
  auto it = gateways.find(name);
  if (it == gateways.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// Describes the order to the PayPal library, with the amounts written as text from the cents in
// money. The goods go as one invoice item worth the whole order before tax and shipping, not row
// by row.
platform::PayPalPayment ReviewOrderViewController::libraryPayment() const {
  auto paypal = reviewGateway(tab_id, "PayPal");
  platform::PayPalPayment payment;
  payment.recipient = paypal ? paypal->pgateway_username : "";
  payment.paymentCurrency = paypal ? paypal->currency_code : "";
  payment.description = descriptionLabel ? descriptionLabel->text : "";
  payment.merchantName = "";
  payment.subTotal = ShopMoney::decimal(money.orderCents);
  payment.totalShipping = ShopMoney::decimal(money.shippingCents);
  payment.totalTax = ShopMoney::decimal(money.taxCents);
  payment.invoiceItems = {{ShopMoney::decimal(money.orderCents), payment.description}};
  return payment;
}

// Runs when the library's button is tapped. The cart must be payable, then a payment already
// reported as not known is asked about again, and only then does settleThen clear the way for a
// new checkout.
void ReviewOrderViewController::paypalPayment() {
  if (!reviewGateway(tab_id, "PayPal") || refuseUnpayable()) return;
  // The buyer was just told this cart's payment is not known: the same question, no new payment.
  if (!notKnownPayKey.empty())
    for (const auto& record : coveringRecords())
      if (record.ref("pay_key") == notKnownPayKey) {
        // Its Check button comes back through clickedButtonAtIndex and starts a lookup of the
        // earlier payment.
        platform::PayPalOrderAlert::showNotKnown(sharedAs<platform::AlertViewDelegate>());
        return;
      }
  std::weak_ptr<ReviewOrderViewController> weak = sharedAs<ReviewOrderViewController>();
  // The checkout starts only once no record covers the cart any more. That may be after an answer
  // from the service, so the screen is held weakly.
  settleThen([weak] {
    if (auto self = weak.lock()) self->startLibraryCheckout();
  });
}

// Puts the payment on record first and hands it to the library second, so that it can still be
// traced if the app ends in between.
void ReviewOrderViewController::startLibraryCheckout() {
  auto& library = platform::PayPal::getPayPalInst();
  library.shippingEnabled = !forDelivery;
  library.dynamicAmountUpdateEnabled = true;
  // Each checkout starts with no result, so an exit without one is not taken for the last.
  status = kStatusNone;
  auto payment = libraryPayment();
  const auto record = platform::PaymentRecords::open(platform::kLibraryWay, payment.recipient, ShopMoney::decimal(money.totalCents()),
                                                     payment.paymentCurrency, paymentSubject(),
                                                     CoveredRows::goodsOf(toppingsArray));
  // Gives the library the id of the record that belongs to this payment.
  payment.recordId = record.id;
  // An empty id means that no record could be made. The payment is then not started, because
  // nothing would be left to settle it by.
  if (record.id.empty()) {
    platform::PayPalOrderAlert::showNotRecorded();
    return;
  }
  if (!library.checkoutWithPayment(payment, sharedAs<platform::PayPalPaymentDelegate>())) {
    // Nothing was started, and a record left open would cover these goods at the next attempt.
    platform::PaymentRecords::close(record.id);
    // A payment the library will not start (no amount, no service) is said, not left without a word.
    if (!library.sheet()) platform::PayPalOrderAlert::show(platform::PayPalPaymentStatus::Failed);
  }
}

// These callbacks just note the result: 0 for paid, 1 for failed, 2 for cancelled.
// paymentLibraryExit acts on it once the library has closed.
void ReviewOrderViewController::paymentSuccessWithKey(const std::string&) { status = 0; }
void ReviewOrderViewController::paymentFailed() { status = 1; }
void ReviewOrderViewController::paymentCanceled() { status = 2; }
// Keeps the pay key as well, so that paypalPayment can recognise this payment if the buyer taps
// the button again.
void ReviewOrderViewController::paymentNotKnownWithKey(const std::string& payKey) {
  status = kStatusNotKnown;
  notKnownPayKey = payKey;
}

// Made from the priced goods and the total, so it describes the cart as of the last
// checkoutDetails.
std::string ReviewOrderViewController::cartKey() const {
  return NotKnownPayments::cartOf(toppingsArray, money.totalCents());
}

// Names the cart in the payment records: for tab 7 it is "shop:7:" followed by the cart key.
// paymentSuccess finds the open record again by the same text.
std::string ReviewOrderViewController::paymentSubject() const {
  return "shop:" + std::to_string(tab_id) + ":" + cartKey();
}

// Runs next only when no payment record covers goods in the cart. It deals with the first covering
// record and, if that one can be closed, calls itself for the rest. A paid record, a lookup
// without a clear refusal or a way that cannot be asked ends the chain, and next is then dropped.
void ReviewOrderViewController::settleThen(std::function<void()> next) {
  if (!settlingId_.empty()) return;  // a lookup is under way: its answer decides
  // A not-known pay key kept by an earlier version of the app joins the records.
  if (auto key = NotKnownPayments::find(tab_id, cartKey()); !key.empty()) {
    auto paypal = reviewGateway(tab_id, "PayPal");
    auto record = platform::PaymentRecords::open(platform::kLibraryWay, paypal ? paypal->pgateway_username : "",
                                                 ShopMoney::decimal(money.totalCents()),
                                                 paypal ? paypal->currency_code : "", paymentSubject(),
                                                 CoveredRows::goodsOf(toppingsArray));
    // The old key is forgotten only after the record has been given it, so at each step at least
    // the old entry still holds it.
    platform::PaymentRecords::setRef(record.id, "pay_key", key);
    platform::PaymentRecords::setState(record.id, platform::PaymentState::NotKnown);
    NotKnownPayments::forget(tab_id, key);
  }
  // Asked after the old key has been moved, so that its record can be found here too.
  const auto covering = coveringRecords();
  if (covering.empty()) {
    if (next) next();
    return;
  }
  const auto record = std::optional<platform::PaymentRecord>(covering.front());
  // The goods of this record are paid, so nothing new is started. The buyer sees the cart without
  // them and decides again.
  if (record->state == platform::PaymentState::Paid) {
    paidRecordSettled(record->id);
    return;
  }
  std::weak_ptr<ReviewOrderViewController> weak = sharedAs<ReviewOrderViewController>();
  // These two ways can be asked about a payment. Other ways skip this block for the alert at the
  // end, whose buttons are handled in clickedButtonAtIndex.
  if (record->way == platform::kLibraryWay || record->way == platform::kExpressCheckoutWay) {
    // Never sent for the buyer's approval: nothing was paid.
    if (platform::PaymentSettlement::withoutAsking(*record)) {
      // The closed record no longer stands in the way, so the repeated call moves on to the next
      // one or to the continuation.
      platform::PaymentRecords::close(record->id);
      settleThen(std::move(next));
      return;
    }
    // Set before the lookup starts: settled reads these members when the answer comes, and a
    // filled settlingId_ turns away further calls meanwhile.
    settlingId_ = record->id;
    settlingRecord_ = *record;
    afterSettling_ = std::move(next);
    // Remembers the key from the record, so that a later tap on the library's button is recognised
    // even if the payment dates from an earlier review.
    if (record->way == platform::kLibraryWay) notKnownPayKey = record->ref("pay_key");
    auto paypal = reviewGateway(tab_id, "PayPal");
    // If the screen is gone when the answer arrives, the answer is dropped here, and the record is
    // left for the next review that opens on this cart.
    platform::PaymentSettlement::settle(*record, CoveredRows::accessOf(paypal ? &*paypal : nullptr),
                                        [weak](const platform::Settlement& outcome) {
                                          if (auto self = weak.lock()) self->settled(outcome);
                                        });
    return;
  }
  // A way whose service cannot be asked: the buyer is told, and nothing is paid again.
  std::make_shared<platform::AlertView>(localizedString(GoogleCheckoutViewController::kNotKnownTitle),
                                        localizedString(kOrderNotKnownMessage), sharedAs<platform::AlertViewDelegate>(),
                                        localizedString("OK"),
                                        std::vector<std::string>{localizedString(kOrderPlacedButton),
                                                                 localizedString(kOrderNotPlacedButton)})
      ->show();
}

// Takes the answer of a lookup and decides whether the waiting step may go on. Only a refusal lets
// it.
void ReviewOrderViewController::settled(const platform::Settlement& outcome) {
  const std::string id = settlingId_;
  // Cleared before anything else, since settleThen returns at once while an id is set and the
  // refusal case below calls it again.
  settlingId_.clear();
  auto record = std::exchange(settlingRecord_, std::nullopt);
  auto next = std::move(afterSettling_);
  // A moved-from std::function may still hold something, so it is emptied outright.
  afterSettling_ = nullptr;
  switch (outcome.outcome) {
    case platform::Settled::Paid:
      notKnownPayKey.clear();
      // The state goes on record before the goods are taken out, so the payment counts as paid
      // even if the steps after this are cut short.
      platform::PaymentRecords::setState(id, platform::PaymentState::Paid);
      paidRecordSettled(id);
      return;
    case platform::Settled::Refused:
      notKnownPayKey.clear();
      platform::PaymentRecords::close(id);
      // With a continuation, the remaining records are settled and the payment the buyer wanted
      // follows. Without one the buyer had just asked for a check, so the refusal is shown as the
      // answer.
      if (next)
        settleThen(std::move(next));
      else
        platform::PayPalOrderAlert::show(platform::PayPalPaymentStatus::Failed);
      return;
    case platform::Settled::PaidOtherAmount: {
      // Money went, for another amount: not this cart's payment, and not paid again from here.
      platform::PaymentSettlement::keep(id, outcome);
      // The text has two placeholders of the same form, filled from left to right: the amount that
      // was paid first, then the amount of the order on record.
      std::string message = localizedString(CheckOutWebViewController::kOtherAmountMessage);
      for (const auto& shown : {OrderMatch::shown(outcome.amount, outcome.currency),
                                OrderMatch::shown(record ? record->amount : "", record ? record->currency : "")})
        if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, shown);
      showReviewAlert(localizedString(CheckOutWebViewController::kOtherAmountTitle), message, localizedString("OK"));
      return;
    }
    case platform::Settled::Held:
    case platform::Settled::NotKnown:
      // The record stays, so it keeps covering the goods, and the continuation is dropped: no
      // second payment starts while the first is undecided.
      platform::PaymentSettlement::keep(id, outcome);
      platform::PayPalOrderAlert::showNotKnown(sharedAs<platform::AlertViewDelegate>());
      return;
  }
}

// Acts on the result that the callbacks left in status, once the library has closed.
void ReviewOrderViewController::paymentLibraryExit() {
  if (status == 0) {
    paymentSuccess("");
    return;
  }
  // The library closed on a payment the service has not confirmed: the cart
  // stays, paying again is not invited, and Check asks the service.
  if (status == kStatusNotKnown) {
    platform::PayPalOrderAlert::showNotKnown(sharedAs<platform::AlertViewDelegate>());
    return;
  }
  // An exit without a result is a cancellation: the cart stays.
  platform::PayPalOrderAlert::show(status == 1 ? platform::PayPalPaymentStatus::Failed
                                                : platform::PayPalPaymentStatus::Canceled);
}

// Passes no continuation, so a check can end in an answer but does not lead on to a new payment.
void ReviewOrderViewController::checkNotKnownPayment() { settleThen(nullptr); }

// Alerts are told apart by their title and button text. These must be the same localized constants
// that settleThen builds its alert with, or the buyer's answer goes unnoticed.
void ReviewOrderViewController::clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) {
  if (platform::PayPalOrderAlert::isCheck(alert, buttonIndex)) checkNotKnownPayment();
  if (alert.title == localizedString(GoogleCheckoutViewController::kNotKnownTitle) &&
      alert.buttonTitleAtIndex(buttonIndex) == localizedString(kOrderPlacedButton))
    orderPlacedAsTheBuyerSays();
  if (alert.title == localizedString(GoogleCheckoutViewController::kNotKnownTitle) &&
      alert.buttonTitleAtIndex(buttonIndex) == localizedString(kOrderNotPlacedButton))
    orderNotPlacedAsTheBuyerSays();
}

void ReviewOrderViewController::orderPlacedAsTheBuyerSays() {
  // The records come as a list of their own, and the loop ends after the first match, because
  // settling changes both the cart and the set of covering records.
  for (const auto& record : coveringRecords()) {
    if (record.way != platform::kGoogleCheckoutWay) continue;
    // Paid, then settled as any paid record is: its goods leave the cart.
    platform::PaymentRecords::setState(record.id, platform::PaymentState::Paid);
    paidRecordSettled(record.id);
    return;
  }
}

// Takes the first Google Checkout record, as its counterpart above does, so one answer settles one
// record.
void ReviewOrderViewController::orderNotPlacedAsTheBuyerSays() {
  for (const auto& record : coveringRecords()) {
    if (record.way != platform::kGoogleCheckoutWay) continue;
    // The buyer's word, given knowing the risk: its goods may be paid again.
    platform::PaymentRecords::close(record.id);
    // The rows ask CoveredRows whether they are covered as they are drawn, so the note beside the
    // price follows only with a reload.
    if (tblView) tblView->reloadData();
    return;
  }
}

// Compares with the rows last read into products, so getProducts must have run first.
std::vector<platform::PaymentRecord> ReviewOrderViewController::coveringRecords() const {
  return CoveredRows::covering(tab_id, products);
}

// Finishes a record marked as paid and shows what is left. If it covered one of two rows, the
// other stays, the totals are worked out for it alone and the buyer reads how much was paid. If it
// covered the whole cart, the transaction screen opens instead.
void ReviewOrderViewController::paidRecordSettled(const std::string& recordId) {
  auto record = platform::PaymentRecords::find(recordId);
  // Comes before the cart is read again, so that the rows below already lack the paid goods.
  if (record) CoveredRows::settlePaid(*record);
  getProducts();
  if (products.empty()) {
    auto done = TransactionVC::create(tab_id);
    done->setTitle(localizedString(kTransactionTitle));
    listings::openScreen(*this, done);
    return;
  }
  // Prices the remaining goods, so that a further payment and the Google form ask for these alone.
  checkoutDetails();
  if (tblView) tblView->reloadData();
  std::string message = localizedString(kPaidPartMessage);
  if (auto at = message.find("%@"); at != std::string::npos && record)
    message.replace(at, 2, OrderMatch::shown(record->amount, record->currency));
  showReviewAlert(localizedString(kPaidPartTitle), message, localizedString("OK"));
}

// The address has no effect: the library gets back the amounts it passed in, so tax and shipping
// stay as the review shows them.
platform::PayPalAmounts ReviewOrderViewController::adjustAmountsForAddress(const platform::PayPalAddress&,
                                                                           const platform::PayPalAmounts& given) {
  return given;
}

// Prefers a paid record that still covers goods in the cart. If there is none, it opens the
// transaction screen and then closes a paid record still open under this cart's name.
void ReviewOrderViewController::paymentSuccess(const std::string&) {
  // The payment just made is on record as paid: settled as every paid record is.
  for (const auto& record : coveringRecords())
    if (record.state == platform::PaymentState::Paid) {
      paidRecordSettled(record.id);
      return;
    }
  // Worked out before the next screen opens, so that it still names the cart that was paid.
  const std::string subject = paymentSubject();
  auto done = TransactionVC::create(tab_id);
  done->setTitle(localizedString(kTransactionTitle));
  listings::openScreen(*this, done);
  // The cart has been emptied: the payment is settled.
  if (auto record = platform::PaymentRecords::openFor(subject); record && record->state == platform::PaymentState::Paid)
    platform::PaymentRecords::close(record->id);
}

// Answers whether a payment may begin, and asks for the device token once per screen. It does not
// wait for the token: the answer is true while the request is still under way.
bool ReviewOrderViewController::reviewOrder() {
  if (products.empty()) {
    showReviewAlert(localizedString("Checkout"), localizedString("Your Cart is Empty"), localizedString("OK"));
    return false;
  }
  if (tokenFetchAttempted) return true;
  // Set before the request, because both token callbacks call this method again; without it a
  // failed fetch would start the next one without end.
  tokenFetchAttempted = true;
  if (auto paypal = reviewGateway(tab_id, "PayPal"))
    platform::PayPal::getPayPalInst().fetchDeviceReferenceTokenWithAppID(
        paypal->pgateway_applicationID, platform::PayPalEnvironment::Live, sharedAs<platform::PayPalDeviceTokenDelegate>());
  return true;
}

void ReviewOrderViewController::receivedDeviceReferenceToken(const std::string& token) {
  // The client is shared, so the token is in place for the checkout that this or a later tap
  // starts.
  platform::ExpressCheckout::sharedPayPalECInstance().deviceReferenceToken = token;
  reviewOrder();
}

void ReviewOrderViewController::couldNotFetchDeviceReferenceToken() {
  // Removes a token left from an earlier fetch, so the shared client does not go on using it.
  platform::ExpressCheckout::sharedPayPalECInstance().deviceReferenceToken.clear();
  reviewOrder();
}

// Builds the order from money and toppingsArray. The lines use the same cents and units as the
// totals: 2 units at 350 cents belong to an item total of 700, and 50 cents of tax without
// shipping make an order total of 750.
platform::SetExpressCheckoutRequest ReviewOrderViewController::expressCheckoutRequest() const {
  platform::SetExpressCheckoutRequest request;
  request.returnURL = kReturnURL;
  request.cancelURL = kCancelURL;
  request.noShipping = forDelivery ? 0 : 1;
  platform::ExpressCheckoutPaymentDetails details;
  details.orderTotal = ShopMoney::decimal(money.totalCents());
  details.itemTotal = ShopMoney::decimal(money.orderCents);
  details.taxTotal = ShopMoney::decimal(money.taxCents);
  details.shippingTotal = ShopMoney::decimal(money.shippingCents);
  details.orderDescription = descriptionLabel ? descriptionLabel->text : "";
  details.noteText = details.orderDescription;
  for (const auto& record : toppingsArray) {
    platform::ExpressCheckoutItem item;
    item.name = record.Name;
    // The zero stands in for a missing price so that the line can be written at all. payWithPayPal
    // refuses a cart that cannot be paid before a request is built.
    item.amount = ShopMoney::decimal(ShopMoney::priceCents(record).value_or(0));
    item.quantity = ShopMoney::quantityOf(record);
    if (!record.Description.empty()) item.description = record.Description;
    details.items.push_back(std::move(item));
  }
  request.paymentDetails.push_back(std::move(details));
  return request;
}

// Starts the Express Checkout way, which the strip's button reaches after reviewOrder. User name,
// password and signature are all needed; if one is empty, the buyer is told and no record is made.
void ReviewOrderViewController::payWithPayPal() {
  if (refuseUnpayable()) return;
  auto paypal = reviewGateway(tab_id, "PayPal");
  if (!paypal || paypal->pgateway_username.empty() || paypal->pgateway_password.empty() ||
      paypal->pgateway_signature.empty()) {
    showReviewAlert("", localizedString(kNoPaymentMessage), localizedString("Ok"));
    return;
  }
  std::weak_ptr<ReviewOrderViewController> weak = sharedAs<ReviewOrderViewController>();
  settleThen([weak] {
    if (auto self = weak.lock()) self->startExpressCheckout();
  });
}

void ReviewOrderViewController::startExpressCheckout() {
  // Looked up again, since a lookup may have passed between the tap and this call and the gateway
  // may have gone meanwhile.
  auto paypal = reviewGateway(tab_id, "PayPal");
  if (!paypal) return;
  // An id still here belongs to an attempt that never got an answer: a token would have moved it
  // on to the checkout screen. Its record is closed so that it does not outlast the new attempt.
  if (!expressRecordId_.empty()) platform::PaymentRecords::close(expressRecordId_);
  expressRecordId_ = platform::PaymentRecords::open(platform::kExpressCheckoutWay, paypal->pgateway_username,
                                                    ShopMoney::decimal(money.totalCents()), paypal->currency_code,
                                                    paymentSubject(), CoveredRows::goodsOf(toppingsArray))
                         .id;
  // As with the library, a payment that cannot be put on record is not started.
  if (expressRecordId_.empty()) {
    platform::PayPalOrderAlert::showNotRecorded();
    return;
  }
  // The record's own id goes as the order's invoice id (kept on record
  // first): once the token has expired, the payment is found by it.
  platform::PaymentRecords::setRef(expressRecordId_, "invoice", expressRecordId_);
  auto& client = platform::ExpressCheckout::sharedPayPalECInstance();
  client.setCredentials(paypal->pgateway_username, paypal->pgateway_password, paypal->pgateway_signature);
  client.currencyCode = paypal->currency_code;
  client.userAction = 1;
  auto request = expressCheckoutRequest();
  request.paymentDetails.front().invoiceID = expressRecordId_;
  // Copied after the invoice id has been filled in, so the checkout screen holds the very order
  // that was sent. The answer comes to setExpressCheckoutFinished or expressCheckoutFailed.
  expressOrder = request.paymentDetails.front();
  client.setExpressCheckout(request, sharedAs<platform::ExpressCheckoutDelegate>());
}

void ReviewOrderViewController::expressCheckoutFailed(const platform::Error& error) {
  // The checkout was not set up: nothing can have been paid.
  if (!expressRecordId_.empty()) platform::PaymentRecords::close(expressRecordId_);
  // Emptied so that the next start does not close the same record again.
  expressRecordId_.clear();
  showReviewAlert(localizedString("Payment failed"), error.message, localizedString("OK"));
}

void ReviewOrderViewController::setExpressCheckoutFinished(const std::optional<std::string>& token) {
  // The id is taken out of the member, because from here on the record belongs to the checkout
  // screen. If it stayed, the next startExpressCheckout would close the record of a payment that
  // may have been made.
  const std::string recordId = std::exchange(expressRecordId_, "");
  // A refusal carries no token: nothing was paid; the buyer hears of it and keeps the cart.
  if (!token) {
    if (!recordId.empty()) platform::PaymentRecords::close(recordId);
    showReviewAlert(localizedString("Payment failed"), localizedString(kNotStartedMessage), localizedString("OK"));
    return;
  }
  // Kept on record before the page opens, so a payment approved there can be looked up even if the
  // app ends.
  if (!recordId.empty()) platform::PaymentRecords::setRef(recordId, "token", *token);
  auto& client = platform::ExpressCheckout::sharedPayPalECInstance();
  auto step = CheckOutWebViewController::initWithURL(client.redirectURL(), kReturnURL, kCancelURL);
  step->tab_id = tab_id;
  // The order set up is the one paid and the one every answer is held against.
  step->order = expressOrder;
  step->orderCurrency = client.currencyCode;
  auto paypal = reviewGateway(tab_id, "PayPal");
  step->access = CoveredRows::accessOf(paypal ? &*paypal : nullptr);
  step->recordId = recordId;
  listings::openScreen(*this, step);
}

// --- the cart checkout form

std::string ReviewOrderViewController::addElementWithName(const std::string& name,
                                                          const std::vector<std::string>& attributeKeys,
                                                          const std::map<std::string, std::string>& attributeValues,
                                                          bool endTag, int itemCount) {
  // The closing tag needs both endTag and an empty set of values; a call with values yields fields
  // or an opening tag even if endTag is set.
  if (endTag && attributeValues.empty()) return "</" + name + ">";
  // A key without a value gives an empty text, and what is found is escaped, so quotes or angle
  // brackets in a product's name cannot break out of the attribute.
  auto value = [&](const std::string& key) {
    auto it = attributeValues.find(key);
    return platform::htmlEscaped(it == attributeValues.end() ? "" : it->second);
  };
  if (name == "input") {
    // Writes one hidden field per key, in the order given. The key "price" of the second row
    // becomes the field name "item_price_2".
    std::string out;
    for (const auto& key : attributeKeys)
      out += "<input name=\"item_" + platform::htmlEscaped(key) + "_" + std::to_string(itemCount) +
             "\" type=\"hidden\" value=\"" + value(key) + "\"/>";
    return out;
  }
  if (name == "form")
    return "<form action=\"" + value("action") + "\" method=\"" + value("method") + "\" target=\"" + value("target") +
           "\">";
  return "";
}

// Writes the form that posts the cart to Google Checkout: the opening tag with the merchant's
// address, five hidden fields per row, the tax rate if there is one, the image button and the
// closing tag.
std::string ReviewOrderViewController::createGoogleCheckoutButtonHTML() const {
  auto google = reviewGateway(tab_id, "Google Checkout");
  const std::string merchant = google ? google->merchant_id : "";
  const std::string currency = google ? google->currency_code : "";
  std::string html = addElementWithName(
      "form", {"action", "method", "target"},
      // The merchant id stays one segment of the path, whatever it holds.
      {{"action", GoogleCheckoutViewController::checkoutAddress("/api/checkout/v2/checkoutForm/Merchant/" +
                                                                 platform::percentEncodeQueryComponent(merchant))},
       {"method", "POST"},
       {"target", "_top"}},
      false, 0);
  const std::vector<std::string> keys{"name", "description", "quantity", "price", "currency"};
  int n = 0;
  for (const auto& record : toppingsArray) {
    // Raised before its use, so the rows are numbered from 1.
    ++n;
    html += "\n";
    html += addElementWithName("input", keys,
                               {{"name", record.Name},
                                {"description", record.Description},
                                // The same cents and units the totals and the other ways to pay are made of.
                                {"quantity", std::to_string(ShopMoney::quantityOf(record))},
                                {"price", ShopMoney::decimal(ShopMoney::priceCents(record).value_or(0))},
                                {"currency", currency}},
                               false, n);
  }
  // The tax the review shows, at its rate: the checkout charges the same total as every other way to pay.
  if (auto gateway = pricingGateway(); gateway && gateway->taxMillionths.value_or(0) > 0)
    html += "<input name=\"tax_rate\" type=\"hidden\" value=\"" + rateText(*gateway->taxMillionths) + "\"/>";
  // The two escaped bytes are a non-breaking space in UTF-8. The second escape ends where it
  // should because G is not a hex digit; a word starting with A to F would be read into it. The
  // picture's name is relative and is resolved against the base that loadGoogleCheckoutForm
  // passes.
  html += "<input type=\"image\" name=\"Google Checkout\" alt=\"Fast checkout through\xC2\xA0Google\" "
          "src=\"proceed_btn.png\" height=\"43\" width=\"294\"/>";
  html += "\n" + addElementWithName("form", {}, {}, true, 0);
  return html;
}

// Writes the form anew from the current cart, or hides the web view when the tab has no Google
// Checkout gateway.
void ReviewOrderViewController::loadGoogleCheckoutForm() {
  if (!webview) return;
  if (!reviewGateway(tab_id, "Google Checkout")) {
    webview->hidden = true;
    return;
  }
  webview->hidden = false;
  webview->opaque = false;
  webview->backgroundColor = platform::Color::clear();
  webview->scrollView()->scrollEnabled = true;
  auto bundle = platform::Bundle::mainBundle();
  // The base points into the app's bundle so that the button's picture is found there. Without a
  // bundle the base is empty.
  std::string base = bundle ? "file://" + bundle->bundlePath().string() + "/" : "";
  webview->loadHTMLString(createGoogleCheckoutButtonHTML(), base);
}

// Decides about each navigation of the form; false stops it. The form's post passes only for a
// payable cart without covering records, the buy page is opened in a screen of its own, and other
// addresses load in place.
bool ReviewOrderViewController::webView(platform::WebView&, const platform::UrlRequest& request,
                                        platform::WebViewNavigationType) {
  // The form posts the cart's rows as they stand: an order beyond the bounds goes nowhere.
  if (platform::CheckoutAddress::leadsTo(request.url,
                                         GoogleCheckoutViewController::checkoutAddress("/api/checkout/v2/checkoutForm/"))) {
    if (refuseUnpayable()) return false;
    // An earlier payment of this cart on record is settled first; the buyer taps again after.
    if (!coveringRecords().empty()) {
      // The post is stopped and not repeated afterwards. The continuation is empty, so settling
      // ends without starting an order.
      settleThen([] {});
      return false;
    }
  }
  if (!platform::CheckoutAddress::leadsTo(request.url, GoogleCheckoutViewController::checkoutAddress("/view/buy"))) return true;
  auto step = GoogleCheckoutViewController::create();
  step->str = request.url;
  step->tab_id = tab_id;
  auto google = reviewGateway(tab_id, "Google Checkout");
  // Goods, subject and amount all come from the last checkoutDetails, the same source the form was
  // written from, so the next screen describes the order that was posted.
  step->paymentSubject = paymentSubject();
  step->paymentGoods = CoveredRows::goodsOf(toppingsArray);
  step->merchant = google ? google->merchant_id : "";
  step->amount = ShopMoney::decimal(money.totalCents());
  step->currency = google ? google->currency_code : "";
  listings::openScreen(*this, step);
  // The buy page now belongs to the pushed screen, so the small form keeps its own content.
  return false;
}

}  // namespace zv
