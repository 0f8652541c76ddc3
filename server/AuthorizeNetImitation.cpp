/*
 * Answers the gateway's XML requests from a list of charges held in memory. A request enters
 * through answer, which checks its kind and the login, then either hands it to one of the report
 * methods or runs the card checks and adds a charge. Settlement has no timer: the report methods
 * first bring statuses up to date against a clock that can be moved ahead. The mutex guards the
 * charges, the transaction counter and the clock offset; methods ending in Locked expect the
 * caller to hold it. With a state file set, new charges, ended reviews and clock moves are written
 * out.
 */
#include "server/AuthorizeNetImitation.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>
#include <openssl/sha.h>

namespace zvserver {

namespace {

// The text of the first <name>...</name> (namespace prefixes are not used by the client).
std::string anetTag(const std::string& xml, const std::string& name) {
  // Only a bare opening tag matches, so an element with attributes is not found. A missing element
  // and an empty one both give "", and the text comes back as written, with entities not decoded.
  auto start = xml.find("<" + name + ">");
  if (start == std::string::npos) return "";
  // The 2 stands for the angle brackets: "<amount>" is 6 + 2 characters long.
  start += name.size() + 2;
  auto end = xml.find("</" + name + ">", start);
  return end == std::string::npos ? "" : xml.substr(start, end - start);
}

// What the stand-in keeps of a card number: enough to know the same card again.
std::string cardDigest(const std::string& card) {
  // The result is 64 lower-case hex characters, two for each of the 32 bytes, high half first.
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(card.data()), card.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned char b : digest) {
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  return text;
}

// Empty text is not a number here. The cast matters because isdigit is undefined for negative char
// values.
bool anetDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The card number's check digit, as every card number carries one.
bool anetLuhn(const std::string& digits) {
  // Works from the right and doubles every second digit. For "4222222222222" six digits are
  // doubled to 4 (24), six stay 2 (12) and the leading 4 stays, which makes 40, so the number
  // passes. The caller must have checked that the text is all digits.
  int sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, twice = !twice) {
    int d = *it - '0';
    // Taking 9 off adds the two digits of the product: 8 doubled is 16, which counts as 7.
    if (twice && (d *= 2) > 9) d -= 9;
    sum += d;
  }
  return sum % 10 == 0;
}

// Year and month of an expiry written MMYY or MMYYYY; none for anything else.
std::optional<std::pair<int, int>> anetExpiry(const std::string& text) {
  // Both "1227" and "122027" give (2027, 12). The digits check comes first so that atoi sees
  // nothing but digits.
  if (!anetDigits(text) || (text.size() != 4 && text.size() != 6)) return std::nullopt;
  int month = std::atoi(text.substr(0, 2).c_str());
  int year = std::atoi(text.substr(2).c_str());
  if (text.size() == 4) year += 2000;
  if (month < 1 || month > 12) return std::nullopt;
  return std::make_pair(year, month);
}

// The month it is now (UTC), as year * 12 + month.
int anetThisMonth() {
  // tm_mon starts at 0, hence the + 1: January 2026 is 2026 * 12 + 1 = 24313. An expiry is turned
  // into the same count, so "0126" still passes in that month and fails from 24314 on.
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return (utc.tm_year + 1900) * 12 + utc.tm_mon + 1;
}

using GatewayClock = AuthorizeNetImitation::Clock;

// "2026-12-18T15:00:00Z", as the reporting API writes a time in UTC.
std::string anetUtc(GatewayClock::time_point at) {
  const std::time_t t = GatewayClock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A time the client wrote ("2026-12-18T15:00:00Z", the zone and seconds'
// fraction optional); none for anything else.
std::optional<GatewayClock::time_point> anetParseUtc(const std::string& text) {
  std::tm utc{};
  int consumed = 0;
  // All six numbers must be read; %n does not add to the count sscanf returns. Whatever follows
  // the seconds is ignored, and the time is taken as UTC.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                  &utc.tm_min, &utc.tm_sec, &consumed) != 6)
    return std::nullopt;
  // A tm counts years from 1900 and months from 0.
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  return GatewayClock::from_time_t(timegm(&utc));
}

// A text of four characters or fewer is kept whole. Charges read back from the state file have no
// card number, so they show as a plain "XXXX".
std::string anetLastFour(const std::string& card) {
  return "XXXX" + card.substr(card.size() > 4 ? card.size() - 4 : 0);
}

// Errors also travel with HTTP status 200; the client has to read resultCode in the messages. The
// reply starts with a UTF-8 byte order mark, so a reader must cope with those three bytes before
// the XML.
Reply anetReport(const char* root, const std::string& messages, const std::string& body) {
  return Reply{200, "application/xml; charset=utf-8",
               std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><") + root +
                   " xmlns=\"AnetApi/xml/v1/schema/AnetApiSchema.xsd\"><messages>" + messages + "</messages>" + body +
                   "</" + root + ">"};
}

constexpr const char* kAnetOk = "<resultCode>Ok</resultCode><message><code>I00001</code><text>Successful.</text></message>";
// Still an Ok result: finding nothing in a valid range is not an error.
constexpr const char* kAnetNone =
    "<resultCode>Ok</resultCode><message><code>I00004</code><text>No records found.</text></message>";

// The reply to a charge request. The transaction part is left empty when the request is turned
// away before its card is looked at.
Reply anetReply(const std::string& resultCode, const std::string& code, const std::string& text,
                const std::string& transaction) {
  return Reply{200, "application/xml; charset=utf-8",
               "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<createTransactionResponse xmlns=\"AnetApi/xml/v1/schema/AnetApiSchema.xsd\"><messages><resultCode>" +
                   resultCode + "</resultCode><message><code>" + code + "</code><text>" + text +
                   "</text></message></messages>" + transaction + "</createTransactionResponse>"};
}

// Where no charge was recorded the callers pass "0" as transId; a duplicate carries the earlier
// charge's id instead.
std::string anetTransaction(const std::string& responseCode, const std::string& transId, const std::string& authCode,
                            const std::string& errors = "") {
  return "<transactionResponse><responseCode>" + responseCode + "</responseCode><authCode>" + authCode +
         "</authCode><transId>" + transId + "</transId>" + errors + "</transactionResponse>";
}

}  // namespace

// The handler keeps a plain pointer to this object, so the object must outlive the server's use of
// it.
void AuthorizeNetImitation::install(ContentServer& server, const std::string& prefix) {
  server.setHandler(prefix, [this](const RecordedRequest& request) { return std::optional<Reply>(answer(request)); });
}

Reply AuthorizeNetImitation::details(const std::string& xml) {
  const std::string transId = anetTag(xml, "transId");
  std::lock_guard<std::mutex> lock(mutex_);
  // Statuses are settled first, so a charge whose cut-off has passed is not reported as still
  // pending.
  settleDueLocked();
  for (const auto& c : charges_)
    if (c.transId == transId)
      return anetReport("getTransactionDetailsResponse", kAnetOk,
                        "<transaction><transId>" + c.transId + "</transId><submitTimeUTC>" + anetUtc(c.at) +
                            "</submitTimeUTC><transactionStatus>" + c.status + "</transactionStatus><responseCode>" +
                            (c.status == "FDSPendingReview" ? "4" : "1") + "</responseCode><order><invoiceNumber>" +
                            c.invoiceNumber + "</invoiceNumber></order><authAmount>" + c.amount +
                            "</authAmount></transaction>");
  return anetReport("getTransactionDetailsResponse",
                    "<resultCode>Error</resultCode><message><code>E00040</code><text>The record cannot be found."
                    "</text></message>",
                    "");
}

namespace {

std::string anetListed(const AuthorizeNetImitation::Charge& c) {
  return "<transaction><transId>" + c.transId + "</transId><submitTimeUTC>" + anetUtc(c.at) +
         "</submitTimeUTC><transactionStatus>" + c.status + "</transactionStatus><invoiceNumber>" + c.invoiceNumber +
         "</invoiceNumber><accountType>Visa</accountType><accountNumber>" + anetLastFour(c.cardNumber) +
         "</accountNumber><settleAmount>" + c.amount + "</settleAmount></transaction>";
}

// A batch's id: the day of its cut-off.
std::string anetBatchId(GatewayClock::time_point settlement) {
  // Whole days since 1970 on top of a fixed base: a settlement on 2026-12-18 is day 20805, so its
  // batch is 9020805. There is one cut-off a day, so no two batches share an id.
  return std::to_string(9000000 + GatewayClock::to_time_t(settlement) / 86400);
}

}  // namespace

// Takes the cut-off on the day of the earliest allowed moment and moves on a day if that is too
// soon. Captured at 13:30, the earliest is 14:30 and the charge settles at 15:00 the same day;
// captured at 14:30, the earliest is 15:30, so it settles at 15:00 the next day. Exactly 14:00
// still makes the same day.
AuthorizeNetImitation::Clock::time_point AuthorizeNetImitation::settlementOf(Clock::time_point capturedAt) {
  const auto earliest = capturedAt + std::chrono::hours(1);
  const std::time_t t = Clock::to_time_t(earliest);
  std::tm utc{};
  gmtime_r(&t, &utc);
  utc.tm_hour = kCutOffHourUtc;
  utc.tm_min = utc.tm_sec = 0;
  // timegm reads the fields as UTC; mktime would apply the machine's own time zone and shift the
  // cut-off.
  auto cutOff = Clock::from_time_t(timegm(&utc));
  if (cutOff < earliest) cutOff += std::chrono::hours(24);
  return cutOff;
}

// Call with mutex_ held, before any status is read. Only captured charges move on; held and
// declined ones stay as they are. The change is not saved here, and need not be: the capture time
// is in the state file, so a later run works out the same result.
void AuthorizeNetImitation::settleDueLocked() {
  const auto now = nowLocked();
  for (auto& c : charges_)
    if (c.status == "capturedPendingSettlement" && settlementOf(c.capturedAt) <= now) c.status = "settledSuccessfully";
}

// Everything not settled is listed, which takes in held and declined charges too.
Reply AuthorizeNetImitation::unsettled() {
  std::string transactions;
  std::size_t count = 0;
  {
    // The lock covers only the walk over the charges; the reply is put together from local text
    // afterwards.
    std::lock_guard<std::mutex> lock(mutex_);
    settleDueLocked();
    // Newest first, as asked.
    for (auto c = charges_.rbegin(); c != charges_.rend(); ++c)
      if (c->status != "settledSuccessfully") {
        transactions += anetListed(*c);
        ++count;
      }
  }
  return anetReport("getUnsettledTransactionListResponse", kAnetOk,
                    "<transactions>" + transactions + "</transactions><totalNumInResultSet>" + std::to_string(count) +
                        "</totalNumInResultSet>");
}

Reply AuthorizeNetImitation::settledBatches(const std::string& xml) {
  // These only read the request, so they need no lock.
  const std::string firstText = anetTag(xml, "firstSettlementDate"), lastText = anetTag(xml, "lastSettlementDate");
  std::lock_guard<std::mutex> lock(mutex_);
  settleDueLocked();
  // Without dates, the last 24 hours; with them, both, at most 31 days apart.
  auto last = nowLocked(), first = last - std::chrono::hours(24);
  // One date alone is an error, since the empty text of the other does not parse.
  if (!firstText.empty() || !lastText.empty()) {
    auto from = anetParseUtc(firstText), to = anetParseUtc(lastText);
    // The two null checks must stay in front, as the later comparisons read both values.
    if (!from || !to || *to < *from || *to - *from > std::chrono::hours(24 * 31))
      return anetReport("getSettledBatchListResponse",
                        "<resultCode>Error</resultCode><message><code>E00013</code><text>The date range is not valid."
                        "</text></message>",
                        "");
    first = *from;
    last = *to;
  }
  // Keyed by settlement time, so charges of the same cut-off fall into one batch and the list runs
  // from oldest to newest. Both ends of the range are included.
  std::map<Clock::time_point, std::size_t> batches;
  for (const auto& c : charges_)
    if (c.status == "settledSuccessfully") {
      const auto settled = settlementOf(c.capturedAt);
      if (settled >= first && settled <= last) ++batches[settled];
    }
  if (batches.empty()) return anetReport("getSettledBatchListResponse", kAnetNone, "");
  std::string list;
  for (const auto& [settled, count] : batches)
    list += "<batch><batchId>" + anetBatchId(settled) + "</batchId><settlementTimeUTC>" + anetUtc(settled) +
            "</settlementTimeUTC><settlementState>settledSuccessfully</settlementState><paymentMethod>creditCard"
            "</paymentMethod></batch>";
  return anetReport("getSettledBatchListResponse", kAnetOk, "<batchList>" + list + "</batchList>");
}

// Batches are not stored. Each settled charge's batch id is worked out again and compared as text,
// so the ids here and in settledBatches must both come from anetBatchId.
Reply AuthorizeNetImitation::batchTransactions(const std::string& xml) {
  const std::string batch = anetTag(xml, "batchId");
  std::string transactions;
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    settleDueLocked();
    for (auto c = charges_.rbegin(); c != charges_.rend(); ++c)
      if (c->status == "settledSuccessfully" && anetBatchId(settlementOf(c->capturedAt)) == batch) {
        transactions += anetListed(*c);
        ++count;
      }
  }
  // A batch exists only through its charges, so no match means the id is unknown.
  if (count == 0)
    return anetReport("getTransactionListResponse",
                      "<resultCode>Error</resultCode><message><code>E00040</code><text>The record cannot be found."
                      "</text></message>",
                      "");
  return anetReport("getTransactionListResponse", kAnetOk,
                    "<transactions>" + transactions + "</transactions><totalNumInResultSet>" + std::to_string(count) +
                        "</totalNumInResultSet>");
}

// Approval counts as the capture, so the batch is chosen from this moment and not from when the
// card was charged. The submission time stays, and with it the start of the duplicate window.
void AuthorizeNetImitation::endReviews(bool approve) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& c : charges_)
    if (c.status == "FDSPendingReview") {
      c.status = approve ? "capturedPendingSettlement" : "declined";
      c.capturedAt = nowLocked();
    }
  saveLocked();
}

