/*
 * Shows the categories of a shop tab as a searchable list and opens the product list of the one
 * tapped. Loading has two stages: the store information comes first and goes into the tab's
 * ShopState, then the first store named there decides which back end is asked for categories. The
 * back ends answer through their own callbacks, which end the load and, on success, fill
 * "categories"; showCategories then copies that full list into tableData, the rows on screen,
 * which the search narrows. loading_ keeps two category loads from overlapping, while
 * storeInfoFailed_ and allowLoadingOFContentsOfViewAppear tell a later appearance or pull which
 * stage to repeat. The background picture loads on its own queue and touches the screen only from
 * the main loop.
 */
#include "features/shop/ProductViewController.h"

#include <set>

#include "features/shop/ProductDetailViewController.h"
#include "features/shop/ReviewOrderViewController.h"
#include "features/shop/SearchBar.h"
#include "features/shop/ShopCartButton.h"
#include "features/shop/ShopState.h"
#include "features/shop/Utils.h"
#include "framework/content/StringsBundle.h"
#include "framework/helpers/Commons.h"
#include "framework/helpers/MyBase64Decoder.h"
#include "framework/screens/ListRows.h"
#include "framework/screens/LoadFailureNotice.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

namespace {

// Without a root controller the answer is false, so the list layout is used. In the grid layout
// the appearance methods below skip the search bar, the cart button and the reload.
bool shopGridLayout() {
  auto root = rootController();
  return root && root->isPremiumDeisgn;
}

}  // namespace

// The tab id has to be set before the view loads, because viewDidLoad already sends it with the
// store request. Both layout names lead to the same builder, which takes its size from the screen.
void ProductViewController::registerClass() {
  TabScreenRegistry::add<ProductViewController>([](ProductViewController& screen, const TabScreenRegistry::Tab& tab) {
    screen.tab_id = static_cast<int>(tab.tab_id());
    screen.imageToLoad = tab.root.imageToLoad;
  });
  auto& layouts = platform::LayoutRegistry::shared();
  layouts.add("ProductViewController", loadInterfaceFile);
  layouts.add("ProductViewController-iPad", loadInterfaceFile);
}

// Builds the view in code and hands the two parts to the screen that owns it. An owner of another
// class still gets the view, but nothing is stored for it.
std::shared_ptr<platform::View> ProductViewController::loadInterfaceFile(platform::Responder& owner) {
  auto view = std::make_shared<platform::View>(platform::Screen::main().applicationFrame());
  auto* screen = dynamic_cast<ProductViewController*>(&owner);
  auto background = std::make_shared<platform::ImageView>(view->bounds());
  background->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  background->contentMode = platform::ContentMode::ScaleAspectFill;
  view->addSubview(background);
  // Added after the background, so it lies on top of it. It starts below a strip as high as the
  // search bar, which childViewWillAppear fills later.
  auto table = std::make_shared<platform::TableView>(
      platform::Rect(0, SearchBar::kHeight, view->bounds().width(), view->bounds().height() - SearchBar::kHeight),
      platform::TableViewStyle::Plain);
  table->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(table);
  if (screen) {
    screen->shopBackgroundView = background;
    screen->masterTableView = table;
  }
  return view;
}

void ProductViewController::loadView() { PullToRefreshTableViewController::loadView(); }

void ProductViewController::viewDidLoad() {
  PullToRefreshTableViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  loading_ = false;
  // Stays false until the store information has come; before that there is no telling which back
  // end to ask.
  allowLoadingOFContentsOfViewAppear = false;
  // A service set before the view loads is kept.
  if (!service) service = std::make_shared<ProductStoreService>();
  requestStoreInfo();
}

void ProductViewController::requestStoreInfo() {
  // Cleared before the request goes out, so an appearance or a pull while it is under way does not
  // send a second one.
  storeInfoFailed_ = false;
  service->getStoreInfo(sharedAs<GetStoreInfoDelegate>(), tab_id);
}

