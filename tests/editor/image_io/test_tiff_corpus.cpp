#include <gtest/gtest.h>

#include <filesystem>

#include "editor/image_io/tiff_lzw.h"
#include "editor/image_io/tiff_reader.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"

namespace plenvu {
namespace {

// The fuzz target's seed corpus (and any crash it once found, kept there) runs
// through the reader on every test run.
TEST(TiffCorpus, EveryFileReadsWithoutFault) {
  const std::filesystem::path corpus = std::filesystem::path(PLENVU_TEST_DATA) / "../../fuzz/corpus/tiff";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::vector<std::uint8_t> bytes = testing::ReadAll(entry.path().string());
    const TiffReadResult result = ReadTiff(bytes);
    EXPECT_LE(result.rowsPlaced, result.picture.Height()) << entry.path();
    std::vector<std::uint8_t> strip(bytes.size() * 4 % 65536);
    EXPECT_LE(DecodeLzwStrip(bytes, strip).written, strip.size()) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 6);
  // The seeds made by the program's own writer and by hand are whole pictures.
  for (const char* name : {"writer_5x4.tif", "lzw_predictor_rgba.tif", "palette_8bit.tif", "bilevel_lzw.tif",
                           "grey4_strips_fillorder2.tif", "picoawards_lzw_rgb.tif"})
    EXPECT_TRUE(ReadTiff(testing::ReadAll((corpus / name).string())).Complete()) << name;
}

}  // namespace
}  // namespace plenvu
