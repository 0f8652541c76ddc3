/*
 * Lets the sharing screen open and close modal screens through ContainerModalRouting, handing over
 * itself as the asking screen, and holds it to upright portrait.
 */
#include "framework/screens/ParentDetailSharingViewController.h"

#include "framework/shell/ContainerModalRouting.h"

namespace zv {

bool ParentDetailSharingViewController::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void ParentDetailSharingViewController::presentModalViewController(
    const std::shared_ptr<platform::ViewController>& controller) {
  ContainerModalRouting::present(*this, controller);
}

void ParentDetailSharingViewController::presentModalViewController(
    const std::shared_ptr<platform::ViewController>& controller, bool) {
  ContainerModalRouting::present(*this, controller);
}

void ParentDetailSharingViewController::dismissModalViewController(bool) { dismissModalViewController(); }

// The override behind the base's virtual call, so a dismissal asked for through a base pointer
// takes this route too, with the animation flag fixed at true.
void ParentDetailSharingViewController::dismissModalViewController() {
  ContainerModalRouting::dismiss(*this, true);
}

}  // namespace zv
