#include "framework/screens/ConnectionURL.h"

#include <map>
#include <memory>

#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"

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
const std::string* feedScreenURL(const platform::ViewController& screen) {
  if (auto* list = dynamic_cast<const AMMasterViewController*>(&screen)) return &list->connectionURL;
  if (auto* detail = dynamic_cast<const AMDetailViewController*>(&screen)) return &detail->connectionURL;
  return nullptr;
}

std::string* feedScreenURL(platform::ViewController& screen) {
  if (auto* list = dynamic_cast<AMMasterViewController*>(&screen)) return &list->connectionURL;
  if (auto* detail = dynamic_cast<AMDetailViewController*>(&screen)) return &detail->connectionURL;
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
