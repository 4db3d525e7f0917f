#pragma once

#include <string>

#include "engine/bitmap32.h"

namespace plenvu {

class TProps;

// A Windows colour number, 0x00BBGGRR; -1 is "none". The settings store them
// so, and the similarity maths divides them as whole numbers.
using WinColor = long long;
constexpr WinColor kNoColor = -1;

inline WinColor WinColorOf(Color32 c) { return WinColor(RedOf(c)) | WinColor(GreenOf(c)) << 8 | WinColor(BlueOf(c)) << 16; }
inline Color32 Color32Of(WinColor w) { return MakeColor32(w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF); }

// The signature stamped into saved and copied pictures.
struct SignatureSettings {
  WinColor transparent = kNoColor;  // "podp_kt": the signature's background, blended
  WinColor invisible = kNoColor;    // "podp_kp": never drawn
  int transparency = 0;             // "podp_opt": per cent of the picture showing through
  int tolerance = 100;              // "podp_toler": similarity threshold, per cent
  std::string file;                 // "podp_file"
  bool stampingOn = false;          // "podp_czyPodp"

  void Load(const TProps& settings);
  void Save(TProps& settings) const;
};

// Stamps `signature` 20 pixels from the left and bottom edges of `picture`.
// Without blending every signature pixel is copied; with it the transparent
// colour blends with the picture, the invisible one is skipped and ink is
// copied or blended by its similarity to the transparent colour. Pixels
// outside the picture are clipped.
void DrawSignature(Bitmap32& picture, const Bitmap32& signature, const SignatureSettings& s, bool blend);

}  // namespace plenvu
