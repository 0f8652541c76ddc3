/*
 * Runs the shop's store calls against a local content server and checks both ends: the requests as
 * the server logged them and the reports as a delegate received them. A typical test writes a
 * reply as a fixture or sets a fault for a path, makes the call with the recorder as delegate, and
 * then drives the main run loop, because the reports arrive through that loop. The recorder adds
 * up the reports of all three calls, so one waiting helper serves them all. Two smaller tests
 * check the request body and headers of the base service and the date helpers. The last one starts
 * a server of its own over TLS and must put the shared build settings and CA file back afterwards.
 */
#include "features/shop/ProductStoreService.h"

#include <gtest/gtest.h>

#include "features/shop/testing/ShopTabs.h"
#include "testing/TestEnvironment.h"
#include "platform/foundation/Activity.h"
#include "platform/foundation/Log.h"
#include "platform/services/store/Bundle.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

using platform::Value;

// Records every report of the three store calls, as a shop screen would
// receive them.
class StoreReportRecorder : public GetStoreInfoDelegate, public GetCategoryDelegate, public GetProductDelegate {
 public:
  // Holds copies, since the callback hands over references and the tests read the values after the
  // loop has returned. The fields stand in the order of the braces in getStoreInfoDidFinish, so a
  // field moved here has to move there too.
  struct StoreInfoReport {
    std::optional<std::vector<Store>> stores;
    std::optional<PaymentGateways> gateways;
    std::optional<platform::Error> error;
    std::string background;
    std::string button;
  };
  void getStoreInfoDidFinish(GetStoreInfo&, const std::optional<std::vector<Store>>& stores,
                             const std::optional<PaymentGateways>& gateways, const std::optional<platform::Error>& error,
                             const std::string& background, const std::string& button) override {
    storeInfo.push_back({stores, gateways, error, background, button});
  }
  void getCategoryDidFinish(GetCategoryInvocation&, const std::optional<std::vector<Category>>& list,
                            const std::optional<platform::Error>& error) override {
    categories.push_back({list, error});
  }
  void getProductDidFinish(GetProductInvocation&, const std::optional<std::vector<Product>>& list,
                           const std::optional<platform::Error>& error) override {
    products.push_back({list, error});
  }
  // Counts all three kinds together, so a wait on this number ends with whichever call reports
  // next.
  std::size_t reports() const { return storeInfo.size() + categories.size() + products.size(); }

  std::vector<StoreInfoReport> storeInfo;
  // The first of each pair is the list, the second the error. Both can be unset at once: a reply
  // with a good status but no "response" gives neither.
  std::vector<std::pair<std::optional<std::vector<Category>>, std::optional<platform::Error>>> categories;
  std::vector<std::pair<std::optional<std::vector<Product>>, std::optional<platform::Error>>> products;
};

// The app code "ABC" given here is the one the tests expect back as app_code in the query.
class OwnStoreRequests : public zvtest::ShopTabs {
 protected:
  OwnStoreRequests() : ShopTabs("ABC") {}

  // Runs until one report more has come, then lets the loop settle so a
  // second report would show.
  void waitForReport() {
    // The count is taken on entry, so call this after starting a request and before the loop runs.
    // A report that had already come would be part of "before" and would not end the wait.
    std::size_t before = recorder->reports();
    // A fatal assertion in a helper leaves just the helper, not the test that called it. That is
    // why the tests check the size of a list again before they index into it.
    ASSERT_TRUE(runUntil([&] { return recorder->reports() > before && service->invocationCount() == 0; }));
    platform::RunLoop::main().runUntilIdle();
  }

  std::shared_ptr<ProductStoreService> service = std::make_shared<ProductStoreService>();
  std::shared_ptr<StoreReportRecorder> recorder = std::make_shared<StoreReportRecorder>();
};

// The reply holds some deliberate differences for the parser: a second store with nothing but a
// name, gateways with different fields, one "tax" beside the gateways instead of inside them, and
// a "background" at two levels with different values.
const char* const kStoreInfoReply = R"({
  "status": {"id": 200, "message": "OK"},
  "response": {
    "Stores": [{"store_name": "Shopify", "api_key": "key-1", "api_secret": "secret-1", "base_domain": "shop.example"},
               {"store_name": "Volusion"}],
    "PaymentGateways": [{"pgateway_name": "PayPal", "pgateway_username": "seller_api1", "pgateway_password": "pw",
                         "pgateway_signature": "sig", "pgateway_applicationID": "APP-1",
                         "currency": "USD", "currency_sign": "$"},
                        {"pgateway_name": "Google Checkout", "merchant_id": "1234"}],
    "tax": "8.25",
    "background": "inside-response.png"
  },
  "background": "https://pictures.example/back.png",
  "custombutton": "iVBORw0KGgo="
})";

