#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/bitmap32.h"
#include "engine/geometry/geometry_context.h"
#include "engine/geometry/geometry_target.h"
#include "engine/geometry/interior_blend.h"

namespace plenvu {

// One thread's share of the overshoot record. Max and min merge in any order,
// so a parallel loop records exactly what a serial one would.
struct OvershootAccumulator {
  int Left = INT_MIN, Top = INT_MIN, Right = INT_MAX, Bottom = INT_MAX;

  void Merge(const OvershootAccumulator& o) {
    Left = std::max(Left, o.Left);
    Top = std::max(Top, o.Top);
    Right = std::min(Right, o.Right);
    Bottom = std::min(Bottom, o.Bottom);
  }
  void MergeInto(OvershootRect& r) const {
    r.Left = std::max(r.Left, Left);
    r.Top = std::max(r.Top, Top);
    r.Right = std::min(r.Right, Right);
    r.Bottom = std::min(r.Bottom, Bottom);
  }
};

// Reads a bitmap at real positions, folding positions outside it back in by
// mirroring at the edges. Prepared once per operation; the call is the inner
// loop of every geometric step.
class MirrorSampler {
 public:
  MirrorSampler(const SourceView& source, const GeometryContext& ctx)
      : bits_(source.bits),
        stride_(source.width),
        firstRow_(source.firstRow),
        w_(source.width),
        h_(source.height),
        wLast_(source.width - 1),
        hLast_(source.height - 1),
        wMax256_((source.width - 1) * 256),
        hMax256_((source.height - 1) * 256),
        sinLeft_(ctx.FillSinLeft),
        sinRight_(ctx.FillSinRight),
        full_(ctx.FFullResolution),
        wide_(InteriorBlendAvailable() && w_ >= 2 && h_ >= 2) {}

  int Height() const { return int(h_); }

  // Only at full resolution: the rows a sample at (x, y) reads: lo..hi, or lo > hi
  // for none. The same folding and quantising as the sample itself.
  void RowsRead(double x, double y, int& lo, int& hi) const {
    lo = 1, hi = 0;
    if (x < 0) { y -= x * sinLeft_; x = -x; }
    if (x > wLast_) { y -= (wLast_ - x) * sinRight_; x = 2.0 * wLast_ - x; }
    if (y < 0) y = -y;
    if (y > hLast_) y = 2.0 * hLast_ - y;
    int xi, yi;
    if (!Quantise(x, y, xi, yi)) return;
    lo = yi >> 8;
    hi = lo + ((yi & 255) ? 1 : 0);
  }

  // Samples count positions into out. Runs of them that lie well inside the
  // picture go through the four-at-a-time blend, which gives what the
  // one-position call gives; the rest, near and beyond the edges, go
  // through that call.
  void SampleSpan(const double* xs, const double* ys, Color32* out, int count, OvershootAccumulator& acc) const {
    const InteriorBlendSource interior{bits_, stride_, firstRow_, wLast_, hLast_, wMax256_, hMax256_};
    int i = 0;
    while (i < count) {
      if (wide_) i += BlendInteriorRun(interior, xs + i, ys + i, out + i, count - i);
      for (const int stop = std::min(count, i + 4); i < stop; ++i) out[i] = (*this)(xs[i], ys[i], acc);
    }
  }

  Color32 operator()(double x, double y, OvershootAccumulator& acc) const {
    if (full_) {
      if (x < 0) { y -= x * sinLeft_; x = -x; }
      if (x > wLast_) { y -= (wLast_ - x) * sinRight_; x = 2.0 * wLast_ - x; }
      if (y < 0) y = -y;
      if (y > hLast_) y = 2.0 * hLast_ - y;
      int xi, yi;
      return Quantise(x, y, xi, yi) ? Blend(xi, yi) : 0;
    }
    // The preview rules differ on purpose: thresholds one pixel looser (a thin
    // unmirrored seam shows where the picture ends), the right edge mirrored
    // about W but the bottom about H - 1, and each fold recorded for the
    // automatic crop.
    bool fromLeft = false, fromRight = false, fromTop = false, fromBottom = false;
    double leftX = 0, topY = 0;
    if (x < -1) { y -= x * sinLeft_; x = -x; fromLeft = true; leftX = x; }
    if (x > w_) { y -= (w_ - x) * sinRight_; x = 2.0 * w_ - x; fromRight = true; }
    if (y < -1) { y = -y; fromTop = true; topY = y; }
    if (y > h_) { y = 2.0 * hLast_ - y; fromBottom = true; }
    int xi, yi;
    if (!Quantise(x, y, xi, yi)) return 0;
    // Only samples that land inside count, so the crop built from the record
    // stays within the picture. x and y are in range here, so int() is safe.
    if (fromLeft && leftX <= wLast_) acc.Left = std::max(acc.Left, int(leftX));
    if (fromRight) acc.Right = std::min(acc.Right, int(x));
    if (fromTop && topY <= hLast_) acc.Top = std::max(acc.Top, int(topY));
    if (fromBottom) acc.Bottom = std::min(acc.Bottom, int(y));
    return Blend(xi, yi);
  }

