// A fetch kept for a table screen: the objects of a FetchRequest, grouped
// into sections by one attribute (consecutive equal values make a section,
// so the request sorts by that attribute first), addressed by section and row.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/store/RecordStore.h"
#include "platform/ui/IndexPath.h"

namespace platform {

class FetchedResultsController {
 public:
  struct Section {
    std::string name;  // the attribute's value as text; "" without sections
    std::vector<std::shared_ptr<ManagedObject>> objects;
    std::size_t numberOfObjects() const { return objects.size(); }
  };

  // sectionNameKeyPath empty: one section holding everything (also when empty).
  FetchedResultsController(std::shared_ptr<RecordStore> store, FetchRequest request,
                           std::string sectionNameKeyPath = "");

  const FetchRequest& fetchRequest() const { return request_; }
  FetchRequest& fetchRequest() { return request_; }
  // Runs the request again; on error the previous results stay.
  std::optional<Error> performFetch();

  const std::vector<std::shared_ptr<ManagedObject>>& fetchedObjects() const { return objects_; }
  const std::vector<Section>& sections() const { return sections_; }
  // Null when the section or row is out of range.
  std::shared_ptr<ManagedObject> objectAtIndexPath(const IndexPath& indexPath) const;
  std::optional<IndexPath> indexPathForObject(const std::shared_ptr<ManagedObject>& object) const;

 private:
  std::shared_ptr<RecordStore> store_;
  FetchRequest request_;
  std::string sectionKey_;
  std::vector<std::shared_ptr<ManagedObject>> objects_;
  std::vector<Section> sections_;
};

}  // namespace platform
