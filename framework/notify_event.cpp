#include "framework/notify_event.h"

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
std::function<void()> g_putBack;

void PutBackAndSaySo() noexcept {
  ScopeExit said([] { g_saying = false; });
  g_saying = true;
  if (g_putBack) {
    try {
      g_putBack();
    } catch (...) {
      // What puts the state back catches its own failures; nothing is left to do.
    }
  }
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
  if (outermost_ && !Keepers().empty()) g_putBack = Keepers().back()->Take();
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

}  // namespace plenvu
