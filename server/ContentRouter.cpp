/*
 * Finds the reply to one request by trying its path against sources in a fixed order: mounted
 * folders, a language's zipped strings, town tiles, the app's .php fixtures, root scripts and last
 * static files. A branch that matches trims its prefix and passes the rest on, so the helpers work
 * with relative names. Two locks split the shared state: mutex_ covers the folder settings,
 * bundlesMutex_ the archives kept between requests. mutex_ isn't recursive, so fixturesDir() must
 * not be called by code that already holds it.
 */
#include "server/ContentRouter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "server/FixtureFolder.h"
#include "server/TownTiles.h"
#include "server/ZipWriter.h"

namespace zvserver {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAppPrefix = "/iphone/";
constexpr const char* kStringsPrefix = "/iphone/strings/";
constexpr const char* kBundleSuffix = ".bundle.zip";
// Folders of the fixture root that are not businesses.
constexpr const char* kReserved[] = {"strings", "static", "imitations", "tiles"};
// A build without an app code sends "(null)" and gets the content server's
// default configuration: the maker's own app.
constexpr const char* kNoAppCode = "(null)";
constexpr const char* kDefaultBusiness = "zembravaru";

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// App codes and language codes name folders, so only plain names pass.
bool isPlainName(const std::string& s) {
  // With no dot or slash let through, a name such as "../demo" can't climb out of the fixture
  // root. An empty name is refused because it would stand for the parent folder itself.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Short, so the demo's few-second recordings carry a block too.
constexpr std::size_t kIcyMetaInterval = 2048;

std::string withIcyMetadata(const std::string& audio, const std::string& metadata) {
  // Shoutcast framing: after every kIcyMetaInterval audio bytes, one length
  // byte (in 16-byte units) and the block; the title goes in the first block,
  // later ones are empty ("unchanged").
  std::string block = metadata.substr(0, 255 * 16);
  // Rounds up to whole 16-byte units padded with NULs: a 20-byte title fills 32 bytes and its
  // length byte is 2. The cut above keeps that byte within 255.
  block.resize((block.size() + 15) / 16 * 16, '\0');
  std::string out;
  out.reserve(audio.size() + block.size() + audio.size() / kIcyMetaInterval + 1);
  bool first = true;
  for (std::size_t at = 0; at < audio.size(); at += kIcyMetaInterval) {
    out.append(audio, at, kIcyMetaInterval);
    // A last piece shorter than the interval has no block after it: 5000 bytes go out as 2048,
    // title block, 2048, empty block, 904. Audio that ends exactly on the interval still gets its
    // block.
    if (at + kIcyMetaInterval > audio.size()) break;
    if (first) {
      out.push_back(static_cast<char>(block.size() / 16));
      out += block;
      first = false;
    } else {
      out.push_back('\0');
    }
  }
  return out;
}

}  // namespace

ContentRouter::ContentRouter(fs::path fixturesDir) : fixturesDir_(std::move(fixturesDir)) {}

void ContentRouter::setFixturesDir(fs::path dir) {
  std::lock_guard lock(mutex_);
  fixturesDir_ = std::move(dir);
}

fs::path ContentRouter::fixturesDir() const {
  // Hands out a copy, so the lock is released before the caller touches the disk and a later
  // setFixturesDir() can't change a path in use.
  std::lock_guard lock(mutex_);
  return fixturesDir_;
}

// Brings the prefix to one form, with a leading slash and none at the end, so "graph/v2" and
// "/graph/v2/" are one mount and the later call replaces the earlier. A prefix of "/" shrinks to
// the empty string, which then matches any path that starts with a slash.
void ContentRouter::mount(const std::string& prefix, const fs::path& dir) {
  std::string p = prefix;
  if (p.empty() || p[0] != '/') p.insert(p.begin(), '/');
  while (!p.empty() && p.back() == '/') p.pop_back();
  std::lock_guard lock(mutex_);
  mounts_.erase(std::remove_if(mounts_.begin(), mounts_.end(), [&](const Mount& m) { return m.prefix == p; }),
                mounts_.end());
  mounts_.push_back({p, dir});
  // Longest first lets route() stop at its first match: "/graph/v2/me" reaches a "/graph/v2" mount
  // even when "/graph" is mounted too.
  std::stable_sort(mounts_.begin(), mounts_.end(),
                   [](const Mount& a, const Mount& b) { return a.prefix.size() > b.prefix.size(); });
}

std::optional<std::string> ContentRouter::appCodeOf(const RecordedRequest& request) {
  if (auto code = request.argument("app_code")) return code;
  return request.argument("appCode");
}

Reply ContentRouter::route(const RecordedRequest& request) const {
  const std::string& path = request.path;
  {
    // The lock's scope closes before the branches below, since fixturesDir() locks the same mutex.
    // A mounted reply is built while it is held, so mount() waits for that reply.
    std::lock_guard lock(mutex_);
    for (const auto& m : mounts_) {
      // The added slash keeps "/graphite" out of a "/graph" mount.
      if (path == m.prefix || startsWith(path, m.prefix + "/")) {
        std::string rest = path.size() > m.prefix.size() ? path.substr(m.prefix.size() + 1) : "";
        return FixtureFolder(m.dir, m.prefix).reply(rest, request.arguments());
      }
    }
  }
  if (startsWith(path, kStringsPrefix) && endsWith(path, kBundleSuffix)) {
    std::string file = path.substr(std::string(kStringsPrefix).size());
    // The prefix holds no dot and so can't overlap the suffix, which keeps this length from going
    // below zero. "/iphone/strings/.bundle.zip" gives an empty language, refused by
    // stringsBundle().
    return stringsBundle(file.substr(0, file.size() - std::string(kBundleSuffix).size()));
  }
  if (startsWith(path, TownTiles::kPrefix) && request.method == "GET") {
    return TownTiles(fixturesDir() / "tiles" / "town.json").reply(path.substr(std::string(TownTiles::kPrefix).size()));
  }
  if (startsWith(path, kAppPrefix) && endsWith(path, ".php")) {
    return appReply(request, path.substr(std::string(kAppPrefix).size()));
  }
  // A script at the root (the gallery's thumbnails) is answered from the
  // static folder's variants of its name, as a business's feeds are.
  if (request.method == "GET" && endsWith(path, ".php") && path.find('/', 1) == std::string::npos) {
    return FixtureFolder(fixturesDir() / "static", "static").reply(path.substr(1), request.arguments());
  }
  if (request.method == "GET") return staticFile(path, request.header("Icy-MetaData").value_or("") == "1");
  return Reply::notFound("Nothing is served at " + path + "\n");
}

Reply ContentRouter::appReply(const RecordedRequest& request, const std::string& resource) const {
  auto code = appCodeOf(request);
  if (!code) return Reply::notFound("The request names no app_code\n");
  // Has to come before the name check, which the parentheses would fail.
  if (*code == kNoAppCode) code = kDefaultBusiness;
  bool reserved = std::any_of(std::begin(kReserved), std::end(kReserved), [&](const char* r) { return *code == r; });
  const fs::path folder = fixturesDir() / *code;
  std::error_code ec;
  // The name is tested first, so the disk isn't asked about a path made from a bad code. Reserved
  // names need a test of their own because they are plain and would pass wherever such a folder
  // exists.
  if (!isPlainName(*code) || reserved || !fs::is_directory(folder, ec)) {
    return Reply::notFound("Unknown app code \"" + *code + "\"\n");
  }
  NameValues arguments;
  // The code has already picked the folder, so FixtureFolder gets only the arguments that tell one
  // business's requests apart.
  for (auto& kv : request.arguments()) {
    if (kv.first != "app_code" && kv.first != "appCode") arguments.push_back(kv);
  }
  return FixtureFolder(folder, *code).reply(resource, arguments);
}

Reply ContentRouter::stringsBundle(const std::string& language) const {
  fs::path folder = fixturesDir() / "strings" / language;
  std::error_code ec;
  if (!isPlainName(language) || !fs::is_directory(folder, ec)) {
    return Reply::notFound("No strings for \"" + language + "\"\n");
  }
  std::vector<std::pair<std::string, std::string>> entries;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    auto bytes = readFile(it->path());
    if (!bytes) return {500, "text/plain; charset=utf-8", "Unreadable " + it->path().string() + "\n"};
    entries.emplace_back(language + ".bundle/" + it->path().lexically_relative(folder).generic_string(),
                         std::move(*bytes));
  }
  // Directory order is unspecified; without sorting, unchanged files could look like a change in
  // the comparison below.
  std::sort(entries.begin(), entries.end());
  // Zipped again only when the files differ from those last zipped: zlib's
  // set-up alone was most of a reply that a cold start waits for. The
  // archive's bytes depend on the entries only, so a kept one is the same.
  std::lock_guard lock(bundlesMutex_);
  // A new language gets an empty record, which differs from a folder with files in it and so leads
  // to zipping. The lock is held until the archive is copied into the reply, since another request
  // could replace the record.
  auto& kept = zippedBundles_[language];
  if (kept.entries != entries) {
    auto zip = ZipWriter::zip(entries);
    if (!zip) {
      // Drops the record with any older archive in it; kept refers to nothing after this line.
      zippedBundles_.erase(language);
      return {500, "text/plain; charset=utf-8", "Cannot zip the strings of \"" + language + "\"\n"};
    }
    kept = {std::move(entries), std::move(*zip)};
  }
  return {200, "application/zip", kept.zip};
}

