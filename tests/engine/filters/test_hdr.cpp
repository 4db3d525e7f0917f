#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/filters/filters.h"
#include "engine/filters/wide_rows.h"
#include "engine/weight_curves.h"
#include "tests/engine/scoped_band_pixels.h"

namespace plenvu {
namespace {

TmatrixHSV Flat(int w, int h, float v, float s = 0.5f) {
  TmatrixHSV p(w, h);
  p.Fill(THsvF{0.6f, s, v});
  return p;
}

struct RecordingHost : EngineHost {
  std::string caption;
  int maximum = -1, starts = 0, ends = 0;
  std::vector<int> steps;
  void ProgressStart(const std::string& c, int max) override {
    caption = c;
    maximum = max;
    ++starts;
  }
  void ProgressStep(int position) override { steps.push_back(position); }
  void ProgressEnd() override { ++ends; }
};

TEST(LocalContrastAt, UniformPlaneGivesZero) {
  const TmatrixHSV p = Flat(9, 6, 120);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(LocalContrastAt(p, x, y), 0.0f);
}

TEST(LocalContrastAt, HandComputedSingleRow) {
  // From x = 2 the left walk reaches column 1 without stopping (column 0 is
  // never visited); the right walk stops at once on a drop of 50.
  TmatrixHSV p = Flat(5, 1, 100);
  p(0, 0).V = 0;
  p(3, 0).V = 50;
  p(4, 0).V = 0;
  EXPECT_FLOAT_EQ(LocalContrastAt(p, 2, 0), float(double(WeightLogDownMirrored(1.0f)) * 50.0));
  EXPECT_FLOAT_EQ(LocalContrastAt(p, 2, 0), 0.999294162f * 50);
  // A rise beyond a fifth of the threshold stops the walk too, with a negative d.
  p(3, 0).V = 102;
  EXPECT_FLOAT_EQ(LocalContrastAt(p, 2, 0), float(double(WeightLogDownMirrored(1.0f)) * -2.0));
  p(3, 0).V = 101;  // within the band: the walk runs out
  EXPECT_EQ(LocalContrastAt(p, 2, 0), 0.0f);
}

TEST(LocalContrastAt, WalkStoppedFromDistance255OnCountsWithWeightZero) {
  // Row of 600: one dark cell at 300; pixels to its left see it at various distances.
  TmatrixHSV p = Flat(600, 1, 100);
  p(300, 0).V = 0;
  p(599, 0).V = 0;  // the last column is never visited: no stop from it
  const float w254 = float(double(WeightLogDownMirrored(254.0f)) * 100.0);
  EXPECT_GT(w254, 0.0f);
  // At distance 254 the only stopped walk is the right one.
  EXPECT_FLOAT_EQ(LocalContrastAt(p, 46, 0), w254);
  // From 255 on, the stopped walk adds 0 to the sum but 1 to the count.
  EXPECT_EQ(LocalContrastAt(p, 45, 0), 0.0f);
  // Pixel 400: left walk stops at distance 100, right walk runs out.
  EXPECT_FLOAT_EQ(LocalContrastAt(p, 400, 0), float(double(WeightLogDownMirrored(100.0f)) * 100.0));
  // Pixel 10 next to a stopped far walk: a spike close on its left halves the mean.
  p(5, 0).V = 0;
  const double near = double(WeightLogDownMirrored(5.0f)) * 100.0;
  EXPECT_FLOAT_EQ(LocalContrastAt(p, 10, 0), float(near / 2));
}

// The bounded walks must agree to the bit with the step-by-step walk, on
// the HSV plane and on a plane of its V alone.
void ExpectPlaneMatchesWalk(const TmatrixHSV& p, const char* what) {
  TMatrix values(p.Width(), p.Height());
  for (std::size_t i = 0; i < p.Size(); ++i) values.Data()[i] = p.Data()[i].V;
  TMatrix fromHsv, fromValues;
  LocalContrastPlane(p, fromHsv);
  LocalContrastPlane(values, fromValues);
  long mismatches[2] = {0, 0};
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const float walked = LocalContrastAt(p, x, y);
      for (int input = 0; input < 2; ++input) {
        const float fast = (input == 0 ? fromHsv : fromValues)(x, y);
        if (std::bit_cast<std::uint32_t>(fast) != std::bit_cast<std::uint32_t>(walked) && ++mismatches[input] <= 5)
          ADD_FAILURE() << what << " (" << (input == 0 ? "HSV" : "V") << ") " << p.Width() << "x" << p.Height()
                        << " at " << x << "," << y << ": " << fast << " vs " << walked;
      }
    }
  EXPECT_EQ(mismatches[0], 0) << what << " (HSV)";
  EXPECT_EQ(mismatches[1], 0) << what << " (V)";
}

TEST(LocalContrastPlane, AgreesWithTheStepByStepWalk) {
  std::mt19937 rng(20261212);
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 2}, {3, 1}, {1, 7}, {37, 23}, {600, 3}, {2, 700}, {530, 520}};
  for (const auto& sz : sizes) {
    // Flat planes, including the ends of the value range (one on the large
    // plane: the step-by-step walks there cross the whole picture).
    const bool large = sz.w * sz.h > 100000;
    for (float v : {0.0f, 128.0f, 255.0f})
      if (!large || v == 128.0f) ExpectPlaneMatchesWalk(Flat(sz.w, sz.h, v), "flat");
    // Uniform noise: walks stop within a few steps.
    TmatrixHSV noise = Flat(sz.w, sz.h, 0);
    std::uniform_real_distribution<float> any(0.0f, 255.0f);
    for (std::size_t i = 0; i < noise.Size(); ++i) noise.Data()[i].V = any(rng);
    ExpectPlaneMatchesWalk(noise, "noise");
    // A gentle ripple inside the stop band with sparse spikes: long walks,
    // many stopped beyond the weighted distance.
    TmatrixHSV sky = Flat(sz.w, sz.h, 0);
    std::uniform_real_distribution<float> ripple(150.0f, 151.2f), unit(0.0f, 1.0f);
    for (std::size_t i = 0; i < sky.Size(); ++i) {
      const float u = unit(rng);
      sky.Data()[i].V = u < 0.0005f ? 20.0f : u < 0.001f ? 200.0f : ripple(rng);
    }
    ExpectPlaneMatchesWalk(sky, "sky");
    // Ramps: walks stop around the end of their first look, near, at and
    // beyond the last weighted distance.
    for (double slope : {0.024, 0.0238, 0.0235, 0.03, 0.04, 0.042, 0.08, 0.16}) {
      TmatrixHSV ramp = Flat(sz.w, sz.h, 0);
      for (int y = 0; y < sz.h; ++y)
        for (int x = 0; x < sz.w; ++x) ramp(x, y).V = float(std::fmod((x + 0.7 * y) * slope, 255.0));
      ExpectPlaneMatchesWalk(ramp, "ramp");
    }
  }
}

