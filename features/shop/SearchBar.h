// The name search bar of the shop's lists (interface file "SearchBar").
#pragma once
#include <memory>

#include "platform/ui/SearchBar.h"

namespace zv {

class SearchBar : public platform::SearchBar {
 public:
  ZV_CLASS_NAME(SearchBar, platform::SearchBar)
  static constexpr const char* kInterfaceFile = "SearchBar";
  static constexpr double kHeight = 44;
  using platform::SearchBar::SearchBar;

  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);
  static std::shared_ptr<SearchBar> createSearchBarWithOwner(platform::Responder& owner);
};

}  // namespace zv