Reply ContentRouter::staticFile(const std::string& path, bool icyMetadata) const {
  // Taking substr(1) of an empty path would throw, hence the test.
  auto relative = FixtureFolder::safeRelativePath(path.empty() ? "" : path.substr(1));
  if (!relative) return Reply::notFound("Nothing is served at " + path + "\n");
  fs::path file = fixturesDir() / "static" / *relative;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return Reply::notFound("Nothing is served at " + path + "\n");
  auto bytes = readFile(file);
  if (!bytes) return Reply::notFound("Nothing is served at " + path + "\n");
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  Reply reply{200, contentTypeForExtension(extension), std::move(*bytes)};
  reply.isText = isTextExtension(extension);
  // A stream's title lives beside it ("harbour-1.wav.icy": StreamTitle='...';StreamUrl='';).
  auto title = readFile(fs::path(file) += ".icy");
  if (icyMetadata && title && !reply.isText) {
    while (!title->empty() && (title->back() == '\n' || title->back() == '\r')) title->pop_back();
    // Line ends were trimmed from the title first, so they don't travel inside the block. The
    // header goes with the framing: a client counts audio bytes by it to find the blocks.
    reply.body = withIcyMetadata(reply.body, *title);
    reply.headers.emplace_back("icy-metaint", std::to_string(kIcyMetaInterval));
  }
  return reply;
}

}  // namespace zvserver
