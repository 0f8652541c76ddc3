/*
 * Checks how JSON replies become shop records, calling the static builders directly on values
 * parsed or built in each test. The cases centre on the edges: which inputs give none, which give
 * an empty result, and which elements are dropped while the rest of the list is kept. The
 * table-driven tests name each case with SCOPED_TRACE, so a failure tells which row it came from.
 */
#include "features/shop/ShopRecords.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using platform::Value;

// A percentage times 10000 is its millionths: 8.875 gives 88750. A zero rate and an unreadable one
// both show a taxValue of 0, so only taxMillionths tells a shop without tax from one whose orders
// cannot be priced.
TEST(ShopRecordMapping, TaxIsAnExactPercentageOrNoneThatPricesNothing) {
  struct Case {
    const char* name;
    std::optional<Value> tax;
    float expected;
    std::optional<long long> millionths;  // none: the shop's orders cannot be priced
  };
  const Case cases[] = {
      {"number", Value(8.25), 0.0825f, 82500},  {"text", Value("8.25"), 0.0825f, 82500},
      {"whole", Value(10), 0.1f, 100000},       {"four places", Value("8.875"), 0.08875f, 88750},
      {"zero", Value(0), 0.0f, 0},              {"absent", std::nullopt, 0.0f, 0},
      {"null", Value(nullptr), 0.0f, 0},        {"empty", Value(""), 0.0f, 0},
      {"words", Value("none"), 0.0f, std::nullopt}, {"object", Value::object(), 0.0f, std::nullopt},
      {"negative", Value("-5"), 0.0f, std::nullopt}, {"comma", Value("8,25"), 0.0f, std::nullopt},
      {"over 100", Value("150"), 0.0f, std::nullopt},
  };
  Value list = Value::parse(R"([{"pgateway_name":"PayPal"}])");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The "absent" case passes a null pointer and the "null" case a JSON null; both must count as
    // no tax.
    auto gateways = PaymentGW::pgwFromArray(&list, c.tax ? &*c.tax : nullptr);
    ASSERT_TRUE(gateways);
    // The float is compared with a small tolerance, as the fraction may not be exact in binary;
    // the millionths must match exactly.
    EXPECT_FLOAT_EQ(gateways->at("PayPal").taxValue, c.expected);
    EXPECT_EQ(gateways->at("PayPal").taxMillionths, c.millionths);
  }
}

// Of five elements two gateways remain: the second PayPal replaces the first, and the nameless
// object and the bare text are skipped without ending the loop. The numeric merchant_id must come
// back as text.
TEST(ShopRecordMapping, GatewaysAreKeyedByNameTheLastOfANameWinningAndNamelessOnesSkipped) {
  Value list = Value::parse(R"([
    {"pgateway_name":"PayPal","pgateway_username":"first"},
    {"pgateway_username":"nameless"},
    "not a gateway",
    {"pgateway_name":"PayPal","pgateway_username":"second"},
    {"pgateway_name":"Google Checkout","merchant_id":5551234}
  ])");
  Value tax(5);
  auto gateways = PaymentGW::pgwFromArray(&list, &tax);
  ASSERT_TRUE(gateways);
  ASSERT_EQ(gateways->size(), 2u);
  EXPECT_EQ(gateways->at("PayPal").pgateway_username, "second");
  EXPECT_EQ(gateways->at("Google Checkout").merchant_id, "5551234");
  // An empty list gives an empty map, a missing one gives none; the two must stay distinct.
  Value empty = Value::array();
  EXPECT_TRUE(PaymentGW::pgwFromArray(&empty, &tax)->empty());
  EXPECT_FALSE(PaymentGW::pgwFromArray(nullptr, &tax));
}

TEST(ShopRecordMapping, ProductsTakeTheOwnStoresKeysAndEveryPictureWhenThereAreMore) {
  struct Case {
    const char* name;
    const char* moreImages;
    std::vector<std::string> productImages;
  };
  const Case cases[] = {
      {"more", R"(["b.jpg","c.jpg"])", {"a.jpg", "b.jpg", "c.jpg"}},
      {"empty", "[]", {}},
      {"not-a-list", R"("b.jpg")", {}},
      {"absent", nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "product_price" and "product_description" are decoys: if the builder read either, Price
    // would be "99" or Description "wrong key".
    Value object = Value::parse(R"({"product_id":"11","product_name":"Teapot","product_prize":"12.50",
      "product_price":"99","product_image":"a.jpg","product_rating":"4","catid":"3",
      "product_Description":"Blue","product_description":"wrong key"})");
    // A null moreImages leaves the key out of the object, which is another case than the empty
    // list "[]".
    if (c.moreImages) object["more_images"] = Value::parse(c.moreImages);
    auto product = Product::productFromDictionary(object);
    ASSERT_TRUE(product);
    EXPECT_EQ(product->Id, "11");
    EXPECT_EQ(product->Name, "Teapot");
    EXPECT_EQ(product->Price, "12.50");
    EXPECT_EQ(product->Image, "a.jpg");
    EXPECT_EQ(product->Rating, "4");
    EXPECT_EQ(product->catId, "3");
    EXPECT_EQ(product->Description, "Blue");
    EXPECT_EQ(product->quantity, "");
    EXPECT_EQ(product->productImages, c.productImages);
  }
}

// Each value is spliced into the JSON text unquoted, so the parser decides its kind: 12 takes the
// integer path, 8.25 the floating one, and "07" is a text that keeps its leading zero.
TEST(ShopRecordMapping, NumbersBecomeTheirDecimalTextOtherKindsNone) {
  struct Case {
    const char* json;
    const char* text;
  };
  const Case cases[] = {
      {"12", "12"},   {"8.25", "8.25"},   {"-3", "-3"}, {"9.5", "9.5"}, {"\"07\"", "07"},
      {"null", ""},   {"{}", ""},         {"[1]", ""},  {"true", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Value object = Value::parse(std::string(R"({"product_prize":)") + c.json + "}");
    EXPECT_EQ(Product::productFromDictionary(object)->Price, c.text);
  }
}

// Only elements that are not objects are dropped. An object lacking a key is kept with that field
// empty, as the category "Loose" is with no catId.
TEST(ShopRecordMapping, ListBuildersSkipWhatIsNoObjectAndKeepAnEmptyListEmpty) {
  Value stores = Value::parse(R"([{"store_name":"shopify","base_domain":"a.example"}, 3, null, "x",
                                   {"store_name":"Magento"}])");
  auto list = Store::storesFromArray(&stores);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].EnabledStore, "shopify");  // compared exactly by the shop
  EXPECT_EQ((*list)[1].Domain, "");
  Value categories = Value::parse(R"([{"catid":4,"catname":"Mugs"},[],{"catname":"Loose"}])");
  auto cats = Category::categorysFromArray(&categories);
  ASSERT_EQ(cats->size(), 2u);
  EXPECT_EQ((*cats)[0].catId, "4");
  EXPECT_EQ((*cats)[1].catId, "");
  Value empty = Value::array();
  ASSERT_TRUE(Category::categorysFromArray(&empty));
  EXPECT_TRUE(Category::categorysFromArray(&empty)->empty());
  EXPECT_FALSE(Category::categorysFromArray(nullptr));
  // A default-built Value is JSON null, which must give none just as a null pointer does.
  Value null;
  EXPECT_FALSE(Product::productsFromArray(&null));
}

}  // namespace
}  // namespace zv
