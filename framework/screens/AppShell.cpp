/*
 * Keeps the one app delegate in a static inside a function, created on first use; rootController
 * asks it anew on each call and gives null while none is set.
 */
#include "framework/screens/AppShell.h"


namespace zv {
namespace {

std::shared_ptr<AppDelegateOperations>& slot() {
  static std::shared_ptr<AppDelegateOperations> delegate;
  return delegate;
}

}  // namespace

std::shared_ptr<AppDelegateOperations> appDelegate() { return slot(); }

void setAppDelegate(std::shared_ptr<AppDelegateOperations> delegate) { slot() = std::move(delegate); }

std::shared_ptr<RootControllerValues> rootController() {
  auto delegate = slot();
  return delegate ? delegate->rootViewController() : nullptr;
}

}  // namespace zv
