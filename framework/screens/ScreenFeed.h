// What the list and detail bases share around their FeedLoad: how a result
// reaches the operations their subclasses know, and the refresh button that
// follows a screen's cache lifetime. Templates over the base, so each base
// keeps its own members and its subclasses' contract.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/content/FeedLoad.h"
#include "framework/screens/RefreshButton.h"
#include "platform/ui/NavigationItem.h"

namespace zv {

// The result moves into `finished` and stays there while the subclass hears
// of it: a transport failure as didFailWithError, anything the server
// answered as connectionDidFinishLoading (which reads `finished`, and may
// take the reply's rows out of it).
template <class Screen>
void deliverFeedResult(Screen& screen, std::optional<FeedResult>& finished, FeedResult&& result) {
  if (!screen.activeDownload) screen.activeDownload.emplace();
  finished = std::move(result);
  if (finished->failure == FeedResult::Failure::Transport) {
    const platform::Error error = *finished->error;
    screen.didFailWithError(error);
  } else {
    screen.connectionDidFinishLoading();
  }
  finished.reset();
}

// What a reply the server gave fails with: "Connection failed: " and the
// status for an error page, noData for one that is not JSON; nothing for a
// good reply. Neither failure was stored.
inline std::optional<std::string> replyFailure(const FeedResult& result, const std::string& noData) {
  if (result.failure == FeedResult::Failure::Status) return "Connection failed: " + result.error->message;
  if (!result.ok()) return noData;
  return std::nullopt;
}

// Only with a cache lifetime and showReloadButton; its action is refreshData.
template <class Screen>
void showScreenRefreshButton(Screen& screen) {
  if (screen.cacheExpiry == 0 || !screen.showReloadButton) return;
  std::weak_ptr<Screen> weak = screen.template sharedAs<Screen>();
  enableRefreshButton(*screen.navigationItem(), [weak] {
    if (auto self = weak.lock()) self->refreshData();
  });
}

template <class Screen>
void hideScreenRefreshButton(Screen& screen) {
  if (screen.cacheExpiry == 0 || !screen.showReloadButton) return;
  disableRefreshButton(*screen.navigationItem());
}

}  // namespace zv
