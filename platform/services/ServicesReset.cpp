#include "platform/services/ServicesReset.h"

#include "platform/services/Application.h"
#include "platform/services/Bundle.h"
#include "platform/services/Device.h"
#include "platform/services/EventStore.h"
#include "platform/services/LocationSource.h"
#include "platform/services/PushRegistry.h"

namespace platform {

void resetServicesForTesting() {
  Device::reset();
  Bundle::reset();
  Application::shared().reset();
  PushRegistry::shared().reset();
  LocationSource::shared().reset();
  EventStore::resetAccess();
}

}  // namespace platform
