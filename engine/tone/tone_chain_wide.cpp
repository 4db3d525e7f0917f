#include "engine/tone/tone_chain_wide.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/hsv_lanes.h"
#include "engine/tone/source_pixel.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define PLENVU_WIDE_CHAIN 1
#include <immintrin.h>
#endif

namespace plenvu {

bool WideSourceFits(const SourcePlan& plan) {
  if (plan.beyondWhiteBalance || plan.shadowLift > 0.0f) return false;
  for (const auto& table : plan.mid)
    for (float v : table)
      if (!(v >= 0.0f && v <= 255.0f) || std::signbit(v)) return false;
  if (plan.whiteBalance)
    for (float g : {plan.wbR, plan.wbG, plan.wbB})
      if (!(g >= 0.0f && std::isfinite(g)) || std::signbit(g)) return false;
  return WideChainAvailable();
}

WideChainTables WideSourceTables(const SourcePlan& plan) {
  WideChainTables t;
  for (int ch = 0; ch < 3; ++ch) {
    const std::array<float, 256>& mid = plan.mid[ch];
    t.mid[ch] = nullptr;
    for (int c = 0; c < 256; ++c)
      if (mid[c] != float(c)) t.mid[ch] = mid.data();
  }
  t.whiteBalance = plan.whiteBalance;
  t.respectSky = plan.respectSky;
  t.wbGain[0] = plan.wbR;
  t.wbGain[1] = plan.wbG;
  t.wbGain[2] = plan.wbB;
  return t;
}

#if PLENVU_WIDE_CHAIN

bool WideChainAvailable() { return __builtin_cpu_supports("avx2"); }

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

// Adding and removing 2^52 rounds a non-negative double half to even.
inline __m256d RoundNonNegative(__m256d x) {
  const __m256d shift = _mm256_set1_pd(4503599627370496.0);
  return _mm256_sub_pd(_mm256_add_pd(x, shift), shift);
}

// ToneTableIndex of four doubles.
inline __m128i ToneTableIndex4(__m256d x) {
  __m256d r = _mm256_and_pd(RoundNonNegative(x), _mm256_cmp_pd(x, _mm256_set1_pd(0.5), _CMP_GT_OQ));
  r = _mm256_blendv_pd(r, _mm256_set1_pd(1020.0), _mm256_cmp_pd(x, _mm256_set1_pd(1019.5), _CMP_GE_OQ));
  return _mm256_cvttpd_epi32(r);
}

// RoundedValueIndex of four floats: round(v) * 4 within the table.
inline __m128i RoundedValueIndex4(__m128 v) {
  const __m256d d = _mm256_cvtps_pd(v);
  __m256d r = _mm256_and_pd(RoundNonNegative(d), _mm256_cmp_pd(d, _mm256_set1_pd(0.5), _CMP_GT_OQ));
  r = _mm256_blendv_pd(r, _mm256_set1_pd(255.0), _mm256_cmp_pd(d, _mm256_set1_pd(254.5), _CMP_GT_OQ));
  return _mm_slli_epi32(_mm256_cvttpd_epi32(r), 2);
}

// Four table entries by four indices. Plain loads: the gather instruction is
// slow on processors patched against gather data sampling.
inline __m128 Lookup4(const float* table, __m128i index) {
  alignas(16) int i[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
  return _mm_setr_ps(table[i[0]], table[i[1]], table[i[2]], table[i[3]]);
}

// A mask of four doubles as a mask of four floats (blends read the sign bit).
inline __m128 Narrow(__m256d mask) { return _mm256_cvtpd_ps(mask); }

inline __m128 Select(__m128 a, __m128 b, __m128 takeB) { return _mm_blendv_ps(a, b, takeB); }

// ClampToByte of four floats.
inline __m128i Bytes4(__m128 c) {
  const __m256d d = _mm256_cvtps_pd(c);
  const __m256d v = _mm256_and_pd(_mm256_min_pd(d, _mm256_set1_pd(255.0)),
                                  _mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_GT_OQ));
  return _mm256_cvttpd_epi32(RoundNonNegative(v));
}

// HsvToRgb and the render's byte limits of four pixels, opaque. Hues must be
// -1 (or below 0) or in [0, 1): the sector is then the truncation.
inline __m128i HsvToColour4(__m128 hue, __m128 s2, __m128 v2) {
  const __m256d v = _mm256_cvtps_pd(v2), s = _mm256_cvtps_pd(s2);
  const __m256d hh = _mm256_mul_pd(_mm256_set1_pd(6.0), _mm256_cvtps_pd(hue));
  const __m128i sector = _mm256_cvttpd_epi32(hh);
  const __m256d f = _mm256_sub_pd(hh, _mm256_cvtepi32_pd(sector));
  const __m256d one = _mm256_set1_pd(1.0);
  const __m128 p = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(one, s), v));
  const __m128 q = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(s, f)), v));
  const __m128 tt = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(_mm256_sub_pd(one, f), s)), v));
  auto is = [&](int k) { return _mm_castsi128_ps(_mm_cmpeq_epi32(sector, _mm_set1_epi32(k))); };
  const __m128 e0 = is(0), e1 = is(1), e2 = is(2), e3 = is(3), e4 = is(4), e5 = is(5);
  // (R, G, B) of each sector from (V, p, q, t), as HsvToRgb's pick table has them.
  __m128 R = Select(Select(Select(v2, q, e1), p, _mm_or_ps(e2, e3)), tt, e4);
  __m128 G = Select(Select(Select(p, tt, e0), v2, _mm_or_ps(e1, e2)), q, e3);
  __m128 B = Select(Select(Select(p, tt, e2), v2, _mm_or_ps(e3, e4)), q, e5);
  const __m128 greyHue = _mm_cmplt_ps(hue, _mm_setzero_ps());
  R = Select(R, v2, greyHue);
  G = Select(G, v2, greyHue);
  B = Select(B, v2, greyHue);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(Bytes4(R), 16), _mm_slli_epi32(Bytes4(G), 8)),
                      _mm_or_si128(Bytes4(B), _mm_set1_epi32(int(0xFF000000u))));
}

