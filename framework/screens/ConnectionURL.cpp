#include "framework/screens/ConnectionURL.h"

#include <map>
#include <memory>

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

// The list and detail bases keep the address of their own feed request.
// Most tab screens are neither, and asking by the screen's class spares a
// failed cast through its whole class tree.
const std::string* feedScreenURL(const platform::ViewController& screen) {
  if (auto* list = platform::instanceAs<const AMMasterViewController>(screen)) return &list->connectionURL;
  if (auto* detail = platform::instanceAs<const AMDetailViewController>(screen)) return &detail->connectionURL;
  return nullptr;
}

std::string* feedScreenURL(platform::ViewController& screen) {
  if (auto* list = platform::instanceAs<AMMasterViewController>(screen)) return &list->connectionURL;
  if (auto* detail = platform::instanceAs<AMDetailViewController>(screen)) return &detail->connectionURL;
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
