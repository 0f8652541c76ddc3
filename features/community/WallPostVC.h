// The wall's posts as a list, one of the wall manager's three views side by side.
// Built by the interface file "WallPostVC"; the manager hands it the posts.
#pragma once
#include <memory>
#include <vector>

#include "features/community/WallPostVCDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace zv {

class WallPostVC : public platform::ViewController {
 public:
  ZV_CLASS_NAME(WallPostVC, ViewController)
  static constexpr const char* kInterfaceFile = "WallPostVC";
  WallPostVC();
  static void registerInterfaceFile();

  int tab_id = 0;
  std::weak_ptr<WallPostVCDelegate> delegate;
  // The posts last handed over.
  std::vector<platform::Value> posts;

  virtual void setWallPostData(const std::vector<platform::Value>& list);
};

}  // namespace zv
