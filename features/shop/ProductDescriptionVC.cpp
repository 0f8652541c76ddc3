/*
 * Builds a product's page, fills it from the product handed over, and turns its buttons into cart,
 * review and sharing actions. open() sets the product and tab before the page is shown;
 * loadInterfaceFile() makes the controls and stores them in the page's fields, viewDidLoad() then
 * fills them, and the carousel asks back for its items. What the buttons do reads that same
 * product, while the cart itself lives in CartStore under the tab's id. The cart count kept in
 * itemsInCart is a snapshot, so cartButton() has to run again after a change to the cart. A tapped
 * picture opens in a second, small screen that loads the address by itself.
 */
#include "features/shop/ProductDescriptionVC.h"

#include <algorithm>
#include <cmath>

#include "features/community/FanWallViewController.h"
#include "features/shop/CartStore.h"
#include "features/shop/ProductDetailViewController.h"
#include "features/shop/ProductViewController.h"
#include "features/shop/ReviewOrderViewController.h"
#include "features/shop/ShopCartButton.h"
#include "features/shop/ShopMoney.h"
#include "features/shop/ShopState.h"
#include "features/shop/Utils.h"
#include "framework/screens/ListRows.h"
#include "framework/settings/BuildSettings.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/shell/AppShell.h"
#include "framework/social/SocialSettings.h"
#include "framework/social/TellAFriend.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

namespace {

// The parent view keeps the button; the pointer returned lets the caller also store it in one of
// the page's fields.
std::shared_ptr<platform::Button> productPageButton(platform::View& parent, platform::Rect frame) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, frame);
  parent.addSubview(button);
  return button;
}

}  // namespace

// Ends the registration made in viewDidLoad(), so the notification centre keeps no entry for a
// page that is gone.
ProductDescriptionVC::~ProductDescriptionVC() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// The names must match those that open() and showImage() give to the constructors. Phone and
// tablet names lead to the same builder, which asks the device itself where sizes differ.
void ProductDescriptionVC::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add("ProductDescriptionVC", loadInterfaceFile);
  layouts.add("ProductDescriptionVC-iPad", loadInterfaceFile);
  layouts.add("ProductImageVC", ProductImageVC::loadInterfaceFile);
  layouts.add("ProductImageVC-iPad", ProductImageVC::loadInterfaceFile);
}

// Stacks the controls from top to bottom, with y as the running position. An owner that is not a
// ProductDescriptionVC still gets the view, but then no field is set and no button does anything.
std::shared_ptr<platform::View> ProductDescriptionVC::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  const double width = view->bounds().width();
  auto background = std::make_shared<platform::ImageView>(view->bounds());
  background->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  view->addSubview(background);
  auto* page = dynamic_cast<ProductDescriptionVC*>(&owner);
  // On a phone the carousel spans 5 to 132 and y becomes 137, which puts the name at 137, the
  // price at 159 and the description at 183.
  const double itemHeight = platform::Device::isPad() ? 249 : 127;
  auto carousel = std::make_shared<platform::Carousel>(platform::Rect(0, 5, width, itemHeight));
  carousel->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(carousel);
  double y = itemHeight + 10;
  auto label = [&](platform::Rect frame, double size, bool bold) {
    auto l = std::make_shared<platform::Label>(frame);
    l->font = bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size);
    l->backgroundColor = platform::Color::clear();
    view->addSubview(l);
    return l;
  };
  auto name = label({10, y, width - 20, 20}, 15, true);
  auto price = label({10, y + 22, 150, 20}, 15, true);
  // Has no size and stays hidden, yet viewDidLoad() writes the price into it as into lblPrice.
  auto cost = label({0, 0, 0, 0}, 15, true);
  cost->hidden = true;
  auto stock = label({width - 160, y + 22, 150, 20}, 13, false);
  stock->textAlignment = platform::TextAlignment::Right;
  // The buttons stay above a tab bar on a phone: the description is short.
  const double descriptionHeight = platform::Device::isPad() ? 92 : 60;
  auto description = std::make_shared<platform::TextView>(platform::Rect(10, y + 46, width - 20, descriptionHeight));
  description->editable = false;
  view->addSubview(description);
  // The offsets below are measured for a description 92 high, so a shorter one pulls them up. On a
  // phone y goes from 137 to 105 and the quantity field lands at 251, 8 under the description's
  // end at 243; on a tablet nothing moves.
  y += descriptionHeight - 92;
  auto quantity = std::make_shared<platform::TextField>(platform::Rect(10, y + 146, 50, 30));
  quantity->borderStyle = platform::TextBorderStyle::RoundedRect;
  quantity->keyboardType = platform::KeyboardType::NumberPad;
  quantity->text = "1";
  view->addSubview(quantity);
  auto add = productPageButton(*view, {70, y + 146, width - 80, 30});
  // Two buttons share the row with 10 at both edges and between them: at a width of 320 each is
  // 145 wide, the second starts at 165 and ends at 310.
  auto read = productPageButton(*view, {10, y + 182, (width - 30) / 2, 30});
  auto post = productPageButton(*view, {20 + (width - 30) / 2, y + 182, (width - 30) / 2, 30});
  auto share = productPageButton(*view, {10, y + 218, width - 20, 30});
  if (!page) return view;
  page->backgroundImage = background;
  page->carousel = carousel;
  page->lblName = name;
  page->lblPrice = price;
  page->pro_cost_label = cost;
  page->lblInStock = stock;
  page->txtViewDesc = description;
  page->txtQuantityField = quantity;
  page->btnAddCart = add;
  page->btnReadReview = read;
  page->btnPostReview = post;
  page->btnShareItem = share;
  // The page holds its buttons, so a handler holding the page strongly would keep both alive for
  // good. shared_from_this() also needs the page to be owned by a shared pointer already, so the
  // view must not be built from the constructor.
  std::weak_ptr<ProductDescriptionVC> weak = std::static_pointer_cast<ProductDescriptionVC>(page->shared_from_this());
  add->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->addToCart();
  });
  share->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->btnTellFriend();
  });
  read->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->readReview();
  });
  post->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->postReview();
  });
  return view;
}

