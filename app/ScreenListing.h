// A screen that lists other tabs' screens, as the tablet More list does: a
// tab icon that arrives later goes to the listed screen of the same tab id.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace zv {

class ScreenListing {
 public:
  virtual ~ScreenListing() = default;
  virtual std::vector<std::shared_ptr<platform::ViewController>> listedViewControllers() const = 0;
};

}  // namespace zv
