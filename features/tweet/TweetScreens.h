// The tweet composer tab, registered with the screen factory and the
// interface-file registry. The application calls it once at start-up.
#pragma once

namespace zv {

class TweetScreens {
 public:
  TweetScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
