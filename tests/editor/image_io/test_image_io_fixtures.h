/*
 * Shared helpers for the image-file tests: paths into the test data folder, a scratch folder
 * deleted on destruction, whole-file byte reads and writes, made-up bitmaps and pixel checks.
 * Smooth ramps suit lossy round trips and seeded noise suits exact ones. JPEG files are encoded
 * straight through libjpeg, with a caller hook that edits the compressor's settings. EncodeRaw is
 * EncodeRawWith at quality 100, optionally progressive.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/bitmap32.h"
#include "support/command_output.h"

namespace plenvu::testing {

// PLENVU_TEST_DATA must be defined as a string literal wherever this header is compiled.
inline std::string TestData(const std::string& name) { return std::string(PLENVU_TEST_DATA) + "/" + name; }

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plenvu-io-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer in place, so the writable data() of the local
    // string is passed.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // Gives a string, ready for building shell command lines.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads raw bytes, whitespace included; a file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Smooth colour ramps: JPEG keeps them close, so round trips can be compared.
inline Bitmap32 Ramps(int width, int height) {
  Bitmap32 b(width, height);
  // The max(1, …) divisors keep sizes of 1 from dividing by zero; for width 3, red is 0, 127, 255,
  // and blue stays within 64..191.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.SetPixel(x, y, MakeColor32(unsigned(x * 255 / std::max(1, width - 1)),
                                   unsigned(y * 255 / std::max(1, height - 1)), unsigned((x + y) * 127 / std::max(1, width + height - 2)) + 64));
  return b;
}

// Every pixel different, for exact round trips.
inline Bitmap32 Noise(int width, int height, unsigned seed = 1) {
  Bitmap32 b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A linear congruential step that wraps modulo 2^32, so the same seed always gives the same
      // picture.
      seed = seed * 1103515245u + 12345u;
      b.SetPixel(x, y, MakeColor32(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
    }
  return b;
}

// Compares red, green and blue only, ignoring alpha, over a's size, so b must be at least as
// large.
inline int MaxChannelDifference(const Bitmap32& a, const Bitmap32& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const Color32 p = a.Pixel(x, y), q = b.Pixel(x, y);
      worst = std::max({worst, std::abs(int(RedOf(p)) - int(RedOf(q))), std::abs(int(GreenOf(p)) - int(GreenOf(q))),
                        std::abs(int(BlueOf(p)) - int(BlueOf(q)))});
    }
  return worst;
}

inline bool AllOpaque(const Bitmap32& b) {
  return std::all_of(b.Bits(), b.Bits() + std::size_t(b.Width()) * b.Height(),
                     [](Color32 c) { return AlphaOf(c) == 255; });
}

// Files made with libjpeg itself from `samples` in `space`; `setup` changes
// libjpeg's defaults before the compression starts.
template <class Setup>
std::vector<std::uint8_t> EncodeRawWith(int width, int height, int components, J_COLOR_SPACE space,
                                        const std::vector<std::uint8_t>& samples, Setup setup) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // libjpeg's standard error handler ends the process on a fatal error instead of returning.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg mallocs the output buffer and updates buffer and size, hence the free after copying.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // Defaults depend on in_color_space, so it is set first; setup runs afterwards so its changes
  // are not overwritten.
  jpeg_set_defaults(&cinfo);
  setup(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // samples must hold height × width × components interleaved bytes; row 2 of a 10-wide RGB
    // picture starts at byte 60.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Grayscale and CMYK files made with libjpeg itself, at quality 100;
// `progressive` writes libjpeg's usual scans.
inline std::vector<std::uint8_t> EncodeRaw(int width, int height, int components, J_COLOR_SPACE space,
                                           const std::vector<std::uint8_t>& samples, bool progressive = false) {
  return EncodeRawWith(width, height, components, space, samples, [&](jpeg_compress_struct& cinfo) {
    // TRUE limits quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
  });
}

// exiftool checks what the program writes; tools/common.sh installs it.
inline bool HaveExiftool() { return std::system("command -v exiftool >/dev/null 2>&1") == 0; }
// A failing ASSERT returns from the test, so this only fits in functions returning void.
#define PLENVU_REQUIRE_EXIFTOOL() \
  ASSERT_TRUE(::plenvu::testing::HaveExiftool()) << "exiftool is missing: tools/common.sh installs libimage-exiftool-perl"

}  // namespace plenvu::testing