// Call before the first charge: what the file holds is added after the charges already in memory,
// and its counter replaces the current one.
void AuthorizeNetImitation::keepStateIn(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Set before reading, so a file that does not exist yet is created by the first save.
  stateFile_ = file;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  // With exceptions off, text that is not JSON gives a discarded value, and the gateway then
  // starts with what it has.
  auto state = nlohmann::json::parse(in, nullptr, false);
  if (state.is_discarded() || !state.is_object()) return;
  nextTransaction_ = state.value("next", nextTransaction_);
  // The gateway's clock stays as far on as a run left it.
  offset_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(state.value("clock_ahead", 0LL)));
  const nlohmann::json charges = state.value("charges", nlohmann::json::array());
  for (const auto& c : charges) {
    Charge charge;
    charge.transId = c.value("transId", "");
    charge.invoiceNumber = c.value("invoice", "");
    charge.amount = c.value("amount", "");
    charge.status = c.value("status", "capturedPendingSettlement");
    charge.cardDigest = c.value("card", "");
    charge.at = Clock::time_point(std::chrono::seconds(c.value("at", 0LL)));
    // An entry without a capture time is taken as captured when it was submitted.
    charge.capturedAt = Clock::time_point(std::chrono::seconds(c.value("captured", c.value("at", 0LL))));
    charges_.push_back(charge);
  }
}

