#include "framework/screens/ConnectionURL.h"

#include <map>
#include <memory>
#include <type_traits>

#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"
#include "platform/foundation/ClassCheck.h"

namespace zv {
namespace {

struct AttachedURL {
  std::weak_ptr<const platform::Responder> owner;
  std::string url;
};

// Keyed by address; the weak owner tells a live screen from a later one
// made at the same address.
std::map<const platform::ViewController*, AttachedURL>& attachedURLs() {
  static std::map<const platform::ViewController*, AttachedURL> table;
  return table;
}

// Most tab screens are neither base, and a failed cast walks the screen's
// whole class tree; whether it is one is its class's answer, kept.
template <class Base, class Screen>
Base* asFeedScreen(Screen& screen) {
  return platform::isInstanceOf<std::remove_const_t<Base>>(screen) ? dynamic_cast<Base*>(&screen) : nullptr;
}

// The list and detail bases keep the address of their own feed request.
const std::string* feedScreenURL(const platform::ViewController& screen) {
  if (auto* list = asFeedScreen<const AMMasterViewController>(screen)) return &list->connectionURL;
  if (auto* detail = asFeedScreen<const AMDetailViewController>(screen)) return &detail->connectionURL;
  return nullptr;
}

std::string* feedScreenURL(platform::ViewController& screen) {
  if (auto* list = asFeedScreen<AMMasterViewController>(screen)) return &list->connectionURL;
  if (auto* detail = asFeedScreen<AMDetailViewController>(screen)) return &detail->connectionURL;
  return nullptr;
}

}  // namespace

std::string connectionURL(const platform::ViewController& screen) {
  if (const std::string* own = feedScreenURL(screen)) return *own;
  auto it = attachedURLs().find(&screen);
  if (it == attachedURLs().end() || it->second.owner.lock().get() != &screen) return "";
  return it->second.url;
}

void setConnectionURL(platform::ViewController& screen, const std::string& url) {
  if (url.empty()) return;
  if (std::string* own = feedScreenURL(screen)) {
    *own = url;
    return;
  }
  std::erase_if(attachedURLs(), [](const auto& entry) { return entry.second.owner.expired(); });
  attachedURLs()[&screen] = {screen.weak_from_this(), url};
}

}  // namespace zv