void ProductViewController::viewWillAppear(bool animated) {
  PullToRefreshTableViewController::viewWillAppear(animated);
  if (!shopGridLayout()) childViewWillAppear(animated);
}

void ProductViewController::viewDidAppear(bool animated) {
  PullToRefreshTableViewController::viewDidAppear(animated);
  if (!shopGridLayout()) childViewDidAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

// Runs on each appearance in the list layout, but creates the search bar just once; later runs
// only reset its options.
void ProductViewController::childViewWillAppear(bool) {
  auto root = view();
  root->backgroundColor = oddRowColour;
  // A clear table lets the background picture behind it show through.
  if (masterTableView) masterTableView->backgroundColor = platform::Color::clear();
  if (!mySearchBar) {
    mySearchBar = SearchBar::createSearchBarWithOwner(*this);
    if (mySearchBar) {
      mySearchBar->setDelegate(sharedAs<platform::SearchBarDelegate>());
      mySearchBar->setFrame(platform::Rect(0, 0, root->bounds().width(), SearchBar::kHeight));
      root->addSubview(mySearchBar);
    }
  }
  if (mySearchBar) {
    mySearchBar->textField()->autocorrection = false;
    mySearchBar->textField()->autocapitalizationType = platform::TextAutocapitalizationType::None;
    mySearchBar->showsCancelButton = false;
  }
}

// The cart button is made anew each time, which also refreshes itemsInCart after a visit to other
// screens. Then one of three steps follows: categories already here are redrawn, a known store
// without categories loads them again, and failed store information is asked for again. While the
// first request is still open none of these applies.
void ProductViewController::childViewDidAppear(bool) {
  cartButton();
  if (categories) {
    if (masterTableView) masterTableView->reloadData();
  } else if (allowLoadingOFContentsOfViewAppear) {
    loadCatagories();
  } else if (storeInfoFailed_) {
    requestStoreInfo();
  }
}

// --- store information

void ProductViewController::getStoreInfoDidFinish(GetStoreInfo&, const std::optional<std::vector<Store>>& stores,
                                                  const std::optional<PaymentGateways>& gateways,
                                                  const std::optional<platform::Error>& error,
                                                  const std::string& background, const std::string& customButton) {
  if (error) {
    storeInfoFailed_ = true;
    // The pull header is waiting for an end, and with no category load to follow, nothing else
    // would give it one.
    if (refreshingDownloadData) doneLoadingTableViewData();
    Utils::ShowErrorDialogWithError(*error, localizedString("Comment"));
    return;
  }
  // Has to be filled before loadCatagories, which picks the back end from this state.
  auto& state = ShopState::forTab(tab_id);
  state.storeInfo = stores.value_or(std::vector<Store>{});
  state.paymentGatewayInfo = gateways.value_or(PaymentGateways{});
  loadCatagories();
  if (!background.empty()) loadImage(background);
  if (!customButton.empty()) {
    // Text that does not decode, or bytes that are no picture, leave the earlier button picture in
    // place.
    if (auto bytes = MyBase64Decoder::dataWithBase64EncodedString(customButton))
      if (auto image = platform::Image::fromData(*bytes)) buttonImage = image->stretchable(12, 0);
  }
  // From here on an appearance or a pull goes straight to the categories and does not ask for the
  // store information again.
  allowLoadingOFContentsOfViewAppear = true;
}

// --- categories

void ProductViewController::loadCatagories() {
  // One load at a time. The back ends' callbacks clear the flag through stopIndicator, so a new
  // callback has to call it too, or no later load would start.
  if (loading_) return;
  loading_ = true;
  auto self = std::static_pointer_cast<ProductViewController>(shared_from_this());
  // A pull to refresh sets dontShowProgress_, so its load runs without the overlay.
  if (!dontShowProgress_ && !activityController)
    activityController =
        ISActivityOverlayController::presentActivityOverVCWithProgressBar(self, localizedString("Loading Categories.."));
  auto store = ShopState::forTab(tab_id).firstStore();
  if (!store) {
    // This also clears loading_, which is why the flag is set again at the end of this block.
    stopIndicator();
    catagoriesHeaderLabel = localizedString("No Categories Available");
    if (masterTableView) masterTableView->reloadData();
    doneLoadingTableViewData();
    // Asked of the own store below, which ends this load.
    loading_ = true;
  }
  // Names are compared exactly, so "shopify" in lower case would not match. An empty or unknown
  // name, like no store at all, ends in the last branch and asks the own store.
  const std::string backEnd = store ? store->EnabledStore : "";
  if (backEnd == "Shopify") {
    // The member keeps the client alive while it works; its callbacks let it go. The tab and the
    // delegate are set before the request starts.
    shopify_ = std::make_shared<LLStoreWrapper>();
    shopify_->tab_id = tab_id;
    shopify_->delegate = sharedAs<LLStoreDelegate>();
    shopify_->getProducts();
  } else if (backEnd == "Volusion") {
    volusion_ = std::make_shared<VolusionCategory>();
    volusion_->tab_id = tab_id;
    volusion_->delegate = sharedAs<VolusionCategoryDelegate>();
    // Null when the load runs without an overlay, as after a pull.
    volusion_->progressView = activityController ? activityController->progressBar : nullptr;
    volusion_->getVolusionCategories();
  } else if (backEnd == "Magento") {
    magento_ = std::make_shared<MagentoCategory>();
    magento_->delegate = sharedAs<MagentoCategoryDelegate>();
    magento_->getMagentoCategories(tab_id);
  } else {
    service->getCategoryInvocation(sharedAs<GetCategoryDelegate>(), tab_id);
  }
}

void ProductViewController::refreshView() { loadCatagories(); }

// Ends the busy state whether or not an overlay was shown. The callbacks call it first, before
// they show an alert or rows.
void ProductViewController::stopIndicator() {
  if (activityController) activityController->dismissActivity();
  activityController.reset();
  loading_ = false;
}

// The common end of success and failure: it redraws the rows and closes the pull header.
void ProductViewController::endLoad() {
  if (masterTableView) masterTableView->reloadData();
  doneLoadingTableViewData();
}

// Expects "categories" to be set already. Text still in the search bar is applied again, so a
// refresh does not undo a search.
void ProductViewController::showCategories() {
  tableData = categories.value_or(std::vector<Category>{});
  if (mySearchBar && !mySearchBar->text().empty()) filterCategories(mySearchBar->text());
  endLoad();
}

void ProductViewController::getCategoryDidFinish(GetCategoryInvocation&, const std::optional<std::vector<Category>>& list,
                                                 const std::optional<platform::Error>& error) {
  stopIndicator();
  // The earlier categories stay, so the old rows remain on screen. If there were none, the next
  // appearance tries again.
  if (error) {
    Utils::ShowErrorDialogWithError(*error, localizedString("Comment"));
    endLoad();
    return;
  }
  catagoriesHeaderLabel = localizedString(!list || list->empty() ? "No Categories Available" : "Available Categories");
  // A missing list is stored as an empty one, which counts as loaded; later appearances redraw it
  // and do not ask again.
  categories = list.value_or(std::vector<Category>{});
  showCategories();
}

void ProductViewController::storeWrapperFinishedGettingProducts(LLStoreWrapper&,
                                                                const std::optional<platform::Value>& products) {
  stopIndicator();
  shopify_.reset();
  // Shopify delivers products here, not categories, so the categories are the distinct product
  // types in the order they first appear. Products of the types Tea, Coffee and Tea give two rows,
  // Tea and Coffee. The category id stays empty.
  std::vector<Category> types;
  std::set<std::string> seen;
  if (products && products->is_array())
    for (const auto& product : *products) {
      std::string type = shopFieldText(product, "product_type");
      if (!seen.insert(type).second) continue;
      types.push_back(Category{"", type});
    }
  // An answer that is missing or not an array also ends up here, as an empty list.
  categories = types;
  showCategories();
}

void ProductViewController::storeWrapperFailedGettingProducts(LLStoreWrapper&, const std::optional<platform::Value>&) {
  // "categories" is left alone on failure, so rows from an earlier load stay.
  stopIndicator();
  shopify_.reset();
  Utils::ShowErrorDialogWithErrorMsg(localizedString("Failed to load categories. Please try again later"),
                                     localizedString("Comment"), nullptr, "OK", std::nullopt);
  endLoad();
}

void ProductViewController::getVolusionInfoDidFinish(const std::vector<Category>& list) {
  stopIndicator();
  volusion_.reset();
  categories = list;
  showCategories();
}

// The client has shown its own alert.
void ProductViewController::getVolusionInfoDidFail() {
  // Without an alert from here, just the load is ended; the rows already shown stay.
  stopIndicator();
  volusion_.reset();
  endLoad();
}

void ProductViewController::getMagentoInfoDidFinish(const std::vector<Category>& list) {
  stopIndicator();
  magento_.reset();
  categories = list;
  showCategories();
}

void ProductViewController::getMagentoInfoDidFail() {
  stopIndicator();
  magento_.reset();
  endLoad();
}

// --- pull to refresh

void ProductViewController::refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView&) {
  refreshingDownloadData = true;
  dontShowProgress_ = true;
  // While the first store request is still open nothing new is sent. Its answer closes the header,
  // either through the error branch or at the end of the category load it starts.
  if (storeInfoFailed_ || !allowLoadingOFContentsOfViewAppear) {
    if (storeInfoFailed_) requestStoreInfo();
    return;
  }
  // The load already running closes the header when it reaches endLoad.
  if (loading_) return;
  refreshView();
}

