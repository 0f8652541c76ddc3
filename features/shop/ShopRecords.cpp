/*
 * Turns the own store's JSON replies into records of plain text. Each plain list builder hands its
 * one-object builder to shopRecordsFromArray, which leaves out the elements that builder refuses.
 * Text fields go through shopFieldText, so a missing or oddly typed value gives an empty text and
 * not a failed record. Gateways take another path: pgwFromArray keys them by name and gives each
 * the tax rate sent beside the list.
 */
#include "features/shop/ShopRecords.h"

#include <charconv>
#include <cstdio>

#include "framework/helpers/Amount.h"

namespace zv {

namespace {

// to_chars ignores the locale, so the decimal point is a dot everywhere, and it writes no
// terminating zero, so the text's end must come from result.ptr.
std::string shopNumberText(const platform::Value& v) {
  if (v.is_number_integer()) return v.dump();
  double d = v.get<double>();
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, d);  // shortest text that reads back the same
  return std::string(buffer, result.ptr);
}

// A missing or null list gives none, while a value of another kind gives an empty list, so a
// caller can tell "nothing sent" from "no records". Refused elements leave no gap: a record's
// position may differ from its element's.
template <class Record, class Build>
std::optional<std::vector<Record>> shopRecordsFromArray(const platform::Value* list, Build build) {
  if (!list || list->is_null()) return std::nullopt;
  std::vector<Record> records;
  if (!list->is_array()) return records;
  for (const auto& element : *list)
    if (auto record = build(element)) records.push_back(std::move(*record));
  return records;
}

}  // namespace

std::string shopFieldText(const platform::Value& object, const char* key) {
  const platform::Value* v = object.is_object() ? platform::find(object, key) : nullptr;
  if (!v) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "1" : "0";
  if (v->is_number()) return shopNumberText(*v);
  return "";
}

std::string shopPriceText(const std::string& text) {
  auto cents = Amount::cents(text);
  return cents ? Amount::text(*cents) : text;
}

// The braces fill the members in the order Store declares them. All are strings, so reordering the
// struct would compile and put the values in the wrong fields.
std::optional<Store> Store::storeFromDictionary(const platform::Value& object) {
  if (!object.is_object()) return std::nullopt;
  return Store{shopFieldText(object, "store_name"), shopFieldText(object, "api_key"),
               shopFieldText(object, "api_secret"), shopFieldText(object, "base_domain")};
}

std::optional<std::vector<Store>> Store::storesFromArray(const platform::Value* list) {
  return shopRecordsFromArray<Store>(list, storeFromDictionary);
}

std::optional<Category> Category::categoryFromDictionary(const platform::Value& object) {
  if (!object.is_object()) return std::nullopt;
  return Category{shopFieldText(object, "catid"), shopFieldText(object, "catname")};
}

std::optional<std::vector<Category>> Category::categorysFromArray(const platform::Value* list) {
  return shopRecordsFromArray<Category>(list, categoryFromDictionary);
}

// The keys are spelled as the reply spells them, "product_prize" and "product_Description"
// included; a tidied spelling would read as empty. quantity and variantId are not read here and
// stay empty.
std::optional<Product> Product::productFromDictionary(const platform::Value& object) {
  if (!object.is_object()) return std::nullopt;
  Product p;
  p.Id = shopFieldText(object, "product_id");
  p.Name = shopFieldText(object, "product_name");
  p.Price = shopFieldText(object, "product_prize");
  p.Image = shopFieldText(object, "product_image");
  p.Rating = shopFieldText(object, "product_rating");
  p.catId = shopFieldText(object, "catid");
  p.Description = shopFieldText(object, "product_Description");
  const platform::Value* more = platform::find(object, "more_images");
  if (more && more->is_array() && !more->empty()) {
    p.productImages.push_back(p.Image);
    for (const auto& image : *more)
      if (image.is_string()) p.productImages.push_back(image.get<std::string>());
  }
  return p;
}

std::optional<std::vector<Product>> Product::productsFromArray(const platform::Value* list) {
  return shopRecordsFromArray<Product>(list, productFromDictionary);
}

// The tax fields keep their defaults of zero here, as the rate is not part of a gateway's object;
// pgwFromArray sets them.
std::optional<PaymentGW> PaymentGW::pgwFromDictionary(const platform::Value& object) {
  if (!object.is_object()) return std::nullopt;
  PaymentGW g;
  g.pgateway_applicationID = shopFieldText(object, "pgateway_applicationID");
  g.pgateway_username = shopFieldText(object, "pgateway_username");
  g.pgateway_password = shopFieldText(object, "pgateway_password");
  g.pgateway_signature = shopFieldText(object, "pgateway_signature");
  g.pgateway_name = shopFieldText(object, "pgateway_name");
  g.merchant_id = shopFieldText(object, "merchant_id");
  g.currency_code = shopFieldText(object, "currency");
  g.currency_sign = shopFieldText(object, "currency_sign");
  return g;
}

std::optional<PaymentGateways> PaymentGW::pgwFromArray(const platform::Value* list, const platform::Value* tax) {
  if (!list || list->is_null()) return std::nullopt;
  PaymentGateways gateways;
  if (!list->is_array()) return gateways;
  // No tax, or an empty one, is none; anything else must read as a percentage.
  std::optional<long long> millionths = 0;
  // A text "8.25" gives 82500 millionths, and below a taxValue of 0.0825. A text such as "none"
  // gives no rate: the gateways are still returned, but ShopMoney::forProducts then refuses the
  // order with noTaxRate.
  if (tax && !tax->is_null() && !(tax->is_string() && tax->get_ref<const std::string&>().empty()))
    millionths = tax->is_number() || tax->is_string() ? Amount::percentMillionths(platform::stringValue(*tax))
                                                      : std::nullopt;
  for (const auto& element : *list) {
    auto gateway = pgwFromDictionary(element);
    if (!gateway || !platform::has(element, "pgateway_name") || gateway->pgateway_name.empty()) continue;
    gateway->taxMillionths = millionths;
    gateway->taxValue = millionths ? static_cast<float>(static_cast<double>(*millionths) / 1e6) : 0.0f;
    // std::move is only a cast here: the name is read as the key before the assignment moves the
    // gateway's strings out.
    gateways[gateway->pgateway_name] = std::move(*gateway);
  }
  return gateways;
}

}  // namespace zv
