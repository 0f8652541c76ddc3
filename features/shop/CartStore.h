// The shopping cart: table Product of Documents/shopping.sqlite, one row per
// product (Id, Name, Price, Image, Rating, catId, quantity, variantId, in
// that order; every value text). Each operation opens the file, runs its
// statements with bound parameters and closes it again, on the main thread.
//
// Opening makes the table when the file lacks it (a missing or emptied file
// never loses an add), and every operation says whether it succeeded.
//
// Each row also remembers the shop tab it was added from (a ninth column,
// tabId, added to a file that lacks it, the other rows kept), so that a
// tab's review shows and pays only its own merchant's goods. A row from
// before tabs were kept belongs to no tab until a tab loads the cart: the
// first to do so takes it. Operations given no tab act on every row.
//
// A paid payment's units leave the cart in the same transaction that marks
// its record as having had them removed (table UnitsRemoved), so that an
// app ended before the record is closed never takes them twice.
#pragma once
#include <filesystem>
#include <map>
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
      "quantity TEXT DEFAULT '1', variantId TEXT, tabId TEXT)";
  using Tab = std::optional<long long>;

  // Documents/shopping.sqlite.
  static std::filesystem::path databasePath();

  // count units more of the product (at least one): its rows' quantity + count
  // (a NULL or non-positive quantity counts as 0), or a new row of that quantity.
  // Rows are the same product when Id and tab are the same.
  static bool insertProductDetail(const Product& product, long long count = 1, Tab tab = std::nullopt);
  // Sets the quantity of the product's rows to the typed number; a number
  // below 1 (or none) changes nothing and fails without opening the file.
  static bool updateProduct(const std::string& productId, const std::string& quantity, Tab tab = std::nullopt);
  static bool removeProduct(const std::string& productId, Tab tab = std::nullopt);

  struct Contents {
    std::vector<Product> products;
    float subTotal = 0;  // SUM(Price * quantity), as the database computes it
  };
  // The rows in table order (the tab's, after it took the rows of no tab);
  // nullopt when the file cannot be read.
  static std::optional<Contents> getProducts(Tab tab = std::nullopt);
  // The number of rows (distinct products); 0 when the cart cannot be read.
  static int getBadgeValue(Tab tab = std::nullopt);
  // Empties the cart (of the tab's rows).
  static bool clear(Tab tab = std::nullopt);

  // A paid payment's units, to leave its tab's cart.
  struct PaidUnits {
    std::string recordId;
    long long tab = 0;
    std::map<std::string, long long> units;  // product id -> units paid
  };
  // Takes each payment's units out of its tab's cart (a row bought whole
  // goes, one with units added since keeps those) and marks its record's
  // units removed, all in one transaction; a record already marked is
  // passed over, wherever it was marked. False, and nothing changed, when
  // the cart could not be changed. Any thread: the launch runs it off the
  // main thread.
  static bool removePaidUnits(const std::vector<PaidUnits>& paid);
  // Forgets the marks of records now closed on disk. Any thread.
  static bool forgetUnitsRemoved(const std::vector<std::string>& recordIds);
};

}  // namespace zv