bool ProductViewController::refreshHeaderDataSourceIsLoading(PullToRefreshHeaderView&) { return loading_; }

// --- search

std::string ProductViewController::capitalised(const std::string& text) {
  // Brings a text to one form for comparing: the first letter of each word large, the rest small,
  // so "gREEN tea" becomes "Green Tea".
  std::string out = text;
  bool start = true;
  for (auto& c : out) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes of UTF-8 text.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      start = true;
      continue;
    }
    // Bytes of 0x80 and above pass unchanged, so a multi-byte letter is never broken up. It still
    // counts as the start of its word: in "éCLAIR" the C becomes small.
    if (u < 0x80) c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = false;
  }
  return out;
}

// Keeps the categories whose name starts with the text, whatever the case. "gr" becomes "Gr" and
// finds "green tea", but not "Iced Green Tea". A category without a name matches any text.
void ProductViewController::filterCategories(const std::string& text) {
  // Each change starts from nothing: a text emptied shows no rows until Cancel.
  tableData.clear();
  const auto& all = categories ? *categories : std::vector<Category>{};
  if (text.empty()) return;
  const std::string wanted = capitalised(text);
  for (const auto& category : all)
    if (category.catName.empty() || capitalised(category.catName).rfind(wanted, 0) == 0) tableData.push_back(category);
}

