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

// B,G,R triples read into a row of 4-byte pixels, widened in place from the right.
void WidenRow(Color32* row, int width) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
  for (int x = width - 1; x >= 0; --x) {
    const std::uint8_t* p = bytes + 3 * std::size_t(x);
    const Color32 c = MakeColor32(p[2], p[1], p[0]);
    row[x] = c;
  }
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
  image.format = PNG_FORMAT_BGR;
  Bitmap32 picture(int(image.width), int(image.height));
  const png_color white{255, 255, 255};
  // The rows are 4 bytes a pixel apart; libpng fills the first three of each.
  const auto stride = png_int_32(picture.Width() * 4);
  if (!png_image_finish_read(&image, &white, picture.Bits(), stride, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw ImageFileError(message);
  }
  for (int y = 0; y < picture.Height(); ++y) WidenRow(picture.Scanline(y), picture.Width());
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
