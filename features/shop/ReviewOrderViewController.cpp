#include "features/shop/ReviewOrderViewController.h"

#include "features/shop/CartStore.h"
#include "features/shop/ShopCartButton.h"
#include "features/shop/ShopState.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/screens/AppShell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

namespace {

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

void ReviewOrderViewController::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add("ReviewOrderViewController", loadInterfaceFile);
  layouts.add("ReviewOrderViewController-iPad", loadInterfaceFile);
}

std::shared_ptr<platform::View> ReviewOrderViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  auto* screen = dynamic_cast<ReviewOrderViewController*>(&owner);
  const double width = view->bounds().width();
  const double height = view->bounds().height();
  constexpr double kPanel = 150;
  auto background = std::make_shared<platform::ImageView>(view->bounds());
  background->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(background);
  auto table = std::make_shared<platform::TableView>(platform::Rect(0, 0, width, height - kPanel),
                                                     platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(table);
  auto panel = std::make_shared<platform::View>(platform::Rect(0, height - kPanel, width, kPanel));
  panel->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleTopMargin;
  panel->backgroundColor = platform::Color::rgba(0.2, 0.2, 0.2);
  view->addSubview(panel);
  if (!screen) return view;
  screen->backgroundImage = background;
  screen->tblView = table;
  screen->contrainerForTextView = panel;
  auto& p = *panel;
  screen->sectionBar1 = reviewLabel(p, {0, 0, width, 22}, 13, true);
  screen->sectionBar1->text = "  " + localizedString("Order Summary");
  screen->amountLabel = reviewLabel(p, {10, 26, width - 20, 18}, 13, true);
  screen->lblSubTotal = reviewLabel(p, {10, 48, 150, 18}, 13, false);
  screen->subTotalLabel = reviewLabel(p, {160, 48, width - 170, 18}, 13, true, platform::TextAlignment::Right);
  screen->lblTax = reviewLabel(p, {10, 68, 150, 18}, 13, false);
  screen->taxAmountLabel = reviewLabel(p, {160, 68, width - 170, 18}, 13, true, platform::TextAlignment::Right);
  screen->lblTotal = reviewLabel(p, {10, 88, 150, 18}, 13, false);
  screen->totalAmountLabel = reviewLabel(p, {160, 88, width - 170, 18}, 13, true, platform::TextAlignment::Right);
  screen->descriptionLabel = reviewLabel(p, {10, 110, 150, 16}, 11, false);
  screen->numberLabel = reviewLabel(p, {160, 110, width - 170, 16}, 11, false, platform::TextAlignment::Right);
  screen->shippingAmountLabel = reviewLabel(p, {10, 128, 150, 16}, 11, false);
  screen->shippingLabel = reviewLabel(p, {160, 128, width - 170, 16}, 11, false, platform::TextAlignment::Right);
  screen->shippingLabel->text = localizedString("Free");
  screen->forDeliveryLabel = reviewLabel(p, {0, 0, 0, 0}, 11, false);
  screen->forDeliveryLabel->hidden = true;
  return view;
}

std::shared_ptr<ReviewOrderViewController> ReviewOrderViewController::open(
    platform::ViewController& opener, int tabId, const std::shared_ptr<platform::Image>& background,
    const std::shared_ptr<platform::Image>& buttonImage) {
  auto review = std::make_shared<ReviewOrderViewController>(platform::Device::isPad() ? "ReviewOrderViewController-iPad"
                                                                                     : "ReviewOrderViewController");
  review->tab_id = tabId;
  review->setTitle("Review");
  opener.hidesBottomBarWhenPushed = true;
  auto shell = appDelegate();
  bool pushHere = shell ? shell->addViewToContainer(review, true, opener.view()->frame()) : true;
  if (pushHere)
    if (auto navigation = opener.navigationController()) navigation->pushViewController(review, true);
  review->view();
  if (review->backgroundImage) review->backgroundImage->image = background;
  review->buttonImage = buttonImage;
  opener.hidesBottomBarWhenPushed = false;
  return review;
}

// --- cart

unsigned ReviewOrderViewController::getBadgeValue() {
  getProducts();
  itemsCount = static_cast<unsigned>(products.size());
  return itemsCount;
}

void ReviewOrderViewController::getProducts() {
  products.clear();
  subTotal = 0;
  if (auto contents = CartStore::getProducts()) {
    products = std::move(contents->products);
    subTotal = contents->subTotal;
  }
}

std::optional<PaymentGW> ReviewOrderViewController::pricingGateway() {
  const auto& gateways = ShopState::shared().paymentGatewayInfo;
  if (auto it = gateways.find("Google Checkout"); it != gateways.end()) return it->second;
  if (auto it = gateways.find("PayPal"); it != gateways.end()) return it->second;
  return std::nullopt;
}

