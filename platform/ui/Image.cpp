#include "platform/ui/Image.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/ui/BitmapContext.h"

namespace platform {
namespace {

// A header may claim any size: what is refused outright, before anything is
// allocated. Larger than a phone's screen but within this is decoded scaled
// down (Image::kMaxDecodedPixels).
constexpr long long kMaxSourcePixels = 64LL * 1000 * 1000;
constexpr unsigned kMaxSide = 32767;

bool acceptableSize(unsigned long long w, unsigned long long h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && (long long)(w * h) <= kMaxSourcePixels;
}

// The size a w x h picture is decoded at to hold at most maxPixels, aspect kept.
struct DecodedSize {
  unsigned width, height;
};
DecodedSize fittedSize(unsigned w, unsigned h, long long maxPixels) {
  if ((long long)w * h <= maxPixels) return {w, h};
  double shrink = std::sqrt(double(maxPixels) / (double(w) * double(h)));
  unsigned fw = std::max(1u, unsigned(std::floor(w * shrink)));
  unsigned fh = std::max(1u, unsigned(std::floor(h * shrink)));
  while ((long long)fw * fh > maxPixels) fw > fh ? --fw : --fh;
  return {fw, fh};
}

// What a decoder made: the surface and how many source pixels each of its
// pixels stands for across (1 unless scaled down).
struct Decoded {
  cairo_surface_t* surface = nullptr;
  double shrink = 1;
};

double usableScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1; }

// A file named name@2x.png holds a picture drawn at twice the point size.
double scaleOfFileName(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  return stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2 : 1;
}

uint32_t premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
  auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
  return (uint32_t(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// The simplified decoder's format whose bytes lie in memory as a surface's
// native-endian 0xAARRGGBB words do.
constexpr png_uint_32 kSurfaceByteOrder =
    std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

struct PngReader {
  const Data* bytes;
  std::size_t at = 0;
};

void pngReadBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  if (reader->bytes->size() - reader->at < n) png_error(png, "truncated");
  std::memcpy(out, reader->bytes->data() + reader->at, n);
  reader->at += n;
}
[[noreturn]] void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngQuiet(png_structp, png_const_charp) {}

// What the shrinking decode works in, reached only through a pointer made
// before setjmp, so a longjmp leaves nothing half-known.
struct PngShrinkWork {
  PngReader reader;
  std::vector<uint8_t> row;        // one source row, RGBA
  std::vector<uint32_t> sums;      // premultiplied channel sums of the output row being built
  std::vector<unsigned> column;    // output column of each source column
  std::vector<unsigned> across;    // source columns in each output column
  cairo_surface_t* surface = nullptr;
};

// A picture past the pixel limit, read a row at a time and averaged into
// the smaller size: only one source row is ever held.
cairo_surface_t* decodePngShrunk(const Data& bytes, long long maxPixels) {
  auto owned = std::make_unique<PngShrinkWork>();
  PngShrinkWork* const work = owned.get();
  work->reader.bytes = &bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngQuiet);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (work->surface) cairo_surface_destroy(work->surface);
    return nullptr;
  }
  png_set_read_fn(png, &work->reader, pngReadBytes);
  png_read_info(png, info);
  const unsigned w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Interlaced rows arrive in passes over the whole picture: too big to hold.
  if (!acceptableSize(w, h) || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_error(png, "refused");
  const int type = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t(w) * 4) png_error(png, "unexpected layout");

