/*
 * Arithmetic and text behind saving a picture: the preview crop mapped to full-size pixels, the
 * sizes that output scaling leads to, the proposed file name, the size label and the stored
 * output-size setting. SaveSizesFor chains CropIsSet, FullSizeCrop and ScaledToLongerSide.
 */
#include "editor/steering/output_size.h"

#include <algorithm>
#include <cmath>

#include "framework/text/file_names.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {
// std::nearbyint rounds in the current mode, by default to nearest with ties to even: 2.5 gives 2,
// 3.5 gives 4.
int RoundEven(double v) { return int(std::nearbyint(v)); }
}  // namespace

bool CropIsSet(const IntRect& crop, int view_width, int view_height) {
  // For an 800 x 600 view the start value (-1, -1, 800, 600) is not set, and neither is (0, 0,
  // 799, 599).
  return crop.left > 0 || crop.top > 0 || crop.right < view_width - 1 || crop.bottom < view_height - 1;
}

IntRect FullSizeCrop(const IntRect& crop, double scale, int view_width, int view_height, int full_width,
                     int full_height) {
  IntRect r;
  r.left = crop.left <= 0 ? 0 : RoundEven(crop.left * scale);
  r.top = crop.top <= 0 ? 0 : RoundEven(crop.top * scale);
  // Edges on the border snap to it: with an 800-wide view, scale 5 and a 4000-wide picture, right
  // 799 gives 3999, not 3995.
  r.right = crop.right >= view_width - 1 ? full_width - 1 : RoundEven(crop.right * scale);
  r.bottom = crop.bottom >= view_height - 1 ? full_height - 1 : RoundEven(crop.bottom * scale);
  // A rectangle dragged backwards or beyond the picture is limited to it.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  r.left = std::clamp(r.left, 0, full_width - 1);
  r.right = std::clamp(r.right, 0, full_width - 1);
  r.top = std::clamp(r.top, 0, full_height - 1);
  r.bottom = std::clamp(r.bottom, 0, full_height - 1);
  return r;
}

IntSize ScaledToLongerSide(int width, int height, int n) {
  if (width <= 0 || height <= 0) return {width, height};
  IntSize s;
  if (height > width) {
    // Portrait: 2000 x 3000 with n 1500 becomes 1000 x 1500; 3000 x 2000 takes the other branch
    // and becomes 1500 x 1000.
    s = {RoundEven(double(n) / height * width), n};
  } else {
    s = {n, RoundEven(double(n) / width * height)};
  }
  // A sliver such as 10000 x 1 at n 100 rounds its height to 0, raised here to 1.
  s.width = std::max(s.width, 1);
  s.height = std::max(s.height, 1);
  return s;
}

std::string SaveTargetName(const std::string& photo_path, bool scale_on, const std::string& resize_text) {
  if (!scale_on) return photo_path;
  const std::string dir = ExtractFileDir(photo_path);
  return (dir.empty() ? std::string() : dir + "/") + FileNameWithoutExt(photo_path) + "_" + resize_text +
         ExtractFileExt(photo_path);
}

SaveSizes SaveSizesFor(int full_width, int full_height, const IntRect& crop, int view_width, int view_height,
                       double scale, int longer_side) {
  SaveSizes s;
  s.part = {full_width, full_height};
  if (CropIsSet(crop, view_width, view_height)) {
    const IntRect r = FullSizeCrop(crop, scale, view_width, view_height, full_width, full_height);
    // Edges are inclusive: left 10 and right 19 keep 10 columns.
    s.part = {r.right - r.left + 1, r.bottom - r.top + 1};
  }
  s.saved = ScalesOutput(longer_side) ? ScaledToLongerSide(s.part.width, s.part.height, longer_side) : s.part;
  return s;
}

std::string SizeLabelText(const SaveSizes& s) {
  return "[" + std::to_string(s.part.width) + " x " + std::to_string(s.part.height) + "] > [" +
         std::to_string(s.saved.width) + " x " + std::to_string(s.saved.height) + "]";
}

int OutputSizeFromAnswer(long long answer) { return (answer < 100 || answer > 10000) ? 0 : int(answer); }

OutputSizeSetting ReadOutputSizeSetting(std::string_view stored) {
  const long long n = StrToIntDef(stored, 0);
  // Negative means remembered but unchecked: "-1500" reads as 1500, off. Values below -10000 go
  // straight to 0 and are never negated.
  const int size = OutputSizeFromAnswer(n >= 0 ? n : n < -10000 ? 0 : -n);
  // Only a positive, in-range number turns scaling on: "50" reads as 0, off.
  return {size, size > 0 && n > 0};
}

std::string OutputSizeSettingText(int size, bool on) {
  // An out-of-range size is written as 0 whatever `on` is; 1500 unchecked is written "-1500".
  const int n = OutputSizeFromAnswer(size);
  return std::to_string(on ? n : -n);
}

std::string ToneStepCaption(const TAdjustParams& p) {
  std::string c;
  if (p.Gamma0 != 1.0f) c += "gamma0 ";
  if (p.Gamma != 1.0f) c += "gamma ";
  if (p.Saturation != 1.0f || p.SaturationR != 1.0f || p.SaturationG != 1.0f || p.SaturationB != 1.0f ||
      p.SaturationByValue != 0.0f || p.ValueBySaturation != 0.0f || p.GammaBySaturation != 1.0f)
    c += "sat. ";
  if (p.Brightness != 0.0f) c += "brig. ";
  if (p.Contrast != 1.0f) c += "cont. ";
  if (p.TintAmount > 0.0f) c += "gh ";
  if (p.GreyFilter > 0.0f) c += "gf ";
  if (p.ShadowLift > 0.0f) c += "k_B ";
  if (p.Polarizer > 0.0f) c += "pf ";
  if (p.Hdr > 0.0f) c += "HDR ";
  if (p.SharpenAmount > 0) c += "ostrzenie ";
  return c + "...";
}

}  // namespace plenvu
