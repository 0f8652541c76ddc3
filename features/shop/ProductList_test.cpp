#include "features/shop/ProductDetailViewController.h"
#include "features/shop/SearchBar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

#include "features/community/FanWallViewController.h"
#include "features/shop/CartStore.h"
#include "features/shop/ProductDescriptionVC.h"
#include "features/shop/ShopState.h"
#include "features/shop/TableCell.h"
#include "features/shop/VolusionCatalog.h"
#include "framework/screens/LoadFailureNotice.h"
#include "features/shop/testing/ShopTabs.h"
#include "framework/social/SocialSettings.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/compose/MessageComposeViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "server/ContentServer.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The shop tab of tab 9 with the own store's categories, a category's
// products and the taps that reach them.
class ShopProducts : public zvtest::ShopTabs {
 protected:
  void SetUp() override {
    ShopTabs::SetUp();
    server->mount("/admin", fixtures.path() / "imitations" / "shopify" / "admin");
    writeFixture("cart_get_category@tab_id=9.json",
                 std::string(R"({"status":{"id":200},"response":{"Catagories":[{"catid":"4","catname":"Teas"}]}})"));
  }
  void TearDown() override {
    platform::AlertView::discardAll();
    VolusionExport::reset();
    ShopTabs::TearDown();
  }
  void store(const std::string& record, const std::string& gateways =
                                            R"([{"pgateway_name":"PayPal","pgateway_applicationID":"A","currency_sign":"$"}])") {
    writeFixture("cart_get_stores@tab_id=9.json", R"({"status":{"id":200},"response":{"Stores":[)" + record +
                                                      R"(],"PaymentGateways":)" + gateways + R"(,"tax":"10"}})");
  }
  void ownProducts(const std::string& list) {
    writeFixture("cart_get_product@tab_id=9&cat_id=4.json",
                 R"({"status":{"id":200},"response":{"Products":)" + list + "}}");
  }
  // The shop tab, then the category tapped and its products loaded.
  std::shared_ptr<ProductDetailViewController> openCategory(const std::string& name = "Teas") {
    auto shop = openShop(9);
    if (!shop) return nullptr;
    EXPECT_TRUE(runUntil([&] { return !shop->tableData.empty() && !shop->loading_; }));
    window->layoutIfNeeded();
    EXPECT_TRUE(driver.tap(name));
    auto list = topAs<ProductDetailViewController>();
    EXPECT_TRUE(list);
    if (!list) return nullptr;
    EXPECT_TRUE(runUntil([&] { return !list->activityController; }));
    settleAll();
    window->layoutIfNeeded();
    return list;
  }
  // The own store's page of the named tea, reached by taps.
  std::shared_ptr<ProductDescriptionVC> openOwnStoresPage(const std::string& name);
  // A finger on the carousel's middle: the address the full-size view it
  // opens was given, then back to the page.
  std::string addressTappedInCarousel(const ProductDescriptionVC& page);
  static std::vector<std::string> names(const ProductDetailViewController& list) {
    std::vector<std::string> out;
    for (std::size_t row : list.tableData) out.push_back(list.products[row].Name);
    return out;
  }
};

const char* const kTeas = R"([
  {"product_id":"1","product_name":"oolong","product_prize":"9.99","product_rating":"7","product_image":"/pics/o.png"},
  {"product_id":"2","product_name":"Assam","product_prize":"12.99","product_rating":"x","product_image":"http://img.example/a.png"},
  {"product_id":"3","product_name":"Darjeeling","product_prize":"9.50","product_rating":"3",
   "product_image":"/pics/d.png","more_images":["/pics/d2.png","/pics/d3.png"]}
])";

std::shared_ptr<ProductDescriptionVC> ShopProducts::openOwnStoresPage(const std::string& name) {
  store(R"({"store_name":""})");
  ownProducts(kTeas);
  if (!openCategory() || !driver.tap(name)) return nullptr;
  window->layoutIfNeeded();
  return topAs<ProductDescriptionVC>();
}

