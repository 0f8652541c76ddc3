#include "platform/foundation/Zip.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Random.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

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

// What the central directory says of one entry, its zip64 fields applied.
// minizip's own reading of them is unreliable where long is 64 bits (it
// compares the 32-bit marks with a 64-bit all-ones), so entries are located
// and read here, from the archive's bytes.
struct Record {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localHeader = 0;
};

struct Bytes {
  const char* data;
  std::size_t size;

  bool has(std::uint64_t at, std::uint64_t count) const { return at <= size && count <= size - at; }
  std::uint64_t le(std::uint64_t at, int width) const {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
  }
};

constexpr std::uint32_t kMark32 = 0xFFFFFFFFu;

std::optional<Record> centralRecord(const Bytes& zip, std::uint64_t at) {
  if (!zip.has(at, 46) || zip.le(at, 4) != 0x02014b50) return std::nullopt;
  Record r;
  r.flags = static_cast<std::uint16_t>(zip.le(at + 8, 2));
  r.method = static_cast<std::uint16_t>(zip.le(at + 10, 2));
  r.crc = static_cast<std::uint32_t>(zip.le(at + 16, 4));
  r.compressedSize = zip.le(at + 20, 4);
  r.size = zip.le(at + 24, 4);
  const std::uint64_t nameLength = zip.le(at + 28, 2), extraLength = zip.le(at + 30, 2);
  r.localHeader = zip.le(at + 42, 4);
  if (!zip.has(at + 46, nameLength + extraLength)) return std::nullopt;
  r.name.assign(zip.data + at + 46, nameLength);
  // The zip64 field holds, in this order, each value whose 32-bit field is the mark.
  for (std::uint64_t x = at + 46 + nameLength, end = x + extraLength; x + 4 <= end;) {
    const std::uint64_t id = zip.le(x, 2), length = zip.le(x + 2, 2);
    x += 4;
    if (length > end - x) break;
    if (id == 0x0001) {
      std::uint64_t field = x;
      for (std::uint64_t* value : {&r.size, &r.compressedSize, &r.localHeader}) {
        if (*value != kMark32) continue;
        if (field + 8 > x + length) return std::nullopt;
        *value = zip.le(field, 8);
        field += 8;
      }
    }
    x += length;
  }
  return r;
}

struct Entry {
  std::string path;  // relative, "/"-separated; empty for the top folder itself
  bool isDirectory = false;
  Record record;
};

// Writes the entry's bytes to out, counting them against the cap; an error
// when they are damaged, too many, or not what the directory says.
std::optional<UnzipResult> extract(const Bytes& zip, const Entry& entry, std::ofstream& out, std::uint64_t& written,
                                   std::uint64_t maxTotalBytes) {
  const Record& r = entry.record;
  const auto damaged = [&] { return failure(kZipErrorUnreadable, "The archive is damaged at " + entry.path); };
  if (!zip.has(r.localHeader, 30) || zip.le(r.localHeader, 4) != 0x04034b50) return damaged();
  const std::uint64_t start = r.localHeader + 30 + zip.le(r.localHeader + 26, 2) + zip.le(r.localHeader + 28, 2);
  if (!zip.has(start, r.compressedSize)) return damaged();
  const char* in = zip.data + start;

  std::uint32_t crc = crc32(0, nullptr, 0);
  std::uint64_t produced = 0;
  auto emit = [&](const char* bytes, std::size_t n) -> bool {
    produced += n;
    // Declared sizes can lie; count what really comes out.
    written += n;
    if (written > maxTotalBytes) return false;
    crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(bytes), n));
    out.write(bytes, static_cast<std::streamsize>(n));
    return true;
  };
  const auto tooLarge = [] { return failure(kZipErrorTooLarge, "The archive unpacks to more than the limit"); };

  if (r.method == 0) {
    for (std::uint64_t at = 0; at < r.compressedSize; at += 64 * 1024)
      if (!emit(in + at, static_cast<std::size_t>(std::min<std::uint64_t>(64 * 1024, r.compressedSize - at))))
        return tooLarge();
  } else if (r.method == Z_DEFLATED) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return damaged();
    std::vector<char> buffer(64 * 1024);
    std::uint64_t fed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      if (z.avail_in == 0 && fed < r.compressedSize) {
        auto chunk = static_cast<uInt>(std::min<std::uint64_t>(1u << 30, r.compressedSize - fed));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in + fed));
        z.avail_in = chunk;
        fed += chunk;
      }
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = static_cast<uInt>(buffer.size());
      status = inflate(&z, Z_NO_FLUSH);
      const std::size_t n = buffer.size() - z.avail_out;
      if ((status != Z_OK && status != Z_STREAM_END) || (n == 0 && z.avail_in == 0 && fed == r.compressedSize &&
                                                        status != Z_STREAM_END)) {
        inflateEnd(&z);
        return damaged();
      }
      if (!emit(buffer.data(), n)) {
        inflateEnd(&z);
        return tooLarge();
      }
    }
    inflateEnd(&z);
  } else {
    return failure(kZipErrorUnreadable, "Unsupported compression in " + entry.path);
  }
  if (produced != r.size || crc != r.crc) return damaged();
  return std::nullopt;
}