TEST_F(OwnStoreRequests, PostsAnEmptyObjectOverHttpsWithTheTabTheAppCodeAndTheClientVersion) {
  // The bundle version is set before the calls, since the client version header is expected to
  // carry this very text.
  platform::Bundle::mainBundle()->setInfoValue("CFBundleVersion", "3.4.1");
  // The part after the @ names the query values the fixture belongs to, here the tab and, for
  // products, the category.
  writeFixture("cart_get_stores@tab_id=12.json", std::string(kStoreInfoReply));
  writeFixture("cart_get_product@tab_id=12&cat_id=7.json", std::string(R"({"status":{"id":200},"response":{}})"));
  service->getStoreInfo(recorder, 12);
  waitForReport();
  service->getProductInvocation("7", recorder, 12);
  waitForReport();

  auto stores = server->requestsTo("/iphone/cart_get_stores.php");
  auto products = server->requestsTo("/iphone/cart_get_product.php");
  ASSERT_EQ(stores.size(), 1u);
  ASSERT_EQ(products.size(), 1u);
  for (const auto& request : {stores[0], products[0]}) {
    SCOPED_TRACE(request.path);
    EXPECT_TRUE(request.secure);
    EXPECT_EQ(request.method, "POST");
    // The calls pass their arguments in the query, so the body stays an empty JSON object of two
    // bytes, which is the Content-Length expected below.
    EXPECT_EQ(request.body, "{}");
    EXPECT_EQ(request.header("Content-Type"), "text/x-json");
    EXPECT_EQ(request.header("Content-Length"), "2");
    EXPECT_EQ(request.header("ProductStore-Client-Version"), "3.4.1");
    // The store service's own header name takes the place of the general one; sending both would
    // fail here.
    EXPECT_EQ(request.header("SA-Client-Version"), std::nullopt);
  }
  EXPECT_EQ(stores[0].query, (zvserver::NameValues{{"app_code", "ABC"}, {"tab_id", "12"}}));
  EXPECT_EQ(products[0].query, (zvserver::NameValues{{"app_code", "ABC"}, {"tab_id", "12"}, {"cat_id", "7"}}));
}

TEST_F(OwnStoreRequests, StoreInformationBringsStoresGatewaysAndTheTopLevelPictures) {
  writeFixture("cart_get_stores@tab_id=12.json", std::string(kStoreInfoReply));
  // The capture has to exist before the call, or lines logged while the request is sent would be
  // missed.
  platform::LogCapture log;
  service->getStoreInfo(recorder, 12);
  waitForReport();
  ASSERT_EQ(recorder->storeInfo.size(), 1u);
  const auto& report = recorder->storeInfo[0];
  EXPECT_FALSE(report.error);
  ASSERT_TRUE(report.stores);
  ASSERT_EQ(report.stores->size(), 2u);
  EXPECT_EQ((*report.stores)[0].EnabledStore, "Shopify");
  EXPECT_EQ((*report.stores)[0].Apikey, "key-1");
  EXPECT_EQ((*report.stores)[0].Apisecret, "secret-1");
  EXPECT_EQ((*report.stores)[0].Domain, "shop.example");
  ASSERT_TRUE(report.gateways);
  ASSERT_EQ(report.gateways->size(), 2u);
  // Gateways are looked up by their pgateway_name, so the order in the reply does not matter.
  const auto& paypal = report.gateways->at("PayPal");
  EXPECT_EQ(paypal.pgateway_password, "pw");
  EXPECT_EQ(paypal.pgateway_signature, "sig");
  EXPECT_EQ(paypal.currency_sign, "$");
  // The reply gives the tax as a percentage in text and the gateway holds it as a fraction: "8.25"
  // becomes 8.25 / 100 = 0.0825. The comparison allows for float rounding.
  EXPECT_FLOAT_EQ(paypal.taxValue, 0.0825f);
  EXPECT_EQ(report.gateways->at("Google Checkout").merchant_id, "1234");
  // Only the top level's pictures count.
  EXPECT_EQ(report.background, "https://pictures.example/back.png");
  // The button picture is passed on as the Base64 text it came as; decoding it is left to the
  // screen.
  EXPECT_EQ(report.button, "iVBORw0KGgo=");
  // The merchant's credentials are never written to the log.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("secret-1"), std::string::npos) << line;
    // This looks for a bare substring, so a log line that merely names the field
    // pgateway_signature fails as well.
    EXPECT_EQ(line.find("sig"), std::string::npos) << line;
  }
}

