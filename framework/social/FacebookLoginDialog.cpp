/*
 * Covers the key window with the sign-in sheet by adding it as a subview, and removes it again;
 * without a key window, show leaves it off the screen.
 */
#include "framework/social/FacebookLoginDialog.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace zv {

FacebookLoginDialog::FacebookLoginDialog(std::function<void()> onCancel)
    : SignInDialogView(platform::Screen::main().bounds(), "Facebook", std::move(onCancel)) {}

void FacebookLoginDialog::show() {
  auto window = platform::Window::keyWindow();
  if (!window) return;
  setFrame(window->bounds());
  window->addSubview(sharedAs<View>());
  window->layoutIfNeeded();
}

void FacebookLoginDialog::dismiss() { removeFromSuperview(); }

}  // namespace zv