TEST_F(ShopProducts, TheOwnStoresProductsListByNameAndOrderByDecimalPriceAndRating) {
  store(R"({"store_name":""})");
  ownProducts(kTeas);
  auto list = openCategory();
  ASSERT_TRUE(list);
  EXPECT_EQ(names(*list), (std::vector<std::string>{"Assam", "Darjeeling", "oolong"}));
  // The rows' pictures settle first (none of them can be fetched here), so
  // the dump does not depend on how soon a failed fetch ends.
  EXPECT_TRUE(runUntil([&] { return tree().find("[animating]") == std::string::npos; })) << tree();
  EXPECT_GOLDEN(tree(), "shop-product-list");
  ASSERT_TRUE(driver.tap("Price"));
  EXPECT_EQ(names(*list), (std::vector<std::string>{"Darjeeling", "oolong", "Assam"}));
  ASSERT_TRUE(driver.tap("Rating"));
  EXPECT_EQ(names(*list), (std::vector<std::string>{"Assam", "Darjeeling", "oolong"}));
  ASSERT_TRUE(driver.tap("Name"));
  EXPECT_EQ(names(*list), (std::vector<std::string>{"Assam", "Darjeeling", "oolong"}));

  // Stars: 7 shows five, "x" none, 3 three; the search keeps prefixes.
  auto starsAt = [&](int row) {
    auto cell = list->tableView->cellForRowAtIndexPath({0, row});
    int count = 0;
    for (const auto& sub : cell->contentView()->subviews()) count += sub->tag == ProductDetailViewController::kStarTag;
    return count;
  };
  EXPECT_EQ(starsAt(0), 0);
  EXPECT_EQ(starsAt(1), 3);
  EXPECT_EQ(starsAt(2), 5);
  ASSERT_TRUE(driver.tapView(list->mySearchBar->textField()));
  ASSERT_TRUE(driver.type("da"));
  EXPECT_EQ(names(*list), (std::vector<std::string>{"Darjeeling"}));
  ASSERT_TRUE(driver.type("x"));
  EXPECT_TRUE(names(*list).empty());
  EXPECT_TRUE(driver.findText("No products match your search."));
  EXPECT_GOLDEN(tree(), "shop-product-search-no-match");
  ASSERT_TRUE(driver.clearText());
  EXPECT_TRUE(names(*list).empty()) << "an emptied search shows nothing until Cancel";
  EXPECT_FALSE(driver.findText("No products match your search."));
  ASSERT_TRUE(driver.tap("Cancel"));
  EXPECT_EQ(names(*list).size(), 3u);
  // Only a server path gets the content server's base.
  EXPECT_EQ(ProductDetailViewController::ownStoreAddress("/pics/o.png"), server->baseUrl() + "/pics/o.png");
  EXPECT_EQ(ProductDetailViewController::ownStoreAddress("http://img.example/a.png"), "http://img.example/a.png");
}

