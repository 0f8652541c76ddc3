/*
 * Drives the shop tab and its order review against a local server: a test writes the replies the
 * server is to give, opens the tab, then reads rows, labels, alerts and golden trees. Replies must
 * be in place before the tab opens, because opening asks for the store information and then for
 * the categories of the back end it names. The first fixture class holds the server mounts and
 * reply builders; the second adds a filled cart and the tap that leads to the review. Settings,
 * alerts, the cart and the Volusion export are shared by the process, so tests and loop rounds
 * clear them where a count depends on it.
 */
#include "features/shop/ProductViewController.h"

#include <gtest/gtest.h>

#include "features/shop/CartStore.h"
#include "features/shop/ReviewOrderViewController.h"
#include "features/shop/SearchBar.h"
#include "features/shop/ShopState.h"
#include "features/shop/TransactionVC.h"
#include "features/shop/VolusionCatalog.h"
#include "features/shop/testing/ShopTabs.h"
#include "framework/store/ObjectStore.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TabBarController.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The stores and gateways are spliced in as raw JSON and must be whole arrays, while the tax goes
// between quotes and so arrives as a string, "10" and not 10.
std::string storeInfoReply(const std::string& stores, const std::string& gateways = "[]", const std::string& tax = "10") {
  return R"({"status":{"id":200},"response":{"Stores":)" + stores + R"(,"PaymentGateways":)" + gateways +
         R"(,"tax":")" + tax + R"("}})";
}
const char* const kOwnStore = R"([{"store_name":""}])";
// The gateway's name becomes its key in paymentGatewayInfo, and its currency_sign is what the
// review puts before amounts, as in "$8.00".
const char* const kDollarGateway = R"([{"pgateway_name":"PayPal","pgateway_applicationID":"APP-1","currency_sign":"$"}])";

class ShopTabScreen : public zvtest::ShopTabs {
 protected:
  // The base SetUp comes first, since the mounts use its server and fixtures directory. Both
  // imitated back ends live on that same server, so a store record reaches them through
  // standInHost().
  void SetUp() override {
    ShopTabs::SetUp();
    server->mount("/admin", fixtures.path() / "imitations" / "shopify" / "admin");
    server->mount("/net", fixtures.path() / "imitations" / "volusion" / "net");
    platform::UserDefaults::standard().setObject("settings", Value{{"SectionBarColor", "1F5C63"},
                                                                   {"SectionBarTextColor", "F2E3B3"}});
  }
  // Alerts and the export are static state that would outlive the test. Several tests expect
  // exactly one visible alert, so one left over here would fail the next of them.
  void TearDown() override {
    platform::AlertView::discardAll();
    VolusionExport::reset();
    ShopTabs::TearDown();
  }
  // The file name carries the query: a request for tab 7 is answered from
  // "cart_get_category@tab_id=7.json". The reply key is spelled "Catagories", and the list is raw
  // JSON.
  void ownCategories(const std::string& list, int tab = 7) {
    writeFixture("cart_get_category@tab_id=" + std::to_string(tab) + ".json",
                 R"({"status":{"id":200},"response":{"Catagories":)" + list + "}}");
  }
  // An address with a port passes StoreHost's check, which allows digits, dots and a port up to
  // 65535, so the clients reach this server over https like an outside store.
  std::string standInHost() const { return "127.0.0.1:" + std::to_string(server->httpsPort()); }

  // The tab shown, its categories loaded.
  std::shared_ptr<ProductViewController> open(int tab = 7) {
    // EXPECT rather than ASSERT, because an ASSERT can only stand in a function that returns void.
    // A caller that must not go on with a null shop checks it again.
    auto shop = openShop(tab);
    EXPECT_TRUE(shop);
    return shop;
  }
  // Reads tableData, the rows left after any search, rather than the drawn cells. A category
  // without a name gives an empty string, so it still counts as a row.
  static std::vector<std::string> rowTexts(const ProductViewController& shop) {
    std::vector<std::string> names;
    for (const auto& c : shop.tableData) names.push_back(c.catName);
    return names;
  }
};

