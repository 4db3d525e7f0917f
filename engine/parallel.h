#pragma once

#include <omp.h>

#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace plenvu {

// Gives a large buffer back on a thread of its own: handing a full-size
// plane's pages back to the system takes a hundredth of a second that the
// caller need not wait for. Without a thread to be had it goes here.
template <class T>
void ReleaseAside(T& big) {
  T owned;
  std::swap(owned, big);
  try {
    std::thread([released = std::move(owned)] {}).detach();
  } catch (const std::system_error&) {
  }
}

// Below this many pixel operations a loop runs on one thread: starting the
// team costs more than it saves, and on a busy machine much more.
inline bool WorthThreads(std::int64_t work) { return work >= (std::int64_t(1) << 16); }

// Each thread's own working data for the next parallel region, made before
// the team starts: an exception cannot leave a parallel region (the program
// would end there), so memory that runs short must run short out here, where
// std::bad_alloc reaches the caller like any other failure.
template <class T>
class PerThread {
 public:
  template <class... Args>
  explicit PerThread(const Args&... args) {
    const int n = omp_get_max_threads();
    items_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) items_.emplace_back(args...);
  }
  // The calling thread's item, inside the region.
  T& Mine() { return items_[std::size_t(omp_get_thread_num())]; }
  // Every thread's item, after the region, in the order of the threads.
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (T& item : items_) fn(item);
  }

 private:
  std::vector<T> items_;
};

}  // namespace plenvu
