#include "features/shop/CartStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

namespace zv {

namespace {

// The records whose paid units have left the cart, marked in the same
// transaction that removed them.
constexpr const char* kCreateMarks = "CREATE TABLE IF NOT EXISTS UnitsRemoved (recordId TEXT PRIMARY KEY)";

// One connection to the cart file, closed when it goes.
class CartConnection {
 public:
  CartConnection() {
    // A first launch copies the bundled cart here on the background file
    // queue; opening first would make an empty cart that the copy then
    // leaves alone.
    platform::files::waitForLaterWrites();
    auto path = CartStore::databasePath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    makePrivate(path);
    if (sqlite3_open(path.string().c_str(), &db_) != SQLITE_OK) {
      platform::logWarning(std::string("The cart could not be opened: ") + sqlite3_errmsg(db_));
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_exec(db_, CartStore::kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK || !addTabColumn() ||
        sqlite3_exec(db_, kCreateMarks, nullptr, nullptr, nullptr) != SQLITE_OK) {
      platform::logWarning(std::string("The cart's table could not be made: ") + sqlite3_errmsg(db_));
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~CartConnection() {
    if (db_) sqlite3_close(db_);
  }
  CartConnection(const CartConnection&) = delete;
  CartConnection& operator=(const CartConnection&) = delete;
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

 private:
  // A cart file from before rows kept their tab (the bundled one among
  // them) gets the column at its end, every row kept with no tab.
  bool addTabColumn() {
    sqlite3_stmt* columns = nullptr;
    if (sqlite3_prepare_v2(db_, "select 1 from pragma_table_info('Product') where name = 'tabId'", -1, &columns,
                           nullptr) != SQLITE_OK)
      return false;
    const int rc = sqlite3_step(columns);
    sqlite3_finalize(columns);
    if (rc == SQLITE_ROW) return true;
    return rc == SQLITE_DONE &&
           sqlite3_exec(db_, "ALTER TABLE Product ADD COLUMN tabId TEXT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  // The cart is the user's alone, as every file of the app is, whatever the
  // umask: created 0600 before SQLite opens it (its journal takes the
  // file's mode), and a file an earlier version left readable is closed.
  static void makePrivate(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;  // SQLite's open says what is wrong
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
      platform::logWarning("The cart could not be made private: " + path.string());
    ::close(fd);
  }

  sqlite3* db_ = nullptr;
};

// One prepared statement; its text parameters are bound in order (none as NULL).
class CartStatement {
 public:
  CartStatement(const CartConnection& connection, const char* sql) {
    if (connection.isOpen() && sqlite3_prepare_v2(connection.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      platform::logWarning(std::string("A cart statement did not prepare: ") + sqlite3_errmsg(connection.handle()));
      stmt_ = nullptr;
    }
  }
  ~CartStatement() {
    if (stmt_) sqlite3_finalize(stmt_);
  }
  CartStatement(const CartStatement&) = delete;
  CartStatement& operator=(const CartStatement&) = delete;
  bool isReady() const { return stmt_ != nullptr; }

  void bind(int index, const std::optional<std::string>& text) {
    if (!stmt_) return;
    if (text)
      sqlite3_bind_text(stmt_, index, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(stmt_, index);
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
  // Ready to be bound and stepped again.
  void reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // Steps a write to its end: true when it ran.
  bool run() { return step() == SQLITE_DONE; }
  bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string text(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::optional<std::string> tabText(CartStore::Tab tab) {
  return tab ? std::optional(std::to_string(*tab)) : std::nullopt;
}

// The rows of no tab (kept from before rows had one) become the tab's.
bool adoptRowsOfNoTab(const CartConnection& db, CartStore::Tab tab) {
  if (!tab) return true;
  CartStatement adopt(db, "update Product set tabId = ? where tabId is null");
  adopt.bind(1, tabText(tab));
  return adopt.run();
}

// One transaction on the connection: committed by commit(), else rolled back.
class CartTransaction {
 public:
  explicit CartTransaction(const CartConnection& db)
      : db_(db), begun_(db.isOpen() && sqlite3_exec(db.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {}
  ~CartTransaction() {
    if (begun_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  CartTransaction(const CartTransaction&) = delete;
  CartTransaction& operator=(const CartTransaction&) = delete;
  bool begun() const { return begun_; }
  bool commit() {
    if (!begun_) return false;
    begun_ = false;
    if (sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    platform::logWarning(std::string("A change of the cart was not committed: ") + sqlite3_errmsg(db_.handle()));
    sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }

 private:
  const CartConnection& db_;
  bool begun_;
};

// A record's empty field is written as NULL, as a missing one would be.
std::optional<std::string> cartField(const std::string& value) {
  return value.empty() ? std::nullopt : std::optional(value);
}

}  // namespace

std::filesystem::path CartStore::databasePath() { return platform::AppFolders::documents() / kDatabaseName; }

bool CartStore::insertProductDetail(const Product& product, long long count, Tab tab) {
  count = std::max(count, 1LL);
  CartConnection db;
  if (!db.isOpen() || !adoptRowsOfNoTab(db, tab)) return false;
  std::optional<long long> current;  // the last non-NULL quantity of the product's rows
  bool found = false;
  {
    CartStatement select(db, "select quantity from Product where Id = ? and tabId is ?");
    if (!select.isReady()) return false;
    select.bind(1, product.Id);
    select.bind(2, tabText(tab));
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
      found = true;
      if (!select.isNull(0)) current = platform::intFromText(select.text(0));
    }
    if (rc != SQLITE_DONE) return false;
  }
  if (found) {
    // A NULL or non-positive quantity is mended rather than a second row added.
    const long long held = std::max(current.value_or(0), 0LL);
    // A quantity past what the row can hold is refused, not wrapped round.
    if (held > std::numeric_limits<long long>::max() - count) return false;
    long long next = held + count;
    CartStatement update(db, "update Product set quantity = ? where Id = ? and tabId is ?");
    update.bind(1, std::to_string(next));
    update.bind(2, product.Id);
    update.bind(3, tabText(tab));
    return update.run();
  }
  CartStatement insert(
      db, "insert into Product(Id,Name,Price,Image,Rating,catId, variantId, quantity, tabId) values(?,?,?,?,?,?,?,?,?)");
  insert.bind(1, product.Id);
  insert.bind(2, cartField(product.Name));
  insert.bind(3, cartField(product.Price));
  insert.bind(4, cartField(product.Image));
  insert.bind(5, cartField(product.Rating));
  insert.bind(6, cartField(product.catId));
  insert.bind(7, cartField(product.variantId));
  insert.bind(8, std::to_string(count));
  insert.bind(9, tabText(tab));
  return insert.run();
}

bool CartStore::updateProduct(const std::string& productId, const std::string& quantity, Tab tab) {
  long long value = platform::intFromText(quantity);
  if (value < 1) return false;
  CartConnection db;
  CartStatement update(db, tab ? "update Product set quantity = ? where Id = ? and tabId = ?"
                               : "update Product set quantity = ? where Id = ?");
  update.bind(1, std::to_string(value));
  update.bind(2, productId);
  if (tab) update.bind(3, tabText(tab));
  return update.run();
}

bool CartStore::removeProduct(const std::string& productId, Tab tab) {
  CartConnection db;
  CartStatement remove(db, tab ? "Delete FROM Product where Id = ? and tabId = ?" : "Delete FROM Product where Id = ?");
  remove.bind(1, productId);
  if (tab) remove.bind(2, tabText(tab));
  return remove.run();
}

std::optional<CartStore::Contents> CartStore::getProducts(Tab tab) {
  CartConnection db;
  if (!db.isOpen()) return std::nullopt;
  Contents contents;
  if (!adoptRowsOfNoTab(db, tab)) return std::nullopt;
  // Every row, or the tab's: ?1 is NULL for every row.
  const char* const ofTab = " where ?1 is null or tabId = ?1";
  {
    CartStatement sum(db, (std::string("select SUM(Price * quantity) from Product") + ofTab).c_str());
    if (!sum.isReady()) return std::nullopt;
    sum.bind(1, tabText(tab));
    if (sum.step() == SQLITE_ROW && !sum.isNull(0))
      contents.subTotal = static_cast<float>(platform::doubleFromText(sum.text(0)));
  }
  CartStatement rows(
      db, (std::string("select Id, Name, Price, Image, Rating, catId, quantity, variantId from Product") + ofTab).c_str());
  if (!rows.isReady()) return std::nullopt;
  rows.bind(1, tabText(tab));
  int rc;
  while ((rc = rows.step()) == SQLITE_ROW) {
    Product p;
    std::string* fields[] = {&p.Id, &p.Name, &p.Price, &p.Image, &p.Rating, &p.catId, &p.quantity, &p.variantId};
    for (int column = 0; column < 8; ++column)
      if (!rows.isNull(column)) *fields[column] = rows.text(column);
    contents.products.push_back(std::move(p));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return contents;
}

int CartStore::getBadgeValue(Tab tab) {
  auto contents = getProducts(tab);
  return contents ? static_cast<int>(contents->products.size()) : 0;
}

bool CartStore::clear(Tab tab) {
  CartConnection db;
  CartStatement remove(db, tab ? "Delete FROM Product where tabId = ?" : "Delete FROM Product");
  if (tab) remove.bind(1, tabText(tab));
  return remove.run();
}

bool CartStore::removePaidUnits(const std::vector<PaidUnits>& paid) {
  if (paid.empty()) return true;
  CartConnection db;
  CartTransaction transaction(db);
  if (!transaction.begun()) return false;
  CartStatement mark(db, "insert or ignore into UnitsRemoved (recordId) values (?)");
  CartStatement read(db, "select rowid, Id, quantity from Product where tabId = ?");
  CartStatement update(db, "update Product set quantity = ? where rowid = cast(? as integer)");
  CartStatement remove(db, "delete from Product where rowid = cast(? as integer)");
  if (!mark.isReady() || !read.isReady() || !update.isReady() || !remove.isReady()) return false;
  // Each tab's rows, read once: a product's rows (in table order) and the
  // quantity of the first, which the units paid are taken from.
  struct Rows {
    std::vector<std::string> rowids;
    long long quantity = 0;
  };
  std::map<long long, std::map<std::string, Rows>> tabs;
  auto rowsOf = [&](long long tab) -> std::map<std::string, Rows>* {
    if (auto it = tabs.find(tab); it != tabs.end()) return &it->second;
    if (!adoptRowsOfNoTab(db, tab)) return nullptr;
    auto& rows = tabs[tab];
    read.reset();
    read.bind(1, tabText(tab));
    int rc;
    while ((rc = read.step()) == SQLITE_ROW) {
      auto [row, first] = rows.try_emplace(read.text(1));
      if (first) row->second.quantity = platform::intFromText(read.text(2));
      row->second.rowids.push_back(read.text(0));
    }
    return rc == SQLITE_DONE ? &rows : nullptr;
  };
  for (const auto& payment : paid) {
    mark.reset();
    mark.bind(1, payment.recordId);
    if (!mark.run()) return false;
    // Marked before: its units left with that mark.
    if (sqlite3_changes(db.handle()) == 0) continue;
    auto* rows = rowsOf(payment.tab);
    if (!rows) return false;
    for (const auto& [id, units] : payment.units) {
      auto row = rows->find(id);
      if (row == rows->end()) continue;
      const long long left = row->second.quantity - units;
      auto& write = left > 0 ? update : remove;
      for (const auto& rowid : row->second.rowids) {
        write.reset();
        if (left > 0) write.bind(1, std::to_string(left));
        write.bind(left > 0 ? 2 : 1, rowid);
        if (!write.run()) return false;
      }
      if (left > 0)
        row->second.quantity = left;
      else
        rows->erase(row);
    }
  }
  return transaction.commit();
}

bool CartStore::forgetUnitsRemoved(const std::vector<std::string>& recordIds) {
  if (recordIds.empty()) return true;
  CartConnection db;
  CartTransaction transaction(db);
  if (!transaction.begun()) return false;
  CartStatement forget(db, "delete from UnitsRemoved where recordId = ?");
  for (const auto& id : recordIds) {
    forget.reset();
    forget.bind(1, id);
    if (!forget.run()) return false;
  }
  return transaction.commit();
}

}  // namespace zv