TEST_F(ShopTabScreen, TheOwnStoresCategoriesListUnderTheirHeaderWithTheCartButton) {
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, kDollarGateway));
  ownCategories(R"([{"catid":"1","catname":"Rope and Twine"},{"catid":"2","catname":"Lanterns"}])");
  auto shop = open();
  EXPECT_EQ(rowTexts(*shop), (std::vector<std::string>{"Rope and Twine", "Lanterns"}));
  EXPECT_EQ(ShopState::forTab(7).storeInfo.size(), 1u);
  EXPECT_EQ(ShopState::forTab(7).paymentGatewayInfo.count("PayPal"), 1u);
  // No activity controller means the loading overlay has gone.
  EXPECT_FALSE(shop->activityController);
  EXPECT_GOLDEN(tree(), "shop-tab-own-store");
}

TEST_F(ShopTabScreen, TheFirstStoreRecordChoosesTheBackEndAndNoneMeansTheOwnStore) {
  // Five products of three types. The expected rows are Shoes, Hats, Bags: each type once, in the
  // order it first appears.
  zvtest::writeFile(fixtures.path() / "imitations" / "shopify" / "admin" / "products.json",
                    R"({"products":[{"product_type":"Shoes"},{"product_type":"Hats"},{"product_type":"Shoes"},
                       {"product_type":"Bags"},{"product_type":"Hats"}]})");
  // The file name repeats the query with the record's api_key K and api_secret P. The slash in
  // EDI_Name stays as %2F, since a plain one would split the file's path.
  zvtest::writeFile(fixtures.path() / "imitations" / "volusion" / "net" /
                        "WebService@Login=K&EncryptedPassword=P&EDI_Name=Generic%2Fall_Products.xml",
                    "<xmldata><Product><Categories><Category><CategoryID>3</CategoryID><CategoryName>Gifts"
                    "</CategoryName></Category></Categories></Product></xmldata>");
  writeFixture("cart_magento_category@tab_id=7.xml",
               std::string("<Categories><category><categoryID>5</categoryID><categoryName>Boots</categoryName>"
                           "</category></Categories>"));
  // The own list is there in all the cases, so a row "Own" proves that the tab fell back to its
  // own store, while an outside store's rows prove that it did not.
  ownCategories(R"([{"catid":"1","catname":"Own"}])");
  const std::string host = standInHost();
  struct Case {
    const char* name;
    std::string stores;
    std::vector<std::string> rows;
  };
  // "magento-first" has two records and shows only the Magento row, so the second record is
  // ignored. "lower-case" shows that the name is compared exactly: "shopify" is not "Shopify" and
  // gets the own store, as does an empty list.
  const Case cases[] = {
      {"shopify", R"([{"store_name":"Shopify","api_key":"K","api_secret":"P","base_domain":")" + host + R"("}])",
       {"Shoes", "Hats", "Bags"}},
      {"volusion", R"([{"store_name":"Volusion","api_key":"K","api_secret":"P","base_domain":")" + host + R"("}])",
       {"Gifts"}},
      {"magento-first", R"([{"store_name":"Magento"},{"store_name":"Shopify"}])", {"Boots"}},
      {"lower-case", R"([{"store_name":"shopify"}])", {"Own"}},
      {"no-record", "[]", {"Own"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the store reply changes between rounds, and a new tab is opened to read it. The
    // category fixtures stay the same.
    writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(c.stores));
    auto shop = open();
    EXPECT_EQ(rowTexts(*shop), c.rows);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  }
}

