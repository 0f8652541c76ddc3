// The shopping cart: table Product of Documents/shopping.sqlite, one row per
// product (Id, Name, Price, Image, Rating, catId, quantity, variantId, in
// that order; every value text). Each operation opens the file, runs its
// statements with bound parameters and closes it again, on the main thread.
//
// Opening makes the table when the file lacks it (a missing or emptied file
// never loses an add), and every operation says whether it succeeded.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "features/shop/ShopRecords.h"

namespace zv {

class CartStore {
 public:
  CartStore() = delete;
  static constexpr const char* kDatabaseName = "shopping.sqlite";
  // The table as the app's initial database holds it; run on every open.
  static constexpr const char* kCreateTable =
      "CREATE TABLE IF NOT EXISTS Product (Id TEXT, Name TEXT, Price TEXT, Image TEXT, Rating TEXT, catId TEXT, "
      "quantity TEXT DEFAULT '1', variantId TEXT)";

  // Documents/shopping.sqlite.
  static std::filesystem::path databasePath();

  // count units more of the product (at least one): its rows' quantity + count
  // (a NULL or non-positive quantity counts as 0), or a new row of that quantity.
  static bool insertProductDetail(const Product& product, long long count = 1);
  // Sets the quantity of the product's rows to the typed number; a number
  // below 1 (or none) changes nothing and fails without opening the file.
  static bool updateProduct(const std::string& productId, const std::string& quantity);
  static bool removeProduct(const std::string& productId);

  struct Contents {
    std::vector<Product> products;
    float subTotal = 0;  // SUM(Price * quantity), as the database computes it
  };
  // The rows in table order; nullopt when the file cannot be read.
  static std::optional<Contents> getProducts();
  // The number of rows (distinct products); 0 when the cart cannot be read.
  static int getBadgeValue();
  // Empties the cart.
  static bool clear();
};

}  // namespace zv
