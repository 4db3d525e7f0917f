#include "vendor_controls/startup/vnd_timer_pool.h"

#include <algorithm>
#include <limits>

#include "framework/scope_exit.h"

namespace plenvu::vendor {

void TVNDTimerPool::SetMinInterval(int ms, bool loadingOrDesigning) {
  if (loadingOrDesigning && ms > 0) minInterval_ = ms;
}

TimerEntry& TVNDTimerPool::Add(TimerEntry entry) {
  // A multiple below 1 would divide by zero on every tick.
  entry.IntervalMultiple = std::max(entry.IntervalMultiple, 1);
  return entries_.emplace_back(std::move(entry));
}

bool TVNDTimerPool::TimerRunning() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const TimerEntry& e) { return e.Enabled; });
}

void TVNDTimerPool::Tick() {
  if (inTick_) return;  // a tick arriving while one is processed is dropped
  inTick_ = true;
  const ScopeExit endTick([this] { inTick_ = false; });
  tick_ = tick_ == std::numeric_limits<std::int32_t>::max() ? 0 : tick_ + 1;
  // By index: a handler may add entries, which leaves deque iterators invalid but not the elements.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TimerEntry& entry = entries_[i];
    if (!entry.Enabled || tick_ % entry.IntervalMultiple != 0) continue;
    ++entry.Counter;
    if (entry.RepeatCount > 0 && entry.Counter >= entry.RepeatCount) entry.Enabled = false;
    if (entry.OnTimer)
      entry.OnTimer(entry);
    else if (OnTimer)
      OnTimer(entry.Id, entry.Counter);
  }
}

}  // namespace plenvu::vendor
