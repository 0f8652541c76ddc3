/*
 * Lists the products of one category from whichever store the tab uses, and lets the user sort,
 * search and open them. loadProducts() starts the request for that store, and the matching
 * callback ends the overlay and fills products, or shows a failure notice with a retry. The rows
 * come from tableData, which holds indices into products in the order shown; sorting and searching
 * change tableData alone, so it must be rebuilt whenever products is replaced. Where a store sends
 * its whole range, allProducts keeps it and products is the category's share. Pictures arrive
 * later through the image cache, which has the table reloaded.
 */
#include "features/shop/ProductDetailViewController.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "features/shop/ProductDescriptionVC.h"
#include "features/shop/ProductViewController.h"
#include "features/shop/ReviewOrderViewController.h"
#include "features/shop/SearchBar.h"
#include "features/shop/ShopCartButton.h"
#include "features/shop/ShopMoney.h"
#include "features/shop/ShopState.h"
#include "features/shop/TableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

namespace {

// Gives no text for a value that is not a list or is too short, so callers need not test it first.
std::string shopifyListText(const platform::Value& list, const char* key, std::size_t index) {
  if (!list.is_array() || list.size() <= index) return "";
  return shopFieldText(list[index], key);
}

// Makes the order by name ignore the case of ASCII letters; other letters are compared as they
// are.
std::string lowerForSort(const std::string& text) { return platform::asciiLowercase(text); }

// The order of `rows` (indices into products) by a key made once per row,
// not twice per comparison; equal keys keep their order.
template <typename Key, typename MakeKey>
void stableSortByKey(const std::vector<Product>& products, std::vector<std::size_t>& rows, MakeKey makeKey) {
  // The row travels beside its key, so the result can be written back as indices without touching
  // the products.
  std::vector<std::pair<Key, std::size_t>> keys;
  keys.reserve(rows.size());
  for (std::size_t row : rows) keys.emplace_back(makeKey(products[row]), row);
  // Compares the key alone. Comparing whole pairs would settle ties by index and lose the earlier
  // order: after a sort by name, a sort by price leaves equal prices in name order.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keys.size(); ++i) rows[i] = keys[i].second;
}

void sortByName(const std::vector<Product>& products, std::vector<std::size_t>& rows) {
  stableSortByKey<std::string>(products, rows, [](const Product& p) { return lowerForSort(p.Name); });
}

// Sorts the list itself by first sorting indices and then moving each product once, instead of
// swapping whole products about.
void sortByName(std::vector<Product>& products) {
  std::vector<std::size_t> rows(products.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  sortByName(products, rows);
  std::vector<Product> sorted;
  sorted.reserve(products.size());
  // Each index occurs once in rows, so no product is moved from twice.
  for (std::size_t row : rows) sorted.push_back(std::move(products[row]));
  products = std::move(sorted);
}

// Every product shown, in the list's own order.
std::vector<std::size_t> everyRow(const std::vector<Product>& products) {
  std::vector<std::size_t> rows(products.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  return rows;
}

}  // namespace

// Downloads are cancelled here too, so that they do not go on for a screen that is gone.
ProductDetailViewController::~ProductDetailViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  stopImageCache();
}

// The names must match those used in productDetailViewControllerWithOwner(); both lead to the same
// builder.
void ProductDetailViewController::registerInterfaceFiles() {
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add("ProductDetailViewController", loadInterfaceFile);
  layouts.add("ProductDetailViewController-iPad", loadInterfaceFile);
}

// The order control spans 50 to 80 and the table starts at 86. The strip above is left for the
// search bar, which childViewDidAppear() adds later.
std::shared_ptr<platform::View> ProductDetailViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  const double width = view->bounds().width();
  const double height = view->bounds().height();
  auto background = std::make_shared<platform::ImageView>(view->bounds());
  background->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  view->addSubview(background);
  auto sort = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"Name", "Price", "Rating"});
  sort->setFrame(platform::Rect(10, 50, width - 20, 30));
  sort->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  view->addSubview(sort);
  auto table = std::make_shared<platform::TableView>(platform::Rect(0, 86, width, height - 86),
                                                     platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(table);
  if (auto* screen = dynamic_cast<ProductDetailViewController*>(&owner)) {
    screen->backgroundImage = background;
    screen->sort = sort;
    screen->tableView = table;
  }
  return view;
}