  const DecodedSize out = fittedSize(w, h, maxPixels);
  work->row.resize(std::size_t(w) * 4);
  work->sums.assign(std::size_t(out.width) * 4, 0);
  work->column.resize(w);
  work->across.assign(out.width, 0);
  for (unsigned x = 0; x < w; ++x) {
    work->column[x] = unsigned((unsigned long long)x * out.width / w);
    ++work->across[work->column[x]];
  }
  work->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(out.width), int(out.height));
  if (cairo_surface_status(work->surface) != CAIRO_STATUS_SUCCESS) png_error(png, "no surface");
  cairo_surface_flush(work->surface);
  unsigned char* data = cairo_image_surface_get_data(work->surface);
  const int stride = cairo_image_surface_get_stride(work->surface);
  unsigned down = 0;  // source rows in the output row being built
  for (unsigned y = 0; y < h; ++y) {
    png_read_row(png, work->row.data(), nullptr);
    // Every source pixel passes here, so the loop stays plain (raw pointers,
    // opaque pixels without the multiply): unoptimised builds run the tests.
    const uint8_t* in = work->row.data();
    const unsigned* column = work->column.data();
    uint32_t* const sums = work->sums.data();
    for (unsigned x = 0; x < w; ++x, in += 4) {
      uint32_t* sum = sums + std::size_t(column[x]) * 4;
      const unsigned a = in[3];
      sum[0] += a;
      if (a == 255) {
        sum[1] += in[0], sum[2] += in[1], sum[3] += in[2];
      } else {
        sum[1] += (in[0] * a + 127) / 255, sum[2] += (in[1] * a + 127) / 255, sum[3] += (in[2] * a + 127) / 255;
      }
    }
    ++down;
    const unsigned oy = unsigned((unsigned long long)y * out.height / h);
    const bool last = y + 1 == h || unsigned((unsigned long long)(y + 1) * out.height / h) != oy;
    if (!last) continue;
    auto* dest = reinterpret_cast<uint32_t*>(data + std::size_t(oy) * stride);
    for (unsigned ox = 0; ox < out.width; ++ox) {
      uint32_t* sum = &work->sums[std::size_t(ox) * 4];
      const uint32_t n = work->across[ox] * down;
      auto mean = [n](uint32_t total) { return (total + n / 2) / n; };
      dest[ox] = (mean(sum[0]) << 24) | (mean(sum[1]) << 16) | (mean(sum[2]) << 8) | mean(sum[3]);
      sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    down = 0;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  cairo_surface_mark_dirty(work->surface);
  return work->surface;
}

Decoded decodePng(const Data& bytes, long long maxPixels) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return {};
  if (!acceptableSize(png.width, png.height)) {
    png_image_free(&png);
    return {};
  }
  if ((long long)png.width * png.height > maxPixels) {
    const unsigned sourceWidth = png.width;
    png_image_free(&png);
    cairo_surface_t* shrunk = decodePngShrunk(bytes, maxPixels);
    if (!shrunk) return {};
    return {shrunk, double(sourceWidth) / cairo_image_surface_get_width(shrunk)};
  }
  // Decoded straight into the surface in its own byte order, so no second
  // picture-sized buffer is filled and copied: fresh pages are what a
  // picture's decode mostly costs (the splash at launch is one).
  png.format = kSurfaceByteOrder;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(png.width), int(png.height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    png_image_free(&png);
    cairo_surface_destroy(surface);
    return {};
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // One byte a component: the row stride in components is the one in bytes.
  if (!png_image_finish_read(&png, nullptr, data, stride, nullptr)) {
    png_image_free(&png);
    cairo_surface_destroy(surface);
    return {};
  }
  // The decoder hands over straight alpha; the surface holds it premultiplied.
  // An opaque pixel is the same either way, so an opaque picture is done.
  for (unsigned y = 0; y < png.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (unsigned x = 0; x < png.width; ++x) {
      const uint32_t p = row[x];
      const unsigned a = p >> 24;
      if (a != 255) row[x] = premultiplied((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
    }
  }
  cairo_surface_mark_dirty(surface);
  return {surface, 1};
}

// The orientation tag (0x0112) of IFD0 in an APP1 "Exif" block; 1 when absent.
int exifOrientation(const unsigned char* p, size_t n) {
  if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return 1;
  p += 6;
  n -= 6;
  bool little = p[0] == 'I' && p[1] == 'I';
  if (!little && !(p[0] == 'M' && p[1] == 'M')) return 1;
  auto u16 = [&](size_t at) -> unsigned { return little ? p[at] | (p[at + 1] << 8) : (p[at] << 8) | p[at + 1]; };
  auto u32 = [&](size_t at) -> unsigned long {
    return little ? (unsigned long)u16(at) | ((unsigned long)u16(at + 2) << 16)
                  : ((unsigned long)u16(at) << 16) | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  unsigned long ifd = u32(4);
  if (ifd > n - 2) return 1;
  unsigned count = u16(ifd);
  for (unsigned i = 0; i < count; ++i) {
    size_t entry = ifd + 2 + size_t(i) * 12;
    if (entry + 12 > n) return 1;
    if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
      unsigned value = u16(entry + 8);
      return value >= 1 && value <= 8 ? int(value) : 1;
    }
  }
  return 1;
}

ImageOrientation orientationFromExif(int value) {
  switch (value) {
    case 2: return ImageOrientation::UpMirrored;
    case 3: return ImageOrientation::Down;
    case 4: return ImageOrientation::DownMirrored;
    case 5: return ImageOrientation::LeftMirrored;
    case 6: return ImageOrientation::Right;
    case 7: return ImageOrientation::RightMirrored;
    case 8: return ImageOrientation::Left;
    default: return ImageOrientation::Up;
  }
}

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

void jpegMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrors*>(info->err)->truncated = true;
}

void jpegQuiet(j_common_ptr) {}

// Errors end in a jump back to the caller's setjmp, warnings are kept
// quiet, and a cut file is noted rather than filled in grey unseen.
void useJpegErrors(jpeg_decompress_struct& info, JpegErrors& errors) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFail;
  errors.manager.emit_message = jpegMessage;
  errors.manager.output_message = jpegQuiet;
  errors.truncated = false;
}

// After a JPEG's header: its orientation, and the colours and size it
// decodes to, the same for the decode and for the check that stands in for
// it. Past the limit the decoder itself scales down, in eighths, to the
// largest size that fits; nothing of the full size is ever allocated. Fails
// through the error handler's jump, so like its callers it holds nothing
// with a destructor.
ImageOrientation setUpJpegOutput(jpeg_decompress_struct& info, long long maxPixels) {
  ImageOrientation orientation = ImageOrientation::Up;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1) {
      int value = exifOrientation(m->data, m->data_length);
      if (value != 1) orientation = orientationFromExif(value);
    }
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_calc_output_dimensions(&info);
  if ((long long)info.image_width * info.image_height > maxPixels) {
    info.scale_denom = 8;
    info.scale_num = 8;
    do {
      --info.scale_num;
      jpeg_calc_output_dimensions(&info);
    } while (info.scale_num > 1 && (long long)info.output_width * info.output_height > maxPixels);
    if ((long long)info.output_width * info.output_height > maxPixels) jpegFail(reinterpret_cast<j_common_ptr>(&info));
  }
  return orientation;
}

