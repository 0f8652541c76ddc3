// The utility tabs kept on the device: the notepad and the car finder with
// its parking meter. Registers their screens and interface files.
#pragma once

namespace zv {

class ToolsScreens {
 public:
  ToolsScreens() = delete;
  static void registerScreens();
};

}  // namespace zv