TEST_F(ShopProducts, AProductPageAddsOneUnitPerTapAndTheCartFindsIt) {
  store(R"({"store_name":""})");
  ownProducts(kTeas);
  auto list = openCategory();
  ASSERT_TRUE(list);
  // The shop's light texts over its dark background.
  platform::UserDefaults::standard().setObject("settings", Value{{"SectionBarTextColor", "FFFFFF"}});
  ASSERT_TRUE(driver.tap("Darjeeling"));
  auto page = topAs<ProductDescriptionVC>();
  ASSERT_TRUE(page);
  window->layoutIfNeeded();
  EXPECT_EQ(page->lblPrice->textColor, platform::Color::whiteColor());
  EXPECT_EQ(page->lblInStock->textColor, page->lblPrice->textColor);
  EXPECT_EQ(page->numberOfItemsInCarousel(), 3);
  EXPECT_EQ(page->addressForItem(2), server->baseUrl() + "/pics/d3.png");
  EXPECT_EQ(page->lblPrice->text, "$9.50");
  // The carousel's ends show the resources' blank page.
  auto placeholder = std::dynamic_pointer_cast<platform::ImageView>(page->carouselPlaceholderViewAtIndex(*page->carousel, 0));
  ASSERT_TRUE(placeholder);
  EXPECT_TRUE(placeholder->image);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(driver.tap("Add to Cart"));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
  }
  window->layoutIfNeeded();
  EXPECT_TRUE(driver.findText("1"));  // the badge counts rows
  auto cart = CartStore::getProducts();
  ASSERT_TRUE(cart);
  ASSERT_EQ(cart->products.size(), 1u);
  EXPECT_EQ(cart->products[0].quantity, "3");
  EXPECT_GOLDEN(tree(), "shop-product-page");

  // A quantity field left at nothing reads 1.
  page->txtQuantityField->text = "abc";
  page->textFieldShouldReturn(*page->txtQuantityField);
  EXPECT_EQ(page->txtQuantityField->text, "1");

  // A typed quantity counts whether or not return was pressed.
  ASSERT_TRUE(driver.tapView(page->txtQuantityField));
  page->txtQuantityField->text = "";
  ASSERT_TRUE(driver.type("3"));
  ASSERT_TRUE(driver.tap("Add to Cart"));
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_EQ(CartStore::getProducts()->products[0].quantity, "6");

  // Anything but a whole number from 1 up is refused in words and adds nothing;
  // a quantity past what a row holds is refused too, the row kept as it was.
  const std::string notValid = "Quantity not valid|Enter a whole number of items, 1 or more.";
  const std::string tooMany = "Amount too large|A cart row holds at most 9999 units.";
  for (auto [typed, refusal] : {std::pair{"0", notValid}, {"-5", notValid}, {"abc", notValid}, {"1.5", notValid},
                                {"", notValid}, {"9994", tooMany}, {"99999999999", tooMany},
                                {"99999999999999999999", tooMany}}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(driver.tapView(page->txtQuantityField));
    page->txtQuantityField->text = "";
    if (*typed) { ASSERT_TRUE(driver.type(typed)); }
    ASSERT_TRUE(driver.tap("Add to Cart"));
    auto refused = platform::AlertView::visibleAlerts();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]->title + "|" + refused[0]->message, refusal);
    platform::AlertView::discardAll();
    cart = CartStore::getProducts();
    ASSERT_TRUE(cart);
    EXPECT_EQ(cart->products[0].quantity, "6");
  }
  // Up to the bound is taken.
  ASSERT_TRUE(driver.tapView(page->txtQuantityField));
  page->txtQuantityField->text = "";
  ASSERT_TRUE(driver.type("9993"));
  ASSERT_TRUE(driver.tap("Add to Cart"));
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  EXPECT_EQ(CartStore::getProducts()->products[0].quantity, "9999");

  // A cart that cannot be written says so instead of "Item added to Cart".
  std::filesystem::remove(CartStore::databasePath());
  zvtest::writeFile(CartStore::databasePath(), std::string(4096, 'x'));
  ASSERT_TRUE(driver.tap("Add to Cart"));
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0]->message, "Item added to Cart");
}

// The cart file is the user's alone after the first add, however open the
// umask, and a file an earlier version left readable by others is closed.
TEST_F(ShopProducts, TheCartFileIsTheUsersAloneAfterTheFirstAdd) {
  store(R"({"store_name":""})");
  ownProducts(kTeas);
  const mode_t earlierMask = ::umask(022);  // the usual one, under which files come out 0644
  struct RestoreMask {
    mode_t mask;
    ~RestoreMask() { ::umask(mask); }
  } restore{earlierMask};
  auto list = openCategory();
  ASSERT_TRUE(list);
  ASSERT_TRUE(driver.tap("Darjeeling"));
  ASSERT_TRUE(topAs<ProductDescriptionVC>());
  window->layoutIfNeeded();
  const auto path = CartStore::databasePath();
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an existing file left open" : "a first add");
    std::filesystem::remove(path);
    if (existing) {
      ASSERT_TRUE(CartStore::clear());
      std::filesystem::permissions(path, static_cast<std::filesystem::perms>(0644),
                                   std::filesystem::perm_options::replace);
    }
    ASSERT_TRUE(driver.tap("Add to Cart"));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_write);
    auto cart = CartStore::getProducts();
    ASSERT_TRUE(cart);
    EXPECT_EQ(cart->products.size(), 1u);
  }
}