// Plain C style between setjmp and longjmp: nothing here has a destructor.
Decoded decodeJpeg(const Data& bytes, ImageOrientation* orientation, long long maxPixels) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  useJpegErrors(info, errors);
  cairo_surface_t* volatile surface = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  if (!acceptableSize(info.image_width, info.image_height)) jpegFail(reinterpret_cast<j_common_ptr>(&info));
  *orientation = setUpJpegOutput(info, maxPixels);
  const bool cmyk = info.out_color_space == JCS_CMYK;
  jpeg_start_decompress(&info);
  const double shrink = double(info.image_width) / info.output_width;
  int channels = info.output_components;
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(info.output_width), int(info.output_height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) jpegFail(reinterpret_cast<j_common_ptr>(&info));
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * channels, 1);
  bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    unsigned y = info.output_scanline;
    if (jpeg_read_scanlines(&info, row, 1) != 1) break;
    auto* out = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    const unsigned char* in = row[0];
    for (unsigned x = 0; x < info.output_width; ++x, in += channels) {
      if (cmyk) {
        unsigned c = in[0], m = in[1], yy = in[2], k = in[3];
        if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
        out[x] = premultiplied(c * k / 255, m * k / 255, yy * k / 255, 255);
      } else {
        out[x] = premultiplied(in[0], in[1], in[2], 255);
      }
    }
  }
  if (errors.truncated) jpegFail(reinterpret_cast<j_common_ptr>(&info));
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (errors.truncated) {
    cairo_surface_destroy(surface);
    return {};
  }
  cairo_surface_mark_dirty(surface);
  return {surface, shrink};
}

