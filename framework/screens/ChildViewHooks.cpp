/*
 * Hands a container's appearance and unload events to a screen it holds. Both entry points let
 * hooksOf decide whether the screen takes part, and do nothing when it answers null.
 */
#include "framework/screens/ChildViewHooks.h"

#include "platform/ui/ViewController.h"

namespace zv {
namespace {

// Takes both a listed class name and the hook interface: the cast alone would admit any screen
// that offers the hooks. Without includeAllParents only the detail and table kinds pass, which is
// the unload rule.
ChildViewHooks* hooksOf(platform::ViewController& screen, bool includeAllParents) {
  bool named = screen.isKindOf("ParentDetailViewController") || screen.isKindOf("ParentTableViewController");
  if (includeAllParents)
    named = named || screen.isKindOf("ParentDetailSharingViewController") || screen.isKindOf("ParentViewController");
  return named ? dynamic_cast<ChildViewHooks*>(&screen) : nullptr;
}

}  // namespace

void ChildViewHooks::forward(platform::ViewController& screen, Event event, bool animated) {
  ChildViewHooks* hooks = hooksOf(screen, true);
  if (!hooks) return;
  switch (event) {
    case Event::WillAppear:
      hooks->childViewWillAppear(animated);
      break;
    case Event::DidAppear:
      hooks->childViewDidAppear(animated);
      break;
    case Event::WillDisappear:
      hooks->childViewWillDisappear(animated);
      break;
    case Event::DidDisappear:
      hooks->childViewDidDisappear(animated);
      break;
  }
}

void ChildViewHooks::forwardDidUnload(platform::ViewController& screen) {
  if (ChildViewHooks* hooks = hooksOf(screen, false)) hooks->childViewDidUnload();
}

}  // namespace zv