TEST_F(OwnStoreRequests, TheEnvelopeDecidesBetweenRecordsAndTheServiceError) {
  // An unset error means that none may be reported. The count is compared only when a list has
  // come back.
  struct Case {
    const char* name;
    std::string body;
    bool listed;  // a category list comes back
    std::size_t count;
    std::optional<platform::Error> error;
  };
  // The status id may be a number or text, and both 200 and "201" count as success. Success
  // without a "response" gives no list and no error, while an empty array gives a list of size 0.
  // Another id becomes the error code, with the message if there is one. A body that is not JSON,
  // has no status or is an array at the top gives code 500 and "Operation Failed", although no
  // HTTP fault was set.
  const Case cases[] = {
      {"text-201", R"({"status":{"id":"201"},"response":{"Catagories":[{"catid":"3","catname":"Tea"}]}})", true, 1, {}},
      {"empty-list", R"({"status":{"id":200},"response":{"Catagories":[]}})", true, 0, {}},
      {"no-response", R"({"status":{"id":200}})", false, 0, {}},
      {"refused", R"({"status":{"id":403}})", false, 0, platform::Error{"service", 403, ""}},
      {"refused-with-reason", R"({"status":{"id":"404","message":"No such tab"}})", false, 0,
       platform::Error{"service", 404, "No such tab"}},
      {"not-json", "<html>maintenance</html>", false, 0, platform::Error{"service", 500, "Operation Failed"}},
      {"no-status", R"({"response":{"Catagories":[]}})", false, 0, platform::Error{"service", 500, "Operation Failed"}},
      {"a-list", R"([{"status":{"id":200}}])", false, 0, platform::Error{"service", 500, "Operation Failed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture name, so each round overwrites the last reply. Clearing the
    // recorder keeps the size check at one report per round.
    writeFixture("cart_get_category@tab_id=5.json", c.body);
    recorder->categories.clear();
    service->getCategoryInvocation(recorder, 5);
    waitForReport();
    ASSERT_EQ(recorder->categories.size(), 1u);
    const auto& [list, error] = recorder->categories[0];
    EXPECT_EQ(list.has_value(), c.listed);
    if (list) {
      EXPECT_EQ(list->size(), c.count);
    }
    // Fatal, because the lines below dereference both errors and need them to be set together.
    ASSERT_EQ(error.has_value(), c.error.has_value());
    if (error) {
      EXPECT_EQ(error->domain, c.error->domain);
      EXPECT_EQ(error->code, c.error->code);
      EXPECT_EQ(error->message, c.error->message);
    }
  }
}

TEST_F(OwnStoreRequests, AnHttpFailureIsReportedOnceWithTheCallsOwnErrorAndEmptyTexts) {
  // Good replies are in place for both paths, so the errors below can come only from the faults
  // and not from a missing fixture.
  writeFixture("cart_get_stores.json", std::string(kStoreInfoReply));
  writeFixture("cart_get_category.json", std::string(R"({"status":{"id":200},"response":{}})"));
  server->setFault("/iphone/cart_get_stores.php", zvserver::Fault::httpStatus(500));
  server->setFault("/iphone/cart_get_category.php", zvserver::Fault::httpStatus(404));
  service->getStoreInfo(recorder, 12);
  service->getCategoryInvocation(recorder, 12);
  // Both requests are under way together and either may finish first, so the wait is for the
  // total. Letting the loop settle afterwards gives a duplicate report time to show up in the size
  // checks.
  ASSERT_TRUE(runUntil([&] { return recorder->reports() == 2 && service->invocationCount() == 0; }));
  platform::RunLoop::main().runUntilIdle();

  ASSERT_EQ(recorder->storeInfo.size(), 1u);
  const auto& info = recorder->storeInfo[0];
  EXPECT_FALSE(info.stores);
  EXPECT_FALSE(info.gateways);
  ASSERT_TRUE(info.error);
  // A failure of the HTTP exchange carries the domain of the call, such as "Stores", with the HTTP
  // status as its code. An error from the reply's own status has the domain "service" instead.
  EXPECT_EQ(info.error->domain, "Stores");
  EXPECT_EQ(info.error->code, 500);
  EXPECT_EQ(info.error->message, "Failed to load stores. Please try again later");
  EXPECT_EQ(info.background, "");
  EXPECT_EQ(info.button, "");

  ASSERT_EQ(recorder->categories.size(), 1u);
  ASSERT_TRUE(recorder->categories[0].second);
  EXPECT_EQ(recorder->categories[0].second->domain, "Category");
  EXPECT_EQ(recorder->categories[0].second->code, 404);
}

TEST_F(OwnStoreRequests, ANetworkFailureReportsStatusZeroAndAnHttpBaseSendsNothing) {
  // A dropped connection: no reply at all.
  server->setFault("/iphone/cart_get_product.php", zvserver::Fault::droppedConnection());
  service->getProductInvocation("9", recorder, 3);
  waitForReport();
  ASSERT_EQ(recorder->products.size(), 1u);
  ASSERT_TRUE(recorder->products[0].second);
  EXPECT_EQ(recorder->products[0].second->domain, "Product");
  // Without a reply there is no HTTP status to report, so the code is 0.
  EXPECT_EQ(recorder->products[0].second->code, 0);
  EXPECT_EQ(recorder->products[0].second->message, "Failed to load product. Please try again later");

  // The replies carry credentials: a base address without TLS is refused.
  auto settings = BuildSettings::current();
  // baseUrl() is the server's plain HTTP address, put where the secure one belongs.
  settings.contentServerSecureURL = server->baseUrl();
  BuildSettings::setCurrent(settings);
  // The product request above is still in the log; it has to go, or the check for no requests
  // would fail.
  server->clearLog();
  service->getStoreInfo(recorder, 3);
  // The refusal also arrives through the run loop and not from inside getStoreInfo; otherwise this
  // wait would time out.
  waitForReport();
  ASSERT_EQ(recorder->storeInfo.size(), 1u);
  ASSERT_TRUE(recorder->storeInfo[0].error);
  EXPECT_EQ(recorder->storeInfo[0].error->code, 0);
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(OwnStoreRequests, ACancelledOrAbandonedRequestReachesNobody) {
  writeFixture("cart_get_category.json", std::string(R"({"status":{"id":200},"response":{"Catagories":[]}})"));
  // The delay of 200 ms keeps the requests open long enough to be cancelled or abandoned before a
  // reply can come.
  server->setFault("/iphone/cart_get_category.php", zvserver::Fault::delayed(std::chrono::milliseconds(200)));
  auto invocation = service->getCategoryInvocation(recorder, 1);
  EXPECT_EQ(service->invocationCount(), 1u);
  service->cancel(*invocation);
  // The count drops as soon as cancel returns, with no turn of the loop in between.
  EXPECT_EQ(service->invocationCount(), 0u);

  // An owner that goes away takes its requests with it.
  auto second = std::make_shared<ProductStoreService>();
  second->getCategoryInvocation(recorder, 1);
  // The recorder lives on while its service goes, so a late report would still be counted below.
  second.reset();

  // Every request has ended and what it posted has run: a reply not
  // dropped would have come by now.
  ASSERT_TRUE(runUntil(
      [] { return platform::activity::pending() == 0 && platform::RunLoop::main().runUntilIdle() == 0; }));
  EXPECT_EQ(recorder->reports(), 0u);

  // A delegate that is gone is never called, and its request still ends.
  auto gone = std::make_shared<StoreReportRecorder>();
  service->getCategoryInvocation(gone, 1);
  // The test held the one strong pointer, so the recorder is destroyed here while its request is
  // still open.
  gone.reset();
  ASSERT_TRUE(runUntil([&] { return service->invocationCount() == 0; }));
}

TEST(StoreRequestBody, GoesOutAsUtf8WithItsByteCountAndTheVersionHeaderOnlyWhenSet) {
  // Checked on the request as sent, through a plain invocation posting
  // its own text.
  class BodyPoster : public SAServiceAsyncInvocation {
   public:
    // Posts whatever text the test has set, so body, length and headers can be checked without a
    // store call in between.
    void invoke() override { post("/post", text); }
    std::string text;
  };
  zvserver::ContentServer standIn;
  ASSERT_TRUE(standIn.start());
  // An unset headerName leaves the general name SA-Client-Version in use. A null expectedHeader
  // means that no version header may be sent.
  struct Case {
    std::string body;
    std::optional<std::string> version;
    std::optional<std::string> headerName;
    const char* expectedHeader;
  };
  // The first body is 12 characters long but 13 bytes, since the accented letter takes two bytes
  // in UTF-8. A length counted in characters would be one short and cut off the closing brace.
  const Case cases[] = {
      {"{\"q\":\"caf\xC3\xA9\"}", std::nullopt, std::nullopt, nullptr},
      {"{}", "1.0", std::nullopt, "SA-Client-Version"},
      {"{}", "2.0", "X-Version", "X-Version"},
  };
  auto service = std::make_shared<SAService>();
  // The base service takes the plain address that the store service refused in the test above.
  service->serviceUrl = standIn.baseUrl();
  for (const auto& c : cases) {
    standIn.clearLog();
    auto poster = std::make_shared<BodyPoster>();
    poster->text = c.body;
    poster->clientVersion = c.version;
    poster->clientVersionHeaderName = c.headerName;
    service->invoke(poster, nullptr);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return service->invocationCount() == 0; }, zvtest::kWait));
    auto requests = standIn.requestsTo("/post");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, c.body);
    EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(c.body.size()));
    if (c.expectedHeader) {
      EXPECT_EQ(requests[0].header(c.expectedHeader), c.version);
    } else {
      EXPECT_FALSE(requests[0].header("SA-Client-Version"));
    }
  }
}