TEST_F(ShopTabScreen, SearchKeepsCapitalisedPrefixesAndAnEmptyTextShowsNoneUntilCancel) {
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore));
  // Four categories, the last without a name. "Red Shoes" contains the search text but does not
  // begin with it, so it must drop out.
  ownCategories(R"([{"catname":"Shoes"},{"catname":"shirts"},{"catname":"Red Shoes"},{"catid":"9"}])");
  auto shop = open();
  ASSERT_TRUE(shop->mySearchBar);
  ASSERT_TRUE(driver.tapView(shop->mySearchBar->textField()));
  ASSERT_TRUE(driver.type("sh"));
  // Case does not matter, so "sh" keeps "Shoes" and "shirts". The nameless row stays too, as an
  // empty string.
  EXPECT_EQ(rowTexts(*shop), (std::vector<std::string>{"Shoes", "shirts", ""}));
  // Typing adds to what is there, so the search is now "shi": "Shoes" goes, "shirts" and the
  // nameless row remain.
  ASSERT_TRUE(driver.type("i"));
  EXPECT_EQ(rowTexts(*shop), (std::vector<std::string>{"shirts", ""}));
  ASSERT_TRUE(driver.clearText());
  EXPECT_TRUE(rowTexts(*shop).empty()) << "an emptied search shows nothing until Cancel";
  ASSERT_TRUE(driver.tap("Cancel"));
  // Cancel brings back the full list of four, including "Red Shoes" and the nameless row.
  EXPECT_EQ(rowTexts(*shop).size(), 4u);
}

TEST_F(ShopTabScreen, ASearchThatMatchesNothingSaysSo) {
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore));
  // Every category has a name here. A nameless one would stay through the search, as in the test
  // before, and the list could not become empty.
  ownCategories(R"([{"catname":"Shoes"},{"catname":"shirts"}])");
  auto shop = open();
  ASSERT_TRUE(driver.tapView(shop->mySearchBar->textField()));
  ASSERT_TRUE(driver.type("zz"));
  EXPECT_TRUE(rowTexts(*shop).empty());
  EXPECT_TRUE(driver.findText("No categories match your search."));
  EXPECT_GOLDEN(tree(), "shop-search-no-match");
  ASSERT_TRUE(driver.clearText());
  EXPECT_FALSE(driver.findText("No categories match your search.")) << "no search, nothing to say";
  // A search after an empty result starts from the full list again, so "s" finds both rows
  // although "zz" had left none.
  ASSERT_TRUE(driver.type("s"));
  EXPECT_EQ(rowTexts(*shop), (std::vector<std::string>{"Shoes", "shirts"}));
  EXPECT_FALSE(driver.findText("No categories match your search."));
}

TEST_F(ShopTabScreen, AFailingBackEndEndsTheOverlayWithOneAlertAndAPullAsksAgain) {
  const std::string shopify =
      R"([{"store_name":"Shopify","api_key":"K","api_secret":"P","base_domain":")" + standInHost() + R"("}])";
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(shopify));
  // The store information arrives well and the fault hits only the product request, so this half
  // tests a failing back end and the next half failing store information.
  server->setFault("/admin/products.json", zvserver::Fault::httpStatus(500));
  auto shop = open();
  EXPECT_FALSE(shop->loading_);
  EXPECT_FALSE(shop->activityController);
  EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  // Cleared so that the single alert expected below can only come from the second failure.
  platform::AlertView::discardAll();

  // A failed store information is asked again when the screen shows again.
  server->setFault("/iphone/cart_get_stores.php", zvserver::Fault::httpStatus(503));
  // Shown without open(), and the failure is awaited through its flag. Tab 8 is used so that
  // nothing tab 7 has published can help it.
  auto failing = show<ProductViewController>(tabDescriptor("ProductViewController", "Chandlery", 8));
  ASSERT_TRUE(failing);
  ASSERT_TRUE(runUntil([&] { return failing->storeInfoFailed_; }));
  EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  // The fault goes and tab 8's replies are written before the screen appears again, since
  // appearing is what sends the second request.
  server->clearFaults();
  writeFixture("cart_get_stores@tab_id=8.json", storeInfoReply(kOwnStore));
  ownCategories(R"([{"catname":"Back"}])", 8);
  // Called directly to stand for the screen coming back. The wait on categories then proves that
  // the store information was asked for again, as tab 8 had none from the first try.
  failing->viewDidAppear(false);
  ASSERT_TRUE(runUntil([&] { return failing->categories.has_value(); }));
  EXPECT_EQ(rowTexts(*failing), (std::vector<std::string>{"Back"}));
}