// What the bytes are, from their first bytes: a PNG's signature, a JPEG's
// start-of-image marker.
bool isPng(const Data& bytes) { return bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0; }
bool isJpeg(const Data& bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// What a picture decodes to, read from its headers without decoding it: the
// size and orientation Image::fromData gives it, and how many source pixels
// each of its pixels stands for across.
struct Checked {
  unsigned width = 0, height = 0;
  double shrink = 1;
  ImageOrientation orientation = ImageOrientation::Up;
};

std::uint32_t bigEndian32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A PNG is whole when its chunks run from its header to its end chunk, each
// within the bytes and every critical one with its checksum: what a cut or
// damaged download breaks. Refused as the decoder refuses them: a header it
// cannot decode, no image data, a palette picture without its palette, a
// critical chunk it does not know, an interlaced picture past the limit.
// Not seen without inflating: image data whose checksums hold but which
// inflates to too little (it then shows transparent where drawn). Bytes
// that end with a whole chunk and no end chunk may hold all the image data
// (the decoder takes those) or be cut between two of its chunks: *unsure is
// set, for the caller to decode them.
std::optional<Checked> checkPng(const Data& bytes, long long maxPixels, bool* unsure) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t at = 8;  // past the signature
  unsigned width = 0, height = 0, interlace = 0, colourType = 0;
  bool header = false, palette = false, data = false;
  *unsure = false;
  for (;;) {
    if (at == n && data) {
      *unsure = true;
      return std::nullopt;
    }
    if (n - at < 12) return std::nullopt;
    const std::uint32_t length = bigEndian32(p + at);
    if (length > 0x7FFFFFFFu || n - at - 12 < length) return std::nullopt;
    const unsigned char* type = p + at + 4;
    const bool critical = !(type[0] & 0x20);
    if (critical && crc32(0, type, length + 4) != bigEndian32(type + 4 + length)) return std::nullopt;
    auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (!header) {
      if (!is("IHDR") || length != 13) return std::nullopt;
      const unsigned char* h = type + 4;
      width = bigEndian32(h);
      height = bigEndian32(h + 4);
      const unsigned depth = h[8];
      colourType = h[9];
      interlace = h[12];
      const bool depthFits = (colourType == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                             (colourType == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                             ((colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16));
      if (!depthFits || h[10] != 0 || h[11] != 0 || interlace > 1) return std::nullopt;
      header = true;
    } else if (is("IHDR")) {
      return std::nullopt;
    } else if (is("PLTE")) {
      palette = true;
    } else if (is("IDAT")) {
      if (colourType == 3 && !palette) return std::nullopt;
      data = true;
    } else if (is("IEND")) {
      break;
    } else if (critical) {
      return std::nullopt;
    }
    at += 12 + length;
  }
  if (!data || !acceptableSize(width, height)) return std::nullopt;
  Checked checked{width, height};
  if ((long long)width * height > maxPixels) {
    if (interlace) return std::nullopt;
    const DecodedSize fitted = fittedSize(width, height, maxPixels);
    checked = {fitted.width, fitted.height, double(width) / fitted.width};
  }
  return checked;
}

// Whether a JPEG's entropy-coded data, from at, runs through any further
// scans to the end-of-image marker: the decoder refuses one whose bytes
// end first.
bool reachesEndMarker(const unsigned char* p, std::size_t n, std::size_t at) {
  while (at + 1 < n) {
    const void* found = std::memchr(p + at, 0xFF, n - at - 1);
    if (!found) return false;
    at = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - p);
    const unsigned char marker = p[at + 1];
    if (marker == 0xD9) return true;
    if (marker == 0xFF) {  // fill before a marker
      ++at;
    } else if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)) {  // a stuffed 0xFF, a restart
      at += 2;
    } else {  // a segment between scans (tables, the next scan's header), skipped whole
      if (at + 3 >= n) return false;
      const std::size_t length = std::size_t(p[at + 2]) << 8 | p[at + 3];
      if (length < 2) return false;
      at += 2 + length;
    }
  }
  return false;
}

// A JPEG's headers read as the decoder reads them (its tables, its frame,
// its orientation, the size it decodes to), and its data checked to run to
// its end, without decoding a pixel.
std::optional<Checked> checkJpeg(const Data& bytes, long long maxPixels) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  useJpegErrors(info, errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  jpeg_mem_src(&info, p, (unsigned long)bytes.size());
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  if (errors.truncated || !acceptableSize(info.image_width, info.image_height))
    jpegFail(reinterpret_cast<j_common_ptr>(&info));
  Checked checked;
  checked.orientation = setUpJpegOutput(info, maxPixels);
  checked.width = info.output_width;
  checked.height = info.output_height;
  checked.shrink = double(info.image_width) / info.output_width;
  const std::size_t dataAt = bytes.size() - info.src->bytes_in_buffer;
  jpeg_destroy_decompress(&info);
  if (!reachesEndMarker(p, bytes.size(), dataAt)) return std::nullopt;
  return checked;
}

