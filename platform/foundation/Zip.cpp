#include "platform/foundation/Zip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <random>

namespace platform {
namespace fs = std::filesystem;
namespace {

// A zip held in memory, for minizip's file functions.
struct MemoryFile {
  const char* data = nullptr;  // reading
  Data* out = nullptr;         // writing
  std::size_t size = 0;
  std::size_t pos = 0;
};

voidpf ZCALLBACK memOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* f = static_cast<MemoryFile*>(stream);
  std::size_t n = f->pos < f->size ? std::min<std::size_t>(size, f->size - f->pos) : 0;
  std::memcpy(buf, (f->out ? f->out->data() : f->data) + f->pos, n);
  f->pos += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK memWrite(voidpf, voidpf stream, const void* buf, uLong size) {
  auto* f = static_cast<MemoryFile*>(stream);
  if (!f->out) return 0;
  if (f->pos + size > f->out->size()) f->out->resize(f->pos + size);
  std::memcpy(f->out->data() + f->pos, buf, size);
  f->pos += size;
  f->size = f->out->size();
  return size;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->pos; }

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* f = static_cast<MemoryFile*>(stream);
  std::size_t base = origin == ZLIB_FILEFUNC_SEEK_CUR ? f->pos : origin == ZLIB_FILEFUNC_SEEK_END ? f->size : 0;
  if (base + offset > f->size) return -1;
  f->pos = static_cast<std::size_t>(base + offset);
  return 0;
}

int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf) { return 0; }

zlib_filefunc64_def memoryFunctions(MemoryFile& file) {
  zlib_filefunc64_def def{};
  def.zopen64_file = memOpen;
  def.zread_file = memRead;
  def.zwrite_file = memWrite;
  def.ztell64_file = memTell;
  def.zseek64_file = memSeek;
  def.zclose_file = memClose;
  def.zerror_file = memError;
  def.opaque = &file;
  return def;
}

UnzipResult failure(int code, std::string message) { return UnzipResult{{}, Error{kZipErrorDomain, code, std::move(message)}}; }

// The entry's path relative to the destination, or nullopt when it would
// leave it. Backslashes count as separators: archives made on Windows use them.
std::optional<std::string> safeRelativePath(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return std::nullopt;
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return std::nullopt;
  std::string out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

struct Entry {
  std::string path;  // relative, "/"-separated; empty for the top folder itself
  bool isDirectory = false;
};

struct Staging {
  fs::path dir;
  ~Staging() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

// What the move into the destination has done so far. Files it replaces
// wait in the staging folder until the unpack has succeeded.
struct Placed {
  fs::path aside;
  std::vector<std::pair<fs::path, fs::path>> files;  // target, its earlier file (or empty)
  std::vector<fs::path> folders;

  // Creates the folders from destination down to folder, remembering the new ones.
  void createDirectories(const fs::path& destination, const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> missing;
    for (fs::path p = folder; p != destination && p.has_relative_path() && !fs::exists(p, ec); p = p.parent_path())
      missing.push_back(p);
    fs::create_directories(folder, ec);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) folders.push_back(*it);
  }

  // Moves staged to target, keeping a file already there aside.
  bool move(const fs::path& staged, const fs::path& target, std::error_code& ec) {
    fs::path earlier;
    if (fs::is_regular_file(fs::symlink_status(target, ec))) {
      earlier = aside / std::to_string(files.size());
      fs::rename(target, earlier, ec);
      if (ec) return false;
    }
    fs::rename(staged, target, ec);
    if (ec) {
      std::error_code back;
      if (!earlier.empty()) fs::rename(earlier, target, back);
      return false;
    }
    files.emplace_back(target, earlier);
    return true;
  }

  UnzipResult undo(UnzipResult failed) {
    std::error_code ec;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      fs::remove(it->first, ec);
      if (!it->second.empty()) fs::rename(it->second, it->first, ec);
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) fs::remove(*it, ec);
    return failed;
  }
};

