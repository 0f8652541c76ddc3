// The Facebook login dialog: a sheet over the key window's content showing
// the service's login page while it loads or waits, with a Cancel button.
// FacebookClient shows it and takes it away.
#pragma once
#include <functional>

#include "framework/social/SignInDialogView.h"

namespace zv {

class FacebookLoginDialog : public SignInDialogView {
 public:
  ZV_CLASS_NAME(FacebookLoginDialog, SignInDialogView)
  explicit FacebookLoginDialog(std::function<void()> onCancel);

  // In the key window (above its screens, below sheets and alerts).
  void show();
  void dismiss();
  bool isVisible() const { return superview() != nullptr; }
  int overlayLevel() const override { return 1; }
};

}  // namespace zv