struct Staging {
  fs::path dir;
  ~Staging() {
    std::error_code ec;
    // Emptied by a successful move in: one rmdir, not a walk of the folder.
    if (!dir.empty() && !fs::remove(dir, ec)) fs::remove_all(dir, ec);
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
      earlier = aside / ("replaced-" + std::to_string(files.size()));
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

// canonicalRoot: the destination as fs::weakly_canonical gives it.
bool isInside(const fs::path& canonicalRoot, const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  if (ec) return false;
  auto rel = c.lexically_relative(canonicalRoot);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

const char* const kStagingMark = ".unzipping-";

fs::path normalisedDestination(fs::path destination) {
  destination = destination.lexically_normal();
  if (destination.filename().empty()) destination = destination.parent_path();
  return destination;
}

UnzipResult unpack(unzFile zip, const Bytes& bytes, fs::path destination, std::uint64_t maxTotalBytes,
                   std::size_t maxEntries, bool stagingRemovedLater) {
  // Pass one reads only the directory: names, count and declared sizes
  // decide before a byte is written.
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return failure(kZipErrorUnreadable, "Not a readable zip archive");
  const auto tooMany = [&] {
    return failure(kZipErrorTooManyEntries,
                   "The archive holds more than " + std::to_string(maxEntries) + " entries");
  };
  if (global.number_entry > maxEntries) return tooMany();
  std::vector<Entry> entries;
  std::uint64_t declared = 0;
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    if ((i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip)) != UNZ_OK)
      return failure(kZipErrorUnreadable, "The archive's directory is damaged");
    auto record = centralRecord(bytes, unzGetOffset64(zip));
    if (!record) return failure(kZipErrorUnreadable, "The archive's directory is damaged");
    const std::string& name = record->name;
    if (name.empty()) return failure(kZipErrorUnsafeEntry, "Refused an entry with no name");
    auto path = safeRelativePath(name);
    if (!path) return failure(kZipErrorUnsafeEntry, "Refused an entry outside the destination: " + name);
    if (record->flags & 1) return failure(kZipErrorUnsafeEntry, "Encrypted entries are not supported: " + name);
    // Compared without adding first: zip64 sizes can be large enough to wrap a sum.
    if (record->size > maxTotalBytes - declared)
      return failure(kZipErrorTooLarge, "The archive unpacks to more than the limit");
    declared += record->size;
    bool isDirectory = name.ends_with('/') || name.ends_with('\\');
    if (path->empty() && !isDirectory) return failure(kZipErrorUnsafeEntry, "An entry has no name");
    entries.push_back(Entry{*path, isDirectory, std::move(*record)});
  }

  std::error_code ec;
  destination = normalisedDestination(destination);
  fs::create_directories(destination, ec);
  if (ec) return failure(kZipErrorWriteFailed, "Cannot create " + destination.string() + ": " + ec.message());
  const fs::path canonicalDestination = fs::weakly_canonical(destination, ec);
  if (ec) return failure(kZipErrorWriteFailed, "Cannot resolve " + destination.string() + ": " + ec.message());

  // The staging folder is flat: each entry's bytes wait in a file named by
  // its number, and the files the move replaces beside them, so no entry
  // name can reach the unpacker's own files, and staging costs no folder
  // per entry (folders are made once, in the destination).
  Staging staging{destination.parent_path() / (destination.filename().string() + kStagingMark + std::to_string(randomNumber()))};
  fs::create_directory(staging.dir, ec);
  if (ec) return failure(kZipErrorWriteFailed, "Cannot create " + staging.dir.string() + ": " + ec.message());

  std::uint64_t written = 0;
  // A name the archive holds twice is staged in one file, the later bytes over the earlier.
  std::unordered_map<std::string, fs::path> stagedAs;
  for (const Entry& entry : entries) {
    if (entry.isDirectory) continue;
    auto [slot, added] = stagedAs.try_emplace(entry.path);
    if (added) slot->second = staging.dir / ("entry-" + std::to_string(stagedAs.size()));
    std::ofstream out(slot->second, std::ios::binary | std::ios::trunc);
    if (auto failed = extract(bytes, entry, out, written, maxTotalBytes)) return std::move(*failed);
    out.close();
    if (!out) return failure(kZipErrorWriteFailed, "Cannot write " + entry.path);
  }

  // A failure while moving in takes back what was already moved, so a
  // failed unpack leaves the destination as it found it.
  Placed placed{staging.dir, {}, {}};
  UnzipResult result;
  std::unordered_set<std::string> moved;
  for (const Entry& entry : entries) {
    fs::path target = destination / entry.path;
    if (!isInside(canonicalDestination, target))
      return placed.undo(failure(kZipErrorUnsafeEntry, "Refused an entry outside the destination: " + entry.path));
    if (entry.isDirectory) {
      placed.createDirectories(destination, target);
      continue;
    }
    placed.createDirectories(destination, target.parent_path());
    // A name the archive holds twice: the later entry's bytes are staged, once.
    if (!moved.insert(entry.path).second) continue;
    if (!placed.move(stagedAs.at(entry.path), target, ec))
      return placed.undo(failure(kZipErrorWriteFailed, "Cannot write " + target.string() + ": " + ec.message()));
    result.files.push_back(entry.path);
  }
  if (stagingRemovedLater) {
    files::writeLater([dir = std::move(staging.dir)] { Staging later{dir}; });
    staging.dir.clear();
  }
  return result;
}

}  // namespace

