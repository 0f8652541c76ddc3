/*
 * Runs the cart store's static calls against a real SQLite file and checks what they leave in it.
 * Most tests add or change rows through the store and read them back with getProducts; where a
 * row, table or file state is needed that the store would not make itself, the test writes it
 * first with plain SQL or file calls. The store is never instantiated, so the file under
 * databasePath() is the state that successive calls share, and the order of calls within a test
 * matters. Later tests add a tab number, a table without the tab column, and a copy still waiting
 * to be written.
 */
#include "features/shop/CartStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "platform/foundation/AppFolders.h"
#include "platform/services/store/Bundle.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

// Products as the product page adds them; every test runs on a fresh data
// root, so the cart file starts missing.
Product cartProduct(const std::string& id, const std::string& price, const std::string& name = "Item") {
  // quantity and variantId stay at their defaults: the quantity stored comes from the count given
  // to insertProductDetail, not from the product.
  Product p;
  p.Id = id;
  p.Name = name;
  p.Price = price;
  p.Image = "http://pictures.example/" + id + ".png";
  p.Rating = "4";
  p.catId = "1";
  return p;
}

// Runs a statement on the cart file behind the store's back (a row the
// store would never write, say).
void runOnCartFile(const std::string& sql) {
  // sqlite3_open creates a missing file but adds no table, and sqlite3_exec runs several
  // statements parted by semicolons in one call. A failed ASSERT here returns from this helper
  // only; the calling test goes on with its next line.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(CartStore::databasePath().string().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Reads without a tab, so rows of all tabs come back in table order as pairs of Id and quantity.
// An unreadable cart records a failure and yields an empty list instead of dereferencing an empty
// optional.
std::vector<std::pair<std::string, std::string>> cartRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  auto contents = CartStore::getProducts();
  EXPECT_TRUE(contents);
  if (contents)
    for (const auto& p : contents->products) rows.emplace_back(p.Id, p.quantity);
  return rows;
}

using CartRows = std::vector<std::pair<std::string, std::string>>;

TEST(CartStore, AddsCountUpOneRowPerProductKeepingWhatWasFirstStored) {
  EXPECT_FALSE(std::filesystem::exists(CartStore::databasePath()));
  EXPECT_EQ(CartStore::getBadgeValue(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(CartStore::insertProductDetail(cartProduct("11", "2.50", "Rope")));
  EXPECT_EQ(cartRows(), (CartRows{{"11", "3"}}));
  // The same Id with another name, price and variant still counts as the same product: the
  // quantity goes from 3 to 4 and the first stored values stay, as the checks on the first row
  // show.
  auto changed = cartProduct("11", "9.99", "Renamed");
  changed.variantId = "v-2";
  EXPECT_TRUE(CartStore::insertProductDetail(changed));
  EXPECT_TRUE(CartStore::insertProductDetail(cartProduct("12", "1")));
  EXPECT_EQ(cartRows(), (CartRows{{"11", "4"}, {"12", "1"}}));
  auto contents = CartStore::getProducts();
  const auto& first = contents->products[0];
  EXPECT_EQ(first.Name, "Rope");
  EXPECT_EQ(first.Price, "2.50");
  EXPECT_EQ(first.variantId, "");
  EXPECT_EQ(first.Image, "http://pictures.example/11.png");
  EXPECT_EQ(CartStore::getBadgeValue(), 2);  // rows, not units
}

TEST(CartStore, ATypedQuantityIsStoredAsItsWholeNumberAndNothingBelowOneChangesIt) {
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("7", "1")));
  struct Case {
    const char* typed;
    bool accepted;
    const char* stored;
  };
  // Leading blanks and zeros are dropped, so " 07" is stored as "7", and reading stops at the
  // first character that is no digit, so "2.9" gives "2". Text without a leading number fails just
  // as "0" does.
  const Case cases[] = {
      {"0", false, "1"},  {"-2", false, "1"}, {"abc", false, "1"}, {"", false, "1"},
      {"4", true, "4"},   {" 07", true, "7"}, {"3 boxes", true, "3"}, {"2.9", true, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(CartStore::updateProduct("7", c.typed), c.accepted);
    EXPECT_EQ(cartRows(), (CartRows{{"7", c.stored}}));
    // Back to 1, so that an accepted quantity such as 4 does not carry over and each refused entry
    // is compared with a stored "1".
    CartStore::updateProduct("7", "1");
  }
  // Nothing opens the file for a refused quantity: a missing cart stays missing.
  CartStore::clear();
  // The file has to go first: opening the cart would create it again, so its absence after the
  // refused update shows that it was not opened.
  std::filesystem::remove(CartStore::databasePath());
  EXPECT_FALSE(CartStore::updateProduct("7", "0"));
  EXPECT_FALSE(std::filesystem::exists(CartStore::databasePath()));
}

TEST(CartStore, RemoveDeletesEveryRowOfTheIdAndClearEmptiesTheCart) {
  runOnCartFile(CartStore::kCreateTable);
  // Two rows of one Id need plain SQL, because the store's own add would raise the first row's
  // quantity instead.
  runOnCartFile("insert into Product(Id, quantity) values ('5', '1'), ('5', '2'), ('6', '1')");
  // Success means that the statement ran, not that a row was deleted: an Id without rows is no
  // failure.
  EXPECT_TRUE(CartStore::removeProduct("99"));
  EXPECT_EQ(cartRows().size(), 3u);
  EXPECT_TRUE(CartStore::removeProduct("5"));
  EXPECT_EQ(cartRows(), (CartRows{{"6", "1"}}));
  EXPECT_TRUE(CartStore::removeProduct("6"));
  // An empty cart is a value with no products, unlike the nullopt of an unreadable one. SUM over
  // no rows is NULL in SQL, and the subtotal still has to come out as 0.
  auto empty = CartStore::getProducts();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->products.empty());
  EXPECT_EQ(empty->subTotal, 0.0f);
  EXPECT_EQ(CartStore::getBadgeValue(), 0);
  EXPECT_TRUE(CartStore::clear());  // an empty cart clears too
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("8", "1")));
  EXPECT_TRUE(CartStore::clear());
  EXPECT_EQ(CartStore::getBadgeValue(), 0);
}

