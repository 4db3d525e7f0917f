#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "vendor_controls/vnd_component.h"

namespace plenvu::vendor {

struct TimerEntry {
  int Id = 0;
  int IntervalMultiple = 1;  // fires on every this-many-th tick
  int RepeatCount = 0;       // 0: without end; otherwise disables itself after this many firings
  int Counter = 0;           // firings so far
  bool Enabled = true;
  std::function<void(TimerEntry&)> OnTimer;  // when empty, the pool's OnTimer is called
};

// One shared tick driving many timer entries. No system timer is armed here: the program adds no entries,
// so the tick would never run; Tick() is the step a timer message would take.
class TVNDTimerPool : public TVNDCustomComponent {
 public:
  static constexpr int DefaultMinInterval = 1000;  // ms

  explicit TVNDTimerPool(int minIntervalMs = DefaultMinInterval) : minInterval_(minIntervalMs) {}

  std::string About;
  std::function<void(int id, int counter)> OnTimer;

  int MinInterval() const { return minInterval_; }
  // The interval is a design-time setting: a change is taken only while loading or designing.
  void SetMinInterval(int ms, bool loadingOrDesigning);

  TimerEntry& Add(TimerEntry entry);
  std::size_t EntryCount() const { return entries_.size(); }
  bool TimerRunning() const;  // the shared timer runs only while an entry is enabled
  std::int32_t TickCount() const { return tick_; }
  void Tick();

 private:
  int minInterval_;
  std::deque<TimerEntry> entries_;  // stable addresses for the references Add hands out
  std::int32_t tick_ = 0;
  bool inTick_ = false;
};

}  // namespace plenvu::vendor
