#include "framework/content/ConnectionURL.h"

#include <map>
#include <memory>

#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"

namespace zv {
namespace {

struct Attached {
  std::weak_ptr<const platform::Responder> owner;
  std::string url;
};

// Keyed by address; the weak owner tells a live screen from a later one
// made at the same address.
std::map<const platform::ViewController*, Attached>& attached() {
  static std::map<const platform::ViewController*, Attached> table;
  return table;
}

const std::string* ownField(const platform::ViewController& screen) {
  if (auto* list = dynamic_cast<const AMMasterViewController*>(&screen)) return &list->connectionURL;
  if (auto* detail = dynamic_cast<const AMDetailViewController*>(&screen)) return &detail->connectionURL;
  return nullptr;
}

}  // namespace

std::string connectionURL(const platform::ViewController& screen) {
  if (const std::string* own = ownField(screen)) return *own;
  auto it = attached().find(&screen);
  if (it == attached().end() || it->second.owner.lock().get() != &screen) return "";
  return it->second.url;
}

void setConnectionURL(platform::ViewController& screen, const std::string& url) {
  if (url.empty()) return;
  if (const std::string* own = ownField(screen)) {
    *const_cast<std::string*>(own) = url;
    return;
  }
  std::erase_if(attached(), [](const auto& entry) { return entry.second.owner.expired(); });
  attached()[&screen] = {screen.weak_from_this(), url};
}

}  // namespace zv