TEST_F(ShopProducts, ShopifyProductsTakeTheFirstVariantAndEveryPictureAndStripTheMarkup) {
  Value d = Value::parse(R"({"id":7001,"title":"Oilskin","body_html":"<p>Waxed\r\n cotton,&nbsp;<b>storm</b> collar.</p>",
    "variants":[{"id":8001,"price":"10.00"},{"id":8002,"price":"12.00"}],
    "images":[{"src":"http://img.example/1.png"},{"src":"http://img.example/2.png"}]})");
  Product p = ProductDetailViewController::shopifyProduct(d);
  EXPECT_EQ(p.Id, "7001");
  EXPECT_EQ(p.Name, "Oilskin");
  EXPECT_EQ(p.Description, "Waxed cotton, storm collar.");
  EXPECT_EQ(p.Price, "10.00");
  EXPECT_EQ(p.variantId, "8001");
  EXPECT_EQ(p.Image, "http://img.example/1.png");
  EXPECT_EQ(p.productImages, (std::vector<std::string>{"http://img.example/1.png", "http://img.example/2.png"}));
  Product bare = ProductDetailViewController::shopifyProduct(Value::parse(R"({"id":1,"title":"Card"})"));
  EXPECT_EQ(bare.Price, "");
  EXPECT_EQ(bare.Image, "");
}

// A product without a picture has nothing on its way: its row shows the
// default picture at once, on every back-end, and no spinner, also once
// the pictures of the other rows have arrived and the rows were drawn anew.
TEST_F(ShopProducts, ARowWithoutAPictureShowsTheDefaultPictureAndNoSpinner) {
  const std::string host = "127.0.0.1:" + std::to_string(server->httpsPort());
  zvtest::writeFile(fixtures.path() / "imitations" / "shopify" / "admin" / "products.json",
                    R"({"products":[{"product_type":"Coats"}]})");
  std::filesystem::copy_file(zvserver::defaultFixturesDir() / "static" / "uploads" / "images" / "501" / "lantern.png",
                             fixtures.path() / "static" / "lantern.png");
  zvtest::writeFile(fixtures.path() / "imitations" / "shopify" / "admin" / "products@product_type=Coats.json",
                    R"({"products":[{"id":7001,"title":"Oilskin Jacket","variants":[{"id":8001,"price":"89.00"}],
                        "images":[{"src":")" + server->baseUrl() + R"(/lantern.png"}]},
                       {"id":7003,"title":"Fleece Jacket","variants":[{"id":8004,"price":"39.99"}],"images":[]}]})");
  store(R"({"store_name":"Shopify","api_key":"K","api_secret":"P","base_domain":")" + host + R"("})");
  auto list = openCategory("Coats");
  ASSERT_TRUE(list);
  EXPECT_TRUE(runUntil([&] { return tree().find("[animating]") == std::string::npos; }));
  EXPECT_GOLDEN(tree(), "shop-product-list-without-picture");

  // The own store's and Magento's rows alike; and a picture that cannot be
  // had ends as the default too.
  ownProducts(R"([{"product_id":"5","product_name":"Sencha","product_prize":"4.00"},
                  {"product_id":"6","product_name":"Matcha","product_prize":"9.00","product_image":"/pics/none.png"}])");
  writeFixture("cart_magento_category@tab_id=9.xml",
               std::string("<Categories><category><categoryID>4</categoryID><categoryName>Teas</categoryName>"
                           "</category></Categories>"));
  writeFixture("cart_magento_product@tab_id=9.xml",
               std::string("<AllProducts><Product><ProductName>Sencha</ProductName><ProductID>M-5</ProductID>"
                           "<ProductPrice>4</ProductPrice><categoryID>4</categoryID></Product></AllProducts>"));
  for (const char* record : {R"({"store_name":""})", R"({"store_name":"Magento"})"}) {
    SCOPED_TRACE(record);
    store(record);
    auto teas = openCategory("Teas");
    ASSERT_TRUE(teas);
    EXPECT_TRUE(runUntil([&] { return tree().find("[animating]") == std::string::npos; })) << tree();
    EXPECT_NE(tree().find("[image ProductDefault.png]"), std::string::npos) << tree();
  }
}

