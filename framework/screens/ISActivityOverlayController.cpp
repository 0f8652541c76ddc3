/*
 * Puts a busy panel over a screen, fades it in, and takes it away either at once or after a
 * fade-out that ends in a callback. The two static presenters build panel and controller together
 * and then go through present, as the instance methods do. The screen is held weakly, so it has to
 * be looked up again for every presentation. target_ links the two ways of dismissing: the
 * fade-out's end runs it, and dismissActivity clears it.
 */
#include "framework/screens/ISActivityOverlayController.h"

#include <vector>

#include "framework/helpers/ArrayType.h"

namespace zv {
namespace {

// The interface file "Activity": a dark rounded panel holding a large
// spinner, a two-line text and a progress bar, and the controller whose
// outlets point into it, with the file's owner as its container.
std::vector<std::shared_ptr<platform::Responder>> loadActivityInterface(
    const std::shared_ptr<platform::ViewController>& owner) {
  // The children stack without overlap inside the 116 points: spinner 14 to 51, text 56 to 94, bar
  // 100 to 109.
  auto panel = std::make_shared<platform::View>(platform::Rect(0, 0, 200, 116));
  panel->backgroundColor = platform::Color::black().withAlpha(0.75);
  panel->layer.cornerRadius = 10;
  panel->clipsToBounds = true;

  auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::WhiteLarge);
  spinner->setFrame(platform::Rect(81, 14, 37, 37));
  spinner->hidesWhenStopped = false;
  spinner->startAnimating();
  panel->addSubview(spinner);

  auto text = std::make_shared<platform::Label>(platform::Rect(10, 56, 180, 38));
  text->font = platform::Font::boldSystemFont(15);
  text->textColor = platform::Color::whiteColor();
  text->textAlignment = platform::TextAlignment::Center;
  text->numberOfLines = 2;
  text->lineBreakMode = platform::LineBreakMode::WordWrap;
  panel->addSubview(text);

  auto bar = std::make_shared<platform::ProgressView>(platform::ProgressViewStyle::Bar);
  bar->setFrame(platform::Rect(20, 100, 160, 9));
  panel->addSubview(bar);

  auto controller = std::make_shared<ISActivityOverlayController>();
  controller->container = owner;
  controller->view = panel;
  // label is a weak pointer, so the panel's hold on its subview is what keeps the text alive after
  // this function returns.
  controller->label = text;
  controller->activity = spinner;
  controller->progressBar = bar;
  return {panel, controller};
}

std::shared_ptr<ISActivityOverlayController> loadAndPresent(const std::shared_ptr<platform::ViewController>& screen,
                                                            const std::string& text, bool withProgress) {
  // The temporary list dies at the end of this statement. The controller survives through the
  // returned pointer and keeps the panel through its view field.
  auto controller = ArrayType::firstObjectWithClass<ISActivityOverlayController>(loadActivityInterface(screen));
  if (!controller) return nullptr;
  if (withProgress)
    controller->presentActivityWithProgressLabel(text);
  else
    controller->presentActivityWithLabel(text);
  return controller;
}

}  // namespace

std::shared_ptr<ISActivityOverlayController> ISActivityOverlayController::presentActivityOverViewController(
    const std::shared_ptr<platform::ViewController>& screen, const std::string& text) {
  return loadAndPresent(screen, text, false);
}

std::shared_ptr<ISActivityOverlayController> ISActivityOverlayController::presentActivityOverVCWithProgressBar(
    const std::shared_ptr<platform::ViewController>& screen, const std::string& text) {
  return loadAndPresent(screen, text, true);
}

void ISActivityOverlayController::presentActivityWithLabel(const std::string& text) { present(text, false); }

void ISActivityOverlayController::presentActivityWithProgressLabel(const std::string& text) { present(text, true); }

void ISActivityOverlayController::present(const std::string& text, bool withProgress) {
  // Set on every presentation, so one controller can be shown first with the bar and later without
  // it.
  if (progressBar) progressBar->hidden = !withProgress;
  updateLabel(text);
  auto screen = container.lock();
  // The text has been updated by now, but with the screen gone there is nowhere to put the panel,
  // and nothing is shown.
  if (!view || !screen) return;
  auto over = screen->view();
  // Has to come before the panel is added and animated, so that the fade starts from invisible.
  view->alpha = 0;
  // Centred in what the screen shows, whatever its view's place in its parent.
  platform::Rect shown = over->bounds();
  view->setCenter(platform::Point{shown.midX(), shown.midY()});
  over->addSubview(view);
  auto panel = view;
  // The block refers to a local of this method, so it must have run by the time present returns;
  // the fade itself goes on afterwards.
  platform::View::animate(kFadeSeconds, [&] { panel->alpha = 1.0; });
}

void ISActivityOverlayController::dismissActivity() {
  if (view) view->removeFromSuperview();
  if (activity) activity->removeFromSuperview();
  // A fade-out may still be under way. Its end block runs later, finds target_ empty and calls
  // nothing.
  target_ = nullptr;
}

void ISActivityOverlayController::dismissActivityWithTarget(std::function<void()> completion, const std::string& text,
                                                            bool completedOK) {
  (void)completedOK;
  target_ = std::move(completion);
  // The icon takes over the spinner's place, or an empty rectangle when there is no spinner.
  resultIcon = std::make_shared<platform::ImageView>(activity ? activity->frame() : platform::Rect());
  updateLabel(text);
  if (activity) activity->removeFromSuperview();
  if (view) view->addSubview(resultIcon);
  // The controller lives until the fade has ended and the completion has run.
  auto self = std::static_pointer_cast<ISActivityOverlayController>(shared_from_this());
  platform::View::animate(
      kFadeSeconds,
      [&] {
        if (view) view->alpha = 0;
      },
      [self](bool) {
        // The panel goes first, so the completion finds the screen without it.
        if (self->view) self->view->removeFromSuperview();
        // Taken out of the field before the call, so the completion can dismiss again or set a new
        // target without destroying the function that is running. A moved-from std::function has
        // no guaranteed state, hence the explicit reset.
        auto target = std::move(self->target_);
        self->target_ = nullptr;
        if (target) target();
      });
}

void ISActivityOverlayController::updateLabel(const std::string& text) {
  if (auto shown = label.lock()) shown->text = text;
}

}  // namespace zv
