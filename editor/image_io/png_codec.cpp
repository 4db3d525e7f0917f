#include "editor/image_io/png_codec.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/image_io/image_file_error.h"

namespace plenvu {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Grown with realloc so that libpng's longjmp never crosses a C++ allocation.
struct OutputBuffer {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  bool failed = false;
};

void WriteToBuffer(png_structp png, png_bytep bytes, png_size_t length) {
  auto* out = static_cast<OutputBuffer*>(png_get_io_ptr(png));
  if (out->size + length > out->capacity) {
    std::size_t capacity = out->capacity ? out->capacity : 1 << 16;
    while (capacity < out->size + length) capacity *= 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(out->data, capacity));
    if (!grown) {
      out->failed = true;
      png_error(png, "za mało pamięci");
    }
    out->data = grown;
    out->capacity = capacity;
  }
  std::memcpy(out->data + out->size, bytes, length);
  out->size += length;
}

void FlushNothing(png_structp) {}

struct ErrorState {
  char message[256];
};

void OnError(png_structp png, png_const_charp text) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", text);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Holds the libpng objects and nothing with a destructor, for the longjmp.
bool EncodeInto(const Bitmap32& picture, OutputBuffer* out, ErrorState* state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, WriteToBuffer, FlushNothing);
  // zlib level 3 stores a 24-megapixel photo within 1 % of the default level 6 in
  // a quarter of the time (2 s instead of 8).
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, png_uint_32(picture.Width()), png_uint_32(picture.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Bitmap32 rows are B,G,R,A in memory on little-endian machines, A,R,G,B otherwise;
  // libpng drops the alpha byte as filler.
  if (kLittleEndian) {
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (int y = 0; y < picture.Height(); ++y) {
    // libpng takes non-const rows; it only reads them.
    png_bytep row = reinterpret_cast<png_bytep>(const_cast<Color32*>(picture.Scanline(y)));
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Laid over white as a viewer shows it: blended as the samples are stored.
void OverWhite(Bitmap32& picture) {
  Color32* p = picture.Bits();
  for (std::size_t i = 0, n = std::size_t(picture.Width()) * picture.Height(); i < n; ++i) {
    const unsigned a = AlphaOf(p[i]);
    if (a == 255) continue;
    // Never a tie: 255 is odd.
    auto blend = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    p[i] = MakeColor32(blend(RedOf(p[i])), blend(GreenOf(p[i])), blend(BlueOf(p[i])));
  }
}

// Deflate stores at most 1032 bytes in one (a run of 258-byte matches, two
// bits each at best).
constexpr std::uint64_t kDeflateMaxExpansion = 1032;

// Whether `data` can hold the picture its header claims: the samples of every
// pixel, compressed as far as deflate goes. Read from the header chunk, which
// libpng has checked, before anything is allocated.
bool DataCanHoldPicture(std::span<const std::uint8_t> data) {
  constexpr std::size_t kDepthAt = 24, kColourTypeAt = 25;
  if (data.size() <= kColourTypeAt) return false;
  static constexpr std::uint8_t kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  const std::uint8_t colourType = data[kColourTypeAt];
  const std::uint64_t channels = colourType < std::size(kChannels) ? kChannels[colourType] : 1;
  auto read32 = [&](std::size_t at) {
    return std::uint64_t(data[at]) << 24 | std::uint64_t(data[at + 1]) << 16 | std::uint64_t(data[at + 2]) << 8 |
           data[at + 3];
  };
  const std::uint64_t bits = read32(16) * read32(20) * channels * data[kDepthAt];
  return data.size() * kDeflateMaxExpansion >= bits / 8;
}

}  // namespace

Bitmap32 DecodePng(std::span<const std::uint8_t> data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) throw ImageFileError(image.message);
  if (std::int64_t(image.width) * image.height > kMaxImagePixels) {
    png_image_free(&image);
    throw ImageFileError("obraz " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                         " jest za duży");
  }
  if (!DataCanHoldPicture(data)) {
    png_image_free(&image);
    throw ImageFileError("plik jest za krótki na obraz " + std::to_string(image.width) + "x" +
                         std::to_string(image.height));
  }
  // Bitmap32's own byte order, alpha kept: libpng only unpacks and scales.
  image.format = kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  // 16-bit samples are sRGB-encoded like 8-bit ones, as the tools that write
  // them mean, unless the file says otherwise; libpng would take them as linear.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  Bitmap32 picture;
  picture.SetSizeForOverwrite(int(image.width), int(image.height));
  if (!png_image_finish_read(&image, nullptr, picture.Bits(), png_int_32(picture.Width() * 4), nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw ImageFileError(message);
  }
  OverWhite(picture);
  return picture;
}

std::vector<std::uint8_t> EncodePng(const Bitmap32& picture) {
  if (picture.Empty()) throw ImageFileError("pusty obraz");
  OutputBuffer out;
  ErrorState state{};
  const bool ok = EncodeInto(picture, &out, &state);
  std::vector<std::uint8_t> bytes;
  if (ok) bytes.assign(out.data, out.data + out.size);
  std::free(out.data);
  if (!ok) throw ImageFileError(state.message[0] ? state.message : "błąd kodera PNG");
  return bytes;
}

}  // namespace plenvu
