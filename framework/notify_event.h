#pragma once

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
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
// A failure while the box of an earlier one is up is only logged: the box's
// own loop repaints the window, and a machine short of memory fails there too.
void ReportEventFailure(const char* what) noexcept;

// What a command that ran short of memory says. A command that changes the
// photo or the preview puts back what it changed before the failure reaches
// its event's boundary.
inline constexpr const char* kCommandOutOfMemory =
    "Za mało pamięci, by wykonać to polecenie.\r"
    "Zdjęcie i ustawienia są takie jak przed nim. Pomoże zamknięcie innych programów.";

// The program's state that a command may change, as it was before the command:
// `take` keeps it and returns what puts it back. The outermost event boundary
// takes it before each command and puts it back when the command, or any
// event it ran in turn, ran short of memory, so the message is true whatever
// the command was. Installed by the window that owns the state while it lives;
// of several, the newest one alive.
using CommandStateTaker = std::function<std::function<void()>()>;
class KeepCommandState {
 public:
  explicit KeepCommandState(CommandStateTaker take);
  ~KeepCommandState();
  KeepCommandState(const KeepCommandState&) = delete;
  KeepCommandState& operator=(const KeepCommandState&) = delete;

  std::function<void()> Take() const { return take_(); }

 private:
  CommandStateTaker take_;
};

// One event's place among the events running inside one another. Only the
// outermost one keeps the state and says that memory ran short: an event
// run by another's work leaves that to it, so one command shows one message.
class EventBoundary {
 public:
  EventBoundary() noexcept;
  ~EventBoundary();
  EventBoundary(const EventBoundary&) = delete;
  EventBoundary& operator=(const EventBoundary&) = delete;
  void Begin();                   // before the work; may throw std::bad_alloc
  bool Finished() noexcept;       // the work ran to its end; false when an inner event ran short
  void ShortOfMemory() noexcept;  // the work threw std::bad_alloc

 private:
  bool outermost_;
};

// Runs the work of one event: a command's silent abort ends it there, any other
// failure is shown, and nothing unwinds into the Qt event loop. A command short
// of memory leaves the state as it found it (KeepCommandState). False when the
// work did not run to its end.
template <class F>
bool GuardEvent(F&& work) noexcept {
  EventBoundary boundary;
  try {
    boundary.Begin();
    work();
    return boundary.Finished();
  } catch (const AbortCommand&) {
  } catch (const std::bad_alloc&) {
    boundary.ShortOfMemory();
  } catch (const std::length_error&) {  // a buffer larger than any memory
    boundary.ShortOfMemory();
  } catch (const std::exception& e) {
    ReportEventFailure(e.what());
  } catch (...) {
    ReportEventFailure(nullptr);
  }
  return false;
}

// Where an event of the pointer stands in the user's gesture: the press of the
// first button begins one, the release of the last ends it; a pointer event
// with no button held (Idle) ends one whose release went elsewhere, to a box
// that came up meanwhile.
enum class GestureStep { Other, Press, Move, Release, Idle };

// The program's own dispatch of one event (the application object's): as
// GuardEvent, but a press, the moves and the release of one drag are one
// command. The state kept is the one before the press; when any of its
// events ran short of memory, the message comes once, the drag's further
// moves are not delivered and its release is, so that each control ends its
// drag, after which the state before the press is put back again.
void BeginGestureEvent(GestureStep step) noexcept;
bool GestureEventSkipped(GestureStep step) noexcept;
void EndGestureEvent(GestureStep step) noexcept;
template <class F>
bool GuardGestureEvent(GestureStep step, F&& work) noexcept {
  if (GestureEventSkipped(step)) return true;
  BeginGestureEvent(step);
  const bool ran = GuardEvent(work);
  EndGestureEvent(step);
  return ran;
}

// A Qt signal's handler, run through GuardEvent with the signal's arguments.
template <class F>
auto GuardedSlot(F f) {
  return [f = std::move(f)](auto&&... args) { GuardEvent([&] { f(args...); }); };
}

}  // namespace plenvu