bool rotated(ImageOrientation o) {
  return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
         o == ImageOrientation::RightMirrored;
}

// Maps stored pixel coordinates (w x h) onto upright ones.
cairo_matrix_t uprightMatrix(ImageOrientation o, double w, double h) {
  cairo_matrix_t m;
  switch (o) {
    case ImageOrientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case ImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    case ImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
    case ImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
    case ImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case ImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    case ImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case ImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
  }
  return m;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<Data*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Image::Image(cairo_surface_t* surface, double scale, ImageOrientation orientation)
    : surface_(cairo_surface_reference(surface)),
      pixelWidth_(cairo_image_surface_get_width(surface)),
      pixelHeight_(cairo_image_surface_get_height(surface)),
      scale_(usableScale(scale)),
      orientation_(orientation) {}

Image::~Image() { cairo_surface_destroy(surface_); }

Image::Image(std::shared_ptr<const Data> encoded, int pixelWidth, int pixelHeight, double scale)
    : encoded_(std::move(encoded)),
      pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      scale_(usableScale(scale)),
      orientation_(ImageOrientation::Up) {}

namespace {
// Set while pixels are made for the moment: pictures drawn into them are
// decoded for the moment too, not kept.
thread_local int makingPixelsForTheMoment = 0;
}  // namespace

cairo_surface_t* Image::pixelsForTheMoment() const {
  if (encoded_) {
    auto decoded = fromData(*encoded_, 1, encodedMaxPixels_);
    if (decoded && decoded->pixelWidth_ == pixelWidth_ && decoded->pixelHeight_ == pixelHeight_)
      return cairo_surface_reference(decoded->surface_);
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);  // transparent
  }
  if (paint_) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale_, scale_);
    ++makingPixelsForTheMoment;
    paint_(cr);
    --makingPixelsForTheMoment;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
  }
  return nullptr;
}

cairo_surface_t* Image::pixels() const {
  if (encoded_ || paint_)
    std::call_once(pixelsMade_, [this] {
      surface_ = pixelsForTheMoment();
      decoded_.store(true, std::memory_order_release);
    });
  return surface_;
}

std::shared_ptr<Image> Image::paintedWhenDrawn(Size size, double scale, std::function<void(cairo_t*)> paint) {
  scale = usableScale(scale);
  const double w = std::round(size.width * scale), h = std::round(size.height * scale);
  if (!paint || !(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide)) return nullptr;
  auto image = std::shared_ptr<Image>(new Image(std::shared_ptr<const Data>(), int(w), int(h), scale));
  image->paint_ = std::move(paint);
  return image;
}


std::shared_ptr<Image> Image::fromDataDecodedWhenNeeded(const Data& bytes, double scale, long long maxPixels) {
  maxPixels = std::clamp<long long>(maxPixels, 1, kMaxDecodedPixels);
  // Checked from its headers and the run of its data, not decoded: it is
  // decoded where it is drawn.
  std::optional<Checked> checked;
  bool unsure = false;
  if (isPng(bytes))
    checked = checkPng(bytes, maxPixels, &unsure);
  else if (isJpeg(bytes))
    checked = checkJpeg(bytes, maxPixels);
  if (unsure) {
    if (auto decoded = fromData(bytes, scale, maxPixels))
      checked = Checked{unsigned(decoded->pixelWidth_), unsigned(decoded->pixelHeight_),
                        usableScale(scale) / decoded->scale_, decoded->orientation_};
  }
  if (!checked) return nullptr;
  auto image = std::shared_ptr<Image>(new Image(std::make_shared<const Data>(bytes), int(checked->width),
                                                int(checked->height), usableScale(scale) / checked->shrink));
  image->orientation_ = checked->orientation;
  image->encodedMaxPixels_ = maxPixels;
  return image;
}