// A list whose products could not be had says so in its own words, where
// the rows would be, and a tap on that asks again.
TEST_F(ShopProducts, AListThatFailedToLoadSaysSoAndATapLoadsItAgain) {
  const std::string host = "127.0.0.1:" + std::to_string(server->httpsPort());
  zvtest::writeFile(fixtures.path() / "imitations" / "shopify" / "admin" / "products.json",
                    R"({"products":[{"product_type":"Coats"}]})");
  zvtest::writeFile(fixtures.path() / "imitations" / "shopify" / "admin" / "products@product_type=Coats.json",
                    R"({"products":[{"id":7003,"title":"Fleece Jacket","images":[]}]})");
  // The store is down for a type's products until repaired.
  auto shopifyDown = std::make_shared<std::atomic<bool>>(true);
  server->setHandler("/admin/products.json",
                     [shopifyDown](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
                       if (!*shopifyDown || !r.argument("product_type")) return std::nullopt;
                       return zvserver::Reply{503, "application/json", R"({"errors":"Unavailable"})"};
                     });
  struct Case {
    const char* name;
    std::string store, category;
    std::function<void()> repair;
    const char* golden;
  } cases[] = {
      {"own-store", R"({"store_name":""})", "Teas", [&] { ownProducts(kTeas); }, "shop-product-list-failed"},
      {"shopify", R"({"store_name":"Shopify","api_key":"K","api_secret":"P","base_domain":")" + host + R"("})", "Coats",
       [shopifyDown] { *shopifyDown = false; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.store);
    auto list = openCategory(c.category);
    ASSERT_TRUE(list);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    ASSERT_TRUE(driver.findTag(LoadFailureNotice::kTag));
    if (c.golden) EXPECT_GOLDEN(tree(), c.golden);
    c.repair();
    ASSERT_TRUE(driver.tapTag(LoadFailureNotice::kTag));
    EXPECT_TRUE(runUntil([&] { return !list->activityController && !list->tableData.empty(); }));
    EXPECT_FALSE(driver.findTag(LoadFailureNotice::kTag));
    EXPECT_FALSE(names(*list).empty());
    ASSERT_TRUE(driver.goBack());
    settleAll();
  }
}

TEST_F(ShopProducts, MagentoAndVolusionShowOnlyTheCategorysProducts) {
  writeFixture("cart_magento_category@tab_id=9.xml",
               std::string("<Categories><category><categoryID>21</categoryID><categoryName>Knots</categoryName>"
                           "</category></Categories>"));
  writeFixture("cart_magento_product@tab_id=9.xml",
               std::string("<AllProducts><Product><ProductName>Board</ProductName><ProductID>M-1</ProductID>"
                           "<ProductPrice>9.9</ProductPrice><categoryID>21</categoryID></Product>"
                           "<Product><ProductName>Shackle</ProductName><ProductID>M-3</ProductID>"
                           "<categoryID>22</categoryID></Product></AllProducts>"));
  store(R"({"store_name":"Magento"})");
  auto list = openCategory("Knots");
  ASSERT_TRUE(list);
  EXPECT_EQ(names(*list), (std::vector<std::string>{"Board"}));
  EXPECT_EQ(list->products[list->tableData[0]].Price, "9.90");
}


TEST_F(ShopProducts, BothReviewButtonsOpenTheCommentWallOfThisProductAlone) {
  store(R"({"store_name":""})");
  ownProducts(kTeas);
  writeFixture("fan_wall@yt_id=3.json",
               std::string(R"([{"comments":[{"id":"71","image":"","name":"Iris","comment":"Smoky and bright, lovely.",)"
                           R"("time_ago":"2 days ago","replies":"0"}]}])"));
  ASSERT_TRUE(openCategory());
  ASSERT_TRUE(driver.tap("Darjeeling"));
  for (const char* button : {"Read Reviews", "Post Review"}) {
    SCOPED_TRACE(button);
    window->layoutIfNeeded();
    ASSERT_TRUE(driver.tap(button));
    auto wall = topAs<FanWallViewController>();
    ASSERT_TRUE(wall);
    EXPECT_TRUE(runUntil([&] { return !wall->feedLoad.isLoading() && !wall->activeDownload; }));
    platform::RunLoop::main().runUntilIdle();
    auto requests = server->requestsTo("/iphone/fan_wall.php");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().query, (zvserver::NameValues{{"app_code", "shoptest"}, {"device", "iphone"},
                                                           {"version", "4"}, {"yt_id", "3"}}));
    EXPECT_EQ(wall->tab_id, 9);
    if (std::string(button) == "Read Reviews") EXPECT_GOLDEN(tree(), "shop-product-reviews");
    ASSERT_TRUE(driver.goBack());
    EXPECT_TRUE(topAs<ProductDescriptionVC>());
  }
}