// The tab, title and product are set before openScreen(), because viewDidLoad() reads them and may
// run as soon as the page is shown.
std::shared_ptr<ProductDescriptionVC> ProductDescriptionVC::open(platform::ViewController& opener, const Product& product,
                                                                 int tabId, const std::shared_ptr<platform::Image>& background,
                                                                 const std::shared_ptr<platform::Image>& buttonImage) {
  auto page = std::make_shared<ProductDescriptionVC>(platform::Device::isPad() ? "ProductDescriptionVC-iPad"
                                                                              : "ProductDescriptionVC");
  page->tab_id = tabId;
  page->setTitle(product.Name);
  page->product = product;
  listings::openScreen(opener, page);
  // Asks for the view so that the controls exist for the lines below, even if showing the page has
  // not built it yet.
  page->view();
  if (page->backgroundImage) page->backgroundImage->image = background;
  page->buttonImage = buttonImage;
  // Runs after viewDidLoad() has dressed the buttons, so this image is set last. Without a
  // buttonImage they stay as they were dressed, and childViewDidAppear() may replace the image
  // once more.
  for (const auto& button : {page->btnAddCart, page->btnShareItem, page->btnReadReview, page->btnPostReview})
    if (button && buttonImage) button->setBackgroundImage(buttonImage);
  return page;
}

// --- loading

