#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vendor_controls/vnd_component.h"
#include "vendor_controls/vnd_error.h"
#include "vendor_controls/streams/vnd_stream.h"

namespace plenvu::vendor {

class EInvalidWave : public VendorError {
 public:
  EInvalidWave() : VendorError("Dane nie są dźwiękiem w formacie RIFF WAVE.") {}
};

struct WaveFormat {
  bool pcm = false;            // format tag 1
  int channels = 0;            // 1 or 2, else 0
  std::uint32_t sampleRate = 0;
  bool operator==(const WaveFormat&) const = default;
};

// Checks "RIFF", size, "WAVE" and finds the "fmt " chunk by walking the chunks; throws EInvalidWave.
WaveFormat ReadWaveFormat(std::span<const std::uint8_t> data);

// A RIFF wave sound held in memory. Nothing is played on this system, so there is no sound to stop.
class TVNDWave : public TVNDObject {
 public:
  // Data that is not a RIFF wave throws EInvalidWave and leaves the held sound unchanged.
  void Load(std::vector<std::uint8_t> data);
  void LoadFromFile(const std::string& path);
  void Clear();

  const std::vector<std::uint8_t>& Data() const { return data_; }
  bool Empty() const { return data_.empty(); }
  const WaveFormat& Format() const { return format_; }

  // The streamed property "Data": a 32-bit length, then the bytes.
  void WriteData(ByteWriter& out) const { out.Data(data_, false); }
  void ReadData(ByteReader& in);

 private:
  std::vector<std::uint8_t> data_;
  WaveFormat format_;
};

}  // namespace plenvu::vendor
