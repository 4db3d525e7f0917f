#pragma once

#include <utility>

namespace plenvu {

// Runs its function when the scope ends, however it ends: the window's flags,
// locks and cursors go back on exceptions too.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace plenvu