void ProductDescriptionVC::viewDidLoad() {
  ParentDetailSharingViewController::viewDidLoad();
  std::weak_ptr<ProductDescriptionVC> weak = std::static_pointer_cast<ProductDescriptionVC>(shared_from_this());
  // A background that arrives while the page is open reaches it through this notification. The
  // handler looks the image up under the page's own tab and does nothing once the page is gone.
  platform::NotificationCenter::defaultCenter().addObserver(shared_from_this(), kloadBackground,
                                                            [weak](const platform::Notification&) {
                                                              auto self = weak.lock();
                                                              if (self && self->backgroundImage)
                                                                self->backgroundImage->image =
                                                                    ShopState::forTab(self->tab_id).backgroundImage;
                                                            });
  // Worked out once for both price labels, by the same function the product list uses, so that
  // list and page agree.
  const std::string price = ProductDetailViewController::priceText(tab_id, product);
  if (lblName) lblName->text = product.Name;
  if (lblPrice) lblPrice->text = price;
  if (pro_cost_label) pro_cost_label->text = price;
  if (lblInStock) lblInStock->text = localizedString("In Stock");
  // The English words are the keys for localizedString(). Buttons missing from the interface are
  // skipped in the loop.
  const std::pair<std::shared_ptr<platform::Button>, const char*> titled[] = {
      {btnAddCart, "Add to Cart"}, {btnPostReview, "Post Review"}, {btnReadReview, "Read Reviews"},
      {btnShareItem, "Share Item"}};
  for (const auto& [button, title] : titled) {
    if (!button) continue;
    button->setTitle(localizedString(title));
    Utils::dressButton(*button);
  }
  // Nothing to sell at: no stock to speak of, and no adding.
  if (!ShopMoney::priceCents(product)) {
    // This changes the controls only; addToCart() tests the price again, so a call that does not
    // come from the button is refused as well.
    if (btnAddCart) btnAddCart->enabled = false;
    if (lblInStock) lblInStock->hidden = true;
  }
  if (txtViewDesc) {
    txtViewDesc->text = product.Description;
    txtViewDesc->layer.cornerRadius = 10;
  }
  // Lets the keyboard's return key reach textFieldShouldReturn(), which turns the text into
  // txtQuantity.
  if (txtQuantityField) txtQuantityField->setDelegate(std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this()));
  const auto& build = BuildSettings::current();
  twitterOAuthConsumerKey = build.twitterConsumerKey;
  twitterOAuthConsumerSecret = build.twitterConsumerSecret;
  // The Facebook post of Share on Facebook signs in with the build's application id, as the detail base does.
  platform::UserDefaults::standard().setString("FacebookAPPID", SocialSettings::shared().facebookAppID);
  platform::Value settings = platform::UserDefaults::standard().objectForKey("settings");
  // Without a colour text in the stored settings the labels keep the colour they were built with.
  if (platform::isNonEmptyString(settings, "SectionBarTextColor")) {
    auto text = Commons::colorWithHexString(platform::stringValue(settings, "SectionBarTextColor"));
    // "In Stock" stands beside the price on the same background, so it takes the price's colour.
    for (const auto& label : {lblName, lblPrice, pro_cost_label, lblInStock})
      if (label) label->textColor = text;
  }
  // Comes last since building the items reads the product, the tab and the store.
  reloadCarousel();
}

// A product without a picture list still counts as one item, so that the carousel has a place for
// its single picture or the default one. Three pictures give three items, none gives one.
int ProductDescriptionVC::numberOfItemsInCarousel() const {
  return product.productImages.empty() ? 1 : static_cast<int>(product.productImages.size());
}

// What an index leads to depends on the tab's store. With Shopify it picks from productImages and
// falls back to product.Image outside the list; with Magento and Volusion product.Image answers
// for every index. The remaining stores use productImages alone, so index 0 of an empty list has
// no address there and the caller shows the default picture.
std::string ProductDescriptionVC::addressForItem(int index) const {
  auto store = ShopState::forTab(tab_id).firstStore();
  const std::string backEnd = store ? store->EnabledStore : "";
  if (backEnd == "Shopify" || backEnd == "Magento" || backEnd == "Volusion") {
    // Each picture of a Shopify product has an item of its own.
    if (backEnd == "Shopify" && index >= 0 && static_cast<std::size_t>(index) < product.productImages.size())
      return product.productImages[static_cast<std::size_t>(index)];
    return product.Image;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= product.productImages.size()) return "";
  // These entries may be paths on the server, which need the base address in front before they can
  // be loaded.
  return ProductDetailViewController::ownStoreAddress(product.productImages[static_cast<std::size_t>(index)]);
}

// The data source and delegate are set before reloadData(), which needs them to ask for the items.
// Without a carousel there is nothing to do.
void ProductDescriptionVC::reloadCarousel() {
  if (!carousel) return;
  carousel->dataSource = std::dynamic_pointer_cast<platform::CarouselDataSource>(shared_from_this());
  carousel->delegate = std::dynamic_pointer_cast<platform::CarouselDelegate>(shared_from_this());
  carousel->reloadData();
}

// This is not the picture's own width: a phone has 180 against a picture of 154, a tablet 580
// against 274.
double ProductDescriptionVC::carouselItemWidth(platform::Carousel&) {
  return platform::Device::isPad() ? kTabletItemWidth : kPhoneItemWidth;
}

