/*
 * Reads and writes note records in a records store that the caller passes in, and puts a note's
 * age into words. Reads all end in searchObjectsInContext. Writes change the store's objects first
 * and then call save, which rolls the store back when the write fails, so a caller gets either a
 * stored change or an error with nothing left pending. No state is kept between calls, so the
 * store passed in decides which data is touched. The age phrases are looked up as localized
 * strings before their number is filled in.
 */
#include "features/tools/NotesDataManager.h"

#include <cmath>
#include <cstdio>

#include "framework/content/StringsBundle.h"
#include "platform/foundation/Log.h"

namespace zv {

namespace {

// The looked-up text with n in place of its "%d".
std::string withCount(const std::string& english, long long n) {
  // The lookup uses the text with "%d" still in it, so one translation serves every count. A
  // translation without "%d" comes back unchanged.
  std::string text = localizedString(english);
  auto at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

}  // namespace

NotesDataManager& NotesDataManager::sharedInstance() {
  static NotesDataManager instance;
  return instance;
}

NoteList NotesDataManager::searchObjectsInContext(const std::string& entityName, const Predicate& predicate,
                                                  const std::string& sortKey, bool ascending,
                                                  const std::shared_ptr<platform::RecordStore>& context) {
  // A missing store and a failed fetch both give an empty list, so callers cannot tell them from
  // "nothing matches".
  if (!context) return {};
  platform::FetchRequest request(entityName);
  request.predicate = predicate;
  if (!sortKey.empty()) request.sortedBy(sortKey, ascending);
  auto result = context->fetch(request);
  if (result.error) {
    platform::logError("Fetch of " + entityName + " failed: " + result.error->message);
    return {};
  }
  return result.objects;
}

NoteList NotesDataManager::getObjectsFromContext(const std::string& entityName, const std::string& sortKey,
                                                 bool ascending,
                                                 const std::shared_ptr<platform::RecordStore>& context) {
  return searchObjectsInContext(entityName, {}, sortKey, ascending, context);
}

// The context must not be null here; the three writers check it before they change anything.
std::optional<platform::Error> NotesDataManager::save(const std::shared_ptr<platform::RecordStore>& context,
                                                      const std::string& what) {
  auto error = context->save();
  if (error) {
    platform::logError("Could not save " + what + ": " + error->message);
    // What failed to be written is dropped, so a later save never writes it behind the user's back.
    context->rollback();
  }
  return error;
}

std::optional<platform::Error> NotesDataManager::updateNotesData(const std::string& entityName,
                                                                 const std::string& sortKey,
                                                                 const std::shared_ptr<platform::RecordStore>& context,
                                                                 const NoteRecord& record, long long* newId) {
  if (!context) return platform::Error{platform::kRecordStoreErrorDomain, 0, "no records store"};
  // Ids given out here start at 1, so a record with noteId 0 matches no such note and takes the
  // insert branch.
  auto found = searchObjectsInContext(entityName, {{"noteId", record.noteId}}, sortKey, true, context);
  if (!found.empty()) {
    auto& note = found.back();
    note->setValue("createdAt", record.createdAt);
    note->setValue("text", record.text);
  } else {
    auto all = getObjectsFromContext(entityName, sortKey, true, context);
    // The last object holds the highest id only when sortKey orders by "noteId", so callers must
    // pass that key. Stored ids 1, 2 and 5 give 6; gaps are not filled, and an empty store gives
    // 1.
    long long id = all.empty() ? 1 : all.back()->integerValue("noteId") + 1;
    auto note = context->insertNewObject(entityName);
    if (!note) return platform::Error{platform::kRecordStoreErrorDomain, 0, "no " + entityName + " records"};
    note->setValue("createdAt", record.createdAt);
    // The computed id is stored, not record.noteId, so a record whose id is no longer in the store
    // comes back under a new one.
    note->setValue("noteId", id);
    note->setValue("text", record.text);
    if (newId) *newId = id;
  }
  auto error = save(context, "the note");
  // The rollback has removed the note this id was meant for, so the caller must not keep it. After
  // a successful update newId is left untouched.
  if (error && newId) *newId = 0;
  return error;
}

std::optional<platform::Error> NotesDataManager::deleteSelectedNote(
    long long noteId, const std::shared_ptr<platform::RecordStore>& context) {
  if (!context) return platform::Error{platform::kRecordStoreErrorDomain, 0, "no records store"};
  auto found = searchObjectsInContext("Note", {{"noteId", noteId}}, "", true, context);
  // Finding nothing counts as success and returns before save, so this call then writes nothing.
  if (found.empty()) return std::nullopt;
  context->deleteObject(found.front());
  return save(context, "the deletion of a note");
}

std::optional<platform::Error> NotesDataManager::deleteAllObjects(
    const std::string& entityName, const std::shared_ptr<platform::RecordStore>& context) {
  if (!context) return std::nullopt;
  // The loop walks a list fetched beforehand, which deletions do not disturb, and a single save
  // afterwards covers them all.
  for (const auto& object : getObjectsFromContext(entityName, "", true, context)) context->deleteObject(object);
  return save(context, "the deletion of every " + entityName);
}

std::string NotesDataManager::getFormattedDateNTime(platform::Date date) {
  platform::DateFormatter formatter;
  formatter.setDateFormat("MMM d  h:mm a");
  return formatter.stringFromDate(date);
}

// Tries the largest unit first and returns the first phrase that fits. For 400 days: 57.14 weeks,
// 13.19 months, 1.10 years, so "1 year ago".
std::string NotesDataManager::changedDelta(std::optional<platform::Date> date) {
  if (!date) return "";
  double seconds = platform::Date::now().secondsSince1970 - date->secondsSince1970;
  double days = seconds / 60 / 60 / 24;
  double weeks = days / 7;
  // A month counts as 52/12 weeks, about 30.33 days, which makes a year 364 days. So 30 days still
  // reads as 4 weeks, while 31 days is 1.02 months.
  double months = weeks * 12 / 52;
  double years = months / 12;
  // Fractions are cut off, not rounded: 13 days are 1.86 weeks and read as "1 week".
  auto whole = [](double v) { return static_cast<long long>(std::trunc(v)); };
  if (years >= 1 && years < 2) return withCount("%d year ago", whole(years));
  if (years >= 2) return withCount("%d years ago", whole(years));
  if (months >= 1 && months < 2) return withCount("%d month ago", whole(months));
  if (months >= 2) return withCount("%d months ago", whole(months));
  if (weeks >= 1 && weeks < 2) return withCount("%d week", whole(weeks));
  if (weeks >= 2) return withCount("%d weeks", whole(weeks));
  // Elapsed time counts here, not the calendar day: 23 hours ago is "Today" even if midnight has
  // passed. A date in the future gives a negative age and also ends here.
  if (days < 1) return localizedString("Today");
  if (days < 2) return localizedString("Yesterday");
  return withCount("%d days ago", whole(days));
}

}  // namespace zv