// Limit255 of four doubles: NaN to 0.
inline __m256d Limit255x4(__m256d v) {
  const __m256d kept = _mm256_and_pd(v, _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_GE_OQ));
  return _mm256_blendv_pd(kept, _mm256_set1_pd(255.0), _mm256_cmp_pd(v, _mm256_set1_pd(255.0), _CMP_GT_OQ));
}

// WhiteBalanceChannel of four pixels, in doubles as it computes.
inline __m128 WhiteBalance4(__m128 p0, __m128 p1, __m128 p2, float gain, bool respectSky, __m128 value) {
  __m256d g = _mm256_set1_pd(double(gain));
  if (respectSky) {
    const __m256d a = _mm256_cvtps_pd(p0), b = _mm256_cvtps_pd(p1), c = _mm256_cvtps_pd(p2);
    const __m256d bc = _mm256_add_pd(b, c);
    const __m256d sky =
        _mm256_and_pd(_mm256_cmp_pd(_mm256_add_pd(_mm256_add_pd(a, b), c), _mm256_set1_pd(255.0), _CMP_GT_OQ),
                      _mm256_cmp_pd(_mm256_div_pd(bc, _mm256_set1_pd(2.0)), a, _CMP_LT_OQ));
    const __m256d q = _mm256_div_pd(bc, _mm256_mul_pd(_mm256_set1_pd(2.0), a));
    const __m256d q2 = _mm256_mul_pd(q, q);
    const __m256d k = _mm256_mul_pd(_mm256_mul_pd(q2, q2), q);
    const __m256d one = _mm256_set1_pd(1.0);
    g = _mm256_blendv_pd(g, _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(g, one), k), one), sky);
  }
  return _mm256_cvtpd_ps(Limit255x4(_mm256_mul_pd(_mm256_cvtps_pd(value), g)));
}

// ClampIntoValueRange(v, 255) of four: v >= 0.01 ? min(v, 254.99) : 0.01,
// NaN to 0.01.
inline __m128 ClampIntoValueRange4(__m128 v) {
  const __m128 lo = _mm_set1_ps(0.01f), hi = _mm_set1_ps(float(255.0 - 0.01));
  return Select(lo, _mm_min_ps(v, hi), _mm_cmpge_ps(v, lo));
}

