/*
 * Hands modal presentation and dismissal to ContainerModalRouting together with the screen itself;
 * the overloads taking a flag drop it and call the virtual ones, so a subclass overriding those
 * catches both forms.
 */
#include "framework/screens/ParentViewController.h"

#include "framework/shell/ContainerModalRouting.h"

namespace zv {

void ParentViewController::presentModalViewController(const std::shared_ptr<platform::ViewController>& controller) {
  ContainerModalRouting::present(*this, controller);
}

void ParentViewController::presentModalViewController(const std::shared_ptr<platform::ViewController>& controller,
                                                      bool) {
  presentModalViewController(controller);
}

void ParentViewController::dismissModalViewController(bool) { dismissModalViewController(); }

void ParentViewController::dismissModalViewController() { ContainerModalRouting::dismiss(*this, true); }

}  // namespace zv
