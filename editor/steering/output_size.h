#pragma once

#include <string>
#include <string_view>

#include "engine/adjust_params.h"

namespace plenvu {

struct IntRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const IntRect&) const = default;
};

struct IntSize {
  int width = 0, height = 0;
  bool operator==(const IntSize&) const = default;
};

// A crop in preview pixels (edges inclusive) counts only when it leaves a border
// of a W x H view; the start-up value (-1, -1, W, H) does not.
bool CropIsSet(const IntRect& crop, int view_width, int view_height);

// The crop at full size: edges on or beyond the view's border map to the
// picture's own border exactly; the rest scale by `scale`, half to even, and
// everything is limited to the picture.
IntRect FullSizeCrop(const IntRect& crop, double scale, int view_width, int view_height, int full_width,
                     int full_height);

// The size for a longer side of n: the longer side becomes n, the other follows
// (a square takes the landscape rule); never below 1 pixel.
IntSize ScaledToLongerSide(int width, int height, int n);

// Where a save proposes to write: the photo itself, or with output scaling on
// "<name>_<n><ext>" beside it.
std::string SaveTargetName(const std::string& photo_path, bool scale_on, const std::string& resize_text);

// What a save to a file makes of a full_width x full_height picture: the part
// the crop keeps, both edges included, and that part scaled to a longer side of
// `longer_side` when it is 100 or more (0: no scaling).
struct SaveSizes {
  IntSize part, saved;
  bool operator==(const SaveSizes&) const = default;
};
SaveSizes SaveSizesFor(int full_width, int full_height, const IntRect& crop, int view_width, int view_height,
                       double scale, int longer_side);

// "[W0 x H0] > [W1 x H1]": the part of the picture kept and the size written.
std::string SizeLabelText(const SaveSizes& sizes);

// Whether a requested longer side scales the output at all.
inline bool ScalesOutput(int longer_side) { return longer_side >= 100; }

// The output size dialog's answer: 100..10000, anything else means no scaling (0).
int OutputSizeFromAnswer(long long answer);

// The output size as the "resize" setting keeps it between runs: the longer
// side when "max" is checked, the same number negative when it is not (so the
// size is remembered and the box starts as the user left it), "0" for none.
// A reader that knows only the positive form takes a negative number as no
// scaling, which is what an unchecked box means.
struct OutputSizeSetting {
  int size = 0;  // 100..10000, or 0
  bool on = false;
  bool operator==(const OutputSizeSetting&) const = default;
};
OutputSizeSetting ReadOutputSizeSetting(std::string_view stored);  // anything else reads as 0
std::string OutputSizeSettingText(int size, bool on);

// The step caption of the tone stages at full resolution ("gamma brig. ...").
std::string ToneStepCaption(const TAdjustParams& p);

}  // namespace plenvu