// --- the page's pictures

// The carousel's middle in window points, where a person's finger lands.
platform::Point carouselMiddle(const ProductDescriptionVC& page) {
  platform::Rect shown = page.carousel->convertRect(page.carousel->bounds(), nullptr);
  return {shown.midX(), shown.midY()};
}

std::string ShopProducts::addressTappedInCarousel(const ProductDescriptionVC& page) {
  window->layoutIfNeeded();
  if (!driver.tapAt(carouselMiddle(page))) return "<no tap>";
  auto full = topAs<ProductImageVC>();
  if (!full) return "<no full-size view>";
  std::string url = full->url;
  EXPECT_TRUE(driver.goBack());
  window->layoutIfNeeded();
  return url;
}

// The catalogue reply for one back-end, the product tapped, and what the
// carousel's items open, one per picture, as a person swipes through them.
struct CarouselBackEndCase {
  const char* name;
  std::string store;
  std::string category;
  std::string product;
  std::vector<std::string> itemAddresses;  // "{{base}}" is the stand-in's address
  // The product's picture once every reply has come (Volusion's featured export comes second).
  std::string listedPicture = "";
};

TEST_F(ShopProducts, EachBackEndsCarouselItemsOpenTheirOwnPicturesAddress) {
  const std::string host = "127.0.0.1:" + std::to_string(server->httpsPort());
  // Shopify: the type's products, one with two pictures (one a server path), one with none.
  zvtest::writeFile(fixtures.path() / "imitations" / "shopify" / "admin" / "products.json",
                    R"({"products":[{"product_type":"Coats"}]})");
  zvtest::writeFile(fixtures.path() / "imitations" / "shopify" / "admin" / "products@product_type=Coats.json",
                    R"({"products":[{"id":7001,"title":"Oilskin","product_type":"Coats",
                        "variants":[{"id":8001,"price":"80.00"}],
                        "images":[{"src":"http://img.example/oilskin-front.png"},{"src":"/pics/oilskin-back.png"}]},
                       {"id":7002,"title":"Smock","product_type":"Coats","variants":[{"id":8002,"price":"30.00"}]}]})");
  // Magento: a picture address given as a server path stays as it is.
  writeFixture("cart_magento_category@tab_id=9.xml",
               std::string("<Categories><category><categoryID>21</categoryID><categoryName>Knots</categoryName>"
                           "</category></Categories>"));
  writeFixture("cart_magento_product@tab_id=9.xml",
               std::string("<AllProducts><Product><ProductName>Board</ProductName><ProductID>M-1</ProductID>"
                           "<ProductPrice>9.9</ProductPrice><categoryID>21</categoryID>"
                           "<ProductImageUrl>/media/board.png</ProductImageUrl></Product></AllProducts>"));
  // Volusion: the featured export's picture replaces the product's; a product without one has no address.
  const std::string login = "WebService@Login=K&EncryptedPassword=P&EDI_Name=Generic%2F";
  zvtest::writeFile(fixtures.path() / "imitations" / "volusion" / "net" / (login + "all_Products.xml"),
                    "<xmldata><Product><ProductCode>L-1</ProductCode><ProductName>Lantern</ProductName>"
                    "<ProductPrice>20</ProductPrice><PhotoURL>/v/photos/L-1</PhotoURL><Categories><Category>"
                    "<CategoryID>3</CategoryID><CategoryName>Lamps</CategoryName></Category></Categories></Product>"
                    "<Product><ProductCode>W-1</ProductCode><ProductName>Wick</ProductName><ProductPrice>2"
                    "</ProductPrice><Categories><Category><CategoryID>3</CategoryID><CategoryName>Lamps"
                    "</CategoryName></Category></Categories></Product></xmldata>");
  zvtest::writeFile(fixtures.path() / "imitations" / "volusion" / "net" / (login + "featured_Products.xml"),
                    "<xmldata><Product><ProductCode>L-1</ProductCode><PhotoURL>/v/featured/L-1</PhotoURL></Product>"
                    "</xmldata>");
  server->mount("/net", fixtures.path() / "imitations" / "volusion" / "net");
  const std::string shopify =
      R"({"store_name":"Shopify","api_key":"K","api_secret":"P","base_domain":")" + host + R"("})";
  const std::string volusion =
      R"({"store_name":"Volusion","api_key":"K","api_secret":"P","base_domain":")" + host + R"("})";
  const CarouselBackEndCase cases[] = {
      {"shopify-two-pictures", shopify, "Coats", "Oilskin",
       {"http://img.example/oilskin-front.png", "/pics/oilskin-back.png"}},
      {"shopify-no-picture", shopify, "Coats", "Smock", {""}},
      {"magento", R"({"store_name":"Magento"})", "Knots", "Board", {"/media/board.png"}},
      {"volusion-featured", volusion, "Lamps", "Lantern", {"/v/featured/L-1.jpg"}, "/v/featured/L-1.jpg"},
      {"volusion-no-picture", volusion, "Lamps", "Wick", {""}},
      {"own-store", R"({"store_name":""})", "Teas", "Darjeeling",
       {"{{base}}/pics/d.png", "{{base}}/pics/d2.png", "{{base}}/pics/d3.png"}},
  };
  ownProducts(kTeas);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VolusionExport::reset();
    store(c.store);
    auto list = openCategory(c.category);
    ASSERT_TRUE(list);
    if (!c.listedPicture.empty()) {
      EXPECT_TRUE(runUntil([&] { return !list->tableData.empty() && list->products[list->tableData[0]].Image == c.listedPicture; }));
    }
    ASSERT_TRUE(driver.tap(c.product));
    auto page = topAs<ProductDescriptionVC>();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->carousel->numberOfItems(), static_cast<int>(c.itemAddresses.size()));
    for (std::size_t i = 0; i < c.itemAddresses.size(); ++i) {
      std::string expected = c.itemAddresses[i];
      if (expected.rfind("{{base}}", 0) == 0) expected = server->baseUrl() + expected.substr(8);
      EXPECT_EQ(addressTappedInCarousel(*page), expected) << "item " << i;
      // A finger swiped one item's width to the left brings the next one to the middle.
      ASSERT_TRUE(driver.drag(carouselMiddle(*page), -page->carousel->itemWidth(), 0));
    }
    platform::AlertView::discardAll();
  }
}

