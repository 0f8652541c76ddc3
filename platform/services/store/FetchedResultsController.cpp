/*
 * Runs a fetch request against the record store and keeps the result both as a flat list and cut
 * into sections. Positions and objects are then translated into each other from those sections
 * alone, without asking the store, so they reflect the last successful performFetch.
 */
#include "platform/services/store/FetchedResultsController.h"

namespace platform {

FetchedResultsController::FetchedResultsController(std::shared_ptr<RecordStore> store, FetchRequest request,
                                                   std::string sectionNameKeyPath)
    : store_(std::move(store)), request_(std::move(request)), sectionKey_(std::move(sectionNameKeyPath)) {}

std::optional<Error> FetchedResultsController::performFetch() {
  if (!store_) return Error{kRecordStoreErrorDomain, 14, "no record store"};
  FetchResult result = store_->fetch(request_);
  // An error returns before any member is touched, which keeps the earlier rows valid.
  if (result.error) return result.error;
  objects_ = std::move(result.objects);
  sections_.clear();
  if (sectionKey_.empty()) {
    sections_.push_back(Section{"", objects_});
    return std::nullopt;
  }
  for (const auto& object : objects_) {
    std::string name = object->stringValue(sectionKey_);
    // Only the last section is compared: names A, A, B, A give three sections, A, B and A.
    if (sections_.empty() || sections_.back().name != name) sections_.push_back(Section{name, {}});
    sections_.back().objects.push_back(object);
  }
  return std::nullopt;
}

std::shared_ptr<ManagedObject> FetchedResultsController::objectAtIndexPath(const IndexPath& indexPath) const {
  if (indexPath.section < 0 || indexPath.row < 0) return nullptr;
  auto section = static_cast<std::size_t>(indexPath.section);
  auto row = static_cast<std::size_t>(indexPath.row);
  if (section >= sections_.size() || row >= sections_[section].objects.size()) return nullptr;
  return sections_[section].objects[row];
}

std::optional<IndexPath> FetchedResultsController::indexPathForObject(
    const std::shared_ptr<ManagedObject>& object) const {
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    for (std::size_t r = 0; r < sections_[s].objects.size(); ++r) {
      // Compares pointers, not contents: another object with equal values is not found.
      if (sections_[s].objects[r] == object) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
    }
  }
  return std::nullopt;
}

}  // namespace platform