TEST(CartStore, TheSubtotalIsEveryRowsPriceTimesItsQuantity) {
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("1", "2.50")));
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("1", "2.50")));
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("2", "1")));
  ASSERT_TRUE(CartStore::updateProduct("2", "3"));
  auto contents = CartStore::getProducts();
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->products.size(), 2u);
  // Product 1 was added twice and product 2 set to 3: 2 x 2.50 + 3 x 1 = 8.
  EXPECT_FLOAT_EQ(contents->subTotal, 8.0f);
  // A price that is no number counts as nothing.
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("3", "free")));
  EXPECT_FLOAT_EQ(CartStore::getProducts()->subTotal, 8.0f);
}

TEST(CartStore, ARowWithoutAUsableQuantityIsMendedByTheNextAddNotDuplicated) {
  runOnCartFile(CartStore::kCreateTable);
  // The explicit NULL matters: leaving the column out would store its default of '1'.
  runOnCartFile("insert into Product(Id, Name, quantity) values ('21', 'Null', NULL), ('22', 'Negative', '-4')");
  EXPECT_TRUE(CartStore::insertProductDetail(cartProduct("21", "1")));
  EXPECT_TRUE(CartStore::insertProductDetail(cartProduct("22", "1")));
  // Both quantities count as 0 before the add, so each row ends at 0 + 1 = 1; the negative one
  // does not become -4 + 1 = -3.
  EXPECT_EQ(cartRows(), (CartRows{{"21", "1"}, {"22", "1"}}));
}

TEST(CartStore, AMissingOrEmptiedFileGetsItsTableAndADamagedOneReportsFailure) {
  // An empty database (as a failed copy would leave) takes adds all the same.
  runOnCartFile("select 1");
  EXPECT_TRUE(CartStore::insertProductDetail(cartProduct("31", "1")));
  EXPECT_EQ(cartRows(), (CartRows{{"31", "1"}}));

  std::filesystem::remove(CartStore::databasePath());
  // These bytes lack the SQLite header. SQLite reports that at the first statement that reads the
  // file rather than at sqlite3_open, so success in opening alone proves nothing.
  zvtest::writeFile(CartStore::databasePath(), std::string(4096, 'x'));
  EXPECT_FALSE(CartStore::insertProductDetail(cartProduct("32", "1")));
  EXPECT_FALSE(CartStore::updateProduct("32", "2"));
  EXPECT_FALSE(CartStore::removeProduct("32"));
  EXPECT_FALSE(CartStore::getProducts());
  EXPECT_FALSE(CartStore::clear());
  // The badge has no way to tell a failure, so an unreadable cart looks like an empty one here.
  EXPECT_EQ(CartStore::getBadgeValue(), 0);
}

