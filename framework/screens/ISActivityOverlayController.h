// A busy panel laid over a screen while it waits: a text, a spinner and,
// in its progress form, a bar the caller advances. The caller keeps the
// returned controller and dismisses it when its work has ended; the panel
// sits in the screen's view, which the controller does not keep alive.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ViewController.h"

namespace zv {

class ISActivityOverlayController : public platform::Responder {
 public:
  ZV_CLASS_NAME(ISActivityOverlayController, Responder)
  static constexpr double kFadeSeconds = 1.0;

  // Loads the "Activity" interface file with screen as its owner and shows
  // its panel over the screen's view with text; no progress bar.
  static std::shared_ptr<ISActivityOverlayController> presentActivityOverViewController(
      const std::shared_ptr<platform::ViewController>& screen, const std::string& text);
  // The same with the progress bar showing.
  static std::shared_ptr<ISActivityOverlayController> presentActivityOverVCWithProgressBar(
      const std::shared_ptr<platform::ViewController>& screen, const std::string& text);

  // Fades the panel in over the container's view.
  void presentActivityWithLabel(const std::string& text);
  void presentActivityWithProgressLabel(const std::string& text);
  // Takes the panel and the spinner away at once and forgets any completion.
  void dismissActivity();
  // Shows text in place of the spinner, fades the panel out, then runs
  // completion (which the controller keeps until then). completedOK changes nothing.
  void dismissActivityWithTarget(std::function<void()> completion, const std::string& text, bool completedOK);
  void updateLabel(const std::string& text);

  std::weak_ptr<platform::ViewController> container;
  // The panel.
  std::shared_ptr<platform::View> view;
  std::weak_ptr<platform::Label> label;
  std::shared_ptr<platform::ActivityIndicatorView> activity;
  std::shared_ptr<platform::ProgressView> progressBar;
  // Made when the panel is dismissed with a result.
  std::shared_ptr<platform::ImageView> resultIcon;

 private:
  void present(const std::string& text, bool withProgress);

  std::function<void()> target_;
};

}  // namespace zv