std::shared_ptr<Image> Image::withPixelsLetGo() const {
  if (!encoded_) return nullptr;
  auto copy = std::shared_ptr<Image>(new Image(encoded_, pixelWidth_, pixelHeight_, scale_));
  copy->orientation_ = orientation_;
  copy->encodedMaxPixels_ = encodedMaxPixels_;
  copy->fileName_ = fileName_;
  return copy;
}

std::shared_ptr<Image> Image::fromFileDecodedWhenNeeded(const std::filesystem::path& path) {
  auto bytes = files::read(path);
  if (!bytes) return nullptr;
  auto image = fromDataDecodedWhenNeeded(*bytes, scaleOfFileName(path));
  if (image) image->fileName_ = path.filename().string();
  return image;
}

std::shared_ptr<Image> Image::fromData(const Data& bytes, double scale, long long maxPixels) {
  maxPixels = std::clamp<long long>(maxPixels, 1, kMaxDecodedPixels);
  Decoded decoded;
  ImageOrientation orientation = ImageOrientation::Up;
  if (isPng(bytes)) {
    decoded = decodePng(bytes, maxPixels);
  } else if (isJpeg(bytes)) {
    decoded = decodeJpeg(bytes, &orientation, maxPixels);
  }
  if (!decoded.surface) return nullptr;
  // A picture decoded smaller keeps its size in points: fewer pixels per point.
  auto image = fromSurface(decoded.surface, usableScale(scale) / decoded.shrink, orientation);
  cairo_surface_destroy(decoded.surface);
  return image;
}

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path) {
  auto bytes = files::read(path);
  if (!bytes) return nullptr;
  auto image = fromData(*bytes, scaleOfFileName(path));
  if (image) image->fileName_ = path.filename().string();
  return image;
}

std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale, ImageOrientation orientation) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  return std::shared_ptr<Image>(new Image(surface, scale, orientation));
}

int Image::pixelWidth() const { return pixelWidth_; }
int Image::pixelHeight() const { return pixelHeight_; }

Size Image::size() const {
  double w = pixelWidth() / scale_, h = pixelHeight() / scale_;
  return rotated(orientation_) ? Size{h, w} : Size{w, h};
}

std::shared_ptr<Image> Image::copyWith(double scale, ImageOrientation orientation) const {
  auto copy = std::shared_ptr<Image>(new Image(pixels(), scale, orientation));
  // Turned another way it shows other than the file does.
  if (orientation == orientation_) copy->fileName_ = fileName_;
  return copy;
}

std::string Image::name() const {
  if (!fileName_.empty()) return fileName_;
  std::call_once(hashed_, [this] {
    // FNV-1a over the visible bytes of each row (not the stride's padding),
    // then the size and orientation, which change what the same bytes show.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned char byte) {
      hash ^= byte;
      hash *= 1099511628211ull;
    };
    // A picture that holds no pixels yet is named without keeping any.
    cairo_surface_t* momentary = holdsPixels() ? nullptr : pixelsForTheMoment();
    cairo_surface_t* surface = momentary ? momentary : pixels();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int w = pixelWidth(), h = pixelHeight();
    for (int y = 0; data && y < h; ++y)
      for (int x = 0; x < w * 4; ++x) mix(data[static_cast<std::size_t>(y) * stride + x]);
    for (int v : {w, h, static_cast<int>(orientation_)})
      for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(v >> shift));
    if (momentary) cairo_surface_destroy(momentary);
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash ^ (hash >> 32)));
    pixelHash_ = text;
  });
  return pixelHash_;
}

std::shared_ptr<Image> Image::stretchable(int leftCapWidth, int topCapHeight) const {
  auto copy = copyWith(scale_, orientation_);
  Size s = size();
  copy->stretchable_ = true;
  copy->leftCapWidth_ = std::max(leftCapWidth, 0);
  copy->topCapHeight_ = std::max(topCapHeight, 0);
  if (copy->leftCapWidth_ > 0) {
    copy->capInsets_.left = std::min<double>(copy->leftCapWidth_, s.width);
    copy->capInsets_.right = std::max(0.0, s.width - copy->capInsets_.left - 1);
  }
  if (copy->topCapHeight_ > 0) {
    copy->capInsets_.top = std::min<double>(copy->topCapHeight_, s.height);
    copy->capInsets_.bottom = std::max(0.0, s.height - copy->capInsets_.top - 1);
  }
  return copy;
}

