#include "framework/notify_event.h"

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

}  // namespace plenvu