// An export declaring nested entities (a kilobyte that grows to megabytes
// when read) is no export; one past the size cap is a failed download.
// Either ends the overlay with its alert instead of freezing the tab.
TEST_F(ShopTabScreen, AVolusionExportWithEntitiesOrPastItsCapEndsInAnAlert) {
  // Level e0 is 8 characters and each further level is ten copies of the one below, so e6 would
  // expand to 8 x 10^6, eight million characters.
  std::string entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE xmldata [\n<!ENTITY e0 \"lol lol \">\n";
  for (int level = 1; level <= 6; ++level)
    entities += "<!ENTITY e" + std::to_string(level) + " \"" + [&] {
      std::string refs;
      for (int i = 0; i < 10; ++i) refs += "&e" + std::to_string(level - 1) + ";";
      return refs;
    }() + "\">\n";
  // One reference to e6 is enough to start the whole expansion. The rest is a well-formed export,
  // so the entities alone are what makes it unusable.
  entities += "]>\n<xmldata><Product><Categories><Category><CategoryID>3</CategoryID><CategoryName>&e6;"
              "</CategoryName></Category></Categories></Product></xmldata>";
  // Keeps the file itself tiny, so the first case cannot end because of the size cap.
  ASSERT_LT(entities.size(), 1200u);
  const auto exportFile = fixtures.path() / "imitations" / "volusion" / "net" /
                          "WebService@Login=K&EncryptedPassword=P&EDI_Name=Generic%2Fall_Products.xml";
  writeFixture("cart_get_stores@tab_id=7.json",
               storeInfoReply(R"([{"store_name":"Volusion","api_key":"K","api_secret":"P","base_domain":")" +
                              standInHost() + R"("}])"));
  struct Case {
    const char* name;
    std::string body;
    std::optional<zvserver::Fault> fault;
    const char* title;
    const char* message;
  };
  // The two cases end in different alerts. The entities download well and then count as no data,
  // while the oversized reply is a failed download. The second body holds a valid category, so
  // only its size can be the reason it fails.
  const Case cases[] = {
      {"entities", entities, std::nullopt, "Alert!", "Sorry, there's no data found about any product"},
      {"past the cap", "<xmldata><Product><Categories><Category><CategoryName>Gifts</CategoryName></Category>"
                       "</Categories></Product></xmldata>",
       zvserver::Fault::oversized(VolusionExport::kMaxExportBytes), "Error:",
       "There was an error getting Categories please try again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::writeFile(exportFile, c.body);
    // The faults are cleared before each round and set only where the case has one, so the order
    // of the cases does not matter.
    server->clearFaults();
    if (c.fault) server->setFault("/net/WebService.aspx", *c.fault);
    auto shop = open();
    EXPECT_EQ(rowTexts(*shop), std::vector<std::string>{});
    EXPECT_FALSE(shop->activityController);
    auto alerts = platform::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title, c.title);
    EXPECT_EQ(alerts[0]->message, c.message);
    // Both are cleared in each round: the next one again expects exactly one alert, and must not
    // begin with export state from this one.
    platform::AlertView::discardAll();
    VolusionExport::reset();
  }
}

