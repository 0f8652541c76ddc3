// What a screen whose content failed to load shows where the content would
// be, when without it the screen would be blank: the app's own words that
// the content could not be loaded and, as the list base's message row
// offers, a tap that retries.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/Button.h"

namespace zv {

class LoadFailureNotice {
 public:
  LoadFailureNotice() = delete;
  static constexpr const char* kMessage = "The content could not be loaded.";
  static constexpr int kTag = 8484;
  static constexpr double kHeight = 64;
  static constexpr const char* kRetryFormat = "%@\nTap here to retry";

  // message (already in the buyer's language) over the retry line, in it too.
  static std::string withRetry(const std::string& message);

  // A bar as wide as width at the top of its superview; retry runs on a tap.
  static std::shared_ptr<platform::Button> make(double width, std::function<void()> retry);
  // The notice top points down host (made or moved to the front), or taken
  // away. A screen with controls along its top keeps them usable by
  // showing the notice under them.
  static void show(platform::View& host, std::function<void()> retry, double top = 0);
  static void hide(platform::View& host);
  // The notice on screen's view whose tap takes it away, then runs
  // retry(screen) while the screen is still there.
  template <class Screen, class Retry>
  static void showRetrying(Screen& screen, Retry retry, double top = 0) {
    std::weak_ptr<Screen> weak = screen.template sharedAs<Screen>();
    show(
        *screen.view(),
        [weak, retry = std::move(retry)] {
          auto self = weak.lock();
          if (!self) return;
          hide(*self->view());
          retry(*self);
        },
        top);
  }
};

// What a list that loaded and holds nothing says where its rows would be:
// a line of text that is no failure and offers no retry (taps go through).
class EmptyListNotice {
 public:
  EmptyListNotice() = delete;
  static constexpr int kTag = 8485;
  static constexpr double kHeight = 44;

  static void show(platform::View& host, const std::string& text, double top = 0);
  static void hide(platform::View& host);
};

}  // namespace zv
