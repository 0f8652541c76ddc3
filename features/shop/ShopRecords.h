// The shop's records: which back-end a shop tab uses (Store), its
// categories, its products (also the cart's rows) and its payment gateways
// with the tax rate and currency. Every value is kept as text; the builders
// read the own store's JSON objects, the other back-ends fill the same
// fields from their own formats.
//
// A field the reply leaves out, or sends as null, an object or a list, is
// empty ("none"); a number becomes its decimal text.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace zv {

// The text a record keeps for a reply value: a text as it is, a number as
// its decimal text (12, 8.25), true and false as "1" and "0"; anything else
// none (empty).
std::string shopFieldText(const platform::Value& object, const char* key);
// A price with two decimals ("9.9" gives "9.90"); a text that is not an
// exact amount stays as it came, so that it shows as not for sale.
std::string shopPriceText(const std::string& text);

struct Store {
  std::string EnabledStore;  // "Shopify", "Volusion", "Magento"; anything else is the own store
  std::string Apikey;
  std::string Apisecret;
  std::string Domain;

  static std::optional<Store> storeFromDictionary(const platform::Value& object);
  static std::optional<std::vector<Store>> storesFromArray(const platform::Value* list);
};

struct Category {
  std::string catId;
  std::string catName;

  static std::optional<Category> categoryFromDictionary(const platform::Value& object);
  static std::optional<std::vector<Category>> categorysFromArray(const platform::Value* list);
};

struct Product {
  std::string Id;
  std::string Name;
  std::string Price;
  std::string Image;
  std::string Rating;
  std::string catId;
  std::string Description;
  std::string quantity;
  std::string variantId;
  // Every picture of the product, the main one first; empty when the
  // back-end gives only one.
  std::vector<std::string> productImages;

  static std::optional<Product> productFromDictionary(const platform::Value& object);
  static std::optional<std::vector<Product>> productsFromArray(const platform::Value* list);
};

struct PaymentGW {
  std::string pgateway_applicationID;
  std::string pgateway_username;
  std::string pgateway_password;
  std::string pgateway_signature;
  std::string pgateway_name;
  std::string merchant_id;
  float taxValue = 0;  // a fraction: the reply's percent / 100
  // The same rate exactly, in millionths of the amount; none when the
  // reply's tax is not a plain percentage (the shop's orders then cannot
  // be priced).
  std::optional<long long> taxMillionths = 0;
  std::string currency_code;
  std::string currency_sign;

  static std::optional<PaymentGW> pgwFromDictionary(const platform::Value& object);
  // Gateways by name; a later gateway of the same name replaces the earlier.
  static std::optional<std::map<std::string, PaymentGW>> pgwFromArray(const platform::Value* list,
                                                                     const platform::Value* tax);
};

using PaymentGateways = std::map<std::string, PaymentGW>;

}  // namespace zv
