#pragma once

#include <cstddef>

namespace plenvu::test {

// While it lives, counts the allocations through operator new of at least
// `threshold` bytes, on every thread, and with `fail_after` >= 0 makes every
// such allocation after the first `fail_after` throw std::bad_alloc, as a
// machine short of memory would; with `failures` >= 0 only that many of them
// fail, as when other programs give memory back meanwhile. One probe at a time.
class AllocationProbe {
 public:
  explicit AllocationProbe(std::size_t threshold, long fail_after = -1, long failures = -1);
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  long Counted() const;  // failed ones included
  long Failed() const;
};

}  // namespace plenvu::test
