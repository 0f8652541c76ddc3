// The dimmed overlay over the news list while the search bar is edited; a
// tap on it ends the search without searching.
#pragma once
#include <memory>

#include "platform/ui/ViewController.h"

namespace zv {

class SearchCancelViewControllerDelegate {
 public:
  virtual ~SearchCancelViewControllerDelegate() = default;
  virtual void searchCancelled() {}
};

class SearchCancelViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(SearchCancelViewController, ViewController)
  static constexpr const char* kInterfaceFile = "SearchCancelViewController";

  SearchCancelViewController();
  static std::shared_ptr<platform::View> loadInterfaceFile(platform::Responder& owner);

  std::weak_ptr<SearchCancelViewControllerDelegate> delegate;
  void selfTapped();
  void viewDidLoad() override;
};

}  // namespace zv
