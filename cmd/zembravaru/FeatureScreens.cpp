#include "cmd/zembravaru/FeatureScreens.h"

#include "features/info/InfoScreens.h"

void registerFeatureScreens() { zv::InfoScreens::registerScreens(); }