bool isInside(const fs::path& root, const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(root, ec);
  fs::path c = fs::weakly_canonical(p, ec);
  if (ec) return false;
  auto rel = c.lexically_relative(r);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

UnzipResult unpack(unzFile zip, fs::path destination, std::uint64_t maxTotalBytes) {
  // Pass one reads only the directory: names and declared sizes decide
  // before a byte is written.
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return failure(kZipErrorUnreadable, "Not a readable zip archive");
  std::vector<Entry> entries;
  std::uint64_t declared = 0;
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    if ((i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip)) != UNZ_OK)
      return failure(kZipErrorUnreadable, "The archive's directory is damaged");
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      return failure(kZipErrorUnreadable, "The archive's directory is damaged");
    std::string name(info.size_filename, '\0');
    unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0);
    auto path = safeRelativePath(name);
    if (!path) return failure(kZipErrorUnsafeEntry, "Refused an entry outside the destination: " + name);
    if (info.flag & 1) return failure(kZipErrorUnsafeEntry, "Encrypted entries are not supported: " + name);
    declared += info.uncompressed_size;
    if (declared > maxTotalBytes) return failure(kZipErrorTooLarge, "The archive unpacks to more than the limit");
    bool isDirectory = name.ends_with('/') || name.ends_with('\\');
    if (path->empty() && !isDirectory) return failure(kZipErrorUnsafeEntry, "An entry has no name");
    entries.push_back(Entry{*path, isDirectory});
  }

  std::error_code ec;
  destination = destination.lexically_normal();
  if (destination.filename().empty()) destination = destination.parent_path();
  fs::create_directories(destination, ec);
  if (ec) return failure(kZipErrorWriteFailed, "Cannot create " + destination.string() + ": " + ec.message());

  static thread_local std::mt19937_64 rng{std::random_device{}()};
  Staging staging{destination.parent_path() / (destination.filename().string() + ".unzipping-" + std::to_string(rng()))};
  fs::create_directories(staging.dir, ec);
  if (ec) return failure(kZipErrorWriteFailed, "Cannot create " + staging.dir.string() + ": " + ec.message());

  std::uint64_t written = 0;
  std::vector<char> buffer(64 * 1024);
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if ((index == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip)) != UNZ_OK)
      return failure(kZipErrorUnreadable, "The archive's directory is damaged");
    const Entry& entry = entries[index];
    fs::path target = staging.dir / entry.path;
    if (entry.isDirectory) {
      fs::create_directories(target, ec);
      if (ec) return failure(kZipErrorWriteFailed, "Cannot create " + entry.path + ": " + ec.message());
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    if (unzOpenCurrentFile(zip) != UNZ_OK) return failure(kZipErrorUnreadable, "Cannot read " + entry.path);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      // Declared sizes can lie; count what really comes out.
      written += static_cast<std::uint64_t>(n);
      if (written > maxTotalBytes) {
        unzCloseCurrentFile(zip);
        return failure(kZipErrorTooLarge, "The archive unpacks to more than the limit");
      }
      out.write(buffer.data(), n);
    }
    int closed = unzCloseCurrentFile(zip);
    out.close();
    if (n < 0 || closed != UNZ_OK) return failure(kZipErrorUnreadable, "The archive is damaged at " + entry.path);
    if (!out) return failure(kZipErrorWriteFailed, "Cannot write " + entry.path);
  }

  // A failure while moving in takes back what was already moved, so a
  // failed unpack leaves the destination as it found it.
  Placed placed{staging.dir / ".replaced", {}, {}};
  fs::create_directories(placed.aside, ec);
  if (ec) return failure(kZipErrorWriteFailed, "Cannot create " + placed.aside.string() + ": " + ec.message());
  UnzipResult result;
  for (const Entry& entry : entries) {
    fs::path target = destination / entry.path;
    if (!isInside(destination, target))
      return placed.undo(failure(kZipErrorUnsafeEntry, "Refused an entry outside the destination: " + entry.path));
    if (entry.isDirectory) {
      placed.createDirectories(destination, target);
      continue;
    }
    placed.createDirectories(destination, target.parent_path());
    // A name the archive holds twice: the later entry's bytes are staged, once.
    if (std::find(result.files.begin(), result.files.end(), entry.path) != result.files.end()) continue;
    if (!placed.move(staging.dir / entry.path, target, ec))
      return placed.undo(failure(kZipErrorWriteFailed, "Cannot write " + target.string() + ": " + ec.message()));
    result.files.push_back(entry.path);
  }
  return result;
}

}  // namespace

UnzipResult unzipFile(const fs::path& zip, const fs::path& destination, std::uint64_t maxTotalBytes) {
  unzFile file = unzOpen64(zip.c_str());
  if (!file) return failure(kZipErrorUnreadable, "Not a readable zip archive: " + zip.string());
  UnzipResult result = unpack(file, destination, maxTotalBytes);
  unzClose(file);
  return result;
}

UnzipResult unzipData(const Data& zipBytes, const fs::path& destination, std::uint64_t maxTotalBytes) {
  MemoryFile memory{zipBytes.data(), nullptr, zipBytes.size(), 0};
  zlib_filefunc64_def functions = memoryFunctions(memory);
  unzFile file = unzOpen2_64("memory", &functions);
  if (!file) return failure(kZipErrorUnreadable, "Not a readable zip archive");
  UnzipResult result = unpack(file, destination, maxTotalBytes);
  unzClose(file);
  return result;
}

Data makeZip(const std::vector<std::pair<std::string, Data>>& entries, bool compress) {
  Data bytes;
  MemoryFile memory{nullptr, &bytes, 0, 0};
  zlib_filefunc64_def functions = memoryFunctions(memory);
  zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip) return {};
  zip_fileinfo info{};
  info.tmz_date = tm_zip{0, 0, 12, 1, 0, 2026};  // a fixed date keeps fixtures byte-for-byte stable
  for (const auto& [name, content] : entries) {
    bool large = content.size() >= 0xFFFFFFFFu;
    bool ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    compress ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION, large ? 1 : 0) == ZIP_OK;
    for (std::size_t at = 0; ok && at < content.size(); at += 1u << 30) {
      auto chunk = static_cast<unsigned>(std::min<std::size_t>(content.size() - at, 1u << 30));
      ok = zipWriteInFileInZip(zip, content.data() + at, chunk) == ZIP_OK;
    }
    if (!ok || zipCloseFileInZip(zip) != ZIP_OK) {
      zipClose(zip, nullptr);
      return {};
    }
  }
  if (zipClose(zip, nullptr) != ZIP_OK) return {};
  return bytes;
}

}  // namespace platform