// A byte now and then never trips the idle time-out; the export's deadline,
// on the run loop's clock, ends the wait with the client's alert.
TEST_F(ShopTabScreen, ATricklingVolusionExportEndsAtItsDeadlineWithAnAlert) {
  using namespace std::chrono_literals;
  writeFixture("cart_get_stores@tab_id=7.json",
               storeInfoReply(R"([{"store_name":"Volusion","api_key":"K","api_secret":"P","base_domain":")" +
                              standInHost() + R"("}])"));
  zvtest::writeFile(fixtures.path() / "imitations" / "volusion" / "net" /
                        "WebService@Login=K&EncryptedPassword=P&EDI_Name=Generic%2Fall_Products.xml",
                    "<xmldata><Product><Categories><Category><CategoryName>Gifts</CategoryName></Category>"
                    "</Categories></Product></xmldata>");
  server->setFault("/net/WebService.aspx", zvserver::Fault::trickle(200ms));
  // Shown without open(), because the categories do not arrive before the deadline and the test
  // has to look at the screen while it is still loading.
  auto shop = show<ProductViewController>(tabDescriptor("ProductViewController", "Chandlery", 7));
  ASSERT_TRUE(shop);
  // The clock may move only once the request has reached the server. Advanced earlier, the time
  // would pass before the wait under test had begun.
  ASSERT_TRUE(runUntil([&] { return !server->requestsTo("/net/WebService.aspx").empty(); }));
  // Stops one second short of the deadline, where the tab must still be loading without an alert.
  // The last second is then advanced alone, which pins the moment to kDeadline.
  platform::RunLoop::main().advance(VolusionExport::kDeadline - platform::Duration(1.0));
  EXPECT_TRUE(shop->loading_);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  platform::RunLoop::main().advance(platform::Duration(1.0));
  // The alert is waited for rather than read at once, since the failure may need further turns of
  // the run loop to reach the screen.
  ASSERT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->message, "There was an error getting Categories please try again.");
  EXPECT_EQ(rowTexts(*shop), std::vector<std::string>{});
}

TEST_F(ShopTabScreen, InTheGridLayoutTheContainerTakesTheProductsAndTheCompletedScreenClosesIt) {
  // The grid layout is set before the tab opens, so that the shop sends its next screen to the
  // shell's container instead of the navigation stack.
  shell->grid = true;
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, kDollarGateway));
  ownCategories(R"([{"catid":"1","catname":"Rope and Twine"}])");
  writeFixture("cart_get_product@tab_id=7&cat_id=1.json",
               std::string(R"({"status":{"id":200},"response":{"Products":[]}})"));
  auto shop = open();
  ASSERT_TRUE(shop);
  ASSERT_TRUE(driver.tap("Rope and Twine"));
  ASSERT_FALSE(shell->opened.empty());
  EXPECT_TRUE(shell->opened.back()->isKindOf("ProductDetailViewController"));
  // The product screen went to the container, so the navigation stack still ends with the shop.
  EXPECT_EQ(top(), shop);
  // The completed screen's button hides the container's screen and pops nothing itself.
  auto done = TransactionVC::create();
  // Asking for the view loads it, which builds the button and runs viewDidLoad. Before that
  // btnTranscationCompleted is null.
  done->view();
  done->btnTranscationCompleted->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
  EXPECT_EQ(shell->pops, 1);
  EXPECT_EQ(top(), shop);
}

class ShopReviewScreen : public ShopTabScreen {
 protected:
  // Rope is inserted twice, which makes one row with quantity 2, and twine is set to 3. That gives
  // 2 rows and 5 units: 2 x 2.50 + 3 x 1 = 8.00, the subtotal the tests below start from.
  void fillCart() {
    Product rope;
    rope.Id = "1";
    rope.Name = "Rope";
    rope.Price = "2.50";
    Product twine;
    twine.Id = "2";
    twine.Name = "Twine";
    twine.Price = "1";
    ASSERT_TRUE(CartStore::insertProductDetail(rope));
    ASSERT_TRUE(CartStore::insertProductDetail(rope));
    ASSERT_TRUE(CartStore::insertProductDetail(twine));
    ASSERT_TRUE(CartStore::updateProduct("2", "3"));
  }
  // The shop tab, then its cart button tapped.
  std::shared_ptr<ReviewOrderViewController> openReview() {
    // The badge sits on the cart button, so its superview is the view to tap.
    auto badge = driver.findClass("CustomBadge");
    EXPECT_TRUE(badge);
    if (!badge) return nullptr;
    EXPECT_TRUE(driver.tapView(badge->superview()));
    window->layoutIfNeeded();
    // Null when the top screen is not a review, which the empty cart test relies on.
    return topAs<ReviewOrderViewController>();
  }
};