// Fills the fields without building the view. They have to be set first, because viewDidLoad()
// starts the request with the category and tab at once.
std::shared_ptr<ProductDetailViewController> ProductDetailViewController::productDetailViewControllerWithOwner(
    const Category& category, const std::shared_ptr<ProductStoreService>& service, int tabId,
    const std::shared_ptr<platform::Image>& bgImage, const std::shared_ptr<platform::Image>& buttonImage) {
  auto screen = std::make_shared<ProductDetailViewController>(
      platform::Device::isPad() ? "ProductDetailViewController-iPad" : "ProductDetailViewController");
  screen->category = category;
  screen->service = service;
  screen->tab_id = tabId;
  screen->bgImage = bgImage;
  screen->buttonImage = buttonImage;
  return screen;
}

// Google Checkout is asked before PayPal, so its sign is used when both are set up. With neither
// there is no sign, and priceText() shows the bare amount.
std::string ProductDetailViewController::currencySign(long long tabId) {
  const auto& gateways = ShopState::forTab(tabId).paymentGatewayInfo;
  if (auto it = gateways.find("Google Checkout"); it != gateways.end()) return it->second.currency_sign;
  if (auto it = gateways.find("PayPal"); it != gateways.end()) return it->second.currency_sign;
  return "";
}

// A product without a usable price gets the "not for sale" wording in place of an amount. It is
// static so that the product's page can show the same text.
std::string ProductDetailViewController::priceText(long long tabId, const Product& product) {
  auto cents = ShopMoney::priceCents(product);
  return cents ? currencySign(tabId) + ShopMoney::decimal(*cents) : localizedString(ShopMoney::kNotForSale);
}

// Makes a loadable address of a path on the app's own server. Both "/img/a.png" and "img/a.png"
// end up as the base address followed by "/img/a.png".
std::string ProductDetailViewController::ownStoreAddress(const std::string& path) {
  // Also guards the call of front() below, which needs at least one character.
  if (path.empty()) return path;
  // An address of its own is used as it stands; only a server path gets the base.
  if (auto url = platform::Url::parse(platform::encodeIllegalCharacters(path)); url && !url->scheme.empty()) return path;
  const std::string base = ContentRequest::baseAddress();
  return path.front() == '/' ? base + path : base + "/" + path;
}

// --- loading

void ProductDetailViewController::viewDidLoad() {
  std::weak_ptr<ProductDetailViewController> weak =
      std::static_pointer_cast<ProductDetailViewController>(shared_from_this());
  // The image is kept in bgImage as well as shown, because childViewDidAppear() and the product's
  // page take it from there. While the tab has no image, the present one stays.
  platform::NotificationCenter::defaultCenter().addObserver(
      shared_from_this(), kloadBackground, [weak](const platform::Notification&) {
        auto self = weak.lock();
        if (!self || !ShopState::forTab(self->tab_id).backgroundImage) return;
        self->bgImage = ShopState::forTab(self->tab_id).backgroundImage;
        if (self->backgroundImage) self->backgroundImage->image = self->bgImage;
      });
  if (tableView) {
    // An empty background view and a clear colour let the screen's own background picture show
    // through the table.
    tableView->setBackgroundView(std::make_shared<platform::View>());
    tableView->backgroundColor = platform::Color::clear();
    tableView->setDataSource(std::dynamic_pointer_cast<platform::TableViewDataSource>(shared_from_this()));
    tableView->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
  }
  // Made before the products load, since the cells ask it for their pictures.
  if (!imageCache) imageCache = std::make_shared<ImageCache>(std::dynamic_pointer_cast<ImageCacheDelegate>(shared_from_this()));
  if (sort) {
    // The positions 0, 1 and 2 are what sortProducts() goes by, so titles and order must change
    // together.
    sort->setTitle(localizedString("Name"), 0);
    sort->setTitle(localizedString("Price"), 1);
    sort->setTitle(localizedString("Rating"), 2);
    sort->addTarget(platform::ControlEvent::ValueChanged, [weak] {
      if (auto self = weak.lock()) self->sortProducts();
    });
  }
  // Comes after the table, cache and order control are set up, so that an answer finds them ready
  // however soon it arrives.
  loadProducts();
  ParentDetailViewController::viewDidLoad();
}

