/*
 * Keeps the process's one installed application delegate and supplies the fallback answers when
 * none is set.
 */
#include "framework/shell/AppShell.h"


namespace zv {
namespace {

std::shared_ptr<AppDelegateOperations>& delegateSlot() {
  static std::shared_ptr<AppDelegateOperations> delegate;
  return delegate;
}

}  // namespace

std::shared_ptr<AppDelegateOperations> appDelegate() { return delegateSlot(); }

bool tabBarLayout() {
  auto shell = appDelegate();
  return !shell || shell->olderVersionOfApp();
}

void setAppDelegate(std::shared_ptr<AppDelegateOperations> delegate) { delegateSlot() = std::move(delegate); }

std::shared_ptr<RootControllerValues> rootController() {
  // The local copy keeps the delegate alive through the call, even if it is replaced meanwhile.
  auto delegate = delegateSlot();
  return delegate ? delegate->rootViewController() : nullptr;
}

}  // namespace zv
