// The photos of the wall's posts as a grid, one of the wall manager's three views side by side.
// Built by the interface file "FWPhotosVC"; the manager hands it the posts.
#pragma once
#include <memory>
#include <vector>

#include "features/community/WallPostVCDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace zv {

class FWPhotosVC : public platform::ViewController {
 public:
  ZV_CLASS_NAME(FWPhotosVC, ViewController)
  static constexpr const char* kInterfaceFile = "FWPhotosVC";
  FWPhotosVC();
  static void registerInterfaceFile();

  int tab_id = 0;
  std::weak_ptr<WallPostVCDelegate> delegate;
  // The posts last handed over.
  std::vector<platform::Value> posts;

  virtual void loadContents(const std::vector<platform::Value>& list);
};

}  // namespace zv
