#include "framework/notify_event.h"

#include <memory>
#include <vector>

#include "framework/dialogs/message_dialog.h"
#include "framework/scope_exit.h"
#include "framework/settings/debug_log.h"

namespace plenvu {

void ReportEventFailure(const char* what) noexcept {
  static bool showing = false;
  const char* text = what && *what ? what : "Nieoczekiwany błąd programu";
  if (showing) {
    DebugLogWrite(text);
    return;
  }
  showing = true;
  try {
    ScopeExit shown([] { showing = false; });
    ShowError(text);
  } catch (...) {
    // Showing the error failed too: ShowError has logged it first.
  }
}

namespace {

std::vector<const KeepCommandState*>& Keepers() {
  static std::vector<const KeepCommandState*> keepers;
  return keepers;
}

// The events now running inside one another, and what the outermost keeps.
int g_depth = 0;
bool g_shortInside = false;
bool g_saying = false;  // the outermost event's message is up
std::shared_ptr<const std::function<void()>> g_putBack;

// The pointer gesture under way: its state from before the press, and
// whether one of its events ran short of memory.
struct Gesture {
  bool pressing = false;  // the next outermost event is the press
  bool on = false;
  bool failed = false;
  std::shared_ptr<const std::function<void()>> putBack;
} g_gesture;

void PutBack() noexcept {
  if (!g_putBack || !*g_putBack) return;
  try {
    (*g_putBack)();
  } catch (...) {
    // What puts the state back catches its own failures; nothing is left to do.
  }
}

void PutBackAndSaySo() noexcept {
  PutBack();
  // A gesture says it once: its later failures are only logged.
  if (g_gesture.on && g_gesture.failed) {
    DebugLogWrite(kCommandOutOfMemory);
    return;
  }
  if (g_gesture.on) g_gesture.failed = true;
  ScopeExit said([] { g_saying = false; });
  g_saying = true;
  ReportEventFailure(kCommandOutOfMemory);
}

}  // namespace

KeepCommandState::KeepCommandState(CommandStateTaker take) : take_(std::move(take)) { Keepers().push_back(this); }

KeepCommandState::~KeepCommandState() { std::erase(Keepers(), this); }

EventBoundary::EventBoundary() noexcept : outermost_(g_depth++ == 0) {
  if (outermost_) g_shortInside = false;
}

EventBoundary::~EventBoundary() {
  --g_depth;
  if (outermost_) g_putBack = nullptr;
}

void EventBoundary::Begin() {
  if (!outermost_) return;
  if (g_gesture.on && !g_gesture.pressing) {
    g_putBack = g_gesture.putBack;
    return;
  }
  if (!Keepers().empty()) g_putBack = std::make_shared<const std::function<void()>>(Keepers().back()->Take());
  if (g_gesture.pressing) g_gesture.putBack = g_putBack;
}

bool EventBoundary::Finished() noexcept {
  if (!outermost_ || !g_shortInside) return true;
  PutBackAndSaySo();
  return false;
}

void EventBoundary::ShortOfMemory() noexcept {
  if (outermost_)
    PutBackAndSaySo();
  else if (g_saying)
    ReportEventFailure(kCommandOutOfMemory);  // only logged: the box is up
  else
    g_shortInside = true;
}

void BeginGestureEvent(GestureStep step) noexcept {
  if (g_depth != 0 || step != GestureStep::Press) return;
  g_gesture = {};
  g_gesture.on = g_gesture.pressing = true;
}

bool GestureEventSkipped(GestureStep step) noexcept {
  return g_depth == 0 && step == GestureStep::Move && g_gesture.on && g_gesture.failed;
}

void EndGestureEvent(GestureStep step) noexcept {
  if (g_depth != 0 || !g_gesture.on) return;
  g_gesture.pressing = false;
  if (step == GestureStep::Idle) g_gesture = {};
  if (step != GestureStep::Release) return;
  // The release ended the controls' drags; what it did goes back too.
  if (g_gesture.failed) {
    g_putBack = g_gesture.putBack;
    PutBack();
    g_putBack = nullptr;
  }
  g_gesture = {};
}

}  // namespace plenvu