// Serves the first load and the retry of the failure notice alike, so it begins by taking an old
// notice away.
void ProductDetailViewController::loadProducts() {
  if (view()) LoadFailureNotice::hide(*view());
  // Kept in a field because cellForRowAtIndexPath() later needs to know which store the pictures
  // come from.
  info = ShopState::forTab(tab_id).firstStore();
  // Stays up until endOverlay() is called, so every way a request can end has to call that.
  activityController = ISActivityOverlayController::presentActivityOverViewController(
      std::static_pointer_cast<platform::ViewController>(shared_from_this()), localizedString("Loading Products.."));
  const std::string backEnd = info ? info->EnabledStore : "";
  // Shopify is asked by the category's name and the app's own store by its id. Volusion and
  // Magento are asked without a category, and applyCategoryFilter() picks the matching products
  // afterwards. The request object is held in a field in each case, so that it outlives this call.
  if (backEnd == "Shopify") {
    storeWrapper_ = std::make_shared<LLStoreWrapper>();
    storeWrapper_->tab_id = tab_id;
    storeWrapper_->delegate = std::dynamic_pointer_cast<LLStoreDelegate>(shared_from_this());
    storeWrapper_->getProductsByType(category.catName);
  } else if (backEnd == "Volusion") {
    storeVolusion_ = std::make_shared<VolusionProducts>();
    storeVolusion_->tab_id = tab_id;
    storeVolusion_->delegate = std::dynamic_pointer_cast<VolusionProductsDelegate>(shared_from_this());
    storeVolusion_->getVolusionProducts();
  } else if (backEnd == "Magento") {
    storeMagento_ = std::make_shared<MagentoProducts>();
    storeMagento_->delegate = std::dynamic_pointer_cast<MagentoProductsDelegate>(shared_from_this());
    storeMagento_->getMagentoProducts(tab_id);
  } else {
    servic_ = std::make_shared<ProductStoreService>();
    servic_->getProductInvocation(category.catId, std::dynamic_pointer_cast<GetProductDelegate>(shared_from_this()),
                                  tab_id);
  }
}

void ProductDetailViewController::showLoadFailure() {
  if (!view()) return;
  std::weak_ptr<ProductDetailViewController> weak =
      std::static_pointer_cast<ProductDetailViewController>(shared_from_this());
  // The retry holds the screen weakly, so a notice left standing does not keep it alive. The
  // notice begins at the table's top edge, which leaves the search bar and order control free.
  LoadFailureNotice::show(
      *view(),
      [weak] {
        if (auto self = weak.lock()) self->loadProducts();
      },
      tableView ? tableView->frame().y() : 0);
}

// Clears the pointer after dismissing, so a second call does nothing. The Volusion path needs
// this, as its second request may fail after the overlay has already been ended.
void ProductDetailViewController::endOverlay() {
  if (activityController) activityController->dismissActivity();
  activityController.reset();
}

// The old indices mean nothing for the new list, so tableData is rebuilt before the table reloads.
// A text still in the search bar is applied again to the new products.
void ProductDetailViewController::showProducts(std::vector<Product> list) {
  products = std::move(list);
  tableData = everyRow(products);
  if (mySearchBar && !mySearchBar->text().empty()) filterProducts(mySearchBar->text());
  if (tableView) tableView->reloadData();
}

