// Walks a sign-in page's redirects one step at a time, as a web view's
// delegate sees each navigation, until one leads to the callback address the
// client registered; a page that waits for the person is reported as such.
// Owned by the sign-in screen or dialog that shows its progress.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/HttpExchange.h"
#include "platform/foundation/Error.h"

namespace zv {

inline const char* const kWebAuthErrorDomain = "WebAuth";

class WebAuthSession : public std::enable_shared_from_this<WebAuthSession> {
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
  ~WebAuthSession();

  // Starts at url; the handler hears once where it ended.
  void load(const std::string& url);
  void cancel();
  bool isLoading() const { return exchange_ != nullptr; }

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
  void step(const std::string& url, int hopsLeft);
  void finish(Outcome outcome);

  std::string callbackPrefix_;
  Handler handler_;
  std::shared_ptr<HttpExchange> exchange_;
};

}  // namespace zv