TEST(StoreReplyDates, ReadAndWriteInUtc) {
  // 1970 had 365 days, so 365 times 86400 seconds after its start is the first day of 1971.
  EXPECT_EQ(JSON::dateString(platform::Date{86400.0 * 365}), "1971-01-01");
  auto day = JSON::dateFromDateString("2012-03-04");
  ASSERT_TRUE(day);
  EXPECT_EQ(JSON::timeString(*day), "2012-03-04T00:00:00Z");
  // 10:00 at an offset of +02:00 is 08:00 in UTC, which is 8 * 3600 = 28800 seconds after midnight
  // of the same day.
  EXPECT_EQ(JSON::dateFromTimeString("2012-03-04T10:00:00+02:00")->secondsSince1970, day->secondsSince1970 + 8 * 3600);
  EXPECT_FALSE(JSON::dateFromDateString("yesterday"));
  EXPECT_NE(JSON::uuid(), JSON::uuid());
  // 32 hexadecimal digits and four hyphens.
  EXPECT_EQ(JSON::uuid().size(), 36u);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The shop business of the demo answers the own store's three calls.
TEST(ShopDemoBusiness, ItsOwnStoreAnswersWithGatewaysCategoriesAndProducts) {
  // Declared before the server, so the directory with its certificates is removed only after the
  // server is gone.
  zvtest::TempDir certificates;
  zvserver::ServerOptions options;
  options.certDir = certificates.path();
  zvserver::ContentServer standIn(options);
  ASSERT_TRUE(standIn.start()) << standIn.startError();
  // Both values are shared by the whole process, so they are kept here and put back below.
  auto saved = BuildSettings::current();
  auto savedCa = platform::UrlConnection::caFile();
  platform::UrlConnection::setCaFile(standIn.caFile().string());
  auto settings = saved;
  settings.contentServerSecureURL = standIn.httpsBaseUrl();
  BuildSettings::setCurrent(settings);
  platform::UserDefaults::standard().setString("appCode", "shop");

  auto service = std::make_shared<ProductStoreService>();
  auto recorder = std::make_shared<StoreReportRecorder>();
  service->getStoreInfo(recorder, 502);
  service->getCategoryInvocation(recorder, 502);
  service->getProductInvocation("1", recorder, 502);
  // Not a fatal check, so that the two lines restoring the shared values run even when the wait
  // times out. The fatal checks come after them.
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return recorder->reports() == 3; }, zvtest::kWait));
  BuildSettings::setCurrent(saved);
  platform::UrlConnection::setCaFile(savedCa);
  ASSERT_EQ(recorder->reports(), 3u);

  const auto& info = recorder->storeInfo[0];
  ASSERT_FALSE(info.error);
  // An empty EnabledStore is what makes the category screen ask the own store instead of one of
  // the other back ends.
  EXPECT_EQ(info.stores->at(0).EnabledStore, "");
  EXPECT_FLOAT_EQ(info.gateways->at("PayPal").taxValue, 0.1f);
  EXPECT_TRUE(info.gateways->count("Google Checkout"));
  // The picture has a plain HTTP address although the calls went over TLS; the screen's loadImage
  // takes both schemes.
  EXPECT_EQ(info.background, standIn.baseUrl() + "/uploads/images/501/shop_back.png");
  EXPECT_EQ(recorder->categories[0].first->size(), 3u);
  const auto& products = *recorder->products[0].first;
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].Price, "2.50");
  EXPECT_EQ(products[0].productImages.size(), 2u);
}

}  // namespace
}  // namespace zv
