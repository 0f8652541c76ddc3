#include "features/news/NewsSettings.h"

namespace zv {

NewsSettings& NewsSettings::shared() {
  static NewsSettings settings;
  return settings;
}

}  // namespace zv
