#include "features/news/NewsScreens.h"

namespace zv {

void NewsScreens::registerScreens() {}

}  // namespace zv
