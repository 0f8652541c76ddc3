/*
 * Holds the one process-wide settings object, built on first use.
 */
#include "features/music/VideoSettings.h"

namespace zv {

VideoSettings& VideoSettings::shared() {
  static VideoSettings settings;
  return settings;
}

}  // namespace zv
