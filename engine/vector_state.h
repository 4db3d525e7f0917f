#pragma once

namespace plenvu {

// Qt paints with the widest vector registers the processor has (AVX-512 on
// some), and leaves their upper halves marked in use on the window's thread.
// Until that mark is cleared, every SSE instruction there pays for it: the
// maths library's pow, exp and log10 run ten times slower, and with a static
// schedule the whole team waits for the window's thread. The engine clears
// it where the window's thread enters it and after each call back into the
// window (progress, histogram, read-outs).
inline void ClearUpperVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper");
#endif
}

}  // namespace plenvu