void ProductViewController::textDidChange(platform::SearchBar& bar, const std::string& searchText) {
  filterCategories(searchText);
  if (masterTableView) masterTableView->reloadData();
  // Under the list's heading, where the rows would start.
  double top = bar.frame().maxY();
  // The view is asked for only once it is loaded. Taking the larger value keeps the notice below
  // the search bar even when the table is scrolled and its heading lies higher.
  if (masterTableView && isViewLoaded())
    top = std::max(top, masterTableView->convertRect(masterTableView->rectForHeaderInSection(0), view().get()).maxY());
  // An emptied text also shows no rows, but that is not a failed search, so the notice is hidden.
  sayWhenNothingMatches(*this, !searchText.empty() && tableData.empty(), kNoCategoryMatches, top);
}

void ProductViewController::sayWhenNothingMatches(platform::ViewController& screen, bool nothing, const char* text,
                                                  double top) {
  // Asking for the view could load it, which a notice should not cause.
  if (!screen.isViewLoaded()) return;
  if (nothing)
    EmptyListNotice::show(*screen.view(), text, top);
  else
    EmptyListNotice::hide(*screen.view());
}

void ProductViewController::searchBarTextDidBeginEditing(platform::SearchBar& bar) {
  bar.showsCancelButton = true;
  bar.textField()->autocorrection = false;
  bar.setNeedsLayout();
}