 private:
  // Round half to even, as std::nearbyint in the default mode, without its
  // library call. |v| is far below 2^31 here, which the range test guarantees.
  static int RoundHalfEven(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return int((v + 0x1.8p52) - 0x1.8p52);
#endif
  }

  // To 1/256 pixel. False outside the picture; non-finite and huge positions
  // fail the first test and never reach the integer conversion.
  bool Quantise(double x, double y, int& xi, int& yi) const {
    if (!(x >= -1.0 && x <= w_ && y >= -1.0 && y <= h_)) return false;
    xi = RoundHalfEven(x * 256.0);
    yi = RoundHalfEven(y * 256.0);
    return xi >= 0 && xi <= wMax256_ && yi >= 0 && yi <= hMax256_;
  }

  // Bilinear blend of the four neighbours by the 8-bit fractions, all four
  // channels at once: sum of p * wx * wy over 65536, rounded half to even. On
  // the last column or row the fraction across it is 0, so nothing outside is
  // read.
  Color32 Blend(int xi, int yi) const {
    const int x0 = xi >> 8, y0 = yi >> 8;
    const unsigned fx = unsigned(xi) & 255u, fy = unsigned(yi) & 255u;
    const Color32* row0 = bits_ + std::size_t(y0 - firstRow_) * stride_ + x0;
    if ((fx | fy) == 0) return row0[0];
    const Color32* row1 = fy ? row0 + stride_ : row0;
    const int dx = fx ? 1 : 0;
#if defined(__SSE2__)
    // Down the two columns with 16-bit pairs (row 0, row 1) and one
    // multiply-add, then across them in float: every partial sum is an integer
    // below 2^24, so the float sums are exact and the conversion rounds half
    // to even.
    const __m128i zero = _mm_setzero_si128();
    const auto column = [&](int offset) {
      const __m128i pairs = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(row0[offset])),
                                              _mm_cvtsi32_si128(int(row1[offset])));
      const __m128i wy = _mm_set1_epi32(int((fy << 16) | (256u - fy)));
      return _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), wy));
    };
    const __m128 sum = _mm_add_ps(_mm_mul_ps(column(0), _mm_set1_ps(float(256u - fx))),
                                  _mm_mul_ps(column(dx), _mm_set1_ps(float(fx))));
    __m128i v = _mm_cvtps_epi32(_mm_mul_ps(sum, _mm_set1_ps(1.0f / 65536.0f)));
    v = _mm_packs_epi32(v, v);
    return Color32(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
#else
    const unsigned w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
    const unsigned w01 = (256 - fx) * fy, w11 = fx * fy;
    const Color32 p00 = row0[0], p10 = row0[dx], p01 = row1[0], p11 = row1[dx];
    Color32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const unsigned v = ((p00 >> shift) & 255u) * w00 + ((p10 >> shift) & 255u) * w10 +
                         ((p01 >> shift) & 255u) * w01 + ((p11 >> shift) & 255u) * w11;
      out |= Color32((v + 32767u + ((v >> 16) & 1u)) >> 16) << shift;
    }
    return out;
#endif
  }

  const Color32* bits_;
  int stride_;
  int firstRow_;
  double w_, h_, wLast_, hLast_;
  int wMax256_, hMax256_;
  double sinLeft_, sinRight_;
  bool full_;
  bool wide_;
};

// Width of the column strips ForEachSpanMirrored hands out: no span is longer.
inline constexpr int kMirroredSpanColumns = 512;

// One sample, recording its overshoot straight into the context (preview).
Color32 SampleMirrored(GeometryContext& ctx, const Bitmap32& source, double x, double y);

