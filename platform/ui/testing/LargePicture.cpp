/*
 * Builds a PNG in memory from its signature, a header chunk, one data chunk and an end chunk. The
 * same row buffer is fed to zlib for each line, so memory grows with the compressed size and not
 * with the picture.
 */
#include "platform/ui/testing/LargePicture.h"

#include <zlib.h>

#include <string>
#include <vector>

namespace zvtest {
namespace {

std::string bigEndian32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// The length counts the body alone, while the checksum covers type and body, as PNG requires.
std::string pngChunk(const std::string& type, const std::string& body) {
  std::string typed = type + body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return bigEndian32(static_cast<std::uint32_t>(body.size())) + typed + bigEndian32(static_cast<std::uint32_t>(crc));
}

}  // namespace

platform::Data largeFlatPng(std::uint32_t width, std::uint32_t height, std::uint8_t grey) {
  // After the size come bit depth 8, colour type 0 (grey), and zeros for compression, filter and
  // interlace method.
  std::string header = bigEndian32(width) + bigEndian32(height) + std::string{8, 0, 0, 0, 0};
  // Rows are deflated one at a time: the whole raw picture is never held.
  std::vector<unsigned char> row(std::size_t(width) + 1, grey);
  row[0] = 0;  // no filter
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::string compressed;
  unsigned char out[16384];
  for (std::uint32_t y = 0; y < height; ++y) {
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer may mean zlib has more to give, so the same row goes on until space is
    // left over.
    do {
      z.next_out = out;
      z.avail_out = sizeof out;
      deflate(&z, flush);
      compressed.append(reinterpret_cast<char*>(out), sizeof out - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) +
         pngChunk("IEND", "");
}

}  // namespace zvtest
