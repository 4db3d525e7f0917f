#pragma once

namespace plenvu {

// Qt paints with the widest vector registers the processor has (AVX-512 on
// some), and leaves their upper halves marked in use on the window's thread.
// Until that mark is cleared, every SSE instruction there pays for it: the
// maths library's pow, exp and log10 run ten times slower, and with a static
// schedule the whole team waits for the window's thread. The engine clears
// it where the window's thread enters it and after each call back into the
// window that more work follows (progress, step captions).
inline void ClearUpperVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool avx = __builtin_cpu_supports("avx");
  // The clobbers tell the compiler that no vector value survives here, so that
  // code built with AVX never keeps a 256-bit value across the instruction.
  if (avx)
    asm volatile("vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                 "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

}  // namespace plenvu