// An error leads to the notice, while an answer without a list counts as an empty category and
// shows no rows. Names are put in order here, before the list becomes the one that indices refer
// to.
void ProductDetailViewController::getProductDidFinish(GetProductInvocation&, const std::optional<std::vector<Product>>& list,
                                                      const std::optional<platform::Error>& error) {
  endOverlay();
  servic_.reset();
  if (error) {
    showLoadFailure();
    return;
  }
  auto sorted = list.value_or(std::vector<Product>{});
  sortByName(sorted);
  showProducts(std::move(sorted));
}

Product ProductDetailViewController::shopifyProduct(const platform::Value& d) {
  Product p;
  p.Id = shopFieldText(d, "id");
  p.Name = shopFieldText(d, "title");
  // The description's markup removed, "&nbsp;" as a blank, no line breaks.
  std::string html = shopFieldText(d, "body_html"), text;
  // Copies what stands outside the angle brackets. "<p>Red&nbsp;mug</p>" followed by a line break
  // becomes "Red&nbsp;mug" with the break, and the two steps below make it "Red mug". After a "<"
  // with no ">" the rest of the text is dropped.
  bool inTag = false;
  for (char c : html) {
    if (inTag) {
      if (c == '>') inTag = false;
    } else if (c == '<') {
      inTag = true;
    } else {
      text += c;
    }
  }
  // Each turn replaces six characters with one blank, so the loop ends. Other entities stay in the
  // text as they are.
  for (std::size_t at; (at = text.find("&nbsp;")) != std::string::npos;) text.replace(at, 6, " ");
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
  p.Description = text;
  const platform::Value* variants = d.is_object() ? platform::find(d, "variants") : nullptr;
  if (variants) {
    // Price and variant id are both taken from the first variant, so the id carried along belongs
    // to the price shown.
    p.Price = shopifyListText(*variants, "price", 0);
    p.variantId = shopifyListText(*variants, "id", 0);
  }
  if (const platform::Value* images = d.is_object() ? platform::find(d, "images") : nullptr; images && images->is_array()) {
    for (const auto& image : *images)
      if (auto src = shopFieldText(image, "src"); !src.empty()) p.productImages.push_back(src);
    // The first picture with an address becomes the one shown in the list; images without a "src"
    // were passed over.
    if (!p.productImages.empty()) p.Image = p.productImages.front();
    // A single picture is kept in Image alone. Two pictures a and b give Image a and the list a,
    // b; a single a gives Image a and an empty list, which didSelectRowAtIndexPath() fills again
    // for the product's page.
    if (p.productImages.size() < 2) p.productImages.clear();
  }
  return p;
}

// An answer that is missing or is no list gives an empty table, not a failure notice. The products
// keep the order in which the store sent them.
void ProductDetailViewController::storeWrapperFinishedGettingProducts(LLStoreWrapper&,
                                                                      const std::optional<platform::Value>& list) {
  endOverlay();
  storeWrapper_.reset();
  std::vector<Product> built;
  if (list && list->is_array())
    for (const auto& d : *list) built.push_back(shopifyProduct(d));
  showProducts(std::move(built));
}

void ProductDetailViewController::storeWrapperFailedGettingProducts(LLStoreWrapper&, const std::optional<platform::Value>&) {
  endOverlay();
  storeWrapper_.reset();
  showLoadFailure();
}

// Copies the category's products out of allProducts and leaves that list whole, so it can run
// again after pictures have been changed there.
void ProductDetailViewController::applyCategoryFilter() {
  std::vector<Product> filtered;
  for (const auto& p : allProducts)
    if (p.catId == category.catId) filtered.push_back(p);
  products = std::move(filtered);
  tableData = everyRow(products);
  if (tableView) tableView->reloadData();
}