// Runs span(y, xBegin, xEnd, accumulator) over the whole picture in blocks of
// rows and columns, so that the source lines a tilted map reads stay in cache
// from one row to the next. Bands of rows are handed out to threads as they
// come free, which keeps a busy desktop from stalling the whole pass; what the threads recorded
// is merged into the context's overshoot rectangle (preview only). Small
// pictures stay on one thread: waking the team costs more than it saves.
// Does nothing: for a loop with no work after a block of rows.
struct NoRowsDone {
  void operator()(int, int) const {}
};

template <class SpanFn, class RowsDoneFn = NoRowsDone>
void ForEachSpanMirrored(GeometryContext& ctx, int width, int yBegin, int yEnd, SpanFn&& span,
                         RowsDoneFn&& rowsDone = {}) {
  constexpr int kBandRows = 16, kStripColumns = kMirroredSpanColumns;
  const int bands = (yEnd - yBegin + kBandRows - 1) / kBandRows;
  OvershootAccumulator total;
  const bool parallel = std::int64_t(width) * (yEnd - yBegin) >= 32768;
#pragma omp parallel if (parallel)
  {
    OvershootAccumulator local;
#pragma omp for schedule(dynamic, 1)
    for (int band = 0; band < bands; ++band) {
      const int y0 = yBegin + band * kBandRows, y1 = std::min(yEnd, y0 + kBandRows);
      for (int x0 = 0; x0 < width; x0 += kStripColumns) {
        const int x1 = std::min(width, x0 + kStripColumns);
        for (int y = y0; y < y1; ++y) span(y, x0, x1, local);
      }
      rowsDone(y0, y1);  // on this thread, while the rows are still in its cache
    }
#pragma omp critical(plenvu_overshoot_merge)
    total.Merge(local);
  }
  if (!ctx.FFullResolution) total.MergeInto(ctx.FOvershootRect);
}

template <class SpanFn>
void ForEachSpanMirrored(GeometryContext& ctx, int width, int height, SpanFn&& span) {
  ForEachSpanMirrored(ctx, width, 0, height, span);
}

// ForEachSpanMirrored for maps that only say where each pixel reads:
// position(y, x0, x1, xs, ys) fills the source positions of row y's columns
// x0..x1-1, which the sampler then reads as one span into the target's row.
// rowsDone(y0, y1), when given, is called for each block of finished rows on
// the thread that made them.
template <class PositionFn, class RowsDoneFn = NoRowsDone>
void ForEachPositionSpan(GeometryContext& ctx, const MirrorSampler& sample, const RowTarget& target,
                         PositionFn&& position, RowsDoneFn&& rowsDone = {}) {
  ForEachSpanMirrored(
      ctx, target.width, target.y0, target.y1,
      [&](int y, int x0, int x1, OvershootAccumulator& acc) {
        double xs[kMirroredSpanColumns], ys[kMirroredSpanColumns];
        position(y, x0, x1, xs, ys);
        sample.SampleSpan(xs, ys, target.Row(y) + x0, x1 - x0, acc);
      },
      rowsDone);
}

// A geometric step prepared once: where each pixel of a row reads, and the
// sampler that reads there. The source stays where it is while in use.
struct PreparedStep {
  GeometryContext* ctx;
  MirrorSampler sample;
  std::function<void(int y, int x0, int x1, double* xs, double* ys)> position;

  // Writes the target's rows of the step's result.
  void operator()(const RowTarget& target) const { ForEachPositionSpan(*ctx, sample, target, position); }
  // The same, calling rowsDone(y0, y1) on the thread that wrote each block
  // of rows, right after it wrote them.
  void operator()(const RowTarget& target, const std::function<void(int y0, int y1)>& rowsDone) const {
    ForEachPositionSpan(*ctx, sample, target, position, rowsDone);
  }
  // At full resolution: rows lo..hi of the source hold every one that rows
  // y0..y1-1 of a width-wide result read (lo > hi: they read none).
  void RowsRead(int width, int y0, int y1, int& lo, int& hi) const;
  // The same step reading the same picture from elsewhere: from a band of
  // rows that holds the ones it reads.
  PreparedStep ReadingFrom(const SourceView& source) const {
    PreparedStep p = *this;
    p.sample = MirrorSampler(source, *ctx);
    return p;
  }
};

}  // namespace plenvu