UnzipResult unzipFile(const fs::path& zip, const fs::path& destination, std::uint64_t maxTotalBytes,
                      std::size_t maxEntries) {
  auto bytes = files::read(zip);
  if (!bytes) return failure(kZipErrorUnreadable, "Not a readable zip archive: " + zip.string());
  return unzipData(*bytes, destination, maxTotalBytes, maxEntries);
}

UnzipResult unzipData(const Data& zipBytes, const fs::path& destination, std::uint64_t maxTotalBytes,
                      std::size_t maxEntries, bool stagingRemovedLater) {
  MemoryFile memory{zipBytes.data(), nullptr, zipBytes.size(), 0};
  zlib_filefunc64_def functions = memoryFunctions(memory);
  unzFile file = unzOpen2_64("memory", &functions);
  if (!file) return failure(kZipErrorUnreadable, "Not a readable zip archive");
  UnzipResult result =
      unpack(file, Bytes{zipBytes.data(), zipBytes.size()}, destination, maxTotalBytes, maxEntries, stagingRemovedLater);
  unzClose(file);
  return result;
}

void removeUnzipLeftovers(const fs::path& destination) {
  const fs::path dest = normalisedDestination(destination);
  const std::string prefix = dest.filename().string() + kStagingMark;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dest.parent_path(), ec)) {
    if (!entry.path().filename().string().starts_with(prefix)) continue;
    std::error_code removeError;
    fs::remove_all(entry.path(), removeError);
  }
}

Data makeZip(const std::vector<std::pair<std::string, Data>>& entries, bool compress, bool zip64) {
  Data bytes;
  MemoryFile memory{nullptr, &bytes, 0, 0};
  zlib_filefunc64_def functions = memoryFunctions(memory);
  zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip) return {};
  zip_fileinfo info{};
  info.tmz_date = tm_zip{0, 0, 12, 1, 0, 2026};  // a fixed date keeps fixtures byte-for-byte stable
  for (const auto& [name, content] : entries) {
    bool large = zip64 || content.size() >= 0xFFFFFFFFu;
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
