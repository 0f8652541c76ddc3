#include "platform/services/payment/PaymentRecords.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <set>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace platform {

// Named, not anonymous: a unity build puts this file beside other stores' helpers.
namespace payment_records_store {

constexpr std::pair<PaymentState, const char*> kStateNames[] = {{PaymentState::Sent, "sent"},
                                                                {PaymentState::Paid, "paid"},
                                                                {PaymentState::Refused, "refused"},
                                                                {PaymentState::Held, "held"},
                                                                {PaymentState::NotKnown, "not_known"}};

// seq keeps the order records were opened in: the oldest of a subject is the one settled first.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS PaymentRecord (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
    "way TEXT, merchant TEXT, amount TEXT, currency TEXT, subject TEXT, state TEXT, refs TEXT, goods TEXT);"
    "CREATE INDEX IF NOT EXISTS PaymentRecordSubject ON PaymentRecord(subject);"
    "CREATE TABLE IF NOT EXISTS Meta (key TEXT PRIMARY KEY, value TEXT);";
constexpr const char* kColumns = "id, way, merchant, amount, currency, subject, state, refs, goods";
constexpr const char* kInsert =
    "INSERT INTO PaymentRecord (id, way, merchant, amount, currency, subject, state, refs, goods) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

PaymentState stateOf(const std::string& name) {
  for (const auto& [state, text] : kStateNames)
    if (name == text) return state;
  // A state this build does not know may have taken money.
  return PaymentState::NotKnown;
}

// Marks references that were found damaged: a reference written later keeps
// the record as not known, rather than making it read as never sent.
constexpr const char* kUnreadableRefs = "refs_unreadable";

std::string refsText(const PaymentRecord& r) {
  Value refs = Value::object();
  for (const auto& [name, value] : r.refs) refs[name] = value;
  if (r.refsUnreadable) refs[kUnreadableRefs] = "1";
  return refs.dump(-1, ' ', false, Value::error_handler_t::replace);
}

void readRefs(const Value& refs, PaymentRecord& r) {
  if (!refs.is_object()) {
    r.refsUnreadable = true;
    return;
  }
  for (const auto& [name, value] : refs.items())
    if (name == kUnreadableRefs || !value.is_string())
      r.refsUnreadable = true;
    else
      r.refs[name] = value.get<std::string>();
}

// Goods as [[id, units], ...].
std::string goodsText(const PaymentRecord& r) {
  Value goods = Value::array();
  for (const auto& [id, units] : r.goods) goods.push_back(Value::array({id, units}));
  return goods.dump(-1, ' ', false, Value::error_handler_t::replace);
}

void readGoods(const Value& goods, PaymentRecord& r) {
  if (!goods.is_array()) return;
  for (const auto& good : goods)
    if (good.is_array() && good.size() == 2 && good[0].is_string() && good[1].is_number_integer())
      r.goods.emplace_back(good[0].get<std::string>(), good[1].get<long long>());
}

// Records kept by earlier versions in the preferences.
PaymentRecord recordOf(const Value& v) {
  PaymentRecord r;
  r.id = stringValue(v, "id");
  r.way = stringValue(v, "way");
  r.merchant = stringValue(v, "merchant");
  r.amount = stringValue(v, "amount");
  r.currency = stringValue(v, "currency");
  r.subject = stringValue(v, "subject");
  r.state = stateOf(stringValue(v, "state"));
  if (const Value* refs = find(v, "refs")) readRefs(*refs, r);
  return r;
}

// Set when records earlier runs kept could not be read; told once.
bool& lostRecords() {
  static bool lost = false;
  return lost;
}

// Records an earlier version kept in the preferences went with a damaged
// preferences file, found when the store was missing: told once a process.
void noteLossOnce(const std::filesystem::path& store) {
  static std::set<std::string> noted;
  if (noted.insert(store.string()).second) lostRecords() = true;
}

// Store files looked over whole in this process.
std::set<std::string>& checkedFiles() {
  static std::set<std::string> checked;
  return checked;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      logError(std::string("Payment records: ") + sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  Statement& bind(int index, const std::string& text) {
    if (stmt_) sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error (logged).
  int step() {
    if (!stmt_) return SQLITE_ERROR;
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) logError(std::string("Payment records: ") + sqlite3_errmsg(db_));
    return rc;
  }
  bool run() { return step() == SQLITE_DONE; }
  std::string text(int column) const {
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  // A row of kColumns from column 0.
  PaymentRecord record() const {
    PaymentRecord r;
    r.id = text(0);
    r.way = text(1);
    r.merchant = text(2);
    r.amount = text(3);
    r.currency = text(4);
    r.subject = text(5);
    r.state = stateOf(text(6));
    readRefs(Value::parse(text(7), nullptr, false), r);
    readGoods(Value::parse(text(8), nullptr, false), r);
    return r;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  logError(std::string("Payment records: ") + sqlite3_errmsg(db));
  return false;
}

void bindRecord(Statement& s, const PaymentRecord& r) {
  s.bind(1, r.id).bind(2, r.way).bind(3, r.merchant).bind(4, r.amount).bind(5, r.currency).bind(6, r.subject);
  s.bind(7, PaymentRecords::stateName(r.state)).bind(8, refsText(r)).bind(9, goodsText(r));
}

class Connection;
// The connection of the batch under way on this thread, if any.
struct BatchUnderWay {
  Connection* connection = nullptr;
  int depth = 0;
};
thread_local BatchUnderWay batchUnderWay;

// One connection per call, as the cart's: nothing is held between payments
// (but within a batch, whose connection every call borrows).
class Connection {
 public:
  Connection() {
    if (batchUnderWay.connection) {
      db_ = batchUnderWay.connection->db_;
      borrowed_ = true;
      return;
    }
    const auto path = AppFolders::documents() / PaymentRecords::kFileName;
    const bool fresh = !files::exists(path);
    // A store this app made holds its schema from its first write on: an
    // empty file, or one cut inside its first page, is what a crashed copy
    // or a full disk leaves, not a new store (SQLite would take it for one).
    const bool emptied = !fresh && cutInsideItsFirstPage(path);
    int rc = SQLITE_OK;
    db_ = emptied ? nullptr : openAt(path, rc);
    const bool damaged = emptied || (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
    if (damaged || (db_ && !checkedFiles().count(path.string()))) {
      if (damaged || !wholeAndSound()) {
        // Kept for the buyer or a developer to look at; payments go on in a new store.
        if (db_) sqlite3_close(std::exchange(db_, nullptr));
        const std::string stamp = path.string() + ".unreadable-" +
                                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count());
        // One set aside earlier in the same second is kept too.
        std::filesystem::path aside = stamp;
        for (int n = 1; files::exists(aside); ++n) aside = stamp + "-" + std::to_string(n);
        files::move(path, aside);
        // A journal left beside it belongs to it, not to the new store.
        if (auto journal = std::filesystem::path(path.string() + "-journal"); files::exists(journal))
          files::move(journal, aside.string() + "-journal");
        logError("The payment records " + path.string() + " could not be read; the file was moved to " +
                 aside.string());
        lostRecords() = true;
        db_ = openAt(path, rc);
      }
      checkedFiles().insert(path.string());
    }
    if (!db_) {
      lostRecords() = true;
      return;
    }
    // Earlier records lost with a damaged preferences file on the launch that would have moved them.
    if (fresh && UserDefaults::standard().loadError()) noteLossOnce(path);
    moveFromPreferences();
  }
  ~Connection() {
    if (db_ && !borrowed_) sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* handle() const { return db_; }

 private:
  // rc: SQLite's code when the file could not be opened or made ready.
  static sqlite3* openAt(const std::filesystem::path& path, int& rc) {
    sqlite3* db = nullptr;
    if ((rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)) != SQLITE_OK) {
      logError("The payment records " + path.string() + " could not be opened: " + sqlite3_errmsg(db));
      sqlite3_close(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    // A record is on disk, journal and folder synced, before its request leaves.
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (!exec(db, kSchema) || !withGoodsColumn(db)) {
      rc = sqlite3_errcode(db);
      sqlite3_close(db);
      return nullptr;
    }
    return db;
  }

  // A store written before goods were kept gains their column; its records keep none.
  static bool withGoodsColumn(sqlite3* db) {
    {
      Statement columns(db, "PRAGMA table_info(PaymentRecord)");
      while (columns.step() == SQLITE_ROW)
        if (columns.text(1) == "goods") return true;
    }
    return exec(db, "ALTER TABLE PaymentRecord ADD COLUMN goods TEXT");
  }

  // SQLite's smallest page: every store it has written is at least that long.
  static bool cutInsideItsFirstPage(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return !error && size < 512;
  }

  bool wholeAndSound() {
    Statement check(db_, "PRAGMA quick_check");
    return check.step() == SQLITE_ROW && check.text(0) == "ok";
  }

  // Earlier versions kept the records in the preferences: moved over once,
  // in one transaction with the mark that says so, then taken out of there.
  void moveFromPreferences() {
    auto& defaults = UserDefaults::standard();
    if (!defaults.hasKey(PaymentRecords::kDefaultsKey)) return;
    const Value list = defaults.objectForKey(PaymentRecords::kDefaultsKey);
    if (!exec(db_, "BEGIN IMMEDIATE")) return;
    Statement moved(db_, "SELECT value FROM Meta WHERE key = 'moved_from_preferences'");
    bool ok = moved.ok();
    if (ok && moved.step() != SQLITE_ROW) {
      if (!list.is_array()) {
        logError("The payment records in the preferences could not be read");
        lostRecords() = true;
      } else {
        for (const auto& v : list) {
          if (!v.is_object() || stringValue(v, "id").empty()) {
            logError("A payment record in the preferences could not be read");
            lostRecords() = true;
            continue;
          }
          Statement insert(db_, (std::string("INSERT OR IGNORE INTO PaymentRecord (") + kColumns +
                                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                    .c_str());
          bindRecord(insert, recordOf(v));
          ok = ok && insert.run();
        }
      }
      Statement mark(db_, "INSERT INTO Meta (key, value) VALUES ('moved_from_preferences', '1')");
      ok = ok && mark.run();
    }
    if (!ok || !exec(db_, "COMMIT")) {
      exec(db_, "ROLLBACK");
      return;
    }
    defaults.removeObjectForKey(PaymentRecords::kDefaultsKey);
    defaults.synchronize();
  }

  sqlite3* db_ = nullptr;
  bool borrowed_ = false;
};

// Ends a transaction the call began itself; one of a batch ends with the batch.
void endIfOwn(sqlite3* db, bool own, bool ok) {
  if (!own) return;
  if (!ok || !exec(db, "COMMIT")) exec(db, "ROLLBACK");
}

// No store yet and no records of an earlier version to move over: there is
// nothing to read, and a read creates no store. Every launch reads the
// records, and creating the file (synced, with its journal and folder) cost a
// buyer who never paid a few milliseconds of every cold start.
bool nothingStored() {
  if (batchUnderWay.connection) return false;
  const auto path = AppFolders::documents() / PaymentRecords::kFileName;
  if (files::exists(path)) return false;
  auto& defaults = UserDefaults::standard();
  if (defaults.hasKey(PaymentRecords::kDefaultsKey)) return false;
  if (defaults.loadError()) noteLossOnce(path);
  return true;
}

std::vector<PaymentRecord> select(const char* where, const std::string& value = {}) {
  std::vector<PaymentRecord> records;
  if (nothingStored()) return records;
  Connection c;
  if (!c.handle()) return records;
  Statement s(c.handle(), (std::string("SELECT ") + kColumns + " FROM PaymentRecord " + where + " ORDER BY seq").c_str());
  if (!value.empty() || std::string(where).find('?') != std::string::npos) s.bind(1, value);
  while (s.step() == SQLITE_ROW) records.push_back(s.record());
  return records;
}

bool write(const char* sql, const std::vector<std::string>& values) {
  Connection c;
  if (!c.handle()) return false;
  Statement s(c.handle(), sql);
  for (std::size_t i = 0; i < values.size(); ++i) s.bind(static_cast<int>(i) + 1, values[i]);
  return s.run();
}

}  // namespace payment_records_store

namespace prs = payment_records_store;

const char* PaymentRecords::stateName(PaymentState state) {
  for (const auto& [s, text] : prs::kStateNames)
    if (s == state) return text;
  return "not_known";
}

std::vector<PaymentRecord> PaymentRecords::all() { return prs::select(""); }

std::vector<PaymentRecord> PaymentRecords::page(long long& from, std::size_t limit) {
  std::vector<PaymentRecord> records;
  if (prs::nothingStored()) return records;
  prs::Connection c;
  if (!c.handle()) return records;
  prs::Statement s(c.handle(), (std::string("SELECT ") + prs::kColumns +
                                ", seq FROM PaymentRecord WHERE seq > CAST(? AS INTEGER) ORDER BY seq LIMIT CAST(? AS INTEGER)")
                                   .c_str());
  s.bind(1, std::to_string(from)).bind(2, std::to_string(limit));
  while (s.step() == SQLITE_ROW) {
    records.push_back(s.record());
    from = intFromText(s.text(9));
  }
  return records;
}

std::string PaymentRecords::openedAtOrBefore(const PaymentRecord& record) {
  // "P<milliseconds since 1970>-<random>", as open() names them.
  const auto dash = record.id.find('-');
  if (record.id.size() < 2 || record.id[0] != 'P' || dash == std::string::npos || dash < 2 || dash > 16 ||
      record.id.substr(1, dash - 1).find_first_not_of("0123456789") != std::string::npos)
    return {};
  const std::time_t seconds = static_cast<std::time_t>(std::stoll(record.id.substr(1, dash - 1)) / 1000 - 86400);
  std::tm utc{};
  if (seconds < 0 || !gmtime_r(&seconds, &utc)) return {};
  char text[32];
  return std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) ? std::string(text) : std::string();
}

PaymentRecord PaymentRecords::open(const std::string& way, const std::string& merchant, const std::string& amount,
                                   const std::string& currency, const std::string& subject,
                                   const std::vector<std::pair<std::string, long long>>& goods) {
  static std::mt19937_64 random(std::random_device{}());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  PaymentRecord r;
  r.id = "P" + std::to_string(ms) + "-" + std::to_string(random());
  r.way = way;
  r.merchant = merchant;
  r.amount = amount;
  r.currency = currency;
  r.subject = subject;
  r.goods = goods;
  prs::Connection c;
  bool stored = false;
  if (c.handle()) {
    prs::Statement insert(c.handle(), prs::kInsert);
    prs::bindRecord(insert, r);
    stored = insert.run();
  }
  if (!stored) {
    logError("A payment of " + amount + " " + currency + " could not be recorded, so it is not sent");
    r.id.clear();
  }
  return r;
}

void PaymentRecords::save(const PaymentRecord& record) {
  prs::Connection c;
  if (!c.handle()) return;
  prs::Statement update(c.handle(),
                   "UPDATE PaymentRecord SET id = ?1, way = ?2, merchant = ?3, amount = ?4, currency = ?5, "
                   "subject = ?6, state = ?7, refs = ?8, goods = ?9 WHERE id = ?1");
  prs::bindRecord(update, record);
  update.run();
}

void PaymentRecords::setRef(const std::string& id, const std::string& name, const std::string& value) {
  prs::Connection c;
  if (!c.handle()) return;
  const bool own = sqlite3_get_autocommit(c.handle()) != 0;
  if (own && !prs::exec(c.handle(), "BEGIN IMMEDIATE")) return;
  std::optional<PaymentRecord> r;
  {
    prs::Statement read(c.handle(), (std::string("SELECT ") + prs::kColumns + " FROM PaymentRecord WHERE id = ?").c_str());
    read.bind(1, id);
    if (read.step() == SQLITE_ROW) r = read.record();
  }
  bool ok = true;
  if (r) {
    r->refs[name] = value;
    prs::Statement update(c.handle(), "UPDATE PaymentRecord SET refs = ? WHERE id = ?");
    update.bind(1, prs::refsText(*r)).bind(2, id);
    ok = update.run();
  }
  prs::endIfOwn(c.handle(), own, ok);
}

void PaymentRecords::setState(const std::string& id, PaymentState state) {
  prs::write("UPDATE PaymentRecord SET state = ? WHERE id = ?", {stateName(state), id});
}

void PaymentRecords::close(const std::string& id) { prs::write("DELETE FROM PaymentRecord WHERE id = ?", {id}); }

std::optional<PaymentRecord> PaymentRecords::find(const std::string& id) {
  auto found = prs::select("WHERE id = ?", id);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<PaymentRecord> PaymentRecords::openFor(const std::string& subject) {
  auto found = prs::select("WHERE subject = ?", subject);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::vector<PaymentRecord> PaymentRecords::openWithPrefix(const std::string& prefix) {
  std::vector<PaymentRecord> found;
  // Compared here rather than with LIKE, whose wildcards a subject may hold.
  for (auto& r : all())
    if (r.subject.rfind(prefix, 0) == 0) found.push_back(std::move(r));
  return found;
}

PaymentRecords::Batch::Batch() {
  auto& batch = prs::batchUnderWay;
  if (batch.depth++ > 0) return;
  auto connection = std::make_unique<prs::Connection>();
  if (!connection->handle() || !prs::exec(connection->handle(), "BEGIN IMMEDIATE")) return;
  batch.connection = connection.release();
}

PaymentRecords::Batch::~Batch() {
  auto& batch = prs::batchUnderWay;
  if (--batch.depth > 0 || !batch.connection) return;
  std::unique_ptr<prs::Connection> connection(std::exchange(batch.connection, nullptr));
  if (!prs::exec(connection->handle(), "COMMIT")) prs::exec(connection->handle(), "ROLLBACK");
}

bool PaymentRecords::takeLostRecordsNotice() {
  // Each launch looks the store over whole, whatever this process saw of it
  // before: a page damaged since reads as no record at all, and says nothing.
  if (!prs::nothingStored()) {
    prs::checkedFiles().erase((AppFolders::documents() / kFileName).string());
    prs::Connection probe;
  }
  return std::exchange(prs::lostRecords(), false);
}

}  // namespace platform
