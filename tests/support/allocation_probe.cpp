/*
 * Implements AllocationProbe by replacing the global operator new and delete for the whole test
 * program: every allocation passes through Allocate, which counts requests at or above the current
 * threshold and can throw bad_alloc for a chosen range of them. The probe object only sets and
 * clears shared atomics, so one probe at a time governs every thread.
 */
#include "tests/support/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace plenvu::test {
namespace {

// Zero turns counting off; the constructor stores at least 1, so a probe asked for 0 counts every
// allocation of a byte or more.
std::atomic<std::size_t> g_threshold{0};  // 0: no probe
std::atomic<long> g_fail_after{-1};
std::atomic<long> g_failures{-1};
std::atomic<long> g_counted{0};
std::atomic<long> g_failed{0};

}  // namespace

AllocationProbe::AllocationProbe(std::size_t threshold, long fail_after, long failures) {
  g_counted = 0;
  g_failed = 0;
  g_fail_after = fail_after;
  g_failures = failures;
  g_threshold = threshold ? threshold : 1;
}

AllocationProbe::~AllocationProbe() { g_threshold = 0; }

long AllocationProbe::Counted() const { return g_counted; }
long AllocationProbe::Failed() const { return g_failed; }

namespace {

void* Allocate(std::size_t size) {
  const std::size_t threshold = g_threshold.load(std::memory_order_relaxed);
  if (threshold && size >= threshold) {
    const long before = g_counted.fetch_add(1);
    const long fail_after = g_fail_after.load();
    const long failures = g_failures.load();
    // The count before this call picks the window: with fail_after 2 and failures 3, the calls
    // numbered 2, 3 and 4 from zero throw; negative failures leaves every later one throwing.
    if (fail_after >= 0 && before >= fail_after && (failures < 0 || before < fail_after + failures)) {
      ++g_failed;
      throw std::bad_alloc();
    }
  }
  // malloc may return null for zero bytes, so one byte is asked for and new still returns a usable
  // pointer.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace
}  // namespace plenvu::test

// The replaceable allocation functions of the whole test program; the array
// and no-throw forms reach these through the library's own definitions.
void* operator new(std::size_t size) { return plenvu::test::Allocate(size); }
void* operator new[](std::size_t size) { return plenvu::test::Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