// Makes a fresh view on each call, with a picture and a tap button of the same frame. A picture
// with an address loads on its own after the view is handed back.
std::shared_ptr<platform::View> ProductDescriptionVC::carouselViewForItemAtIndex(platform::Carousel&, int index) {
  const platform::Size itemSize = platform::Device::isPad() ? platform::Size{274, 249} : platform::Size{154, 127};
  const platform::Rect frame(0, 0, itemSize.width, itemSize.height);
  auto item = std::make_shared<platform::View>(frame);
  auto picture = std::make_shared<AsyncImageView>(frame);
  picture->addReflectionImage = false;
  const std::string address = addressForItem(index);
  if (address.empty())
    picture->myImageView->image = ShopCartButton::resourceImage("ProductDefault.png");
  else
    picture->loadImageFromURL(address);
  item->addSubview(picture);
  // A clear button over the picture opens it at full size.
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  button->tag = index;
  button->setTitleColor(platform::Color::clear());
  button->titleLabel()->font = platform::Font::systemFont(50);
  // Counts from one for the listener: item 0 is read out as "picture 1".
  button->accessibilityLabel = product.Name + " picture " + std::to_string(index + 1);
  std::weak_ptr<ProductDescriptionVC> weak = std::static_pointer_cast<ProductDescriptionVC>(shared_from_this());
  // The index is captured by value because the tap comes long after this call has returned.
  button->addTarget(platform::ControlEvent::TouchUpInside, [weak, index] {
    if (auto self = weak.lock()) self->showImage(index);
  });
  item->addSubview(button);
  return item;
}

// The two placeholders are told apart by their text: index 0 shows an opening bracket, the other a
// closing one.
std::shared_ptr<platform::View> ProductDescriptionVC::carouselPlaceholderViewAtIndex(platform::Carousel&, int index) {
  const platform::Size itemSize = platform::Device::isPad() ? platform::Size{274, 249} : platform::Size{154, 127};
  auto placeholder = std::make_shared<platform::ImageView>(platform::Rect(0, 0, itemSize.width, itemSize.height));
  placeholder->image = ShopCartButton::resourceImage("page.png");
  auto label = std::make_shared<platform::Label>(placeholder->bounds());
  label->text = index == 0 ? "[" : "]";
  label->textAlignment = platform::TextAlignment::Center;
  label->font = platform::Font::systemFont(50);
  label->backgroundColor = platform::Color::clear();
  placeholder->addSubview(label);
  return placeholder;
}

// Fades an item out as its offset grows: 0 gives an alpha of 1, 0.25 gives 0.75, and 1 or more
// gives 0. Negative offsets are raised to 0 first, so those items stay fully opaque.
platform::Transform3D ProductDescriptionVC::carouselTransformForItemView(platform::Carousel& shown, platform::View& item,
                                                                         double offset) {
  item.alpha = 1.0 - std::min(std::max(offset, 0.0), 1.0);
  auto transform = platform::Transform3D::identity();
  // This cell of the matrix brings depth into the projection; without it the turn and the shift
  // along z below would show no perspective.
  transform.m[2][3] = shown.perspective;
  // M_PI / 8 turns the item by 22.5 degrees about the vertical axis. The depth grows with the
  // offset: at an item width of 180, an offset of -1 gives -180 and 0.5 gives 90.
  return transform.rotated(M_PI / 8.0, 0, 1, 0).translated(0, 0, offset * shown.itemWidth());
}

// --- appearance

void ProductDescriptionVC::viewDidAppear(bool animated) {
  ParentDetailSharingViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  // With the premium design on, childViewDidAppear() is not run from here. A missing shell counts
  // as the plain design.
  if (!shell || !shell->premiumDesignEnabled) childViewDidAppear(animated);
}

// Runs again when the page comes back into sight, which also brings the cart count up to date
// after a visit to the cart.
void ProductDescriptionVC::childViewDidAppear(bool) {
  cartButton();
  // Limits the height to 92 without raising a smaller one; the phone's 60 stays.
  if (txtViewDesc && txtViewDesc->frame().height() > 92) {
    auto f = txtViewDesc->frame();
    txtViewDesc->setFrame(platform::Rect(f.x(), f.y(), f.width(), 92));
  }
  if (auto root = rootController(); root && root->customButtonImage) {
    // A cap of 12 keeps the left and right ends of the image unstretched, so one image fits
    // buttons of different widths. It takes the place of the image given by open().
    auto stretched = root->customButtonImage->stretchable(12, 0);
    for (const auto& button : {btnAddCart, btnShareItem, btnReadReview, btnPostReview})
      if (button) button->setBackgroundImage(stretched);
  }
}

