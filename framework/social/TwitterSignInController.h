// The screen a Twitter client supplies while it holds no authorisation: the
// service's authorisation page, followed to the callback, with a Cancel
// button. The client drives what it shows; whoever presents it owns it.
#pragma once
#include <memory>
#include <string>

#include "framework/social/SignInDialogView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class TwitterClient;

class TwitterSignInController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(TwitterSignInController, ViewController)
  explicit TwitterSignInController(std::weak_ptr<TwitterClient> client);

  void loadView() override;
  std::shared_ptr<SignInDialogView> dialogView();
  // Takes the screen away, from whoever presented it.
  void close();

 private:
  std::weak_ptr<TwitterClient> client_;
};

}  // namespace zv