// ValueBySaturation of four pixels, in doubles as it computes.
inline __m128 ValueBySaturation4(const WideChainTables& t, __m128 s, __m128 v) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d gain = _mm256_add_pd(
      _mm256_mul_pd(_mm256_sub_pd(one, _mm256_cvtps_pd(s)), _mm256_set1_pd(t.valueBySaturationFactor)), one);
  return _mm256_cvtpd_ps(_mm256_mul_pd(gain, _mm256_cvtps_pd(v)));
}

// Four pixels through the source stage: their HSV.
struct SourceHsv4 {
  __m128 hue, saturation, value;
};

inline SourceHsv4 SourceFour(const WideChainTables& t, const Color32* in) {
  const __m128i byteMask = _mm_set1_epi32(255);
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  // The source stage: mid-point tables, then RgbToHsv in doubles.
  // A channel without its mid-point curve is the byte itself, which the
  // conversion gives exactly.
  const auto channel = [&](const float* mid, __m128i bytes) {
    return mid ? Lookup4(mid, bytes) : _mm_cvtepi32_ps(bytes);
  };
  __m128 rf = channel(t.mid[0], _mm_and_si128(_mm_srli_epi32(c, 16), byteMask));
  __m128 gf = channel(t.mid[1], _mm_and_si128(_mm_srli_epi32(c, 8), byteMask));
  __m128 bf = channel(t.mid[2], _mm_and_si128(c, byteMask));
  // R, then G, then B, each judged by the channels as they stand then.
  if (t.whiteBalance) {
    rf = WhiteBalance4(bf, gf, rf, t.wbGain[0], t.respectSky, rf);
    gf = WhiteBalance4(bf, gf, rf, t.wbGain[1], t.respectSky, gf);
    bf = WhiteBalance4(bf, gf, rf, t.wbGain[2], t.respectSky, bf);
  }
  const __m256d r = _mm256_cvtps_pd(rf), g = _mm256_cvtps_pd(gf), b = _mm256_cvtps_pd(bf);
  const __m256d greenLargest0 = _mm256_cmp_pd(g, r, _CMP_GT_OQ);
  const __m256d mx0 = _mm256_blendv_pd(r, g, greenLargest0);
  const __m256d blueLargest = _mm256_cmp_pd(b, mx0, _CMP_GT_OQ);
  const __m256d mx = _mm256_blendv_pd(mx0, b, blueLargest);
  const __m256d greenLargest = _mm256_andnot_pd(blueLargest, greenLargest0);
  const __m256d mn0 = _mm256_blendv_pd(r, g, _mm256_cmp_pd(g, r, _CMP_LT_OQ));
  const __m256d mn = _mm256_blendv_pd(mn0, b, _mm256_cmp_pd(b, mn0, _CMP_LT_OQ));
  const __m256d delta = _mm256_sub_pd(mx, mn);
  const __m256d numerator =
      _mm256_blendv_pd(_mm256_blendv_pd(_mm256_sub_pd(g, b), _mm256_sub_pd(b, r), greenLargest),
                       _mm256_sub_pd(r, g), blueLargest);
  const __m256d quotient = _mm256_div_pd(numerator, delta);
  const __m256d offset = _mm256_blendv_pd(_mm256_set1_pd(2.0), _mm256_set1_pd(4.0), blueLargest);
  __m256d h = _mm256_blendv_pd(quotient, _mm256_add_pd(quotient, offset), _mm256_or_pd(greenLargest, blueLargest));
  h = _mm256_div_pd(h, _mm256_set1_pd(6.0));
  h = _mm256_blendv_pd(h, _mm256_add_pd(h, _mm256_set1_pd(1.0)), _mm256_cmp_pd(h, _mm256_setzero_pd(), _CMP_LT_OQ));
  __m128 hue = _mm256_cvtpd_ps(h);
  hue = _mm_andnot_ps(_mm_cmpge_ps(hue, _mm_set1_ps(1.0f)), hue);
  const __m128 grey = Narrow(_mm256_cmp_pd(delta, _mm256_setzero_pd(), _CMP_EQ_OQ));
  hue = Select(hue, _mm_set1_ps(-1.0f), grey);
  const __m128 sat = _mm_andnot_ps(grey, _mm256_cvtpd_ps(_mm256_div_pd(delta, mx)));
  return {hue, sat, _mm256_cvtpd_ps(mx)};
}

