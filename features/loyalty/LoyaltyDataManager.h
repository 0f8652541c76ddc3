// The loyalty card's access to its stamp counts: one LoyaltyReward record
// per reward (rewardID, and tabID: the number of stamped squares) in the
// app's record store, found before it is written so a reward never gets a
// second record. Nothing of it leaves the device. Main thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/services/store/RecordStore.h"

namespace zv {

class LoyaltyDataManager {
 public:
  static constexpr const char* kEntity = "LoyaltyReward";

  // The one instance, made on first use.
  static LoyaltyDataManager& sharedInstance();

  // A reward's id as a record key: a whole number, or a text that is one
  // ("12" and 12 are the same reward). nullopt for anything else: such a
  // reward has no record and cannot be stamped, since reading its id by its
  // leading digits would give unrelated rewards one shared count.
  static std::optional<long long> rewardKey(const platform::Value& rewardID);

  // The entity's objects matching every predicate pair, sorted by sortKey
  // when one is given; empty when none match or the fetch fails.
  std::vector<std::shared_ptr<platform::ManagedObject>> searchObjectsInContext(
      const std::string& entityName, const std::vector<std::pair<std::string, platform::AttributeValue>>& predicate,
      const std::optional<std::string>& sortKey, bool ascending, const std::shared_ptr<platform::RecordStore>& context);
  std::vector<std::shared_ptr<platform::ManagedObject>> getObjectsFromContext(
      const std::string& entityName, const std::optional<std::string>& sortKey, bool ascending,
      const std::shared_ptr<platform::RecordStore>& context);

  // The reward's record, the last of those with its id; nullptr when it has
  // none or its id is not a record key.
  std::shared_ptr<platform::ManagedObject> rewardRecord(const platform::Value& rewardID,
                                                        const std::shared_ptr<platform::RecordStore>& context);

  // Writes a stamp record {"rewardID": the reward's id, "tagID": the new
  // count as decimal text} into the reward's record, made on the first
  // write, and saves. False (nothing written) when the id is not a record
  // key or the count not a number; a failed save is logged, its change
  // kept in the store for the next save.
  bool updateNotesData(const std::string& entityName, const std::optional<std::string>& sortKey,
                       const std::shared_ptr<platform::RecordStore>& context, const platform::Value& stampRecord);

  // Deletes every object of the entity and saves.
  void deleteAllObjects(const std::string& entityName, const std::shared_ptr<platform::RecordStore>& context);

 private:
  LoyaltyDataManager() = default;
};

}  // namespace zv
