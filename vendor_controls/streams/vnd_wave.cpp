/*
 * Recognises RIFF WAVE bytes and keeps them in a TVNDWave. ReadWaveFormat checks the header and
 * walks the chunks to "fmt ", reading only the format tag, channel count and sample rate. Load,
 * LoadFromFile and ReadData all go through it, and each change ends in Changed, which stays silent
 * during an update.
 */
#include "vendor_controls/streams/vnd_wave.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

namespace plenvu::vendor {

namespace {

// Callers make sure that at plus the tag length lies within data.
bool TagAt(std::span<const std::uint8_t> data, std::size_t at, std::string_view tag) {
  return std::equal(tag.begin(), tag.end(), data.begin() + at, [](char c, std::uint8_t b) { return c == char(b); });
}

std::uint32_t LE(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint32_t{data[at + i]} << (8 * i);
  return value;
}

}  // namespace

WaveFormat ReadWaveFormat(std::span<const std::uint8_t> data) {
  constexpr std::size_t Header = 12, ChunkHeader = 8, MinFmt = 16;
  if (data.size() < Header || !TagAt(data, 0, "RIFF") || !TagAt(data, 8, "WAVE")) throw EInvalidWave();
  // Chunks are walked within the bytes actually present, whatever the RIFF size claims.
  for (std::size_t at = Header; data.size() - at >= ChunkHeader;) {
    const std::size_t size = LE(data, at + 4, 4);
    const std::size_t body = at + ChunkHeader;
    if (size > data.size() - body) break;
    if (TagAt(data, at, "fmt ")) {
      if (size < MinFmt) break;
      // Tag 1 with 2 channels at 44100 reads {true, 2, 44100}; a count of 6 channels gives 0.
      const std::uint32_t channels = LE(data, body + 2, 2);
      return {LE(data, body, 2) == 1, channels == 1 || channels == 2 ? static_cast<int>(channels) : 0,
              LE(data, body + 4, 4)};
    }
    // Example: a 3-byte chunk at 12 moves the walk to 12 + 8 + 3 + 1 = 24.
    at = body + size + (size & 1);  // chunks are padded to an even length
    // This stops before data.size() - at could wrap around as an unsigned value.
    if (at > data.size()) break;
  }
  throw EInvalidWave();
}

void TVNDWave::Load(std::vector<std::uint8_t> data) {
  // Parsing comes before any assignment, so a throw leaves the data and format unchanged.
  const WaveFormat format = ReadWaveFormat(data);
  data_ = std::move(data);
  format_ = format;
  Changed();
}

void TVNDWave::LoadFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw VendorError("Cannot open file " + path);
  Load(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {}));
}

void TVNDWave::Clear() {
  data_.clear();
  format_ = {};
  Changed();
}

void TVNDWave::ReadData(ByteReader& in) {
  std::vector<std::uint8_t> data = in.Data(false);
  // An empty block clears the sound, since Load would reject it as not a wave.
  if (data.empty())
    Clear();
  else
    Load(std::move(data));
}

}  // namespace plenvu::vendor
