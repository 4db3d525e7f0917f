#pragma once

namespace plenvu {

// How far the last preview geometry reached outside the picture, in preview
// pixels: left and top are the largest overshoots (-1 when none), right and
// bottom the smallest mirrored coordinates from those sides (the preview
// width and height when none). The automatic crop copies it.
struct OvershootRect {
  int Left = -1;
  int Top = -1;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const OvershootRect&) const = default;
};

// The main window's flags and sizes that the geometric stage reads. The editor
// owns it and lends it to the engine; tests fill it directly.
struct GeometryContext {
  bool FRenderLock = false;
  // Set only while rendering at full resolution: the sampler mirrors at the
  // true edges and the operations scale their preview-pixel values.
  bool FFullResolution = false;
  // Full-size width divided by preview width.
  float FPreviewToFullScale = 1.0f;
  // The preview view's size: the frame's identity and the overshoot reset
  // are measured on it, also while rendering at full resolution.
  int PreviewWidth = 0;
  int PreviewHeight = 0;
  OvershootRect FOvershootRect;
  // Tilt of the mirrored fill at the left and right edges: sin of -1..1 rad.
  float FillSinLeft = 0.0f;
  float FillSinRight = 0.0f;
  // "IKN": the corner warp keeps the centre lines fixed.
  bool sbMiddleNar = false;

  // Done by whoever starts a preview render that the automatic crop may use.
  void ResetOvershoot() { FOvershootRect = {-1, -1, PreviewWidth, PreviewHeight}; }

  bool operator==(const GeometryContext&) const = default;
};

}  // namespace plenvu
