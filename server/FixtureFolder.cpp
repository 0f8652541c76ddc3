/*
 * Turns a request's path and arguments into a reply read from a folder on disk. reply() checks the
 * path with safeRelativePath, lists the one directory the resource lies in and parses the file
 * names there into Variants. The fitting variant with the most stated arguments supplies the body,
 * and its extension decides the content type and whether the reply is text. A refused path, a
 * missing resource, a failed match and an unreadable file become 404s whose text says what was
 * looked for. Nothing is cached between calls.
 */
#include "server/FixtureFolder.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

namespace zvserver {
namespace fs = std::filesystem;
namespace {

// One candidate file: its name on disk, for reopening and for ordering, and the arguments that
// name states, already decoded. A name without an @ part leaves stated empty, which fits any
// request.
struct Variant {
  std::string fileName;
  std::string extension;
  NameValues stated;
};

// "menu_items@tab_id=12&device=iphone.json" -> name, stated arguments, extension.
std::optional<std::pair<std::string, Variant>> parseVariant(const std::string& fileName) {
  if (fileName.empty() || fileName[0] == '.') return std::nullopt;
  auto dot = fileName.rfind('.');
  // A name needs a stem and an extension, so "README" and "items." are passed over. The last dot
  // splits them, so "a.b.json" has the stem "a.b".
  if (dot == std::string::npos || dot == 0 || dot + 1 == fileName.size()) return std::nullopt;
  Variant v;
  v.fileName = fileName;
  v.extension = fileName.substr(dot + 1);
  std::string stem = fileName.substr(0, dot);
  auto at = stem.find('@');
  std::string name = stem.substr(0, at);
  if (at != std::string::npos) {
    std::string rest = stem.substr(at + 1);
    std::size_t start = 0;
    while (start <= rest.size()) {
      auto amp = rest.find('&', start);
      std::string item = rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
      if (!item.empty()) {
        // An item without = states an empty value: "flag" gives ("flag", ""). Splitting comes
        // before decoding, so an encoded %26 or %3D stays part of its key or value; the false
        // keeps a plus sign as it is.
        auto eq = item.find('=');
        std::string key = httplib::detail::decode_url(item.substr(0, eq), false);
        std::string value = eq == std::string::npos ? "" : httplib::detail::decode_url(item.substr(eq + 1), false);
        v.stated.emplace_back(std::move(key), std::move(value));
      }
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
  }
  return std::make_pair(std::move(name), std::move(v));
}

bool requestHas(const NameValues& arguments, const std::string& key, const std::string& value) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [&](const auto& kv) { return kv.first == key && kv.second == value; });
}

std::string describeRequestValue(const NameValues& arguments, const std::string& key) {
  std::string out;
  for (const auto& [k, v] : arguments) {
    if (k != key) continue;
    out += out.empty() ? "" : "|";
    out += v;
  }
  return out.empty() ? "(absent)" : out;
}

std::optional<std::string> readFixtureFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

FixtureFolder::FixtureFolder(fs::path dir, std::string label) : dir_(std::move(dir)), label_(std::move(label)) {
  if (label_.empty()) label_ = dir_.filename().string();
}

std::optional<fs::path> FixtureFolder::safeRelativePath(const std::string& path) {
  fs::path out;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Refusing a leading dot also refuses "..", so a path cannot climb out of the folder. The
    // empty part covers a leading, trailing or doubled slash and the empty path.
    if (part.empty() || part[0] == '.') return std::nullopt;
    for (char c : part) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~';
      if (!ok) return std::nullopt;
    }
    out /= part;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

Reply FixtureFolder::reply(const std::string& resourcePath, const NameValues& arguments) const {
  std::string path = resourcePath;
  if (path.empty() || path.back() == '/') path += "index";
  auto relative = safeRelativePath(path);
  if (!relative) return Reply::notFound("Refused fixture path \"" + resourcePath + "\"\n");

  std::string resource = relative->filename().string();
  if (auto dot = resource.rfind('.'); dot != std::string::npos) resource.erase(dot);
  fs::path folder = dir_ / relative->parent_path();

  std::vector<Variant> variants;
  // With the error code a missing folder ends the loop at once, leaving no variants and so a 404
  // instead of an exception.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    auto parsed = parseVariant(it->path().filename().string());
    if (parsed && parsed->first == resource) variants.push_back(std::move(parsed->second));
  }
  // Directory order is unspecified; sorting by name makes ties and the list in the miss text come
  // out the same each time.
  std::sort(variants.begin(), variants.end(), [](const Variant& a, const Variant& b) { return a.fileName < b.fileName; });

  std::string where = label_ + "/" + (relative->parent_path() / resource).string();
  if (variants.empty()) return Reply::notFound("No fixture for " + where + "\n");

  const Variant* best = nullptr;
  for (const auto& v : variants) {
    bool fits = std::all_of(v.stated.begin(), v.stated.end(),
                            [&](const auto& kv) { return requestHas(arguments, kv.first, kv.second); });
    // The strict > keeps the earlier name on a tie. A file stating no arguments fits with 0 and is
    // the fallback that a fitting file with one stated argument beats.
    if (fits && (!best || v.stated.size() > best->stated.size())) best = &v;
  }

  if (!best) {
    // Name each stated argument the request failed for, with the request's value.
    std::set<std::string> unmatched;
    for (const auto& v : variants) {
      for (const auto& [k, value] : v.stated) {
        if (!requestHas(arguments, k, value)) unmatched.insert(k);
      }
    }
    std::ostringstream text;
    text << "No fixture for " << where << " matches the request\n";
    text << "unmatched arguments:";
    for (const auto& k : unmatched) text << " " << k << "=" << describeRequestValue(arguments, k);
    text << "\nvariants:";
    for (const auto& v : variants) text << " " << v.fileName;
    text << "\n";
    return Reply::notFound(text.str());
  }

  auto body = readFixtureFile(folder / best->fileName);
  if (!body) return Reply::notFound("Unreadable fixture " + (folder / best->fileName).string() + "\n");
  Reply reply;
  reply.contentType = contentTypeForExtension(best->extension);
  reply.body = std::move(*body);
  reply.isText = isTextExtension(best->extension);
  return reply;
}

}  // namespace zvserver