void ProductViewController::searchBarCancelButtonClicked(platform::SearchBar& bar) {
  sayWhenNothingMatches(*this, false, kNoCategoryMatches, 0);
  // The full list is put back directly, because the filter takes an empty text to mean no rows.
  tableData = categories.value_or(std::vector<Category>{});
  if (masterTableView) masterTableView->reloadData();
  bar.resignFirstResponder();
  bar.setText("");
}

void ProductViewController::searchBarSearchButtonClicked(platform::SearchBar& bar) { bar.resignFirstResponder(); }

// --- table

int ProductViewController::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int ProductViewController::numberOfRowsInSection(platform::TableView&, int) {
  // No rows before the first load has finished, whatever tableData holds.
  return categories ? static_cast<int>(tableData.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> ProductViewController::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                                     platform::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCell("Cell");
  if (!cell) {
    cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "Cell");
    auto back = std::make_shared<platform::View>(cell->bounds());
    // Set when the cell is created and kept on reuse; the row below gives just the colour.
    back->alpha = imageToLoad ? 0.5 : 0.7;
    cell->setBackgroundView(back);
    cell->textLabel()->alpha = 0.7;
  }
  // Rows count from 0, so index 1 is the second row a reader sees and takes the colours named
  // "even". They are set on each call, since a reused cell may come from a row of the other kind.
  const bool odd = indexPath.row % 2 == 1;
  const platform::Color colour = odd ? evenRowColour : oddRowColour;
  if (cell->backgroundView()) cell->backgroundView()->backgroundColor = colour;
  cell->textLabel()->backgroundColor = colour;
  if (static_cast<std::size_t>(indexPath.row) < tableData.size())
    cell->textLabel()->text = tableData[static_cast<std::size_t>(indexPath.row)].catName;
  if (useTextColours) cell->textLabel()->textColor = odd ? evenRowTextColour : oddRowTextColour;
  cell->accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  return cell;
}

std::shared_ptr<platform::View> ProductViewController::viewForHeaderInSection(platform::TableView& tableView, int) {
  platform::Value settings = platform::UserDefaults::standard().objectForKey("settings");
  // A heading needs both a text, which a load sets, and a bar colour in the app's settings.
  if (!catagoriesHeaderLabel || !platform::isNonEmptyString(settings, "SectionBarColor")) return nullptr;
  double width = tableView.bounds().width();
  auto bar = std::make_shared<platform::View>(platform::Rect(0, 0, width, 22));
  // A colour that cannot be read leaves the bar clear instead of dropping the heading.
  bar->backgroundColor = Commons::colorWithHexString(platform::stringValue(settings, "SectionBarColor"), 1.0)
                             .value_or(platform::Color::clear());
  auto label = std::make_shared<platform::Label>(platform::Rect(10, 3, width - 10, 18));
  label->backgroundColor = platform::Color::clear();
  label->text = *catagoriesHeaderLabel;
  if (auto colour = Commons::colorWithHexString(platform::stringValue(settings, "SectionBarTextColor"), 0.75))
    label->textColor = *colour;
  bar->addSubview(label);
  return bar;
}

std::optional<double> ProductViewController::heightForHeaderInSection(platform::TableView& tableView, int section) {
  // Asks the method above, so that height and heading agree: 22 is the height of the bar built
  // there, and no heading means 0.
  return viewForHeaderInSection(tableView, section) ? std::optional<double>(22) : std::optional<double>(0);
}

void ProductViewController::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  performSelection(indexPath);
}