// Call with mutex_ held. Without a state file it does nothing.
void AuthorizeNetImitation::saveLocked() const {
  if (stateFile_.empty()) return;
  // Times are kept in whole seconds, so a reloaded charge can be up to a second older than it was.
  auto seconds = [](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  };
  nlohmann::json charges = nlohmann::json::array();
  for (const auto& c : charges_)
    charges.push_back({{"transId", c.transId}, {"invoice", c.invoiceNumber}, {"amount", c.amount},
                       {"status", c.status}, {"card", c.cardDigest}, {"at", seconds(c.at)},
                       {"captured", seconds(c.capturedAt)}});
  // The new state goes to a file beside the old one and is then renamed over it, so a run stopped
  // halfway through writing leaves the earlier state readable.
  auto temporary = stateFile_;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << nlohmann::json{{"next", nextTransaction_},
                          {"clock_ahead", std::chrono::duration_cast<std::chrono::seconds>(offset_).count()},
                          {"charges", charges}}
               .dump();
    if (!out) return;
  }
  // The error code form does not throw, so a failed rename does not stop the answer to the client.
  std::error_code ec;
  std::filesystem::rename(temporary, stateFile_, ec);
}

// The order of checks decides which error a request gets: its kind first, then the login, then the
// card, expiry and amount, and last the search for a duplicate. A charge refused at any of these
// steps is not recorded and uses up no transaction id.
Reply AuthorizeNetImitation::answer(const RecordedRequest& request) {
  const std::string& xml = request.body;
  const bool lookup = xml.find("<getTransactionDetailsRequest") != std::string::npos;
  const bool list = xml.find("<getUnsettledTransactionListRequest") != std::string::npos;
  const bool batches = xml.find("<getSettledBatchListRequest") != std::string::npos;
  const bool batch = xml.find("<getTransactionListRequest") != std::string::npos;
  const bool report = lookup || list || batches || batch;
  if (request.method != "POST" || (!report && xml.find("<createTransactionRequest") == std::string::npos))
    return anetReply("Error", "E00003", "The request is not a createTransactionRequest.", "");
  if (anetTag(xml, "name") != login_ || anetTag(xml, "transactionKey") != key_)
    return anetReply("Error", "E00007", "User authentication failed due to invalid authentication values.", "");
  // The report methods lock mutex_ themselves, and it is not recursive, so it must not be held
  // yet.
  if (lookup) return details(xml);
  if (list) return unsettled();
  if (batches) return settledBatches(xml);
  if (batch) return batchTransactions(xml);
  std::string card = anetTag(xml, "cardNumber");
  std::string expiry = anetTag(xml, "expirationDate");
  std::string amountText = anetTag(xml, "amount");
  double amount = std::atof(amountText.c_str());
  // Must come before the number checks, and it ends here with response code 2 whatever the expiry
  // and amount are.
  if (card == kDeclinedCard)
    return anetReply("Error", "E00027", "The transaction was unsuccessful.", anetTransaction("2", "0", ""));
  auto refused = [](const char* code, const char* text) {
    return anetReply("Error", "E00027", "The transaction was unsuccessful.",
                     anetTransaction("3", "0", "", std::string("<errors><error><errorCode>") + code +
                                                       "</errorCode><errorText>" + text + "</errorText></error></errors>"));
  };
  if (!anetDigits(card) || card.size() < 13 || card.size() > 16 || !anetLuhn(card))
    return refused("6", "The credit card number is invalid.");
  auto until = anetExpiry(expiry);
  if (!until) return refused("7", "Credit card expiration date is invalid.");
  // A card is good through the last day of its month.
  if (until->first * 12 + until->second < anetThisMonth()) return refused("8", "The credit card has expired.");
  // Text that is no number reads as 0 and is refused; written this way round, the test also
  // refuses a NaN.
  if (!(amount > 0)) return refused("5", "A valid amount is required.");
  std::string invoice = anetTag(xml, "invoiceNumber");
  // Only the first setting in the request is looked at. Without a duplicateWindow the window is 0,
  // and no charge is less than 0 seconds old, so a repeat is taken as a new charge.
  long window = anetTag(xml, "settingName") == "duplicateWindow" ? std::atol(anetTag(xml, "settingValue").c_str()) : 0;
  // Held from the search for a duplicate until the charge is added and saved; otherwise two equal
  // requests at the same time could both find nothing and both be taken.
  std::unique_lock<std::mutex> lock(mutex_);
  // Ages are measured on the gateway's clock. With a window of 120, a repeat after 119 seconds is
  // refused and one after 120 is taken. Amounts are compared as text, so "10.0" and "10.00" are
  // different charges.
  const auto now = nowLocked();
  for (const auto& earlier : charges_)
    if (earlier.invoiceNumber == invoice && earlier.cardDigest == cardDigest(card) && earlier.amount == amountText &&
        now - earlier.at < std::chrono::seconds(window))
      return anetReply("Error", "E00027", "The transaction was unsuccessful.",
                       anetTransaction("3", earlier.transId, "STANDN",
                                       "<errors><error><errorCode>11</errorCode><errorText>A duplicate transaction "
                                       "has been submitted.</errorText></error></errors>"));
  std::string transId = std::to_string(nextTransaction_++);
  const bool held = card == kHeldCard;
  // The values follow the order of Charge's fields, so a field added in the middle must be added
  // here too. For a held card the capture time is provisional; endReviews replaces it.
  charges_.push_back({transId, invoice, card, amountText, now, held ? "FDSPendingReview" : "capturedPendingSettlement",
                      cardDigest(card), now});
  // Saved before the answer goes out, so a client that never receives the answer and tries again
  // still meets its first charge.
  saveLocked();
  // Released before waiting, or a held charge would block every report, endReviews and other
  // charges until it is let go.
  lock.unlock();
  hold_.waitWhileHeld();
  return anetReply("Ok", "I00001", "Successful.", anetTransaction(held ? "4" : "1", transId, "STANDN"));
}

// The charges' own times are untouched; only the clock they are measured against moves. Calls add
// up, and the total is saved, so a later run keeps it.
void AuthorizeNetImitation::agePastCharges(std::chrono::seconds by) {
  std::lock_guard<std::mutex> lock(mutex_);
  offset_ += std::chrono::duration_cast<Clock::duration>(by);
  saveLocked();
}

std::vector<AuthorizeNetImitation::Charge> AuthorizeNetImitation::charges() const {
  // Hands out a copy, so the caller can read it while further charges arrive. Statuses are as the
  // last report left them: a charge past its cut-off may still read as pending.
  std::lock_guard<std::mutex> lock(mutex_);
  return charges_;
}

}  // namespace zvserver