std::shared_ptr<Image> Image::resizable(const EdgeInsets& capInsets) const {
  auto copy = copyWith(scale_, orientation_);
  Size s = size();
  copy->stretchable_ = true;
  auto clampTo = [](double v, double limit) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, limit); };
  copy->capInsets_.left = clampTo(capInsets.left, s.width);
  copy->capInsets_.right = clampTo(capInsets.right, s.width - copy->capInsets_.left);
  copy->capInsets_.top = clampTo(capInsets.top, s.height);
  copy->capInsets_.bottom = clampTo(capInsets.bottom, s.height - copy->capInsets_.top);
  copy->leftCapWidth_ = int(copy->capInsets_.left);
  copy->topCapHeight_ = int(copy->capInsets_.top);
  return copy;
}

std::shared_ptr<Image> Image::withScale(double scale, ImageOrientation orientation) const {
  return copyWith(scale, orientation);
}

std::shared_ptr<Image> Image::scaledTo(Size size, double scale) const {
  // Asked for the pixels it already has (a tab icon made at its tab size):
  // drawing them upright, unscaled, onto a clear bitmap gives the same bytes,
  // so they are shared instead of drawn again (a tab list's icons each cost
  // a bitmap, a draw and a copy on the main thread).
  const double target = usableScale(scale);
  if (!paint_ && orientation_ == ImageOrientation::Up && target == scale_ && std::isfinite(size.width) &&
      std::isfinite(size.height) && std::round(size.width * target) == pixelWidth() &&
      std::round(size.height * target) == pixelHeight()) {
    if (encoded_ && !holdsPixels()) {
      // Not decoded yet: nor is the copy, until it is drawn (its bytes
      // decode to what these would).
      auto copy = std::shared_ptr<Image>(new Image(encoded_, pixelWidth_, pixelHeight_, target));
      copy->encodedMaxPixels_ = encodedMaxPixels_;
      return copy;
    }
    cairo_surface_t* same = pixels();
    if (same && cairo_surface_status(same) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(same) == CAIRO_FORMAT_ARGB32)
      return std::shared_ptr<Image>(new Image(same, target, ImageOrientation::Up));
  }
  BitmapContext context(size, scale);
  if (!context.isValid()) return nullptr;
  drawWhole(context.cairo(), Rect(0, 0, size.width, size.height), 1);
  return context.image();
}

std::shared_ptr<Image> Image::tinted(const Color& color, double scale) const {
  Size s = size();
  BitmapContext context(s, scale > 0 ? scale : scale_);
  if (!context.isValid()) return nullptr;
  cairo_t* cr = context.cairo();
  cairo_push_group(cr);
  drawWhole(cr, Rect(0, 0, s.width, s.height), 1);
  cairo_pattern_t* mask = cairo_pop_group(cr);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_mask(cr, mask);
  cairo_pattern_destroy(mask);
  return context.image();
}

std::shared_ptr<Image> Image::merged(const Image& overlay, Point at, double scale) const {
  Size s = size();
  BitmapContext context(s, scale > 0 ? scale : scale_);
  if (!context.isValid()) return nullptr;
  drawWhole(context.cairo(), Rect(0, 0, s.width, s.height), 1);
  Size o = overlay.size();
  overlay.drawWhole(context.cairo(), Rect(at.x, at.y, o.width, o.height), 1);
  return context.image();
}