TEST(LocalContrastPlane, AgreesOnRunsOfEqualValues) {
  // A tone-mapped photo holds few distinct values, in runs along rows and
  // columns. Stairs put the stops of a run's walks at, just before and just
  // beyond the last weighted distance; random runs of a few values (among
  // them -0, 0 and NaN) give every other mix.
  for (const int tread : {60, 253, 254, 255, 256, 300}) {
    TmatrixHSV stairs = Flat(560, 560, 0);
    for (int y = 0; y < stairs.Height(); ++y)
      for (int x = 0; x < stairs.Width(); ++x)
        stairs(x, y).V = float(40 + (x / tread) * 2 + ((y + 17) / tread) * 9);
    ExpectPlaneMatchesWalk(stairs, "stairs");
  }
  std::mt19937 rng(5);
  const float values[] = {0.0f, -0.0f, 50.0f, 50.5f, 51.6f, 57.0f, 100.0f, 101.2f, 108.0f, 255.0f,
                          std::numeric_limits<float>::quiet_NaN()};
  std::uniform_int_distribution<int> pick(0, int(std::size(values)) - 1), shortRun(1, 12), longRun(200, 320);
  std::bernoulli_distribution isLong(0.2);
  for (const bool columns : {false, true}) {
    TmatrixHSV runs = columns ? Flat(40, 900, 0) : Flat(900, 40, 0);
    const int lines = columns ? runs.Width() : runs.Height(), length = columns ? runs.Height() : runs.Width();
    for (int line = 0; line < lines; ++line)
      for (int i = 0; i < length;) {
        const float v = values[pick(rng)];
        for (int end = std::min(length, i + (isLong(rng) ? longRun(rng) : shortRun(rng))); i < end; ++i)
          (columns ? runs(line, i) : runs(i, line)).V = v;
      }
    ExpectPlaneMatchesWalk(runs, columns ? "runs down columns" : "runs along rows");
  }
}

