/*
 * Builds the dialog a Twitter client shows during sign-in and removes it on request; the dialog's
 * cancel action goes back to the client.
 */
#include "framework/social/TwitterSignInController.h"

#include "framework/social/TwitterClient.h"

namespace zv {

TwitterSignInController::TwitterSignInController(std::weak_ptr<TwitterClient> client) : client_(std::move(client)) {}

void TwitterSignInController::loadView() {
  std::weak_ptr<TwitterClient> client = client_;
  // The callback holds the client weakly, so Cancel does nothing once the client is gone.
  setView(std::make_shared<SignInDialogView>(platform::Rect(0, 0, 320, 460), "Twitter", [client] {
    if (auto c = client.lock()) c->cancelSignIn();
  }));
}

std::shared_ptr<SignInDialogView> TwitterSignInController::dialogView() {
  return std::dynamic_pointer_cast<SignInDialogView>(view());
}

void TwitterSignInController::close() {
  if (presentingViewController()) dismissModalViewController(true);
}

}  // namespace zv
