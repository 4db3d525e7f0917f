#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "editor/image_io/jpeg_codec.h"
#include "engine/bitmap32.h"

namespace plenvu {

// A photo-like 24-megapixel picture: a smooth sky over a textured landscape
// with sensor noise, so the codecs see realistic entropy rather than flat
// ramps. Made once per run and shared by every benchmark that needs it.
inline const Bitmap32& Photo24MP() {
  static const Bitmap32 photo = [] {
    constexpr int kWidth = 6000, kHeight = 4000;
    Bitmap32 p(kWidth, kHeight);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    const int horizon = kHeight * 2 / 5;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float n = noise(rng);
        float r, g, b;
        if (y < horizon) {
          const float t = float(y) / float(horizon);
          r = 90 + 60 * t + n, g = 140 + 50 * t + n, b = 220 - 20 * t + n;
        } else {
          const float v = 60.0f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.07f);
          r = 110 + v + n, g = 120 + 0.8f * v + n, b = 70 + 0.5f * v + n;
        }
        auto c = [](float f) { return unsigned(std::clamp(f, 0.0f, 255.0f)); };
        p.SetPixel(x, y, MakeColor32(c(r), c(g), c(b)));
      }
    return p;
  }();
  return photo;
}

// The same picture as the JPEG file a camera would give.
inline const std::vector<std::uint8_t>& Jpeg24MP() {
  static const std::vector<std::uint8_t> bytes = EncodeJpeg(Photo24MP());
  return bytes;
}

}  // namespace plenvu
