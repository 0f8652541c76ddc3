// Told what happens in a search bar: editing, each text change (which it may
// veto first), the search and cancel buttons. Every operation is optional.
#pragma once
#include <string>

#include "platform/ui/TextInput.h"

namespace platform {

class SearchBar;

class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  virtual bool shouldChangeTextInRange(SearchBar&, TextRange, const std::string& /*replacement*/) { return true; }
  virtual void textDidChange(SearchBar&, const std::string& /*searchText*/) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

}  // namespace platform
