/*
 * Registers the screen under its class name, with a factory, so it can be created by name.
 */
#include "app/SecretViewController.h"

#include "platform/ui/ClassRegistry.h"

namespace zv {

void SecretViewController::registerClass() {
  platform::ClassRegistry::shared().add("SecretViewController", "ViewController",
                                        [] { return std::make_shared<SecretViewController>(); });
}

}  // namespace zv