// Puts the cart button on the page and stores the count it reports, which openCart() relies on
// later.
void ProductDescriptionVC::cartButton() {
  std::weak_ptr<ProductDescriptionVC> weak = std::static_pointer_cast<ProductDescriptionVC>(shared_from_this());
  itemsInCart = ShopCartButton::cartButton(*this, tab_id, [weak] {
    if (auto self = weak.lock()) self->openCart();
  });
}

// Decides by the count taken at the last cartButton() call, not by a new look into the cart. The
// background now on show is passed on, so the order screen looks the same.
void ProductDescriptionVC::openCart() {
  if (itemsInCart < 1) {
    ShopCartButton::showEmptyCartAlert();
    return;
  }
  ReviewOrderViewController::open(*this, tab_id, backgroundImage ? backgroundImage->image : nullptr, buttonImage);
}

// --- actions

void ProductDescriptionVC::addToCart() {
  if (!ShopMoney::priceCents(product)) {
    std::make_shared<platform::AlertView>(localizedString(ShopMoney::kNotForSale),
                                          localizedString(ShopMoney::kNotForSaleMessage), nullptr, localizedString("OK"))
        ->show();
    return;
  }
  // What the field shows counts, return pressed or not. Anything but a whole
  // number from 1 up is refused in words: adding one item instead would say
  // "added" for an order the customer never typed.
  if (txtQuantityField) {
    // Has to come before textFieldShouldReturn(), which would quietly turn a number below 1 into
    // 1.
    if (!ShopMoney::typedQuantity(txtQuantityField->text)) {
      txtQuantityField->resignFirstResponder();
      std::make_shared<platform::AlertView>(localizedString(ShopMoney::kQuantityNotValidTitle),
                                            localizedString(ShopMoney::kQuantityNotValidMessage), nullptr,
                                            localizedString("OK"))
          ->show();
      return;
    }
    // Called directly because txtQuantity is otherwise updated only when the return key is
    // pressed.
    textFieldShouldReturn(*txtQuantityField);
  }
  // A row holds no more than an order can be paid for; more is refused in words, the row left as it was.
  long long held = 0;
  // Takes the largest quantity among the rows with this product's id; with no cart or no such row,
  // held stays 0.
  if (auto cart = CartStore::getProducts(tab_id))
    for (const auto& row : cart->products)
      if (row.Id == product.Id) held = std::max(held, platform::intFromText(row.quantity));
  // Compares with the room left instead of adding, so that a huge typed number cannot overflow.
  // The clamp keeps that room between 0 and the limit whatever the row says. If the limit were 100
  // and 98 were held, 2 more would pass and 3 would be refused.
  if (txtQuantity > ShopMoney::kMaxQuantity - std::clamp(held, 0LL, ShopMoney::kMaxQuantity)) {
    std::make_shared<platform::AlertView>(localizedString(ShopMoney::kTooLargeTitle),
                                          localizedString(ShopMoney::kQuantityMessage), nullptr, localizedString("OK"))
        ->show();
    return;
  }
  const bool added = CartStore::insertProductDetail(product, txtQuantity, tab_id);
  // Counts again before the alert is shown, so that the bar and openCart() already know the new
  // row.
  cartButton();
  if (added) {
    auto alert = std::make_shared<platform::AlertView>(localizedString("Success!"), localizedString("Item added to Cart"),
                                                       nullptr, localizedString("OK"));
    alert->show();
  } else {
    Utils::ShowErrorDialogWithErrorMsg(localizedString("The item could not be added to the cart."),
                                       localizedString("Error"), nullptr, "OK", std::nullopt);
  }
}

void ProductDescriptionVC::postReview() { openReviews(); }
void ProductDescriptionVC::readReview() { openReviews(); }

// The product's id travels in youtubeId, with commingFromYouTube set beside it. All three fields
// are filled before the wall is shown, as it may start loading at that moment.
std::shared_ptr<FanWallViewController> ProductDescriptionVC::openReviews() {
  // The comment wall lists and takes the comments of this product alone.
  auto wall = std::make_shared<FanWallViewController>();
  wall->tab_id = tab_id;
  wall->youtubeId = product.Id;
  wall->commingFromYouTube = true;
  listings::openScreen(*this, wall);
  return wall;
}

