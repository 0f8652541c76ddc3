#include "server/AuthorizeNetImitation.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>
#include <openssl/sha.h>

namespace zvserver {

namespace {

// The text of the first <name>...</name> (namespace prefixes are not used by the client).
std::string anetTag(const std::string& xml, const std::string& name) {
  auto start = xml.find("<" + name + ">");
  if (start == std::string::npos) return "";
  start += name.size() + 2;
  auto end = xml.find("</" + name + ">", start);
  return end == std::string::npos ? "" : xml.substr(start, end - start);
}

// What the stand-in keeps of a card number: enough to know the same card again.
std::string cardDigest(const std::string& card) {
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

bool anetDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The card number's check digit, as every card number carries one.
bool anetLuhn(const std::string& digits) {
  int sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, twice = !twice) {
    int d = *it - '0';
    if (twice && (d *= 2) > 9) d -= 9;
    sum += d;
  }
  return sum % 10 == 0;
}

// Year and month of an expiry written MMYY or MMYYYY; none for anything else.
std::optional<std::pair<int, int>> anetExpiry(const std::string& text) {
  if (!anetDigits(text) || (text.size() != 4 && text.size() != 6)) return std::nullopt;
  int month = std::atoi(text.substr(0, 2).c_str());
  int year = std::atoi(text.substr(2).c_str());
  if (text.size() == 4) year += 2000;
  if (month < 1 || month > 12) return std::nullopt;
  return std::make_pair(year, month);
}

// The month it is now (UTC), as year * 12 + month.
int anetThisMonth() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return (utc.tm_year + 1900) * 12 + utc.tm_mon + 1;
}

Reply anetReply(const std::string& resultCode, const std::string& code, const std::string& text,
                const std::string& transaction) {
  return Reply{200, "application/xml; charset=utf-8",
               "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<createTransactionResponse xmlns=\"AnetApi/xml/v1/schema/AnetApiSchema.xsd\"><messages><resultCode>" +
                   resultCode + "</resultCode><message><code>" + code + "</code><text>" + text +
                   "</text></message></messages>" + transaction + "</createTransactionResponse>"};
}

std::string anetTransaction(const std::string& responseCode, const std::string& transId, const std::string& authCode,
                            const std::string& errors = "") {
  return "<transactionResponse><responseCode>" + responseCode + "</responseCode><authCode>" + authCode +
         "</authCode><transId>" + transId + "</transId>" + errors + "</transactionResponse>";
}

}  // namespace

void AuthorizeNetImitation::install(ContentServer& server, const std::string& prefix) {
  server.setHandler(prefix, [this](const RecordedRequest& request) { return std::optional<Reply>(answer(request)); });
}

Reply AuthorizeNetImitation::details(const std::string& xml) {
  const std::string transId = anetTag(xml, "transId");
  auto reply = [](const std::string& result, const std::string& code, const std::string& body) {
    return Reply{200, "application/xml; charset=utf-8",
                 "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><getTransactionDetailsResponse "
                 "xmlns=\"AnetApi/xml/v1/schema/AnetApiSchema.xsd\"><messages><resultCode>" +
                     result + "</resultCode><message><code>" + code + "</code></message></messages>" + body +
                     "</getTransactionDetailsResponse>"};
  };
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& c : charges_)
    if (c.transId == transId)
      return reply("Ok", "I00001",
                   "<transaction><transId>" + c.transId + "</transId><transactionStatus>" + c.status +
                       "</transactionStatus><responseCode>" + (c.status == "FDSPendingReview" ? "4" : "1") +
                       "</responseCode><order><invoiceNumber>" + c.invoiceNumber +
                       "</invoiceNumber></order><authAmount>" + c.amount + "</authAmount></transaction>");
  return reply("Error", "E00040", "");
}

Reply AuthorizeNetImitation::unsettled() {
  std::string transactions;
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Newest first, as asked.
    for (auto c = charges_.rbegin(); c != charges_.rend(); ++c, ++count)
      transactions += "<transaction><transId>" + c->transId + "</transId><transactionStatus>" + c->status +
                      "</transactionStatus><invoiceNumber>" + c->invoiceNumber +
                      "</invoiceNumber><accountType>Visa</accountType><accountNumber>XXXX" +
                      c->cardNumber.substr(c->cardNumber.size() > 4 ? c->cardNumber.size() - 4 : 0) +
                      "</accountNumber><settleAmount>" + c->amount + "</settleAmount></transaction>";
  }
  return Reply{200, "application/xml; charset=utf-8",
               "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><getUnsettledTransactionListResponse "
               "xmlns=\"AnetApi/xml/v1/schema/AnetApiSchema.xsd\"><messages><resultCode>Ok</resultCode><message><code>"
               "I00001</code><text>Successful.</text></message></messages><transactions>" +
                   transactions + "</transactions><totalNumInResultSet>" + std::to_string(count) +
                   "</totalNumInResultSet></getUnsettledTransactionListResponse>"};
}

