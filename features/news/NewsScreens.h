// The news reader's screens and interface files.
#pragma once

namespace zv {

class NewsScreens {
 public:
  static void registerScreens();
};

}  // namespace zv
