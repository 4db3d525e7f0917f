/*
 * Reads and writes the signature settings as text properties, and stamps a signature bitmap into a
 * picture pixel by pixel. Blending puts each channel on a straight line between a base colour and
 * the picture's colour. Each ink pixel is sorted by the ratio of its colour number to the
 * transparent colour's.
 */
#include "editor/tools/signature.h"

#include <algorithm>
#include <cmath>

#include "framework/settings/props.h"
#include "framework/text/text_utils.h"

namespace plenvu {

void SignatureSettings::Load(const TProps& settings) {
  auto number = [&](const char* key, long long fallback) { return StrToIntDef(settings.GetValue(key), fallback); };
  transparent = number("podp_kt", kNoColor);
  invisible = number("podp_kp", kNoColor);
  // Stored values outside 0..100 are clamped, not rejected.
  transparency = int(std::clamp(number("podp_opt", 0), 0LL, 100LL));
  tolerance = int(std::clamp(number("podp_toler", 100), 0LL, 100LL));
  file = settings.GetValue("podp_file");
  // Only the exact text "T" turns stamping on.
  stampingOn = settings.GetValue("podp_czyPodp") == "T";
}

void SignatureSettings::Save(TProps& settings) const {
  settings.SetValue("podp_kt", std::to_string(transparent));
  settings.SetValue("podp_kp", std::to_string(invisible));
  settings.SetValue("podp_opt", std::to_string(transparency));
  settings.SetValue("podp_toler", std::to_string(tolerance));
  settings.SetValue("podp_file", file);
  settings.SetValue("podp_czyPodp", BoolToTN(stampingOn));
}

void DrawSignature(Bitmap32& picture, const Bitmap32& signature, const SignatureSettings& s, bool blend) {
  if (picture.Empty() || signature.Empty()) return;
  const Color32 base = s.transparent == kNoColor ? MakeColor32(0, 0, 0) : Color32Of(s.transparent);
  const int left = 20;
  const int top = picture.Height() - signature.Height() - 20;
  auto mix = [&](Color32 t, double factor) {
    auto channel = [&](unsigned tc, unsigned bc) {
      // factor is the per cent of the picture kept. A picture channel of 200 over base 0 gives 100
      // at factor 50, the picture unchanged at 100, and the base colour at 0.
      const double v = std::nearbyint((double(tc) - bc) * factor / 100.0 + bc);
      return unsigned(std::clamp(v, 0.0, 255.0));
    };
    return MakeColor32(channel(RedOf(t), RedOf(base)), channel(GreenOf(t), GreenOf(base)),
                       channel(BlueOf(t), BlueOf(base)));
  };
  for (int y = 0; y < signature.Height(); ++y) {
    const int py = top + y;
    if (py < 0 || py >= picture.Height()) continue;
    for (int x = 0; x < signature.Width(); ++x) {
      const int px = left + x;
      if (px >= picture.Width()) break;
      const Color32 sc = signature.Pixel(x, y) | 0xFF000000u;
      if (!blend) {
        picture.SetPixel(px, py, sc);
        continue;
      }
      const WinColor sw = WinColorOf(sc);
      if (sw == s.invisible) continue;
      const Color32 t = picture.Pixel(px, py);
      if (sw == s.transparent) {
        picture.SetPixel(px, py, mix(t, s.transparency));
        continue;
      }
      // After inversion r is at most 1, and for whole colour numbers it stays below 1, so
      // tolerance 100 copies every ink pixel and tolerance 0 blends every one. With no transparent
      // colour the divisor is 0.001 and r becomes tiny.
      double r = double(sw) / (double(s.transparent) + 1.001);
      if (r > 1) r = 1 / r;
      if (r < s.tolerance / 100.0)
        picture.SetPixel(px, py, sc);
      else
        picture.SetPixel(px, py, mix(t, s.transparency * r));
    }
  }
}

}  // namespace plenvu
