// What the wall manager's three views ask of it: another page of posts, and
// a screen opened on its behalf.
#pragma once
#include <memory>

#include "platform/ui/ViewController.h"

namespace zv {

class WallPostVCDelegate {
 public:
  virtual ~WallPostVCDelegate() = default;
  virtual void loadMoreRecordsWithOffset(int offset) = 0;
  virtual void moveToNextViewController(const std::shared_ptr<platform::ViewController>& screen) = 0;
};

// The size of the manager's three views: their interface files' own.
platform::Size wallChildViewSize();

}  // namespace zv