// The address is set before the screen opens because its viewDidLoad() reads it. A picture without
// an address is passed on too, and the screen then shows the default image.
void ProductDescriptionVC::showImage(int index) {
  auto full = std::make_shared<ProductImageVC>(platform::Device::isPad() ? "ProductImageVC-iPad" : "ProductImageVC");
  full->url = addressForItem(index);
  full->setTitle(product.Name);
  listings::openScreen(*this, full);
}

// Serves both the return key and addToCart(). A number below 1 becomes 1 in the field as well, so
// that what is shown and txtQuantity agree.
bool ProductDescriptionVC::textFieldShouldReturn(platform::TextField& field) {
  txtQuantity = platform::intFromText(field.text);
  field.resignFirstResponder();
  if (txtQuantity < 1) {
    txtQuantity = 1;
    field.text = "1";
  }
  return true;
}

// The order of the entries matters, since didDismissWithButtonIndex() takes button 1 to be
// Facebook. SMS is added last, so leaving it out on a tablet does not shift the entries before it.
void ProductDescriptionVC::btnTellFriend() {
  std::vector<std::string> others{localizedString("Share on Facebook"), localizedString("Share on Twitter")};
  if (!platform::Device::isPad()) others.push_back(localizedString("Share by SMS"));
  auto sheet = std::make_shared<platform::ActionSheet>("", std::dynamic_pointer_cast<platform::ActionSheetDelegate>(
                                                               shared_from_this()),
                                                       localizedString("Cancel"), localizedString("Share by Email"), others);
  auto shell = appDelegate();
  // Depending on the shell the sheet hangs on the page's view or on its window; a view that is in
  // no window yet is used itself.
  if (shell && !shell->olderVersionOfApp())
    sheet->showInView(view());
  else if (auto window = view()->window())
    sheet->showInView(window);
  else
    sheet->showInView(view());
}

// Button 1 is handled here so that it leads to this page's shareFacebook(); the other buttons are
// left to the base class.
void ProductDescriptionVC::didDismissWithButtonIndex(platform::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex == 1) {
    shareFacebook();
    return;
  }
  ParentDetailSharingViewController::didDismissWithButtonIndex(sheet, buttonIndex);
}

void ProductDescriptionVC::shareFacebook() { postToFacebook(detailData); }

// These three texts come from TellAFriend without the product being handed over, so they do not
// depend on which product is shown.
std::string ProductDescriptionVC::formatTwitterUpdate() { return TellAFriend::twitterUpdate(); }
std::string ProductDescriptionVC::formatEmailSubject() { return TellAFriend::emailSubject(); }
std::string ProductDescriptionVC::formatEmailBody() { return TellAFriend::emailBody(); }

// --- full-size picture

std::shared_ptr<platform::View> ProductImageVC::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  view->backgroundColor = platform::Color::black();
  auto image = std::make_shared<platform::ImageView>(view->bounds());
  image->contentMode = platform::ContentMode::ScaleAspectFit;
  image->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(image);
  if (auto* screen = dynamic_cast<ProductImageVC*>(&owner)) screen->prodImg = image;
  return view;
}

void ProductImageVC::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  if (url.empty()) {
    if (prodImg) prodImg->image = ShopCartButton::resourceImage("ProductDefault.png");
    return;
  }
  // The loader is not shown: its picture goes into prodImg once it arrives.
  loader = std::make_shared<AsyncImageView>(view()->bounds(), false);
  loader->tag = kLoaderTag;
  // Tag and delegate are set before loading starts, so that they are in place however soon the
  // picture arrives.
  loader->delegate = std::dynamic_pointer_cast<AsyncImageViewDelegate>(shared_from_this());
  loader->loadImageFromURL(url);
}

// Takes over the picture if there is one; otherwise prodImg stays as it is. Dropping the delegate
// afterwards ends the reports from this loader.
void ProductImageVC::finishedLoadingAnImage(AsyncImageView& view) {
  if (view.tag != kLoaderTag) return;
  if (prodImg && view.myImageView && view.myImageView->image) prodImg->image = view.myImageView->image;
  view.delegate.reset();
}

// The size is not needed, as prodImg scales the picture itself, so both reports take the same
// path.
void ProductImageVC::finishedLoadingAnImageWithImageSize(AsyncImageView& view, platform::Size) { finishedLoadingAnImage(view);
}

}  // namespace zv
