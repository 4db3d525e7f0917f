#pragma once

#include <exception>
#include <functional>
#include <utility>

class QObject;

namespace plenvu {

// A control's event: the handler gets the control that fired it, so one
// handler can serve a whole table of controls.
using TNotifyEvent = std::function<void(QObject* sender)>;

inline void Fire(const TNotifyEvent& event, QObject* sender) {
  if (event) event(sender);
}

// Ends the current command without a further message. Caught where events are
// dispatched, never shown.
struct AbortCommand {};

// Shows a handler's failure (`what` null or empty: a generic text); never throws.
void ReportEventFailure(const char* what) noexcept;

// Runs the work of one event: a command's silent abort ends it there, any other
// failure is shown, and nothing unwinds into the Qt event loop.
template <class F>
void GuardEvent(F&& work) noexcept {
  try {
    work();
  } catch (const AbortCommand&) {
  } catch (const std::exception& e) {
    ReportEventFailure(e.what());
  } catch (...) {
    ReportEventFailure(nullptr);
  }
}

// A Qt signal's handler, run through GuardEvent with the signal's arguments.
template <class F>
auto GuardedSlot(F f) {
  return [f = std::move(f)](auto&&... args) { GuardEvent([&] { f(args...); }); };
}

}  // namespace plenvu