// Volusion takes two requests. The products are shown as soon as the first is answered, and the
// second, for the featured ones, only improves their pictures, so it runs without an overlay.
void ProductDetailViewController::getVolusionInfoDidFinish(const std::vector<Product>& list) {
  endOverlay();
  allProducts = list;
  applyCategoryFilter();
  storeVolusion_ = std::make_shared<VolusionProducts>();
  storeVolusion_->tab_id = tab_id;
  storeVolusion_->delegate = std::dynamic_pointer_cast<VolusionProductsDelegate>(shared_from_this());
  storeVolusion_->getVolusionFeaturedproducts();
}

void ProductDetailViewController::getVolusionDidFinishforFeatured(const std::vector<Product>& featured) {
  storeVolusion_.reset();
  // The last featured entry of an id wins, as a pass over them all would have it.
  std::unordered_map<std::string, const std::string*> featuredImages;
  // The map points at the images inside featured instead of copying them; it is local, so it does
  // not outlive that list. Of two entries for id 7 with pictures a and b, b stays.
  for (const auto& f : featured) featuredImages[f.Id] = &f.Image;
  // The pictures are changed in allProducts, while products holds copies. The filter below has to
  // run again for the rows to show them.
  for (auto& p : allProducts)
    if (auto it = featuredImages.find(p.Id); it != featuredImages.end()) p.Image = *it->second;
  applyCategoryFilter();
}

// Both Volusion requests report failure here. An empty allProducts means there is nothing to show,
// so the notice appears; otherwise the rows already listed remain.
void ProductDetailViewController::getVolusionInfoDidFail() {
  endOverlay();
  storeVolusion_.reset();
  // The featured products only bring pictures: the list stands without them.
  if (allProducts.empty()) showLoadFailure();
}

// The list covers more than this category, so it goes through the filter before it is shown.
void ProductDetailViewController::getMagentoInfoDidFinish(const std::vector<Product>& list) {
  endOverlay();
  storeMagento_.reset();
  allProducts = list;
  applyCategoryFilter();
}

void ProductDetailViewController::getMagentoInfoDidFail() {
  endOverlay();
  storeMagento_.reset();
  showLoadFailure();
}

// --- ordering and search

void ProductDetailViewController::sortProducts() {
  const int segment = sort ? sort->selectedSegmentIndex() : 0;
  if (segment == 0) {
    sortByName(products, tableData);
  } else {
    // Decimal values, so 9.50 comes before 9.99; equal keys keep their order.
    stableSortByKey<double>(products, tableData, [segment](const Product& p) {
      // Segment 1 sorts by price, any other one that gets here by rating. Compared as text,
      // "10.00" would come before "9.50".
      return platform::doubleFromText(segment == 1 ? p.Price : p.Rating);
    });
  }
  if (tableView) tableView->reloadData();
}

// Keeps the products whose name begins with the text: "mug" does not find "Red mug". Name and text
// go through the same capitalised() first, so that they are compared alike. Products without a
// name match any text, and the rows follow the order of products.
void ProductDetailViewController::filterProducts(const std::string& text) {
  // Each change starts from nothing: a text emptied shows no rows until Cancel.
  tableData.clear();
  if (text.empty()) return;
  const std::string wanted = ProductViewController::capitalised(text);
  for (std::size_t i = 0; i < products.size(); ++i)
    if (products[i].Name.empty() || ProductViewController::capitalised(products[i].Name).rfind(wanted, 0) == 0)
      tableData.push_back(i);
}

void ProductDetailViewController::textDidChange(platform::SearchBar& bar, const std::string& searchText) {
  filterProducts(searchText);
  if (tableView) tableView->reloadData();
  // Under the order's segments, where the rows would start.
  double top = bar.frame().maxY();
  if (sort && isViewLoaded()) top = std::max(top, sort->convertRect(sort->bounds(), view().get()).maxY() + 4);
  // An emptied text also leaves no rows, but gets no message, since nothing was searched for.
  ProductViewController::sayWhenNothingMatches(*this, !searchText.empty() && tableData.empty(), kNoProductMatches, top);
}

