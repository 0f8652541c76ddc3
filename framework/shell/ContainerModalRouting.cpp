/*
 * Settles who shows or removes a modal screen: the shell is asked first, and the platform's own
 * presentation follows when there is no shell or it answers true.
 */
#include "framework/shell/ContainerModalRouting.h"

#include "framework/shell/AppShell.h"
#include "platform/ui/ViewController.h"

namespace zv {

void ContainerModalRouting::present(platform::ViewController& screen,
                                    const std::shared_ptr<platform::ViewController>& controller) {
  auto shell = appDelegate();
  // False means the container has taken the screen, so going on would present the same controller
  // a second time.
  if (shell && !shell->presentModelViewInMasterContainer(controller)) return;
  screen.presentModalViewController(controller, true);
}

void ContainerModalRouting::dismiss(platform::ViewController& screen, bool animated) {
  auto shell = appDelegate();
  if (shell && !shell->dismissModelViewInMasterContainer(animated)) return;
  dismissItself(screen, animated);
}

void ContainerModalRouting::dismissItself(platform::ViewController& screen, bool animated) {
  // A screen inside containers presents through the outermost one, which
  // therefore holds what it presented.
  platform::ViewController* host = &screen;
  while (host->parentPointer()) host = host->parentPointer();
  host->dismissModalViewController(animated);
}

}  // namespace zv