// Starts from the 8.00 cart: 10 percent tax is 0.80 and the total 8.80.
TEST_F(ShopReviewScreen, TheTotalsAreInCentsWithTheGatewaysSignAndTax) {
  fillCart();
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, kDollarGateway, "10"));
  ownCategories("[]");
  auto shop = open();
  auto review = openReview();
  ASSERT_TRUE(review);
  EXPECT_EQ(review->amountLabel->text, "SUBTOTAL (5 ITEMS)") << "units, not rows";
  EXPECT_EQ(review->subTotalLabel->text, "$8.00");
  EXPECT_EQ(review->taxAmountLabel->text, "$0.80");
  EXPECT_EQ(review->totalAmountLabel->text, "$8.80");
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_GOLDEN(tree(), "shop-review-totals");

  // A quantity changed in a row and a row removed, by their buttons; both rows show.
  auto cell = std::dynamic_pointer_cast<CartCell>(review->tblView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  // Typed, then Done ends the typing, then Update.
  ASSERT_TRUE(driver.tapView(cell->txtQuantity));
  ASSERT_TRUE(driver.clearText());
  // Row 1 is the twine. Five of them make 2 x 2.50 + 5 x 1 = 10.00 and 7 units, but only after
  // Update.
  ASSERT_TRUE(driver.type("5"));
  ASSERT_TRUE(cell->txtQuantity->isFirstResponder());
  ASSERT_TRUE(driver.type("\n"));
  EXPECT_FALSE(cell->txtQuantity->isFirstResponder());
  ASSERT_TRUE(driver.tapView(cell->btnUpdate));
  EXPECT_EQ(review->subTotalLabel->text, "$10.00");
  // A quantity that is not a whole number from 1 up is refused in words; the row keeps its 5.
  for (const char* typed : {"abc", "0", "-5"}) {
    SCOPED_TRACE(typed);
    // The text is set directly, without the keyboard, so that nothing but Update's own check
    // stands between it and the cart.
    cell->txtQuantity->text = typed;
    ASSERT_TRUE(driver.tapView(cell->btnUpdate));
    auto refused = platform::AlertView::visibleAlerts();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]->title, "Quantity not valid");
    // Discarded in each round, because the next refused text must again leave exactly one alert.
    platform::AlertView::discardAll();
    EXPECT_EQ(review->subTotalLabel->text, "$10.00");
    EXPECT_EQ(review->amountLabel->text, "SUBTOTAL (7 ITEMS)");
  }
  auto first = std::dynamic_pointer_cast<CartCell>(review->tblView->cellForRowAtIndexPath({0, 0}));
  // Removing the two ropes leaves five twine: 5.00 plus 0.50 tax is 5.50. The count reads 5 as at
  // the start, but now it is all twine.
  ASSERT_TRUE(driver.tapView(first->btnRemove));
  EXPECT_EQ(review->amountLabel->text, "SUBTOTAL (5 ITEMS)");
  EXPECT_EQ(review->totalAmountLabel->text, "$5.50");
}

// Update takes what was typed and ends the typing: the cursor does not
// move on to another row's quantity when the rows are drawn anew.
TEST_F(ShopReviewScreen, UpdateTakesTheTypedQuantityAndEndsTheTyping) {
  fillCart();
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, kDollarGateway, "10"));
  ownCategories("[]");
  auto shop = open();
  auto review = openReview();
  ASSERT_TRUE(review);
  auto cell = std::dynamic_pointer_cast<CartCell>(review->tblView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(driver.tapView(cell->txtQuantity));
  ASSERT_TRUE(driver.clearText());
  ASSERT_TRUE(driver.type("5"));
  // No newline is typed first, unlike in the test above, so the field is still being edited and
  // Update itself has to end that.
  ASSERT_TRUE(driver.tapView(cell->btnUpdate));
  EXPECT_EQ(review->subTotalLabel->text, "$10.00");
  EXPECT_EQ(platform::Responder::firstResponder(), nullptr);
  EXPECT_GOLDEN(tree(), "shop-review-updated");
}

