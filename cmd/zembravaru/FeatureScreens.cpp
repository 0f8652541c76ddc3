#include "cmd/zembravaru/FeatureScreens.h"

#include "features/info/InfoScreens.h"
#include "features/listings/ListingsScreens.h"

void registerFeatureScreens() {
  zv::InfoScreens::registerScreens();
  zv::ListingsScreens::registerScreens();
}
