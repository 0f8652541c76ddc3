// What the Twitter sign-in screen and the Facebook login dialog show while
// the service's page works: a bar with the service's name and a Cancel
// button, a spinner while pages load, and the page itself in a web view once
// one waits for the person. Owned by the screen or dialog that shows it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/services/web/WebView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zv {

class SignInDialogView : public platform::View {
 public:
  ZV_CLASS_NAME(SignInDialogView, View)
  SignInDialogView(platform::Rect frame, const std::string& serviceName, std::function<void()> onCancel);

  void showLoading();
  // The page as it came from url; its delegate decides where links lead.
  void showPage(const std::string& html, const std::string& url);
  void layoutSubviews() override;

  std::shared_ptr<platform::Label> titleLabel;
  std::shared_ptr<platform::Button> cancelButton;
  std::shared_ptr<platform::WebView> webView;
  std::shared_ptr<platform::ActivityIndicatorView> spinner;
};

}  // namespace zv