TEST(CartStore, TheAppsInitialDatabaseHoldsTheTableInItsColumnOrder) {
  auto resource = platform::Bundle::mainBundle()->pathForResource("shopping", "sqlite");
  ASSERT_TRUE(resource);
  std::filesystem::create_directories(CartStore::databasePath().parent_path());
  std::filesystem::copy_file(*resource, CartStore::databasePath());
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("41", "2")));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(CartStore::databasePath().string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "select * from Product", -1, &stmt, nullptr), SQLITE_OK);
  std::vector<std::string> columns;
  for (int i = 0; i < sqlite3_column_count(stmt); ++i) columns.emplace_back(sqlite3_column_name(stmt, i));
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // Columns count from 0, so 6 is quantity, held as the text "1".
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 6)), "1");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // The eight columns stand where they stood; the tab is kept after them.
  EXPECT_EQ(columns, (std::vector<std::string>{"Id", "Name", "Price", "Image", "Rating", "catId", "quantity",
                                               "variantId", "tabId"}));
}

TEST(CartStore, EachShopTabKeepsItsOwnRowsEvenOfTheSameProductId) {
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("1", "2.50", "Rope"), 2, 7));
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("1", "40.00", "Jacket"), 1, 8));
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("1", "2.50", "Rope"), 1, 7));
  auto seven = CartStore::getProducts(7);
  ASSERT_TRUE(seven);
  ASSERT_EQ(seven->products.size(), 1u);
  EXPECT_EQ(seven->products[0].Name, "Rope");
  EXPECT_EQ(seven->products[0].quantity, "3");
  // Tab 7 holds 2 + 1 = 3 ropes at 2.50, which is 7.50; tab 8's jacket at 40.00 shares the Id but
  // stays out of the sum.
  EXPECT_FLOAT_EQ(seven->subTotal, 7.5f);
  EXPECT_EQ(CartStore::getBadgeValue(8), 1);
  ASSERT_TRUE(CartStore::updateProduct("1", "5", 8));
  EXPECT_EQ(CartStore::getProducts(7)->products[0].quantity, "3");
  ASSERT_TRUE(CartStore::clear(7));
  EXPECT_EQ(CartStore::getBadgeValue(7), 0);
  EXPECT_EQ(CartStore::getProducts(8)->products[0].quantity, "5");
  // Tab 7 is already empty, so this deletes nothing, yet it succeeds and leaves tab 8's row of the
  // same Id alone.
  ASSERT_TRUE(CartStore::removeProduct("1", 7));
  EXPECT_EQ(CartStore::getBadgeValue(8), 1);
}

TEST(CartStore, ACartFromBeforeTabsKeepsItsRowsForTheFirstTabThatLoadsIt) {
  std::filesystem::create_directories(CartStore::databasePath().parent_path());
  runOnCartFile(
      "CREATE TABLE Product (Id TEXT, Name TEXT, Price TEXT, Image TEXT, Rating TEXT, catId TEXT, "
      "quantity TEXT DEFAULT '1', variantId TEXT);"
      "insert into Product(Id, Name, Price, quantity) values ('5', 'Cleat', '4.00', '2');");
  // The first tab to count its cart takes the row; the next finds none.
  EXPECT_EQ(CartStore::getBadgeValue(7), 1);
  EXPECT_EQ(CartStore::getBadgeValue(8), 0);
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("5", "4.00", "Cleat"), 1, 7));
  // The old row's 2 plus the 1 added under tab 7 make 3, which works only because the count above
  // had already given that row to tab 7.
  EXPECT_EQ(CartStore::getProducts(7)->products[0].quantity, "3") << "the kept row, not a second one";
  EXPECT_EQ(cartRows(), (CartRows{{"5", "3"}}));
}

TEST(CartStore, TheCartTheLaunchIsStillCopyingIsTheOneOpened) {
  // A cart with a row, moved aside, stands in for the bundled one.
  ASSERT_TRUE(CartStore::insertProductDetail(cartProduct("51", "3")));
  const auto cart = CartStore::databasePath();
  const auto bundled = cart.parent_path() / "bundled.sqlite";
  std::filesystem::rename(cart, bundled);
  // A slow disk: the launch's copy is still queued when the shop asks.
  platform::files::writeLater([bundled, cart] {
    // The delay keeps the copy unfinished while cartRows below asks for the cart. A store that did
    // not wait for it would make a new empty table and return no rows.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::files::copy(bundled, cart);
  });
  EXPECT_EQ(cartRows(), (CartRows{{"51", "1"}}));
}

}  // namespace
}  // namespace zv