TEST(LocalContrastPlane, AgreesOnCellsAtTheEdgesOfTheStopBand) {
  // Each row: centre v0, and left and right of it a single cell a few floats
  // either side of where the walk's test, in double, turns; plus cells no
  // photo holds (NaN, infinities, -0). The walks see one cell each way.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::array<float, 3>> rows;  // left cell, v0, right cell
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(0.0f, 255.0f);
  std::vector<float> centres = {0.0f, -0.0f, 1e-30f, 0.1f, 6.5f, 128.0f, 254.99998f, 255.0f};
  for (int i = 0; i < 400; ++i) centres.push_back(any(rng));
  for (float v0 : centres) {
    const double upper = 6.0 + double(WeightLogDown(v0)), lower = -0.2 * upper;
    for (double edge : {double(v0) - upper, double(v0) - lower}) {
      float c = float(edge);
      for (int k = 0; k < 3; ++k) c = std::nextafter(c, -inf);
      for (int k = 0; k < 7; ++k, c = std::nextafter(c, inf)) rows.push_back({c, v0, std::nextafter(c, inf)});
    }
    for (float odd : {nan, inf, -inf, -0.0f, 0.0f}) rows.push_back({odd, v0, v0});
  }
  for (float odd : {nan, inf, -inf}) rows.push_back({1.0f, odd, 200.0f});
  TmatrixHSV p = Flat(5, int(rows.size()), 0);
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 1; x < 4; ++x) p(x, y).V = rows[y][x - 1];
  ExpectPlaneMatchesWalk(p, "stop band edges");
}

TEST(LocalContrastPlane, AgreesWhereTheFarCellsAreAllNaN) {
  // NaN never stops a walk: a stretch of nothing but NaN beyond the weighted
  // distance must not count as a far stop. Each row has a near stop on the
  // left of its pixels, so a wrong count shows in the mean.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TmatrixHSV p = Flat(600, 4, 100);
  for (int y = 0; y < p.Height(); ++y) {
    p(5, y).V = 0;
    for (int x = 265 + 40 * y; x < 599; ++x) p(x, y).V = nan;
  }
  ExpectPlaneMatchesWalk(p, "NaN beyond the weighted distance");
  TmatrixHSV column = Flat(3, 600, 100);
  for (int x = 0; x < column.Width(); ++x) {
    column(x, 5).V = 0;
    for (int y = 265 + 40 * x; y < 599; ++y) column(x, y).V = nan;
  }
  ExpectPlaneMatchesWalk(column, "NaN below the weighted distance");
}

// A plane past sharpening: noise of full precision, most values new,
// so that the thresholds and weights are worked out a stretch at a time, with
// cells a photo never holds and values next to where the quick logarithm
// leaves the answer to the curve itself (and values mirrored onto them).
TmatrixHSV ManyDistinctValues(int w, int h, std::mt19937& rng) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> odd = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.0f, 0.0f, -3.5f, 300.0f, 255.0f,
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(), 1e30f,
                            0.99999994e30f, 6.6f};
  for (float edge : {0x1.6d42cep-4f, 0x1.7b7462p+6f, 0x1.4649c8p+7f, 0x1.85ff94p+7f, 0x1.f9c08ap+7f, 0x1.fd2fc2p+7f})
    for (float x : {edge, float(255.0 - double(edge))})
      for (int k = -2; k <= 2; ++k)
        odd.push_back(std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) + std::uint32_t(k)));
  TmatrixHSV p = Flat(w, h, 0);
  std::uniform_real_distribution<float> any(0.0f, 255.0f), s(0.0f, 1.0f);
  std::uniform_int_distribution<std::size_t> pick(0, odd.size() - 1);
  // A quarter of the cells repeat the one on their left and some the one
  // above: their walks follow from their neighbour's.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int pick3 = int(rng() % 16);
      p(x, y).V = pick3 < 4 && x > 0   ? p(x - 1, y).V
                  : pick3 < 6 && y > 0 ? p(x, y - 1).V
                  : pick3 == 6         ? odd[pick(rng)]
                                       : any(rng);
      p(x, y).S = s(rng);
    }
  return p;
}