void ReviewOrderViewController::checkoutDetails() {
  auto gateway = pricingGateway();
  toppingsArray = products;
  money = ShopMoney::forProducts(toppingsArray, gateway ? gateway->taxValue : 0.0f);
  const std::string sign = gateway ? gateway->currency_sign : "";
  if (amountLabel) amountLabel->text = "SUBTOTAL (" + std::to_string(toppingsArray.size()) + " ITEMS)";
  if (subTotalLabel) subTotalLabel->text = sign + ShopMoney::decimal(money.orderCents);
  if (taxAmountLabel) taxAmountLabel->text = sign + ShopMoney::decimal(money.taxCents);
  if (totalAmountLabel) totalAmountLabel->text = sign + ShopMoney::decimal(money.totalCents());
  if (numberLabel) numberLabel->text = std::to_string(toppingsArray.size());
}

// --- screen

void ReviewOrderViewController::viewDidLoad() {
  ParentDetailViewController::viewDidLoad();
  if (lblSubTotal) lblSubTotal->text = localizedString("Subtotal:");
  if (lblTax) lblTax->text = localizedString("Sales Tax:");
  if (lblTotal) lblTotal->text = localizedString("Grand Total:");
  if (descriptionLabel) descriptionLabel->text = localizedString("Total Items");
  if (shippingAmountLabel) shippingAmountLabel->text = localizedString("Delivery Fees Included");
  if (tblView) {
    tblView->setDataSource(std::dynamic_pointer_cast<platform::TableViewDataSource>(shared_from_this()));
    tblView->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
  }
  getProducts();
  checkoutDetails();
  if (!imageCache)
    imageCache = std::make_shared<ImageCache>(std::dynamic_pointer_cast<ImageCacheDelegate>(shared_from_this()));
  const auto& gateways = ShopState::shared().paymentGatewayInfo;
  auto paypal = gateways.find("PayPal");
  if (paypal != gateways.end() && !paypal->second.pgateway_applicationID.empty()) {
    setVCContentsColors();
  } else {
    auto alert = std::make_shared<platform::AlertView>("", localizedString(kNoPaymentMessage), nullptr,
                                                       localizedString("Ok"));
    alert->show();
  }
}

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
  navigationItem()->title = localizedString("Checkout");
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  if (tblView) {
    tblView->backgroundColor = platform::Color::clear();
    tblView->setBackgroundView(nullptr);
  }
}

void ReviewOrderViewController::childViewDidAppear(bool) {
  getProducts();
  if (tblView) tblView->reloadData();
}

// --- rows

int ReviewOrderViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(products.size());
}

std::shared_ptr<platform::TableViewCell> ReviewOrderViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<CartCell>(tableView.dequeueReusableCell("CartCell"));
  if (!cell) cell = CartCell::createCartCellWithOwner(*this, std::dynamic_pointer_cast<CartCellDelegate>(shared_from_this()));
  if (!cell) return std::make_shared<platform::TableViewCell>();
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= products.size()) return cell;
  const Product& product = products[static_cast<std::size_t>(indexPath.row)];
  auto gateway = pricingGateway();
  cell->lblId->text = product.Id;
  cell->lblName->text = product.Name;
  cell->lblPrice->text = (gateway ? gateway->currency_sign : "") + product.Price;
  cell->txtQuantity->text = product.quantity;
  if (auto root = rootController(); root && root->customButtonImage) {
    auto stretched = root->customButtonImage->stretchable(12, 0);
    cell->btnRemove->setBackgroundImage(stretched);
    cell->btnUpdate->setBackgroundImage(stretched);
  }
  if (product.Image.empty()) {
    cell->img->image = ShopCartButton::resourceImage("ProductDefault.gif");
  } else if (auto icon = imageCache ? imageCache->iconForUrl(product.Image) : nullptr) {
    cell->img->image = icon;
  } else if (imageCache) {
    imageCache->startDownloadForUrl(product.Image, ImageCache::kRowImageSize, indexPath);
  }
  return cell;
}

void ReviewOrderViewController::BtnClicked(CartCell& cell, CartButtonKind kind, const std::string&) {
  const std::string id = cell.lblId->text;
  if (kind == CartButtonKind::Remove)
    CartStore::removeProduct(id);
  else
    CartStore::updateProduct(id, cell.txtQuantity->text);
  getProducts();
  checkoutDetails();
  if (tblView) tblView->reloadData();
}

void ReviewOrderViewController::iconDownloadedForUrl(const std::string&, const std::vector<platform::IndexPath>&,
                                                     const std::shared_ptr<platform::Image>&, ImageCache&) {
  if (tblView) tblView->reloadData();
}

}  // namespace zv