void ProductDetailViewController::searchBarTextDidBeginEditing(platform::SearchBar& bar) {
  bar.showsCancelButton = true;
  bar.textField()->autocorrection = false;
  bar.setNeedsLayout();
}

// This is the way back to all rows, because filterProducts() shows none for an emptied text. The
// message is taken away first, and the rows return in the order of products, not in one chosen
// before.
void ProductDetailViewController::searchBarCancelButtonClicked(platform::SearchBar& bar) {
  ProductViewController::sayWhenNothingMatches(*this, false, kNoProductMatches, 0);
  tableData = everyRow(products);
  if (tableView) tableView->reloadData();
  bar.resignFirstResponder();
  bar.setText("");
}

void ProductDetailViewController::searchBarSearchButtonClicked(platform::SearchBar& bar) { bar.resignFirstResponder(); }

// --- rows

int ProductDetailViewController::numberOfRowsInSection(platform::TableView&, int) {
  return products.empty() ? 0 : static_cast<int>(tableData.size());
}

// A cell may come from another row, so whatever depends on the product is set or cleared here. A
// row outside tableData gets the cell as it is, without a product being looked up.
std::shared_ptr<platform::TableViewCell> ProductDetailViewController::cellForRowAtIndexPath(
    platform::TableView& table, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<TableCell>(table.dequeueReusableCell("TableCell"));
  if (!cell) cell = TableCell::createTableCellWithOwner(*this);
  if (!cell) return std::make_shared<platform::TableViewCell>();
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tableData.size()) return cell;
  const Product& product = products[tableData[static_cast<std::size_t>(indexPath.row)]];
  cell->lblOnlinePrice->text = localizedString("Online Price");
  cell->lblName->text = product.Name;
  cell->lblPrice->text = priceText(tab_id, product);
  const std::string backEnd = info ? info->EnabledStore : "";
  std::string address = product.Image;
  // Removes the picture of the row this cell showed before, which would otherwise stand here until
  // the new one has loaded.
  cell->img->image = nullptr;
  // Products of the app's own store may hold a server path; addresses from the three hosted stores
  // are used as they came.
  if (backEnd != "Shopify" && backEnd != "Volusion" && backEnd != "Magento") address = ownStoreAddress(address);
  // Nothing will arrive for a product without a picture (a Shopify
  // product's "images" may be empty), nor once its download has failed: the
  // default shows, and a reused cell's spinner stops.
  if (address.empty() || (imageCache && imageCache->failedForUrl(address))) {
    cell->img->image = ShopCartButton::resourceImage("ProductDefault.png");
    cell->indicator->stopAnimating();
  } else {
    if (auto icon = imageCache ? imageCache->iconForUrl(address) : nullptr) {
      cell->img->image = icon;
      cell->indicator->stopAnimating();
    } else if (imageCache) {
      cell->indicator->startAnimating();
      // The picture is not put into this cell when it arrives. iconDownloadedForUrl() reloads the
      // table, this method runs again, and iconForUrl() then finds it.
      imageCache->startDownloadForUrl(address, ImageCache::kRowImageSize, indexPath);
    }
  }
  auto back = std::make_shared<platform::View>(cell->frame());
  back->alpha = 0.8;
  // Rows are numbered from 0, so index 0 is the first, an odd row to a reader counting from one.
  back->backgroundColor = indexPath.row % 2 == 0 ? oddRowColour : evenRowColour;
  cell->setBackgroundView(back);
  cell->textLabel()->backgroundColor = back->backgroundColor;
  cell->textLabel()->alpha = 0.8;
  // Exactly this product's stars, also in a reused cell.
  for (const auto& sub : std::vector<std::shared_ptr<platform::View>>(cell->contentView()->subviews()))
    if (sub->tag == kStarTag) sub->removeFromSuperview();
  // The loop above walks a copy of the subviews, because removing a star changes the list it would
  // otherwise be walking.
  cell->ratingImg.reset();
  // No more than five stars are drawn, and a rating of zero or below draws none.
  const long long stars = std::min<long long>(platform::intFromText(product.Rating), 5);
  auto star = ShopCartButton::resourceImage("star1.png");
  for (long long i = 0; i < stars; ++i) {
    // Below the picture's box, under the name.
    auto view = std::make_shared<platform::ImageView>(platform::Rect(10 + 17.0 * static_cast<double>(i), 110, 15, 15));
    view->image = star;
    view->tag = kStarTag;
    cell->contentView()->addSubview(view);
    // Ends up as the last star, or stays unset when there is none.
    cell->ratingImg = view;
  }
  cell->accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  return cell;
}

void ProductDetailViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tableData.size()) return;
  // A copy, so the change below does not reach the list.
  Product product = products[tableData[static_cast<std::size_t>(indexPath.row)]];
  // The product's page reads its pictures from productImages, so a product with a single picture
  // gets it entered there. Without this an own-store product would show the default picture.
  if (product.productImages.empty() && !product.Image.empty()) product.productImages.push_back(product.Image);
  ProductDescriptionVC::open(*this, product, tab_id, bgImage, buttonImage);
}

// Reloads the whole table instead of the rows named, since sorting or searching may have moved
// them after the download began.
void ProductDetailViewController::iconDownloadedForUrl(const std::string&, const std::vector<platform::IndexPath>&,
                                                       const std::shared_ptr<platform::Image>&, ImageCache&) {
  if (tableView) tableView->reloadData();
}

// Cancels before letting go of the cache. Cells built afterwards manage without it and start no
// download.
void ProductDetailViewController::stopImageCache() {
  if (imageCache) imageCache->cancelDownload();
  imageCache.reset();
}

// --- appearance and cart

void ProductDetailViewController::viewDidAppear(bool animated) {
  ParentDetailViewController::viewDidAppear(animated);
  auto shell = appDelegate();
  // With the premium design on, childViewDidAppear() is not called from here; without a shell it
  // is.
  if (!shell || !shell->premiumDesignEnabled) childViewDidAppear(animated);
}

// Runs on later appearances too, so the cart button is renewed, while the search bar is made once
// and then kept with its text.
void ProductDetailViewController::childViewDidAppear(bool) {
  cartButton();
  if (tableView) tableView->backgroundColor = platform::Color::clear();
  if (!mySearchBar) {
    mySearchBar = SearchBar::createSearchBarWithOwner(*this);
    if (mySearchBar) {
      mySearchBar->setDelegate(std::dynamic_pointer_cast<platform::SearchBarDelegate>(shared_from_this()));
      mySearchBar->setFrame(platform::Rect(0, 0, view()->bounds().width(), SearchBar::kHeight));
      mySearchBar->textField()->autocorrection = false;
      mySearchBar->textField()->autocapitalizationType = platform::TextAutocapitalizationType::None;
      mySearchBar->showsCancelButton = false;
      view()->addSubview(mySearchBar);
    }
  }
  // The picture handed over at creation is first put on screen here; viewDidLoad() merely listens
  // for a newer one.
  if (backgroundImage) backgroundImage->image = bgImage;
  if (tableView) tableView->reloadData();
}

// Keeps the number of items reported for openCart() and has to run again to notice rows added on a
// product's page.
void ProductDetailViewController::cartButton() {
  std::weak_ptr<ProductDetailViewController> weak =
      std::static_pointer_cast<ProductDetailViewController>(shared_from_this());
  itemsInCart = ShopCartButton::cartButton(*this, tab_id, [weak] {
    if (auto self = weak.lock()) self->openCart();
  });
}

// Below one item an alert is shown in place of the order screen. Otherwise that screen gets the
// background now shown, or none if the interface has no picture view.
void ProductDetailViewController::openCart() {
  if (itemsInCart < 1) {
    ShopCartButton::showEmptyCartAlert();
    return;
  }
  ReviewOrderViewController::open(*this, tab_id, backgroundImage ? backgroundImage->image : nullptr, buttonImage);
}

}  // namespace zv
