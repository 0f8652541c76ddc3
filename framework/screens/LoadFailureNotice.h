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
#include "platform/ui/TableView.h"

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
  // The notice top points down host (made anew), or taken away. It hides
  // nothing: a failed reload keeps the rows and fields it had, so what lies
  // at or below top moves down as far as the notice needs (a view that
  // stretches with host or reaches its foot also gives up that much height;
  // one pinned to host's foot and a picture behind host stay), and a
  // scrolling host's content grows to hold what moved. A
  // screen with controls along its top keeps them usable by showing the
  // notice under them.
  static void show(platform::View& host, std::function<void()> retry, double top = 0);
  // For content that scrolls in a table: the notice goes under the table's
  // header (or becomes it), so the rows move down under it and it scrolls
  // with them.
  static void showOverRows(platform::TableView& table, std::function<void()> retry);
  // The notice taken away from anywhere in host, and what made room for it put back.
  static void hide(platform::View& host);
  static bool isShown(platform::View& host) { return host.viewWithTag(kTag) != nullptr; }
  // The notice on screen's view whose tap takes it away, then runs
  // retry(screen) while the screen is still there.
  template <class Screen, class Retry>
  static void showRetrying(Screen& screen, Retry retry, double top = 0) {
    show(*screen.view(), retrying(screen, std::move(retry)), top);
  }
  // The same over the rows of one of the screen's tables.
  template <class Screen, class Retry>
  static void showRetryingOverRows(Screen& screen, platform::TableView& table, Retry retry) {
    showOverRows(table, retrying(screen, std::move(retry)));
  }

 private:
  template <class Screen, class Retry>
  static std::function<void()> retrying(Screen& screen, Retry retry) {
    std::weak_ptr<Screen> weak = screen.template sharedAs<Screen>();
    return [weak, retry = std::move(retry)] {
      auto self = weak.lock();
      if (!self) return;
      hide(*self->view());
      retry(*self);
    };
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
