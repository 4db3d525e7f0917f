#pragma once

#include <functional>

class QObject;

namespace plenvu {

// A control's event: the handler gets the control that fired it, so one
// handler can serve a whole table of controls.
using TNotifyEvent = std::function<void(QObject* sender)>;

inline void Fire(const TNotifyEvent& event, QObject* sender) {
  if (event) event(sender);
}

// Runs the work of one mouse, wheel or key event of a control. A handler that
// ends its command (AbortCommand) stops silently; any other exception is
// reported; nothing unwinds into the Qt event loop.
void GuardEvent(const std::function<void()>& work) noexcept;

}  // namespace plenvu
