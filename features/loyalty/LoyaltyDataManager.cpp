/*
 * Turns reward ids into whole-number keys and reads and writes the stamp counts stored under them.
 * Reads go through searchObjectsInContext, and updateNotesData uses the same search to decide
 * between changing a record and inserting one. The caller passes the record store each time; the
 * manager holds no state of its own.
 */
#include "features/loyalty/LoyaltyDataManager.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/Log.h"

namespace zv {

LoyaltyDataManager& LoyaltyDataManager::sharedInstance() {
  static LoyaltyDataManager instance;  // made once, under the runtime's lock
  return instance;
}

namespace {

// Accepts a text only if all of it, apart from surrounding spaces and tabs, is one number: " 13 "
// gives 13, while "12abc" and "" give nullopt.
std::optional<long long> wholeNumberOfText(const std::string& raw) {
  auto begin = raw.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::nullopt;
  auto end = raw.find_last_not_of(" \t");
  std::string_view text(raw.data() + begin, end - begin + 1);
  // std::from_chars does not accept a leading plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long n = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // A number too large for long long sets ec. For "12abc" parsing succeeds but stops at the "a",
  // which the pointer check catches.
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<long long> LoyaltyDataManager::rewardKey(const platform::Value& rewardID) {
  if (rewardID.is_number_integer()) return rewardID.get<long long>();
  if (rewardID.is_number_unsigned()) {
    auto u = rewardID.get<unsigned long long>();
    // A larger value would turn into a different, negative key in the cast.
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (rewardID.is_number_float()) {
    double d = rewardID.get<double>();
    // Up to 9e15 a double holds each whole number exactly, so two ids cannot round to one key.
    // 12.0 becomes 12; 1.5 is refused.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15) return std::nullopt;
    return static_cast<long long>(d);
  }
  if (rewardID.is_string()) return wholeNumberOfText(rewardID.get<std::string>());
  return std::nullopt;
}

std::vector<std::shared_ptr<platform::ManagedObject>> LoyaltyDataManager::searchObjectsInContext(
    const std::string& entityName, const std::vector<std::pair<std::string, platform::AttributeValue>>& predicate,
    const std::optional<std::string>& sortKey, bool ascending, const std::shared_ptr<platform::RecordStore>& context) {
  if (!context) return {};
  platform::FetchRequest request(entityName);
  request.predicate = predicate;
  if (sortKey && !sortKey->empty()) request.sortedBy(*sortKey, ascending);
  auto result = context->fetch(request);
  if (result.error) {
    platform::logError("Loyalty records: fetch failed: " + result.error->message);
    // Callers cannot tell a failed fetch from an empty result; only the log shows it.
    return {};
  }
  return result.objects;
}

std::vector<std::shared_ptr<platform::ManagedObject>> LoyaltyDataManager::getObjectsFromContext(
    const std::string& entityName, const std::optional<std::string>& sortKey, bool ascending,
    const std::shared_ptr<platform::RecordStore>& context) {
  return searchObjectsInContext(entityName, {}, sortKey, ascending, context);
}

std::shared_ptr<platform::ManagedObject> LoyaltyDataManager::rewardRecord(
    const platform::Value& rewardID, const std::shared_ptr<platform::RecordStore>& context) {
  auto key = rewardKey(rewardID);
  if (!key) return nullptr;
  auto found = searchObjectsInContext(kEntity, {{"rewardID", *key}}, std::nullopt, true, context);
  return found.empty() ? nullptr : found.back();
}

bool LoyaltyDataManager::updateNotesData(const std::string& entityName, const std::optional<std::string>& sortKey,
                                         const std::shared_ptr<platform::RecordStore>& context,
                                         const platform::Value& stampRecord) {
  if (!context || !stampRecord.is_object()) return false;
  const platform::Value* id = platform::find(stampRecord, "rewardID");
  const platform::Value* tag = platform::find(stampRecord, "tagID");
  auto key = id ? rewardKey(*id) : std::nullopt;
  // The count follows the same rules as an id, so "3" and 3 are equal, and negative counts are
  // refused below.
  auto count = tag ? rewardKey(*tag) : std::nullopt;
  // This check comes before the insert, so refused input leaves no half-filled record.
  if (!key || !count || *count < 0) return false;
  auto found = searchObjectsInContext(entityName, {{"rewardID", *key}}, sortKey, true, context);
  auto record = found.empty() ? context->insertNewObject(entityName) : found.back();
  if (!record) return false;
  record->setValue("rewardID", *key);
  // The count arrives as "tagID" but is stored as "tabID"; readers must use the stored name.
  record->setValue("tabID", *count);
  if (auto error = context->save()) platform::logError("Loyalty records: save failed: " + error->message);
  return true;
}

void LoyaltyDataManager::deleteAllObjects(const std::string& entityName,
                                          const std::shared_ptr<platform::RecordStore>& context) {
  if (!context) return;
  // The loop runs over the fetched list, not the store, and one save after it covers all the
  // deletions.
  for (auto& o : getObjectsFromContext(entityName, std::nullopt, true, context)) context->deleteObject(o);
  if (auto error = context->save()) platform::logError("Loyalty records: save failed: " + error->message);
}

}  // namespace zv