TEST_F(ShopReviewScreen, CancelLeavesTheReviewForTheShopAndKeepsTheCart) {
  fillCart();
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, kDollarGateway));
  ownCategories("[]");
  // The tab bar layout: Cancel on the navigation bar.
  auto shop = open();
  auto review = openReview();
  ASSERT_TRUE(review);
  ASSERT_TRUE(driver.tap("Cancel"));
  // The way back may be animated, so it has to finish before the top screen is read.
  settleAll();
  EXPECT_EQ(top(), shop);
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  // The badge counts rows, so the five units show as 2.
  EXPECT_EQ(CartStore::getBadgeValue(), 2);

  // The grid layout: Cancel on the container's header, which closes the review itself.
  shell->grid = true;
  // The count is remembered because only the one pop made by this Cancel matters.
  const int pops = shell->pops;
  auto inGrid = ReviewOrderViewController::open(*shop, 7, nullptr, nullptr);
  ASSERT_EQ(shell->leftButtons.size(), 1u);
  EXPECT_EQ(shell->leftButtons[0].second, "Cancel");
  ASSERT_TRUE(shell->leftAction);
  // Runs what a tap on the container's header button would run. The review was never on the
  // navigation stack, so the shop is on top before and after.
  shell->leftAction();
  EXPECT_EQ(shell->pops, pops + 1);
  EXPECT_EQ(top(), shop);
}

TEST_F(ShopReviewScreen, TheReviewHidesTheTabBarAndShowsTwoRowsAndTheCheckoutButtonWhole) {
  const char* const google = R"([{"pgateway_name":"PayPal","pgateway_applicationID":"A","currency_sign":"$"},
                                 {"pgateway_name":"Google Checkout","currency_sign":"$","merchant_id":"9"}])";
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    platform::Device::setProfile(tablet ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone());
    // fillCart adds to what is there, so without this the tablet round would start from the phone
    // round's quantities.
    CartStore::clear();
    fillCart();
    writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, google));
    ownCategories("[]");
    ASSERT_TRUE(open());
    // The shop as the tab bar layout shows it.
    auto tabs = std::make_shared<platform::TabBarController>();
    tabs->setViewControllers({navigation});
    window->setRootViewController(tabs);
    window->layoutIfNeeded();
    driver = platform::Driver(window);
    EXPECT_FALSE(tabs->tabBar()->hidden);
    auto review = openReview();
    ASSERT_TRUE(review);
    window->layoutIfNeeded();
    EXPECT_TRUE(tabs->tabBar()->hidden);
    EXPECT_GE(review->tblView->frame().height(), 2 * ReviewOrderViewController::kRowHeight);
    // The checkout button's form lies whole inside the window.
    auto form = review->webview->convertRect(review->webview->bounds(), nullptr);
    EXPECT_LE(form.maxY(), window->bounds().height());
    EXPECT_GE(form.y(), 0);
    EXPECT_GE(form.height(), 43 + 2 * 8);
    EXPECT_GE(form.width(), 294 + 2 * 8);
    // A row takes the table's width: the name is not cut beside empty room.
    auto cell = std::dynamic_pointer_cast<CartCell>(review->tblView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_GE(cell->lblName->frame().maxX(), review->tblView->frame().width() - 20);
    EXPECT_LE(cell->btnRemove->frame().maxX(), review->tblView->frame().width());
    // A product without a picture shows the resources' default one.
    EXPECT_TRUE(cell->img->image);
    platform::AlertView::discardAll();
  }
  // The device profile is process-wide, so later tests would otherwise run as a tablet.
  platform::Device::reset();
}

