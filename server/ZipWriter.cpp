/*
 * Lets minizip write an archive into a string by giving it file functions that work on a
 * MemoryFile. The MemoryFile lives on the stack of zip() and reaches the callbacks first as the
 * opaque pointer, then as the stream that openMemory returns. The string is a complete archive
 * only after zipClose has written the central directory.
 */
#include "server/ZipWriter.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstring>

namespace zvserver {
namespace {

struct MemoryFile {
  std::string bytes;
  std::size_t position = 0;
};

voidpf ZCALLBACK openMemory(voidpf opaque, const char*, int) { return opaque; }

uLong ZCALLBACK readMemory(voidpf, voidpf stream, void* buf, uLong size) {
  auto* f = static_cast<MemoryFile*>(stream);
  if (f->position >= f->bytes.size()) return 0;
  uLong n = std::min<uLong>(size, f->bytes.size() - f->position);
  std::memcpy(buf, f->bytes.data() + f->position, n);
  f->position += n;
  return n;
}

uLong ZCALLBACK writeMemory(voidpf, voidpf stream, const void* buf, uLong size) {
  auto* f = static_cast<MemoryFile*>(stream);
  // Writes overwrite at the position and grow the string only past its end, because minizip goes
  // back to fill in an entry's sizes and checksum. Four bytes at position 98 of 100 make it 102
  // long.
  if (f->position + size > f->bytes.size()) f->bytes.resize(f->position + size);
  std::memcpy(f->bytes.data() + f->position, buf, size);
  f->position += size;
  return size;
}

long ZCALLBACK tellMemory(voidpf, voidpf stream) { return static_cast<long>(static_cast<MemoryFile*>(stream)->position); }

long ZCALLBACK seekMemory(voidpf, voidpf stream, uLong offset, int origin) {
  auto* f = static_cast<MemoryFile*>(stream);
  std::size_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = f->position;
  else if (origin == ZLIB_FILEFUNC_SEEK_END) base = f->bytes.size();
  f->position = base + offset;
  return 0;
}

// Nothing to release, as zip() owns the memory.
int ZCALLBACK closeMemory(voidpf, voidpf) { return 0; }
int ZCALLBACK errorMemory(voidpf, voidpf) { return 0; }

}  // namespace

std::optional<std::string> ZipWriter::zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  MemoryFile file;
  zlib_filefunc_def functions{openMemory, readMemory, writeMemory, tellMemory, seekMemory, closeMemory, errorMemory,
                              &file};
  zipFile zf = zipOpen2("memory", APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zf) return std::nullopt;
  bool ok = true;
  for (const auto& [name, bytes] : entries) {
    // A fixed date keeps the archive's bytes the same from run to run.
    zip_fileinfo info{};
    // Months count from 0, so this is noon on the first of January.
    info.tmz_date = {0, 0, 12, 1, 0, 2012};
    ok = zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION) == ZIP_OK &&
         zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
         zipCloseFileInZip(zf) == ZIP_OK;
    if (!ok) break;
  }
  // Closed even after a failed entry, since this also frees minizip's own state.
  if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
  if (!ok) return std::nullopt;
  // A member is not moved implicitly on return; without std::move the archive would be copied.
  return std::move(file.bytes);
}

}  // namespace zvserver
