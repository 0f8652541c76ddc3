// Walks a sign-in page's redirects one step at a time until one leads to the
// callback address the client registered; a page that waits for the person
// is reported as such. As the delegate of the web view showing that page it
// takes over every link the person follows, so each step is seen here too.
// Owned by the client that runs the sign-in.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/content/HttpExchange.h"
#include "platform/foundation/Error.h"
#include "platform/services/web/WebView.h"

namespace zv {

inline const char* const kWebAuthErrorDomain = "WebAuth";

class WebAuthSession : public platform::WebViewDelegate, public std::enable_shared_from_this<WebAuthSession> {
 public:
  struct Outcome {
    enum class Kind { ReachedCallback, ShowsPage, Failed };
    Kind kind = Kind::Failed;
    std::string url;       // the callback address reached, or the page shown
    std::string pageText;  // the page's body
    platform::Error error;
  };
  using Handler = std::function<void(const Outcome&)>;

  WebAuthSession(std::string callbackPrefix, Handler handler);
  ~WebAuthSession() override;

  // Starts at url; the handler hears once where it ended.
  void load(const std::string& url);
  void cancel();
  bool isLoading() const { return exchange_ != nullptr; }

  // The page last reported loads in the web view; any other navigation
  // (a link, a form) is walked here instead.
  bool webView(platform::WebView& view, const platform::UrlRequest& request,
               platform::WebViewNavigationType type) override;

  // An address of a Location header, made absolute against the page it came from.
  static std::string resolve(const std::string& base, const std::string& location);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Decoded name=value pairs of form-encoded text ("+" is a space).
  static Pairs formPairs(std::string_view text);
  // The pairs of a callback address's query, then of its fragment.
  static Pairs callbackParameters(const std::string& url);
  // The first value of name, "" when absent.
  static std::string valueOf(const Pairs& pairs, const std::string& name);

 private:
  // The first hop may be a form's POST; redirects are always GETs.
  void step(platform::UrlRequest request, int hopsLeft);
  void finish(Outcome outcome);

  std::string callbackPrefix_;
  Handler handler_;
  std::shared_ptr<HttpExchange> exchange_;
  std::string shownPage_;
};

}  // namespace zv
