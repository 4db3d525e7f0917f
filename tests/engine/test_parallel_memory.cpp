#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <new>
#include <string>

#include "engine/engine.h"
#include "engine/filters/filters.h"
#include "engine/filters/gaussian.h"
#include "engine/filters/wide_rows.h"
#include "engine/preview_pipeline.h"
#include "engine/resample.h"
#include "engine/tone/display_readouts.h"
#include "tests/engine/geometry/geometry_fixtures.h"
#include "tests/engine/scoped_band_pixels.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

constexpr int kW = 256, kH = 256;  // large enough for every step to take its threads
// The per-thread rows and tables, not the engine's every small string.
constexpr std::size_t kCounted = 1024;

class Host : public EngineHost {
 public:
  bool RenderLocked() const override { return false; }
};
// A picture at full size, as a save renders it.
class FullSizeHost : public Host {
 public:
  bool FullResolution() const override { return true; }
};

// Memory that runs short inside the engine's threaded loops reaches the caller
// as std::bad_alloc, whichever allocation fails: one thrown inside a parallel
// region would end the program instead.
TEST(EngineShortOfMemory, EveryFailedAllocationReachesTheCaller) {
  // Two threads are a team like any other, with fewer per-thread buffers to fail one by one.
  const int threads = omp_get_max_threads();
  omp_set_num_threads(2);
  struct Restore {
    int n;
    ~Restore() { omp_set_num_threads(n); }
  } restore{threads};
  const Bitmap32 picture = test::NoiseBitmap(kW, kH);
  struct {
    const char* what;
    std::function<void()> work;
  } cases[] = {
      {"preview render with its means",
       [&] {
         GeometryContext ctx = test::PreviewContext(kW, kH);
         Host host;
         Engine engine(&host);
         engine.Params.Brightness = 20;
         engine.Params.EdgeDarken = 10;  // the planes' way, not the one-sweep chain
         ProjectionFrame frame;
         frame.Reset(kW, kH);
         PreviewBitmaps bitmaps;
         bitmaps.PreviewSource = picture;
         for (Bitmap32* b : {&bitmaps.WorkA, &bitmaps.WorkB, &bitmaps.WorkC, &bitmaps.Display}) b->SetSize(kW, kH);
         PreviewPipeline pipeline(engine, ctx, frame, bitmaps);
         pipeline.RenderPreviewFull();
       }},
      {"HDR pass",
       [&] {
         Host host;
         TmatrixHSV plane(kW, kH);
         for (int y = 0; y < kH; ++y)
           for (int x = 0; x < kW; ++x) plane.Row(y)[x] = {0.2f, 0.5f, float(RedOf(picture.Pixel(x, y)))};
         TMatrix blur;
         HdrTonePass(plane, 40, blur, host);
       }},
      {"one-sweep tone chain",
       [&] {
         Host host;
         Engine engine(&host);
         engine.Params.Brightness = 20;
         Bitmap32 out;
         engine.RenderTonesKeepingPlanes(picture, out);
       }},
      {"means", [&] { MeasureMeans(picture); }},
      {"area-average scaling", [&] { ScaleAreaAverage(picture, kW / 3, kH / 3); }},
      {"detail smoothed, pixel by pixel",
       [&] {
         // The rows of processors without the four-pixel steps.
         const ScopedSetting<bool> narrow(WideFilterRowsAllowed(), false);
         TmatrixHSV plane(kW, kH);
         for (int y = 0; y < kH; ++y)
           for (int x = 0; x < kW; ++x) plane.Row(y)[x] = {0.2f, 0.5f, float(RedOf(picture.Pixel(x, y)))};
         DetailFilterV(plane, 0.6f, 30.0f, DetailButton::sb_fgE10b, true);
       }},
      {"HDR bands of a picture converted and rendered as it is made",
       [&] {
         FullSizeHost host;
         Engine engine(&host);
         engine.Params.Hdr = 40;
         engine.Params.MidR = 140;  // V is no longer the largest byte
         ASSERT_TRUE(engine.TonesConvertPictureAsMade());
         // Blocks of rows handed on inside a team's loop, as the geometry's.
         const RemakeRows make = [&](int y0, int y1, Color32* into, const std::function<void(int, int)>& made) {
           constexpr int kBlock = 16;
#pragma omp parallel for schedule(dynamic, 1)
           for (int y = y0; y < y1; y += kBlock) {
             const int last = std::min(y1, y + kBlock);
             for (int r = y; r < last; ++r) std::copy_n(picture.Scanline(r), kW, into + std::ptrdiff_t(r - y0) * kW);
             if (made) made(y, last);
           }
         };
         Bitmap32 unmade;
         const std::unique_ptr<ToneRenderBands> bands = engine.StartToneRenderBandsAsMade(kW, kH, unmade, make);
         std::vector<Color32> rows(std::size_t(kW) * 64);
         for (int y0 = 0; y0 < kH; y0 += 64) bands->Render(y0, std::min(kH, y0 + 64), rows.data(), kW);
       }},
      {"HDR reading V from the picture at full size",
       [&] {
         FullSizeHost host;
         Engine engine(&host);
         engine.Params.Hdr = 40;
         engine.Params.SharpenAmount = 30;
         ASSERT_TRUE(engine.HdrReadsValuesFromThePicture());
         Bitmap32 out;
         engine.RenderTones(picture, out);
       }},
      {"pixel effects that change H and S, detail and the sky on a plane of V at full size",
       [&] {
         FullSizeHost host;
         Engine engine(&host);
         engine.Params.NeonIntensity = 0.5f;
         engine.Params.SaturationByValue = 0.8f;
         engine.Params.Sun = 1.6f;
         engine.Params.DetailAmount = 0.5f;
         engine.Params.SkyOn = true;
         engine.Params.SkyThreshold = 10;
         Bitmap32 out;
         engine.RenderTones(picture, out);
       }},
      {"Gaussian blur",
       [&] {
         TMatrix plane(kW, kH), out;
         GaussianBlurPlane(plane, out, 5);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long needed = 0;
    {
      test::AllocationProbe count(kCounted);
      c.work();
      needed = count.Counted();
    }
    for (long k = 0; k < needed; ++k) {
      long failed = 0;
      {
        test::AllocationProbe probe(kCounted, k);
        try {
          c.work();
        } catch (const std::bad_alloc&) {
        }
        failed = probe.Failed();
      }
      ASSERT_GE(failed, 1) << "allocation " << k << " of " << needed;
    }
  }
}

}  // namespace
}  // namespace plenvu