TEST_F(ShopReviewScreen, TheGatewayThatPricesIsGoogleCheckoutsElsePayPals) {
  struct Case {
    const char* name;
    const char* gateways;
    const char* tax;
    const char* subtotal;
    const char* taxShown;
    bool noPaymentAlert;
  };
  // In "both", Google Checkout's £ wins although PayPal is listed first, and 8.25 percent of 8.00
  // is 0.66. "google-only" prices in € but still warns, so the warning depends on PayPal. With no
  // gateway there is no sign, and the tax is 0.00 in spite of the 10.
  const Case cases[] = {
      {"both", R"([{"pgateway_name":"PayPal","pgateway_applicationID":"A","currency_sign":"$"},
                  {"pgateway_name":"Google Checkout","currency_sign":"£"}])", "8.25", "£8.00", "£0.66", false},
      {"google-only", R"([{"pgateway_name":"Google Checkout","currency_sign":"€"}])", "10", "€8.00", "€0.80", true},
      {"none", "[]", "10", "8.00", "0.00", true},
  };
  // Filled once for all the cases: opening a review does not change the cart, so each starts from
  // 8.00.
  fillCart();
  ownCategories("[]");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, c.gateways, c.tax));
    auto shop = open();
    auto review = openReview();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->subTotalLabel->text, c.subtotal);
    EXPECT_EQ(review->taxAmountLabel->text, c.taxShown);
    auto alerts = platform::AlertView::visibleAlerts();
    // Compared in both directions: the message must be the first alert where the case expects it,
    // and must not be where it does not.
    EXPECT_EQ(!alerts.empty() && alerts[0]->message == ReviewOrderViewController::kNoPaymentMessage, c.noPaymentAlert);
    platform::AlertView::discardAll();
  }
}

TEST_F(ShopReviewScreen, AnEmptyCartOpensNothing) {
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, kDollarGateway));
  ownCategories("[]");
  auto shop = open();
  // The cart button is there and is tapped, but the top screen stays the shop, so openReview()
  // finds no review.
  EXPECT_EQ(openReview(), nullptr);
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->message, "Your Cart is Empty");
  EXPECT_EQ(top(), shop);
}

TEST_F(ShopReviewScreen, TheCompletedScreenEmptiesTheCartAndGoesBackToTheShop) {
  // Stored before the screen is created, since the button takes its colours when the view loads.
  ObjectStore::objectStore().setObject(platform::Color::whiteColor(), "ButtonTextColor");
  ObjectStore::objectStore().setObject(platform::Color::rgba(0.1, 0.3, 0.4), "ButtonBgColor");
  fillCart();
  writeFixture("cart_get_stores@tab_id=7.json", storeInfoReply(kOwnStore, kDollarGateway));
  ownCategories("[]");
  auto shop = open();
  ASSERT_TRUE(openReview());
  auto done = TransactionVC::create();
  navigation->pushViewController(done, true);
  window->layoutIfNeeded();
  // The cart is already empty once the view has loaded, before the button is tapped.
  EXPECT_EQ(CartStore::getBadgeValue(), 0);
  EXPECT_GOLDEN(tree(), "shop-transaction-completed");
  // The business's button colours, as on the product page: white on its ground, not on white.
  EXPECT_EQ(done->btnTranscationCompleted->titleColorForState(platform::ControlStateNormal),
            std::optional<platform::Color>(platform::Color::whiteColor()));
  EXPECT_EQ(done->btnTranscationCompleted->backgroundColor, platform::Color::rgba(0.1, 0.3, 0.4));
  // The stack holds shop, review and this screen. The tap goes back to the shop itself and so
  // passes over the review.
  ASSERT_TRUE(driver.tap(TransactionVC::kTitle));
  EXPECT_EQ(top(), shop);

  // A cart file that cannot be emptied is said, not kept silently.
  platform::AlertView::discardAll();
  std::filesystem::remove(CartStore::databasePath());
  // A file of 4096 letters is no database, so both tries at emptying the cart fail. They still
  // give one alert, not two.
  zvtest::writeFile(CartStore::databasePath(), std::string(4096, 'x'));
  auto again = TransactionVC::create();
  again->view();
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->message, TransactionVC::kCartNotEmptied);
}

}  // namespace
}  // namespace zv
