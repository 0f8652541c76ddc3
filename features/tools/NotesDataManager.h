// The notepad's only way into the app's records store: fetches the notes,
// saves one (a new one gets the next free id), deletes one, and writes a
// note's time as a date and as a phrase such as "Today". Stateless; main
// thread only, on the store the application delegate owns.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/services/store/RecordStore.h"

namespace zv {

using NoteList = std::vector<std::shared_ptr<platform::ManagedObject>>;

// What the editor hands the store: noteId 0 for a note not yet stored.
struct NoteRecord {
  long long noteId = 0;
  std::string text;
  platform::Date createdAt;
  // The text as last loaded from the store; an unchanged note is not saved.
  std::string prevtext;
};

class NotesDataManager {
 public:
  static NotesDataManager& sharedInstance();

  using Predicate = std::vector<std::pair<std::string, platform::AttributeValue>>;

  // The entity's objects matching every pair of the predicate, sorted by
  // sortKey (none: store order); empty when none match or the fetch fails.
  NoteList searchObjectsInContext(const std::string& entityName, const Predicate& predicate,
                                  const std::string& sortKey, bool ascending,
                                  const std::shared_ptr<platform::RecordStore>& context);
  NoteList getObjectsFromContext(const std::string& entityName, const std::string& sortKey, bool ascending,
                                 const std::shared_ptr<platform::RecordStore>& context);

  // Updates the stored note with the record's id, or inserts a new one with
  // the next free id (put into newId), then saves. A failed save is logged,
  // the unsaved change dropped (so nothing half-done is written later) and
  // the error returned.
  std::optional<platform::Error> updateNotesData(const std::string& entityName, const std::string& sortKey,
                                                 const std::shared_ptr<platform::RecordStore>& context,
                                                 const NoteRecord& record, long long* newId);
  // Deletes the note with this id (none: nothing changes) and saves; a
  // failed save is logged, the note kept and the error returned.
  std::optional<platform::Error> deleteSelectedNote(long long noteId,
                                                    const std::shared_ptr<platform::RecordStore>& context);
  std::optional<platform::Error> deleteAllObjects(const std::string& entityName,
                                                  const std::shared_ptr<platform::RecordStore>& context);

  // "MMM d  h:mm a" in the local time zone.
  std::string getFormattedDateNTime(platform::Date date);
  // How long ago, in whole days, weeks, months or years ("Today",
  // "Yesterday", "3 days ago" ...); "" without a date.
  std::string changedDelta(std::optional<platform::Date> date);

 private:
  NotesDataManager() = default;
  std::optional<platform::Error> save(const std::shared_ptr<platform::RecordStore>& context, const std::string& what);
};

}  // namespace zv