TEST(LocalContrastPlane, AgreesOnManyDistinctValuesWithTheWideLanesOnAndOff) {
  // Widths and heights that are no multiple of four or of a stretch.
  std::mt19937 rng(31337);
  for (const auto& [w, h] : {std::pair{5, 9}, {13, 7}, {61, 37}, {259, 11}, {7, 263}, {300, 41}}) {
    const TmatrixHSV p = ManyDistinctValues(w, h, rng);
    for (const bool wide : {true, false}) {
      const ScopedSetting<bool> lanes(WideFilterRowsAllowed(), wide);
      ExpectPlaneMatchesWalk(p, wide ? "many values, four at a time" : "many values, one at a time");
    }
  }
}

TEST(LocalContrastPlane, AgreesWhereAValueStopsItsOwnWalks) {
  // Above about 1e17 the threshold turns negative: a cell of the very value
  // stops the walk at once. At the end of a line the cell before it is the
  // last one walked, so nothing else tells that it stops the walk back.
  const float big = 0.99999994e30f;
  for (const float v : {big, 1e18f, 3e38f}) {
    TmatrixHSV row = Flat(4, 1, v), column = Flat(1, 4, v);
    row(0, 0).V = column(0, 0).V = 0;
    row(1, 0).V = column(0, 1).V = 45;
    ExpectPlaneMatchesWalk(row, "a row ending in two equal huge values");
    ExpectPlaneMatchesWalk(column, "a column ending in two equal huge values");
  }
}

TEST(LocalContrastPlane, ReportsProgressUpToTheTotal) {
  std::vector<std::pair<int, int>> calls;
  TMatrix out;
  LocalContrastPlane(Flat(40, 30, 9), out, [&](int done, int total) { calls.push_back({done, total}); });
  ASSERT_FALSE(calls.empty());
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].first, calls[i - 1].first);
  EXPECT_EQ(calls.back().first, calls.back().second);
}

TEST(HdrTonePass, ZeroAmountDoesNotRunAtAll) {
  for (float hdr : {0.0f, -1.0f}) {
    TmatrixHSV p = Flat(4, 4, 100);
    TMatrix blur;
    RecordingHost host;
    HdrTonePass(p, hdr, blur, host);
    EXPECT_EQ(host.starts, 0);
    EXPECT_TRUE(blur.Empty());
    EXPECT_EQ(p(1, 1).S, 0.5f);
  }
}

TEST(HdrTonePass, FlatPlaneRaisesOnlySaturation) {
  const struct {
    float v, s, expectedV, expectedS;
  } cases[] = {
      {100, 0.5f, 100, 0.55f},
      {100, 0.95f, 100, 1.0f},          // capped at 1
      {0.001f, 0.5f, 0.001f, 0.5f},     // not above 0.001: unchanged
      {0.0011f, 0.5f, 0.0011f, 0.55f},
      {255, 0.2f, 254.99f, 0.22f},      // the value clamp acts once V reaches 255
  };
  for (const auto& c : cases) {
    TmatrixHSV p = Flat(5, 4, c.v, c.s);
    TMatrix blur;
    RecordingHost host;
    HdrTonePass(p, 1.8f, blur, host);
    EXPECT_EQ(blur.Width(), 5);
    EXPECT_EQ(blur.Height(), 4);
    for (std::size_t i = 0; i < p.Size(); ++i) {
      EXPECT_FLOAT_EQ(p.Data()[i].V, c.expectedV);
      EXPECT_FLOAT_EQ(p.Data()[i].S, c.expectedS);
      EXPECT_EQ(blur.Data()[i], 0.0f);
    }
  }
}