void Image::drawWhole(cairo_t* cr, const Rect& rect, double alpha) const {
  double w = pixelWidth(), h = pixelHeight();
  double uw = rotated(orientation_) ? h : w, uh = rotated(orientation_) ? w : h;
  if (rect.isEmpty() || uw <= 0 || uh <= 0 || !std::isfinite(rect.width()) || !std::isfinite(rect.height())) return;
  cairo_save(cr);
  cairo_translate(cr, rect.x(), rect.y());
  if (paint_ && !holdsPixels()) {
    // Painted straight onto the target, at the size it is drawn: no pixels of its own.
    Size s = size();
    cairo_scale(cr, rect.width() / s.width, rect.height() / s.height);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_clip(cr);
    if (alpha < 1) cairo_push_group(cr);
    paint_(cr);
    if (alpha < 1) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    return;
  }
  cairo_scale(cr, rect.width() / uw, rect.height() / uh);
  cairo_matrix_t upright = uprightMatrix(orientation_, w, h);
  cairo_transform(cr, &upright);
  cairo_surface_t* momentary = makingPixelsForTheMoment && !holdsPixels() ? pixelsForTheMoment() : nullptr;
  cairo_set_source_surface(cr, momentary ? momentary : pixels(), 0, 0);
  if (momentary) cairo_surface_destroy(momentary);  // the pattern holds its own reference
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void Image::draw(cairo_t* cr, const Rect& rect, double alpha) const {
  const EdgeInsets& caps = capInsets_;
  if (!stretchable_ || (caps.left == 0 && caps.right == 0 && caps.top == 0 && caps.bottom == 0)) {
    drawWhole(cr, rect, alpha);
    return;
  }
  if (rect.isEmpty() || !std::isfinite(rect.width()) || !std::isfinite(rect.height())) return;
  // Each part is drawn from its own sub-surface so that smoothing never pulls
  // in the colours of the part beside it.
  std::shared_ptr<Image> turned;
  if (orientation_ != ImageOrientation::Up) {
    BitmapContext context(size(), scale_);
    if (!context.isValid()) return;
    drawWhole(context.cairo(), Rect(0, 0, size().width, size().height), 1);
    turned = context.image();
  }
  cairo_surface_t* upright = turned ? turned->pixels() : pixels();
  Size s = size();
  // Caps shrink together when the target is smaller than both of them.
  auto edges = [](double from, double length, double total, double first, double last, double out[4],
                  double src[4]) {
    double k = first + last > total ? total / (first + last) : 1;
    src[0] = 0, src[1] = first, src[2] = length - last, src[3] = length;
    out[0] = from, out[1] = from + first * k, out[2] = from + total - last * k, out[3] = from + total;
  };
  double xs[4], sx[4], ys[4], sy[4];
  edges(rect.x(), s.width, rect.width(), caps.left, caps.right, xs, sx);
  edges(rect.y(), s.height, rect.height(), caps.top, caps.bottom, ys, sy);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      double sw = sx[col + 1] - sx[col], sh = sy[row + 1] - sy[row];
      double tw = xs[col + 1] - xs[col], th = ys[row + 1] - ys[row];
      if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) continue;
      double px = std::round(sx[col] * scale_), py = std::round(sy[row] * scale_);
      double pw = std::max(1.0, std::round(sw * scale_)), ph = std::max(1.0, std::round(sh * scale_));
      cairo_surface_t* part = cairo_surface_create_for_rectangle(upright, px, py, pw, ph);
      cairo_save(cr);
      cairo_rectangle(cr, xs[col], ys[row], tw, th);
      cairo_clip(cr);
      cairo_translate(cr, xs[col], ys[row]);
      cairo_scale(cr, tw / pw, th / ph);
      cairo_set_source_surface(cr, part, 0, 0);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint_with_alpha(cr, alpha);
      cairo_restore(cr);
      cairo_surface_destroy(part);
    }
  }
}

Data Image::pngData() const {
  Data out;
  cairo_surface_t* upright = cairo_surface_reference(pixels());
  if (orientation_ != ImageOrientation::Up) {
    BitmapContext context(size(), scale_);
    if (!context.isValid()) {
      cairo_surface_destroy(upright);
      return out;
    }
    drawWhole(context.cairo(), Rect(0, 0, size().width, size().height), 1);
    cairo_surface_destroy(upright);
    upright = cairo_surface_reference(context.image()->surface());
  }
  if (cairo_surface_write_to_png_stream(upright, appendBytes, &out) != CAIRO_STATUS_SUCCESS) out.clear();
  cairo_surface_destroy(upright);
  return out;
}

bool Image::writePng(const std::filesystem::path& path) const {
  Data bytes = pngData();
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

Image::Pixel Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
  cairo_surface_flush(pixels());
  const unsigned char* data = cairo_image_surface_get_data(pixels());
  uint32_t v = *reinterpret_cast<const uint32_t*>(data + size_t(y) * cairo_image_surface_get_stride(pixels()) +
                                                  size_t(x) * 4);
  unsigned a = v >> 24;
  auto un = [a](unsigned c) { return uint8_t(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
  return Pixel{un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), uint8_t(a)};
}

}  // namespace platform
