#include "cmd/zembravaru/FeatureScreens.h"

#include "features/contact/ContactScreens.h"
#include "features/info/InfoScreens.h"

void registerFeatureScreens() {
  zv::InfoScreens::registerScreens();
  zv::ContactScreens::registerScreens();
}