TEST(HdrTonePass, BlackPixelsOfAPlaneThatReachesWhiteComeIntoRangeWithTheirSaturationRaised) {
  // V of 0 is not moved (the bump is 0 there) and alone would keep its S;
  // one white pixel brings the clamp, which lifts it to 0.01, above black.
  for (const bool white : {false, true}) {
    TmatrixHSV p = Flat(6, 5, 0.0f, 0.5f);
    p(1, 1).V = -3.0f;
    p(2, 1).V = 0.0005f;
    if (white) p(4, 3).V = 255.0f;
    TMatrix blur;
    RecordingHost host;
    HdrTonePass(p, 1.5f, blur, host);
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x) {
        if (white && x == 4 && y == 3) continue;
        EXPECT_EQ(p(x, y).V, white ? 0.01f : x == 1 && y == 1 ? -3.0f : x == 2 && y == 1 ? 0.0005f : 0.0f)
            << x << "," << y;
        EXPECT_EQ(p(x, y).S, white ? 0.55f : 0.5f) << x << "," << y;
      }
    if (white) {
      EXPECT_EQ(p(4, 3).V, 254.99f);
    }
  }
}

TEST(HdrTonePass, ManyDistinctValuesComeOutTheSameWithTheWideLanesOnAndOff) {
  std::mt19937 rng(99);
  for (const auto& [w, h] : {std::pair{7, 5}, {301, 43}}) {
    const TmatrixHSV input = ManyDistinctValues(w, h, rng);
    TmatrixHSV planes[2] = {input, input};
    TMatrix blurs[2];
    for (int wide = 0; wide < 2; ++wide) {
      const ScopedSetting<bool> lanes(WideFilterRowsAllowed(), wide == 1);
      EngineHost host;
      HdrTonePass(planes[wide], 1.8f, blurs[wide], host);
    }
    long mismatches = 0;
    for (std::size_t i = 0; i < input.Size(); ++i) {
      const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
      const THsvF &a = planes[0].Data()[i], &b = planes[1].Data()[i];
      if ((bits(a.V) != bits(b.V) || bits(a.S) != bits(b.S) || bits(blurs[0].Data()[i]) != bits(blurs[1].Data()[i])) &&
          ++mismatches <= 5)
        ADD_FAILURE() << w << "x" << h << " cell " << i << " of V " << input.Data()[i].V << ": V " << a.V << " / "
                      << b.V << ", S " << a.S << " / " << b.S << ", blur " << blurs[0].Data()[i] << " / "
                      << blurs[1].Data()[i];
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(HdrTonePass, ShowsItsProgressAndAlwaysEndsIt) {
  TmatrixHSV p = Flat(30, 20, 60);
  TMatrix blur;
  RecordingHost host;
  HdrTonePass(p, 1.0f, blur, host);
  EXPECT_EQ(host.caption, "HDR: ");
  EXPECT_EQ(host.maximum, 60);
  EXPECT_EQ(host.starts, 1);
  EXPECT_EQ(host.ends, 1);
  ASSERT_FALSE(host.steps.empty());
  for (std::size_t i = 1; i < host.steps.size(); ++i) EXPECT_GE(host.steps[i], host.steps[i - 1]);
  EXPECT_EQ(host.steps.back(), 60);
}

TEST(HdrTonePass, BrightSideOfAnEdgeGetsBrighterAndResultsStayInRange) {
  // A dark square on a mid background: the contrast is positive just outside
  // the square and negative inside it. The smoothing is a normalised
  // convolution limited to 0..255, so only the positive side survives it.
  TmatrixHSV p = Flat(40, 40, 90, 0.4f);
  for (int y = 15; y < 25; ++y)
    for (int x = 15; x < 25; ++x) p(x, y).V = 30;
  const TmatrixHSV before = p;
  TMatrix blur;
  RecordingHost host;
  HdrTonePass(p, 1.8f, blur, host);
  EXPECT_GT(blur(13, 20), 0.0f);
  EXPECT_GT(p(13, 20).V, before(13, 20).V);
  EXPECT_EQ(blur(16, 20), 0.0f);
  EXPECT_EQ(p(16, 20).V, before(16, 20).V);
  for (std::size_t i = 0; i < p.Size(); ++i) {
    EXPECT_TRUE(std::isfinite(p.Data()[i].V));
    EXPECT_LT(p.Data()[i].V, 255.0f);
    EXPECT_LE(p.Data()[i].S, 1.0f);
  }
}

}  // namespace
}  // namespace plenvu
