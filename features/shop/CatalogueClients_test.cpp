/*
 * Drives the Shopify, Volusion and Magento catalogue clients against a local content server and
 * checks the requests they send and the lists or failures they hand to their delegate. A test sets
 * the store of tab 0, writes the reply the server should give, starts a client and runs the main
 * loop until the shared listener has heard enough callbacks. What arrived is then compared with
 * the listener's records, the server's request log and the visible alerts. The last test does the
 * same with a server of its own and the repository's ready-made replies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "features/shop/LLStoreWrapper.h"
#include "features/shop/MagentoCatalog.h"
#include "features/shop/ShopState.h"
#include "features/shop/VolusionCatalog.h"
#include "platform/services/web/MarkupFloods.h"
#include "features/shop/testing/ShopTabs.h"
#include "testing/TestEnvironment.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/ui/AlertView.h"
#include "testing/HeldReply.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

using platform::Value;

// Hears every catalogue client, as the shop screens do.
class CatalogueListener : public LLStoreDelegate,
                          public VolusionCategoryDelegate,
                          public VolusionProductsDelegate,
                          public MagentoCategoryDelegate,
                          public MagentoProductsDelegate {
 public:
  // Callbacks are only recorded, in the order they came, so a test can check both what a client
  // reported and how often. An empty optional is kept as it is: in a failure it shows that no
  // parsed error came along.
  void storeWrapperFinishedGettingProducts(LLStoreWrapper&, const std::optional<Value>& products) override {
    shopifyLists.push_back(products);
  }
  void storeWrapperFailedGettingProducts(LLStoreWrapper&, const std::optional<Value>& error) override {
    shopifyFailures.push_back(error);
  }
  void getVolusionInfoDidFinish(const std::vector<Category>& list) override { categories.push_back(list); }
  void getVolusionInfoDidFinish(const std::vector<Product>& list) override { products.push_back(list); }
  void getVolusionDidFinishforFeatured(const std::vector<Product>& list) override { featured.push_back(list); }
  void getMagentoInfoDidFinish(const std::vector<Category>& list) override { categories.push_back(list); }
  void getMagentoInfoDidFinish(const std::vector<Product>& list) override { products.push_back(list); }
  // Volusion and Magento share the operation's name; one counter serves both.
  void getVolusionInfoDidFail() override { ++failures; }
  void getMagentoInfoDidFail() override { ++failures; }

  // Adds up all kinds of callback, so one threshold can wait for success or failure alike. The
  // total grows through a test unless the test clears a record itself.
  std::size_t reports() const {
    return shopifyLists.size() + shopifyFailures.size() + categories.size() + products.size() + featured.size() +
           static_cast<std::size_t>(failures);
  }
  std::vector<std::optional<Value>> shopifyLists;
  std::vector<std::optional<Value>> shopifyFailures;
  std::vector<std::vector<Category>> categories;
  std::vector<std::vector<Product>> products;
  std::vector<std::vector<Product>> featured;
  int failures = 0;
};

class CatalogueClients : public zvtest::ShopTabs {
 protected:
  void SetUp() override {
    ShopTabs::SetUp();
    // A request under /admin or /net is answered from these folders, so a file written there with
    // writeImitation becomes the store's reply.
    server->mount("/admin", fixtures.path() / "imitations" / "shopify" / "admin");
    server->mount("/net", fixtures.path() / "imitations" / "volusion" / "net");
  }
  // Alerts, the kept Volusion export and the time-out limit are static and outlive a test. Without
  // this, a later test could be served an export it never downloaded or count alerts that are not
  // its own.
  void TearDown() override {
    platform::AlertView::discardAll();
    VolusionExport::reset();
    platform::UrlConnection::setTimeoutLimit(platform::Duration(0));
    ShopTabs::TearDown();
  }
  // Replaces the whole store list of tab 0. The Store fields run back end, key, secret, domain, so
  // the domain comes second here but last there. A later call switches the store for clients
  // started after it.
  void useStore(const std::string& backEnd, const std::string& domain, const std::string& key = "K",
                const std::string& secret = "P") {
    ShopState::forTab(0).storeInfo = {Store{backEnd, key, secret, domain}};
  }
  // The HTTPS port goes with the address because the store requests checked here are made over
  // TLS; the clients take host and port together as the store's domain.
  std::string standInHost() const { return "127.0.0.1:" + std::to_string(server->httpsPort()); }
  void writeImitation(const std::string& file, const std::string& text) {
    zvtest::writeFile(fixtures.path() / "imitations" / file, text);
  }
  // The count is the total since the listener was last emptied, not the number of new callbacks: a
  // test that already has one report waits for two. More than count also passes, so exact numbers
  // need their own check.
  bool waitForReports(std::size_t count) {
    return runUntil([&] { return listener->reports() >= count; });
  }
  // Title and message are joined by one blank, so a title "Error:" yields texts that begin with
  // "Error: ".
  std::vector<std::string> alertMessages() const {
    std::vector<std::string> messages;
    for (const auto& alert : platform::AlertView::visibleAlerts()) messages.push_back(alert->title + " " + alert->message);
    return messages;
  }

  std::shared_ptr<CatalogueListener> listener = std::make_shared<CatalogueListener>();
};

// --- Shopify

TEST_F(CatalogueClients, ShopifyAsksTheStoresHostWithBasicCredentialsAndTheTypeEncoded) {
  // The password holds a blank and a colon on purpose. Basic credentials join key and password
  // with a colon and are split at the first one, so the password's own colon must pass through
  // unchanged.
  useStore("Shopify", standInHost(), "shop-key", "shop pass:word");
  // The part of the file name after "@" is the query as sent, so this reply is for a request whose
  // blank was encoded as %20.
  writeImitation("shopify/admin/products@product_type=Gift%20Cards.json",
                 R"({"products":[{"id":1,"title":"Card","product_type":"Gift Cards"}]})");
  auto wrapper = std::make_shared<LLStoreWrapper>();
  wrapper->delegate = listener;
  wrapper->getProductsByType("Gift Cards");
  wrapper.reset();  // it keeps itself until it has reported
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(listener->shopifyLists.size(), 1u);
  ASSERT_TRUE(listener->shopifyLists[0]);
  // Index 0 is applied to the reported value directly, which shows that the client hands over the
  // list itself and not the object with its "products" key.
  EXPECT_EQ((*listener->shopifyLists[0])[0]["title"], "Card");

  auto requests = server->requestsTo("/admin/products.json");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].secure);
  EXPECT_EQ(requests[0].method, "GET");
  // The log gives the query decoded: one parameter with its blank restored.
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"product_type", "Gift Cards"}}));
  EXPECT_EQ(requests[0].header("Authorization"), "Basic " + platform::base64Encode("shop-key:shop pass:word"));
}

TEST_F(CatalogueClients, ShopifyListsWrappedOrBareAreReadAndAnythingElseIsAFailure) {
  useStore("Shopify", standInHost());
  auto wrapper = std::make_shared<LLStoreWrapper>();
  wrapper->delegate = listener;
  writeImitation("shopify/admin/products.json", R"([{"id":1,"title":"Card"}])");
  wrapper->getProducts();
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(listener->shopifyLists.size(), 1u) << "a bare list is the store's list";
  ASSERT_TRUE(listener->shopifyLists[0]);
  EXPECT_EQ((*listener->shopifyLists[0])[0]["title"], "Card");

  // No list in either shape: the failure the screens tell, not an empty page.
  for (const char* reply : {R"({"errors":"Not Found"})", R"({"products":{"id":1}})", "<html>busy</html>"}) {
    SCOPED_TRACE(reply);
    std::size_t before = listener->reports();
    writeImitation("shopify/admin/products.json", reply);
    wrapper->getProducts();
    ASSERT_TRUE(waitForReports(before + 1));
    EXPECT_EQ(listener->shopifyLists.size(), 1u);
    EXPECT_FALSE(listener->shopifyFailures.back());
  }

  server->setFault("/admin/products.json", zvserver::Fault::httpStatus(401));
  wrapper->getProducts();
  // One list and three failures came before, so this is the fifth report and the fourth failure.
  ASSERT_TRUE(waitForReports(5));
  ASSERT_EQ(listener->shopifyFailures.size(), 4u);
  EXPECT_FALSE(listener->shopifyFailures.back());  // the error body is no JSON
}

TEST_F(CatalogueClients, ShopifyTriesOnceMoreAfterATimeOutThenReportsOneFailure) {
  useStore("Shopify", standInHost());
  writeImitation("shopify/admin/products.json", R"({"products":[]})");
  // The store holds every reply; each try times out on the test's clock once
  // the store has it.
  platform::UrlConnection::setTimeoutLimit(platform::Duration(1.0));
  platform::setUrlTimeoutsOnTheClock(true);
  // A delay of 60 seconds against a limit of one second means that no try can be answered before
  // it times out.
  server->setFault("/admin/products.json", zvserver::Fault::delayed(std::chrono::seconds(60)));
  auto tries = [&] { return server->requestsTo("/admin/products.json").size(); };
  // The two watchers differ in the number of requests they wait for, so the first time-out belongs
  // to the first try and the second to the repeat.
  zvtest::TimeOutWhenHeld first([&] { return tries() >= 1; }, platform::Duration(1.0));
  zvtest::TimeOutWhenHeld second([&] { return tries() >= 2; }, platform::Duration(1.0));
  auto wrapper = std::make_shared<LLStoreWrapper>();
  wrapper->delegate = listener;
  wrapper->getProducts();
  ASSERT_TRUE(waitForReports(1));
  // Lets work still queued on the main loop finish, so that a second failure report, or a list,
  // would be seen by the checks below.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(listener->shopifyFailures.size(), 1u);
  EXPECT_TRUE(listener->shopifyLists.empty());
  EXPECT_EQ(tries(), 2u);
}

TEST_F(CatalogueClients, AStoreDomainThatIsNoHostNameGetsNoRequestAndNoCredentials) {
  // Each entry breaks a bare host name in its own way: a path, a user part, a scheme, a blank,
  // nothing at all, and a port above 65535.
  for (const char* domain : {"shop.example/admin", "key@shop.example", "http://shop.example", "shop example", "",
                             "shop.example:99999"}) {
    SCOPED_TRACE(domain);
    // Emptied for each domain, so that the check at the end of the round speaks of this domain
    // alone.
    server->clearLog();
    useStore("Shopify", domain);
    listener->shopifyFailures.clear();
    auto wrapper = std::make_shared<LLStoreWrapper>();
    wrapper->delegate = listener;
    wrapper->getProducts();
    ASSERT_TRUE(runUntil([&] { return listener->shopifyFailures.size() == 1; }));
    useStore("Volusion", domain);
    auto volusion = std::make_shared<VolusionCategory>();
    volusion->delegate = listener;
    // The Shopify failures were cleared for this round, but this counter keeps growing over the
    // rounds, so it is compared with its value just before the call.
    int before = listener->failures;
    volusion->getVolusionCategories();
    ASSERT_TRUE(runUntil([&] { return listener->failures == before + 1; }));
    EXPECT_TRUE(server->requests().empty());
  }
}

// --- Volusion

// One product element of the export.
std::string volusionProduct(const std::string& code, const std::string& name, const std::string& price,
                            const std::string& photo, const std::string& categoryId, const std::string& category) {
  // Returns the inside of a Product element, without the element itself. A product with a category
  // always gets a second one, 99 "Second", so a client that read past the first would give itself
  // away. With an empty category the whole Categories element is left out, and categoryId is
  // ignored.
  std::string text = "<ProductCode>" + code + "</ProductCode><ProductName>" + name + "</ProductName><ProductPrice>" +
                     price + "</ProductPrice><PhotoURL>" + photo + "</PhotoURL>";
  if (!category.empty())
    text += "<Categories><Category><CategoryID>" + categoryId + "</CategoryID><CategoryName>" + category +
            "</CategoryName></Category><Category><CategoryID>99</CategoryID><CategoryName>Second</CategoryName>"
            "</Category></Categories>";
  return text;
}

std::string volusionFixtureExport() {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xmldata>";
  // Each product has its purpose: G-1 carries valid character references, T-1 malformed ones that
  // strict XML forbids, G-2 repeats a category and has a price with three decimals, N-1 has a
  // category whose name decodes to <null>, and X-1 has none.
  for (const auto& p : {volusionProduct("G-1", "Mug &#233; caf&#xE9;", "12.5", "/v/photos/G-1", "3", "Gifts"),
                        volusionProduct("T-1", "Kite &#; &#xZZ;", "4", "/v/photos/T-1", "4", "Toys"),
                        volusionProduct("G-2", "Card", "1.999", "/v/photos/G-2", "3", "Gifts"),
                        volusionProduct("N-1", "Ghost", "1", "/v/photos/N-1", "5", "&lt;null&gt;"),
                        volusionProduct("X-1", "Loose", "2", "/v/photos/X-1", "", "")})
    text += "<Product>" + p + "</Product>";
  return text + "</xmldata>";
}

// The name follows the request's query, with the slash of "Generic/all" left as %2F because a file
// name cannot hold one. K and P are the default key and secret of useStore.
const char* const kVolusionAll =
    "volusion/net/WebService@Login=K&EncryptedPassword=P&EDI_Name=Generic%2Fall_Products.xml";

TEST_F(CatalogueClients, VolusionCategoriesAreTheExportsDistinctFirstCategoriesInFirstSeenOrder) {
  useStore("Volusion", standInHost());
  writeImitation(kVolusionAll, volusionFixtureExport());
  auto client = std::make_shared<VolusionCategory>();
  client->delegate = listener;
  client->getVolusionCategories();
  ASSERT_TRUE(waitForReports(1));
  ASSERT_EQ(listener->categories.size(), 1u);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& c : listener->categories[0]) got.emplace_back(c.catId, c.catName);
  // Five products give two categories: Gifts appears once for G-1 and G-2, while the <null> name,
  // the product without a category and the second category 99 add nothing.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"3", "Gifts"}, {"4", "Toys"}}));
  auto requests = server->requestsTo("/net/WebService.aspx");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].secure);
  EXPECT_EQ(requests[0].queryValue("EDI_Name"), "Generic/all_Products");
  EXPECT_TRUE(alertMessages().empty());
}

TEST_F(CatalogueClients, VolusionProductsComeFromTheKeptExportWithTwoDecimalsAndJpgPictures) {
  useStore("Volusion", standInHost());
  writeImitation(kVolusionAll, volusionFixtureExport());
  auto categories = std::make_shared<VolusionCategory>();
  categories->delegate = listener;
  categories->getVolusionCategories();
  ASSERT_TRUE(waitForReports(1));

  // A new client in each round shows that the export is kept outside the client objects. The
  // category download was the first report, so the rounds wait for 2 and 3.
  for (int round = 0; round < 2; ++round) {
    auto products = std::make_shared<VolusionProducts>();
    products->delegate = listener;
    products->getVolusionProducts();
    ASSERT_TRUE(waitForReports(2 + static_cast<std::size_t>(round)));
  }
  EXPECT_EQ(server->requestsTo("/net/WebService.aspx").size(), 1u);  // both lists served without a download
  ASSERT_EQ(listener->products.size(), 2u);
  const auto& list = listener->products[0];
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].Id, "G-1");
  // "12.5" gains a zero to become "12.50", and below the picture address gains ".jpg", which the
  // export left out.
  EXPECT_EQ(list[0].Price, "12.50");
  EXPECT_EQ(list[0].Image, "/v/photos/G-1.jpg");
  EXPECT_EQ(list[0].catId, "3");
  // Decimal 233 and hexadecimal E9 are the same letter, so both references end as the same two
  // UTF-8 bytes.
  EXPECT_EQ(list[0].Name, "Mug \xC3\xA9 caf\xC3\xA9");  // character references kept
  // Each stray "&#" turns into one blank: "&#;" becomes " ;" and "&#xZZ;" becomes " xZZ;", which
  // with the blanks already there gives the doubled ones.
  EXPECT_EQ(list[1].Name, "Kite  ;  xZZ;");  // "&#" that is no reference neutralised
  EXPECT_EQ(list[2].Price, "1.999") << "no exact amount: kept as sent, so that it is not for sale";
  // A product without a category is still listed, with an empty category id.
  EXPECT_EQ(list[4].catId, "");
}

TEST_F(CatalogueClients, VolusionListsBelongToTheirStoreAndANewCategoryDownloadRebuildsThem) {
  useStore("Volusion", standInHost());
  writeImitation(kVolusionAll, volusionFixtureExport());
  // Starts any of the clients through a pointer to its method and waits for the running total of
  // reports, so the last argument goes up by one with each run. A failed ASSERT inside leaves only
  // this lambda.
  auto run = [&](auto client, auto start, std::size_t reports) {
    client->delegate = listener;
    ((*client).*start)();
    ASSERT_TRUE(waitForReports(reports));
  };
  run(std::make_shared<VolusionCategory>(), &VolusionCategory::getVolusionCategories, 1);
  run(std::make_shared<VolusionProducts>(), &VolusionProducts::getVolusionProducts, 2);
  // The merchant changes the catalogue; the next category download brings it.
  writeImitation(kVolusionAll, "<xmldata><Product>" + volusionProduct("N-9", "New", "3", "/p", "7", "Fresh") +
                                   "</Product></xmldata>");
  // A category request downloads again even though an export is kept, and the product request
  // after it reads the new export.
  run(std::make_shared<VolusionCategory>(), &VolusionCategory::getVolusionCategories, 3);
  run(std::make_shared<VolusionProducts>(), &VolusionProducts::getVolusionProducts, 4);
  ASSERT_EQ(listener->products.size(), 2u);
  ASSERT_EQ(listener->products[1].size(), 1u);
  EXPECT_EQ(listener->products[1][0].Id, "N-9");
  // Two category runs made two requests; the two product runs made none.
  EXPECT_EQ(server->requestsTo("/net/WebService.aspx").size(), 2u);

  // Another store's login never gets this store's list: it downloads its own.
  writeImitation("volusion/net/WebService@Login=K2&EncryptedPassword=P&EDI_Name=Generic%2Fall_Products.xml",
                 "<xmldata><Product>" + volusionProduct("O-1", "Other", "1", "/o", "1", "Other") + "</Product></xmldata>");
  // Only the login changes, the host stays the same, so the kept list has to be tied to more than
  // the domain. The product request cannot use it and downloads, which makes the third request.
  useStore("Volusion", standInHost(), "K2");
  run(std::make_shared<VolusionProducts>(), &VolusionProducts::getVolusionProducts, 5);
  ASSERT_EQ(listener->products.size(), 3u);
  EXPECT_EQ(listener->products[2][0].Id, "O-1");
  EXPECT_EQ(server->requestsTo("/net/WebService.aspx").size(), 3u);
}

TEST_F(CatalogueClients, VolusionFeaturedProductsAreKeptTooAndHalfAnExportShowsHalfProgress) {
  useStore("Volusion", standInHost());
  writeImitation("volusion/net/WebService@Login=K&EncryptedPassword=P&EDI_Name=Generic%2Ffeatured_Products.xml",
                 "<xmldata><Product><ProductCode>F-1</ProductCode><PhotoURL>/f/1</PhotoURL></Product></xmldata>");
  // As with the full export, the second round gets its list without a request, so the log still
  // shows one afterwards.
  for (int round = 0; round < 2; ++round) {
    auto featured = std::make_shared<VolusionProducts>();
    featured->delegate = listener;
    featured->getVolusionFeaturedproducts();
    ASSERT_TRUE(runUntil([&] { return listener->featured.size() == static_cast<std::size_t>(round + 1); }));
  }
  EXPECT_EQ(listener->featured[1][0].Image, "/f/1.jpg");
  EXPECT_EQ(server->requestsTo("/net/WebService.aspx").size(), 1u);

  // An export of half the counted size leaves the bar at one half.
  std::string body = volusionFixtureExport();
  const std::size_t half = static_cast<std::size_t>(VolusionExport::kFullExportBytes / 2);
  // The blanks go in before the closing tag, so the document stays well formed and its products
  // unchanged. The fixture must be shorter than half the full size, because the subtraction is
  // unsigned and would wrap around; the check below confirms the length.
  body.insert(body.size() - std::string("</xmldata>").size(), std::string(half - body.size(), ' '));
  ASSERT_EQ(body.size(), half);
  writeImitation(kVolusionAll, body);
  auto client = std::make_shared<VolusionCategory>();
  client->delegate = listener;
  client->progressView = std::make_shared<platform::ProgressView>();
  client->getVolusionCategories();
  ASSERT_TRUE(runUntil([&] { return listener->categories.size() == 1; }));
  // Progress is the bytes received over kFullExportBytes, so an export of exactly half that size
  // ends at 0.5 and is not moved to 1 on finishing.
  EXPECT_DOUBLE_EQ(client->progressView->progress(), 0.5);
}

TEST_F(CatalogueClients, VolusionFailuresShowTheirAlertOnceAndTellTheDelegate) {
  useStore("Volusion", standInHost());
  server->setFault("/net/WebService.aspx", zvserver::Fault::droppedConnection());
  auto categories = std::make_shared<VolusionCategory>();
  categories->delegate = listener;
  categories->getVolusionCategories();
  // No export was kept, since the category download fails too, so this client has to ask the
  // server itself and meets the same fault.
  auto products = std::make_shared<VolusionProducts>();
  products->delegate = listener;
  products->getVolusionProducts();
  ASSERT_TRUE(runUntil([&] { return listener->failures == 2; }));
  auto shown = alertMessages();
  std::sort(shown.begin(), shown.end());  // in the order the failures came
  EXPECT_EQ(shown, (std::vector<std::string>{
                                 "Error: There was an error getting Categories please try again.",
                                 "Error: There was an error getting Products please try again.",
                             }));
  // Clears the two error alerts, so that the comparison at the end sees only what the next reply
  // brings.
  platform::AlertView::discardAll();

  // An export without products: the "no data" alert and an empty list.
  server->clearFaults();
  writeImitation(kVolusionAll, "<html><body>Maintenance</body></html>");
  // The same client is started again after its failure, which shows that a failed run does not
  // keep it from working. The page holds no product, so the delegate hears a finish with an empty
  // list instead of a failure.
  categories->getVolusionCategories();
  ASSERT_TRUE(runUntil([&] { return listener->categories.size() == 1; }));
  EXPECT_TRUE(listener->categories[0].empty());
  EXPECT_EQ(alertMessages(), (std::vector<std::string>{"Alert! Sorry, there's no data found about any product"}));
}

// --- Magento

TEST_F(CatalogueClients, MagentoReadsOneOrManyElementsThroughTheContentServer) {
  platform::UserDefaults::standard().setString("appCode", "shoptest");
  writeFixture("cart_magento_category@tab_id=8.xml", std::string(R"(<?xml version="1.0"?>
<Categories>
  <category><categoryID>5</categoryID><categoryName> Boots </categoryName></category>
  <category><categoryID>6</categoryID><categoryName>Coats</categoryName></category>
</Categories>)"));
  writeFixture("cart_magento_product@tab_id=8.xml", std::string(R"(<AllProducts><Product>
  <ProductName>Wellies</ProductName><ProductID>51</ProductID><ProductPrice>9.9</ProductPrice>
  <categoryID>5</categoryID><ProductImageUrl>http://img.example/w.jpg</ProductImageUrl><ProductDescription/>
</Product></AllProducts>)"));
  // Both clients run at the same time and either may finish first. The listener keeps categories
  // and products apart, so the checks do not depend on the order.
  auto categories = std::make_shared<MagentoCategory>();
  categories->delegate = listener;
  categories->getMagentoCategories(8);
  auto products = std::make_shared<MagentoProducts>();
  products->delegate = listener;
  products->getMagentoProducts(8);
  ASSERT_TRUE(waitForReports(2));
  ASSERT_EQ(listener->categories.size(), 1u);
  ASSERT_EQ(listener->categories[0].size(), 2u);
  EXPECT_EQ(listener->categories[0][0].catId, "5");
  // The blanks around "Boots" in the reply are trimmed.
  EXPECT_EQ(listener->categories[0][0].catName, "Boots");
  EXPECT_EQ(listener->categories[0][1].catName, "Coats");
  ASSERT_EQ(listener->products.size(), 1u);
  ASSERT_EQ(listener->products[0].size(), 1u);
  const auto& wellies = listener->products[0][0];
  // "9.9" is brought to two decimals as in the Volusion list, and the empty description element
  // below reads as an empty text.
  EXPECT_EQ(wellies.Price, "9.90");
  EXPECT_EQ(wellies.Id, "51");
  EXPECT_EQ(wellies.catId, "5");
  EXPECT_EQ(wellies.Description, "");
  EXPECT_EQ(wellies.Image, "http://img.example/w.jpg");

  // The category list is asked for with POST and the product list with GET. at(0) throws when no
  // request was logged, where plain indexing would be undefined.
  EXPECT_EQ(server->requestsTo("/iphone/cart_magento_category.php").at(0).method, "POST");
  EXPECT_EQ(server->requestsTo("/iphone/cart_magento_product.php").at(0).method, "GET");
  // One element is a list of one; an error page is no crash, and a missing price none to sell at.
  EXPECT_EQ(MagentoCategory::categoriesFromReply("<Categories><category><categoryID>1</categoryID></category></Categories>")
                .size(),
            1u);
  // Markup that is cut off yields an empty list, so a caller need not handle an exception or a
  // separate error value.
  EXPECT_TRUE(MagentoCategory::categoriesFromReply("<html>Oops").empty());
  EXPECT_EQ(MagentoProducts::productsFromReply("<AllProducts><Product><ProductID>1</ProductID></Product></AllProducts>")
                .at(0)
                .Price,
            "");
}

TEST_F(CatalogueClients, ExportsAndRepliesFloodedWithAttributesOrNamespacesListNothing) {
  namespace floods = platform::floods;
  const std::string product = "<Product>" + volusionProduct("G-1", "Mug", "12.5", "/p", "3", "Gifts") + "</Product>";
  // Both floods sit on the root element, in front of a product that would otherwise be listed, so
  // an empty result means that the whole document was turned down.
  const std::pair<std::string, std::string> floodsOnTheRoot[] = {{"attributes", floods::attributes(50000)},
                                                                 {"namespaces", floods::namespaces(150000)}};
  for (const auto& [what, flood] : floodsOnTheRoot) {
    // The parsing functions are called directly, without a server or a delegate, so only the
    // reading of the text is tested.
    EXPECT_TRUE(VolusionExport::products("<xmldata" + flood + ">" + product + "</xmldata>").empty()) << what;
    EXPECT_TRUE(MagentoProducts::productsFromReply("<AllProducts" + flood +
                                                   "><Product><ProductID>1</ProductID></Product></AllProducts>")
                    .empty())
        << what;
  }
  // The same product with 1000 attributes on the root is read, so what counts is the amount and
  // not the mere presence of attributes.
  EXPECT_EQ(VolusionExport::products("<xmldata" + floods::attributes(1000) + ">" + product + "</xmldata>").size(), 1u)
      << "a thousand attributes are read";
}

TEST_F(CatalogueClients, MagentoEncodesTheAppCodeAndReportsFailures) {
  // Put into the address as it is, this code would end at "&" and add a second tab_id of 1.
  // Encoded, it arrives as one value.
  platform::UserDefaults::standard().setString("appCode", "shop test&tab_id=1");
  server->setFault("/iphone/cart_magento_category.php", zvserver::Fault::droppedConnection());
  server->setFault("/iphone/cart_magento_product.php", zvserver::Fault::droppedConnection());
  auto categories = std::make_shared<MagentoCategory>();
  categories->delegate = listener;
  categories->getMagentoCategories(8);
  auto products = std::make_shared<MagentoProducts>();
  products->delegate = listener;
  products->getMagentoProducts(8);
  ASSERT_TRUE(runUntil([&] { return listener->failures == 2; }));
  EXPECT_TRUE(listener->categories.empty());
  EXPECT_EQ(alertMessages().size(), 2u);
  // The server logs a request even when its fault drops the connection, so the query can be
  // checked although both clients failed.
  auto requests = server->requestsTo("/iphone/cart_magento_product.php");
  ASSERT_FALSE(requests.empty());
  // Exactly two parameters arrive: the whole code with its blank, "&" and "=", and the real tab_id
  // of 8.
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", "shop test&tab_id=1"}, {"tab_id", "8"}}));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The shop business's Shopify, Volusion and Magento tabs, against the
// imitations the runner mounts.
TEST(ShopDemoBackEnds, EachBackEndListsItsCategoriesFromTheStandIn) {
  // Declared before the server, so it is destroyed after it and the certificate folder exists for
  // as long as the server runs.
  zvtest::TempDir certificates;
  zvserver::ServerOptions options;
  options.certDir = certificates.path();
  zvserver::ContentServer standIn(options);
  // Nothing global has been changed yet, so leaving the test here needs no restoring.
  ASSERT_TRUE(standIn.start()) << standIn.startError();
  standIn.mount("/admin", zvserver::defaultFixturesDir() / "imitations" / "shopify" / "admin");
  standIn.mount("/net", zvserver::defaultFixturesDir() / "imitations" / "volusion" / "net");
  // The CA file and the base address are shared by all requests of the process. Both are saved
  // before they are pointed at this server, and put back once the three clients are done.
  auto savedCa = platform::UrlConnection::caFile();
  platform::UrlConnection::setCaFile(standIn.caFile().string());
  auto saved = ContentRequest::baseAddress();
  ContentRequest::setBaseAddress(standIn.baseUrl());
  platform::UserDefaults::standard().setString("appCode", "shop");
  const std::string host = "127.0.0.1:" + std::to_string(standIn.httpsPort());
  auto listener = std::make_shared<CatalogueListener>();

  ShopState::forTab(0).storeInfo = {Store{"Shopify", "standin-shopify-key", "standin-shopify-password", host}};
  auto shopify = std::make_shared<LLStoreWrapper>();
  shopify->delegate = listener;
  shopify->getProducts();
  // EXPECT is used for the three waits, not ASSERT: after a time-out the test must still reach the
  // lines that restore the CA file and the base address.
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return listener->reports() == 1; }, zvtest::kWait));
  ShopState::forTab(0).storeInfo = {Store{"Volusion", "standin-volusion-login", "standin-volusion-password", host}};
  auto volusion = std::make_shared<VolusionCategory>();
  volusion->delegate = listener;
  volusion->getVolusionCategories();
  // The waits ask for exactly 1, 2 and 3 reports, one client after the other, so the order of the
  // listener's records is fixed.
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return listener->reports() == 2; }, zvtest::kWait));
  auto magento = std::make_shared<MagentoCategory>();
  magento->delegate = listener;
  magento->getMagentoCategories(505);
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return listener->reports() == 3; }, zvtest::kWait));
  platform::UrlConnection::setCaFile(savedCa);
  ContentRequest::setBaseAddress(saved);

  ASSERT_EQ(listener->shopifyLists.size(), 1u);
  ASSERT_TRUE(listener->shopifyLists[0]);
  EXPECT_EQ(listener->shopifyLists[0]->size(), 4u);
  // Volusion reported before Magento, so index 0 holds its categories and index 1 holds Magento's.
  ASSERT_EQ(listener->categories.size(), 2u);
  EXPECT_EQ(listener->categories[0].size(), 2u);  // Clocks, Bells
  EXPECT_EQ(listener->categories[1].size(), 2u);
  EXPECT_EQ(listener->categories[1][0].catName, "Knots and Splices");
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

}  // namespace
}  // namespace zv