// Four pixels through the source stage, the tables and the value effect:
// the source V and its table index for the tally, and the mapped pixels.
struct Mapped {
  __m128 hue, saturation, value;  // mapped
  __m128 sourceValue;
  __m128i valueIndex;
};

inline Mapped MapFour(const WideChainTables& t, const Color32* in) {
  const SourceHsv4 source = SourceFour(t, in);
  const __m128 hue = source.hue, sat = source.saturation, val = source.value;

  // The tone tables.
  const __m128i valueIndex = ToneTableIndex4(_mm256_mul_pd(_mm256_cvtps_pd(val), _mm256_set1_pd(4.0)));
  const __m128 s2 =
      Lookup4(t.saturation, ToneTableIndex4(_mm256_mul_pd(_mm256_cvtps_pd(sat), _mm256_set1_pd(1020.0))));
  __m128 v2 = Lookup4(t.value, valueIndex);
  if (t.valueBySaturation) v2 = ValueBySaturation4(t, s2, v2);
  return {hue, s2, v2, val, valueIndex};
}

// Four pixels through the chain; their V and its table index for the tally.
struct Four {
  __m128i colour;
  __m128 value;
  __m128i valueIndex;
};

inline Four ChainFour(const WideChainTables& t, const Color32* in) {
  const Mapped m = MapFour(t, in);
  __m128 v2 = m.value;
  if (t.clampValue) v2 = ClampIntoValueRange4(v2);
  if (t.equalization) v2 = Lookup4(t.equalization, RoundedValueIndex4(v2));
  if (t.logCorrection) v2 = Lookup4(t.logCorrection, RoundedValueIndex4(v2));

  const __m128i colour = HsvToColour4(m.hue, m.saturation, v2);
  return {colour, m.sourceValue, m.valueIndex};
}

// The four lanes of a row's largest V merged into `top`, lane by lane as
// std::max(top, v) merges them one by one.
inline void MergeTop(__m128 lanes, float& top) {
  alignas(16) float each[4];
  _mm_store_ps(each, lanes);
  for (float v : each) top = std::max(top, v);
}

// A row's share of the tally, four lanes at a time: max and min lane by
// lane as SourceTally::Add merges them, then the lanes into the tally.
struct LaneTally {
  __m128 maxV, minV;
  explicit LaneTally(const SourceTally& t) : maxV(_mm_set1_ps(t.maxV)), minV(_mm_set1_ps(t.minV)) {}
  void Add(__m128 value, __m128i valueIndex, SourceTally& t) {
    maxV = _mm_max_ps(value, maxV);  // std::max(max, v) lane by lane
    minV = _mm_min_ps(value, minV);
    alignas(16) int bins[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(bins), valueIndex);
    for (int i : bins) ++t.bins[i];
  }
  void MergeInto(SourceTally& t) const {
    alignas(16) float maxLanes[4], minLanes[4];
    _mm_store_ps(maxLanes, maxV);
    _mm_store_ps(minLanes, minV);
    for (int i = 0; i < 4; ++i) {
      t.maxV = std::max(t.maxV, maxLanes[i]);
      t.minV = std::min(t.minV, minLanes[i]);
    }
  }
};

}  // namespace

int WideChainRow(const WideChainTables& t, const Color32* in, Color32* out, int count, SourceTally* tally) {
  const int done = count - count % 4;
  LaneTally lanes(tally ? *tally : SourceTally());
  auto store = [&](const Four& f, int x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), f.colour);
    if (tally) lanes.Add(f.value, f.valueIndex, *tally);
  };
  // Two groups at a time: each is one long chain of dependent steps, and
  // the processor overlaps two better than it overlaps loop turns.
  int x = 0;
  for (; x + 8 <= done; x += 8) {
    const Four a = ChainFour(t, in + x), b = ChainFour(t, in + x + 4);
    store(a, x);
    store(b, x + 4);
  }
  for (; x < done; x += 4) store(ChainFour(t, in + x), x);
  if (tally) lanes.MergeInto(*tally);
  return done;
}

