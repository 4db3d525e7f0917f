#include "framework/notify_event.h"

#include <exception>

#include "framework/debug_log.h"
#include "framework/message_dialog.h"

namespace plenvu {

void GuardEvent(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (const AbortCommand&) {
  } catch (const std::exception& e) {
    try {
      ShowError(e.what());
    } catch (...) {
      DebugLogWrite(e.what());
    }
  } catch (...) {
    try {
      ShowError("Nieoczekiwany błąd");
    } catch (...) {
    }
  }
}

}  // namespace plenvu