void AuthorizeNetImitation::endReviews(bool approve) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& c : charges_)
    if (c.status == "FDSPendingReview") c.status = approve ? "capturedPendingSettlement" : "declined";
  saveLocked();
}

void AuthorizeNetImitation::keepStateIn(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  stateFile_ = file;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  auto state = nlohmann::json::parse(in, nullptr, false);
  if (state.is_discarded() || !state.is_object()) return;
  nextTransaction_ = state.value("next", nextTransaction_);
  const auto steadyNow = std::chrono::steady_clock::now();
  const auto systemNow = std::chrono::system_clock::now();
  const nlohmann::json charges = state.value("charges", nlohmann::json::array());
  for (const auto& c : charges) {
    Charge charge;
    charge.transId = c.value("transId", "");
    charge.invoiceNumber = c.value("invoice", "");
    charge.amount = c.value("amount", "");
    charge.status = c.value("status", "capturedPendingSettlement");
    charge.cardDigest = c.value("card", "");
    // Its age carries over, so the duplicate window holds across runs.
    const auto made = std::chrono::system_clock::time_point(std::chrono::seconds(c.value("at", 0LL)));
    charge.at = steadyNow - std::chrono::duration_cast<std::chrono::steady_clock::duration>(systemNow - made);
    charges_.push_back(charge);
  }
}

void AuthorizeNetImitation::saveLocked() const {
  if (stateFile_.empty()) return;
  const auto steadyNow = std::chrono::steady_clock::now();
  const auto systemNow = std::chrono::system_clock::now();
  nlohmann::json charges = nlohmann::json::array();
  for (const auto& c : charges_) {
    const auto made = systemNow - std::chrono::duration_cast<std::chrono::system_clock::duration>(steadyNow - c.at);
    charges.push_back({{"transId", c.transId}, {"invoice", c.invoiceNumber}, {"amount", c.amount},
                       {"status", c.status}, {"card", c.cardDigest},
                       {"at", std::chrono::duration_cast<std::chrono::seconds>(made.time_since_epoch()).count()}});
  }
  auto temporary = stateFile_;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << nlohmann::json{{"next", nextTransaction_}, {"charges", charges}}.dump();
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, stateFile_, ec);
}

Reply AuthorizeNetImitation::answer(const RecordedRequest& request) {
  const std::string& xml = request.body;
  const bool lookup = xml.find("<getTransactionDetailsRequest") != std::string::npos;
  const bool list = xml.find("<getUnsettledTransactionListRequest") != std::string::npos;
  if (request.method != "POST" || (!lookup && !list && xml.find("<createTransactionRequest") == std::string::npos))
    return anetReply("Error", "E00003", "The request is not a createTransactionRequest.", "");
  if (anetTag(xml, "name") != login_ || anetTag(xml, "transactionKey") != key_)
    return anetReply("Error", "E00007", "User authentication failed due to invalid authentication values.", "");
  if (lookup) return details(xml);
  if (list) return unsettled();
  std::string card = anetTag(xml, "cardNumber");
  std::string expiry = anetTag(xml, "expirationDate");
  std::string amountText = anetTag(xml, "amount");
  double amount = std::atof(amountText.c_str());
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
  if (!(amount > 0)) return refused("5", "A valid amount is required.");
  std::string invoice = anetTag(xml, "invoiceNumber");
  long window = anetTag(xml, "settingName") == "duplicateWindow" ? std::atol(anetTag(xml, "settingValue").c_str()) : 0;
  auto now = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  for (const auto& earlier : charges_)
    if (earlier.invoiceNumber == invoice && earlier.cardDigest == cardDigest(card) && earlier.amount == amountText &&
        now - earlier.at < std::chrono::seconds(window))
      return anetReply("Error", "E00027", "The transaction was unsuccessful.",
                       anetTransaction("3", earlier.transId, "STANDN",
                                       "<errors><error><errorCode>11</errorCode><errorText>A duplicate transaction "
                                       "has been submitted.</errorText></error></errors>"));
  std::string transId = std::to_string(nextTransaction_++);
  const bool held = card == kHeldCard;
  charges_.push_back({transId, invoice, card, amountText, now, held ? "FDSPendingReview" : "capturedPendingSettlement",
                      cardDigest(card)});
  saveLocked();
  lock.unlock();
  hold_.waitWhileHeld();
  return anetReply("Ok", "I00001", "Successful.", anetTransaction(held ? "4" : "1", transId, "STANDN"));
}

void AuthorizeNetImitation::agePastCharges(std::chrono::seconds by) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& charge : charges_) charge.at -= by;
  saveLocked();
}

std::vector<AuthorizeNetImitation::Charge> AuthorizeNetImitation::charges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return charges_;
}

}  // namespace zvserver
