#include "platform/services/ServicesReset.h"

#include "platform/services/Bundle.h"
#include "platform/services/Device.h"

namespace platform {

void resetServicesForTesting() {
  Device::reset();
  Bundle::reset();
}

}  // namespace platform