int WideSourceRow(const WideChainTables& t, const Color32* in, THsvF* out, int count, SourceTally& tally) {
  const int done = count - count % 4;
  LaneTally lanes(tally);
  for (int x = 0; x < done; x += 4) {
    const SourceHsv4 p = SourceFour(t, in + x);
    lanes.Add(p.value, ToneTableIndex4(_mm256_mul_pd(_mm256_cvtps_pd(p.value), _mm256_set1_pd(4.0))), tally);
    StoreHsv4(out + x, {p.hue, p.saturation, p.value});
  }
  lanes.MergeInto(tally);
  return done;
}

int WideSourceRow(const WideChainTables& t, const Color32* in, THsvF* out, int count) {
  const int done = count - count % 4;
  for (int x = 0; x < done; x += 4) {
    const SourceHsv4 p = SourceFour(t, in + x);
    StoreHsv4(out + x, {p.hue, p.saturation, p.value});
  }
  return done;
}

int WideChainTopRow(const WideChainTables& t, const Color32* in, int count, float& top) {
  const int done = count - count % 4;
  __m128 lanes = _mm_set1_ps(top);
  for (int x = 0; x < done; x += 4) lanes = _mm_max_ps(MapFour(t, in + x).value, lanes);
  MergeTop(lanes, top);
  return done;
}

int WideMapRow(const WideChainTables& t, const THsvF* in, THsvF* out, int count, float& top) {
  const int done = count - count % 4;
  __m128 lanes = _mm_set1_ps(top);
  for (int x = 0; x < done; x += 4) {
    const HsvLanes p = LoadHsv4(in + x);
    const __m128 sat = p.s, val = p.v;
    const __m128 s2 =
        Lookup4(t.saturation, ToneTableIndex4(_mm256_mul_pd(_mm256_cvtps_pd(sat), _mm256_set1_pd(1020.0))));
    __m128 v2 = Lookup4(t.value, ToneTableIndex4(_mm256_mul_pd(_mm256_cvtps_pd(val), _mm256_set1_pd(4.0))));
    if (t.valueBySaturation) v2 = ValueBySaturation4(t, s2, v2);
    lanes = _mm_max_ps(v2, lanes);
    if (!out) continue;
    if (t.clampValue) v2 = ClampIntoValueRange4(v2);
    StoreHsv4(out + x, {p.h, s2, v2});
  }
  MergeTop(lanes, top);
  return done;
}

int WideRenderRow(const THsvF* in, Color32* out, int count) {
  const int done = count - count % 4;
  for (int x = 0; x < done; x += 4) {
    const THsvF* p = in + x;
    const HsvLanes lanes = LoadHsv4(p);
    const __m128 hue = lanes.h;
    // A hue of 1 or more, or none, takes HsvToRgb's own way.
    if (_mm_movemask_ps(_mm_cmplt_ps(hue, _mm_set1_ps(1.0f))) != 0xF) {
      for (int i = 0; i < 4; ++i) {
        float c[3];
        HsvToRgb(p[i].H, p[i].S, p[i].V, c[0], c[1], c[2]);
        out[x + i] = MakeColor32(ClampToByte(c[0]), ClampToByte(c[1]), ClampToByte(c[2]));
      }
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), HsvToColour4(hue, lanes.s, lanes.v));
  }
  return done;
}

#pragma GCC pop_options

#else

bool WideChainAvailable() { return false; }
int WideChainRow(const WideChainTables&, const Color32*, Color32*, int, SourceTally*) { return 0; }
int WideSourceRow(const WideChainTables&, const Color32*, THsvF*, int) { return 0; }
int WideChainTopRow(const WideChainTables&, const Color32*, int, float&) { return 0; }
int WideMapRow(const WideChainTables&, const THsvF*, THsvF*, int, float&) { return 0; }
int WideRenderRow(const THsvF*, Color32*, int) { return 0; }
int WideSourceRow(const WideChainTables&, const Color32*, THsvF*, int, SourceTally&) { return 0; }

#endif

}  // namespace plenvu
