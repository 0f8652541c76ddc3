// Answers requests from one folder of fixture files. The resource
// "menu_items" (from menu_items.php) has variants such as menu_items.json and
// menu_items@tab_id=12.json; a variant fits when every argument its name states
// equals the request's, and the fitting variant stating the most arguments
// wins. Reads the disk on every request, so tests may write fixtures at will.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "server/RecordedRequest.h"
#include "server/Reply.h"

namespace zvserver {

class FixtureFolder {
 public:
  explicit FixtureFolder(std::filesystem::path dir, std::string label = {});

  // resourcePath: the request path below the folder, such as "settings.php"
  // or "1/statuses/update.json". A miss is a 404 whose text names the
  // request's arguments that no variant accepted.
  Reply reply(const std::string& resourcePath, const NameValues& arguments) const;

  // The relative path of a request, refused (nullopt) when a component is
  // empty, starts with a dot or holds other than letters, digits and "-._~".
  static std::optional<std::filesystem::path> safeRelativePath(const std::string& path);

 private:
  std::filesystem::path dir_;
  std::string label_;
};

}  // namespace zvserver