TEST_F(ShopProducts, ATapAfterADragOpensThePictureBroughtToTheMiddle) {
  store(R"({"store_name":""})");
  ownProducts(kTeas);
  ASSERT_TRUE(openCategory());
  ASSERT_TRUE(driver.tap("Darjeeling"));
  auto page = topAs<ProductDescriptionVC>();
  ASSERT_TRUE(page);
  settleAll();
  window->layoutIfNeeded();
  // Two items' width to the left in one stroke: the third picture comes to the middle.
  ASSERT_TRUE(driver.drag(carouselMiddle(*page), -2 * page->carousel->itemWidth(), 0));
  EXPECT_EQ(page->carousel->currentItemIndex(), 2);
  EXPECT_GOLDEN(tree(), "shop-product-page-third-picture");
  ASSERT_TRUE(driver.tapAt(carouselMiddle(*page)));
  auto full = topAs<ProductImageVC>();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->url, server->baseUrl() + "/pics/d3.png");
}

// What the page's share sheet presents (over the page or its navigation).
std::shared_ptr<platform::ViewController> presentedOver(const platform::ViewController& page,
                                                        const platform::ViewController& navigation) {
  if (auto shown = page.modalViewController()) return shown;
  return navigation.modalViewController();
}

// The sheet's entries, as a person reads them.
std::vector<std::string> productSheetButtons() {
  auto sheets = platform::ActionSheet::visibleSheets();
  if (sheets.empty()) return {};
  std::vector<std::string> titles;
  for (int i = 0; i < sheets.back()->numberOfButtons(); ++i) titles.push_back(sheets.back()->buttonTitleAtIndex(i));
  return titles;
}

