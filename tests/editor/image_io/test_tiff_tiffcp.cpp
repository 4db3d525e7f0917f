#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "editor/image_io/image_files.h"
#include "editor/image_io/tiff_writer.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

// libtiff's own LZW encoder, through tiffcp, is the reference our decoder must agree with.
TEST(TiffLzwFromLibtiff, DecodesToTheSamePixelsAsUncompressed) {
  if (std::system("command -v tiffcp >/dev/null 2>&1") != 0) GTEST_SKIP() << "tiffcp not installed";
  const fs::path dir = fs::temp_directory_path() / ("plenvu-tiffcp-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Bitmap32 picture(301, 97);  // odd sizes: rows and strips that do not divide evenly
  std::mt19937 rng(3);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const unsigned n = rng() % 8;  // smooth gradients with noise: long and short codes alike
      picture.SetPixel(x, y, MakeColor32((x + n) % 256, (y * 2 + n) % 256, (x + y) % 256));
    }
  const std::string plain = (dir / "plain.tif").string();
  const auto bytes = EncodeTiff(picture);
  std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  struct {
    const char* options;
    const char* name;
  } cases[] = {{"-c lzw", "lzw.tif"}, {"-c lzw:2", "lzw-predictor.tif"}, {"-c lzw:2 -r 7", "lzw-strips.tif"},
               {"-c none -r 5", "plain-strips.tif"}};
  for (auto& c : cases) {
    const std::string out = (dir / c.name).string();
    const std::string command = std::string("tiffcp ") + c.options + " '" + plain + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(LoadImageFile(out), picture) << c.options;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace plenvu
