#include "cmd/zembravaru/FeatureScreens.h"

#include "features/contact/ContactScreens.h"
#include "features/home/HomeScreens.h"
#include "features/info/InfoScreens.h"
#include "features/listings/ListingsScreens.h"
#include "features/places/PlacesScreens.h"

void registerFeatureScreens() {
  zv::InfoScreens::registerScreens();
  zv::ListingsScreens::registerScreens();
  zv::HomeScreens::registerScreens();
  zv::ContactScreens::registerScreens();
  zv::PlacesScreens::registerScreens();
}