TEST_F(ShopProducts, ShareItemPromotesTheAppByMailAndTextWithTheSettingsNameAndAddress) {
  platform::UserDefaults::standard().setObject(
      "settings", Value{{"AppName", "Harbour Outfitters & Co"}, {"AppStoreURL", "https://apps.example.com/ho?a=1&b=2"}});
  auto page = openOwnStoresPage("Assam");
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tap("Share Item"));
  EXPECT_EQ(productSheetButtons(), (std::vector<std::string>{"Share by Email", "Share on Facebook", "Share on Twitter",
                                                             "Share by SMS", "Cancel"}));
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  platform::RunLoop::main().runUntilIdle();
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(presentedOver(*page, *navigation));
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->message().subject, "Harbour Outfitters & Co iPhone app");
  EXPECT_EQ(mail->message().body,
            "Hi,<br />I've been using the Harbour Outfitters & Co iPhone app and I think you should take a look!<br />"
            "<a href=\"https://apps.example.com/ho?a=1&b=2\">https://apps.example.com/ho?a=1&b=2</a>");
  mail->cancel();
  platform::RunLoop::main().runUntilIdle();

  ASSERT_TRUE(driver.tap("Share Item"));
  ASSERT_TRUE(driver.pressAlertButton("Share by SMS"));
  platform::RunLoop::main().runUntilIdle();
  auto text = std::dynamic_pointer_cast<platform::MessageComposeViewController>(presentedOver(*page, *navigation));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->body(),
            "I just checked into Harbour Outfitters & Co using their mobile app, check it out! "
            "https://apps.example.com/ho?a=1&b=2");
}

TEST_F(ShopProducts, ShareOnFacebookPostsTheAppsPromotionToTheFeed) {
  SocialSettings::shared().facebookAppID = zvtest::SocialStandIn::kFacebookAppID;
  platform::UserDefaults::standard().setObject(
      "settings", Value{{"AppName", "Harbour Outfitters"}, {"AppStoreURL", "https://apps.example.com/ho"}});
  auto page = openOwnStoresPage("Assam");
  ASSERT_TRUE(page);
  // Facebook's stand-in, once the shop has loaded from its own server.
  zvtest::SocialStandIn standIn;
  ASSERT_TRUE(driver.tap("Share Item"));
  ASSERT_TRUE(driver.pressAlertButton("Share on Facebook"));
  ASSERT_TRUE(runUntil([&] { return page->facebookPostsInFlight() == 0; }));
  auto feed = standIn.server().requestsTo("/graph/me/feed");
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0].formValue("message"),
            "I just checked into Harbour Outfitters using their mobile app, check it out! https://apps.example.com/ho");
}

TEST_F(ShopProducts, OnATabletTheShareSheetHasNoTextMessage) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  store(R"({"store_name":""})");
  ownProducts(kTeas);
  ASSERT_TRUE(openCategory());
  ASSERT_TRUE(driver.tap("Assam"));
  window->layoutIfNeeded();
  ASSERT_TRUE(driver.tap("Share Item"));
  EXPECT_EQ(productSheetButtons(),
            (std::vector<std::string>{"Share by Email", "Share on Facebook", "Share on Twitter", "Cancel"}));
}

}  // namespace
}  // namespace zv