void ProductViewController::performSelection(platform::IndexPath indexPath) {
  // The index is checked here as well, because the rows can change between drawing and selection.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= tableData.size()) return;
  // A copy, so the category stays valid if opening the next screen changes tableData.
  const Category category = tableData[static_cast<std::size_t>(indexPath.row)];
  auto list = ProductDetailViewController::productDetailViewControllerWithOwner(
      category, service, tab_id, shopBackgroundView ? shopBackgroundView->image : nullptr, buttonImage);
  list->setTitle(category.catName);
  listings::openScreen(*this, list);
  // These follow openScreen, so whatever opening sets, this screen's values are the last ones
  // written.
  list->takeRowColours(*this);
  list->useAlternatingBackgroundColours = useAlternatingBackgroundColours;
  list->useTextColours = useTextColours;
  list->imageToLoad = imageToLoad;
}

// --- cart

void ProductViewController::cartButton() {
  // The action is kept for a later tap, so it holds the screen weakly. A tap after the screen is
  // gone does nothing.
  std::weak_ptr<ProductViewController> weak = std::static_pointer_cast<ProductViewController>(shared_from_this());
  itemsInCart = ShopCartButton::cartButton(*this, tab_id, [weak] {
    if (auto self = weak.lock()) self->openCart();
  });
}

void ProductViewController::openCart() {
  // This is the count from the last cartButton call, not a fresh look into the cart.
  if (itemsInCart < 1) {
    ShopCartButton::showEmptyCartAlert();
    return;
  }
  ReviewOrderViewController::open(*this, tab_id, shopBackgroundView ? shopBackgroundView->image : nullptr, buttonImage);
}

// --- background picture

void ProductViewController::loadImage(const std::string& address) {
  // Illegal characters are encoded first, so that an address with a space can still be parsed.
  // Addresses other than http and https are dropped without a message.
  auto parsed = platform::Url::parse(platform::encodeIllegalCharacters(address));
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return;
  if (!backgroundQueue_) backgroundQueue_ = std::make_shared<platform::OperationQueue>();
  std::weak_ptr<ProductViewController> weak = std::static_pointer_cast<ProductViewController>(shared_from_this());
  std::string url = parsed->text;
  // The block gets a copy of the address and a weak pointer, so it neither reads the screen from
  // the worker nor keeps it alive through a slow download.
  backgroundQueue_->addOperationWithBlock([weak, url] {
    platform::UrlRequest request;
    request.url = url;
    // 10 * 1024 * 1024 = 10485760 bytes at most.
    request.maxBodyBytes = 10ull * 1024 * 1024;
    // Blocks for up to 60 seconds, which is why it runs on the queue and not on the main loop.
    auto result = platform::UrlConnection::sendSynchronousRequest(request, platform::Duration(60.0));
    platform::Data data;
    // On failure the data stays empty and is posted all the same; imageLoaded then ignores it.
    if (!result.error && result.response && platform::isSuccessStatus(result.response->statusCode)) data = result.data;
    // The weak pointer is locked only on the main loop. Locked on the worker, it could become the
    // last owner and destroy the screen there.
    platform::RunLoop::main().post([weak, data] {
      auto self = weak.lock();
      if (!self) return;
      if (self->masterTableView) {
        auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 10));
        footer->backgroundColor = platform::Color::clear();
        self->masterTableView->setTableFooterView(footer);
      }
      self->imageLoaded(data);
    });
  });
}

void ProductViewController::imageLoaded(const platform::Data& data) {
  auto image = data.empty() ? nullptr : platform::Image::fromData(data);
  // Empty or unreadable data leaves the earlier picture where it is.
  if (!image) return;
  if (shopBackgroundView) shopBackgroundView->image = image;
  // Stored before the notification goes out, so an observer that reads the state finds the new
  // picture.
  ShopState::forTab(tab_id).backgroundImage = image;
  platform::NotificationCenter::defaultCenter().post(kloadBackground, this);
}

}  // namespace zv
