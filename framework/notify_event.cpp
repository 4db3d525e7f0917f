#include "framework/notify_event.h"

#include "framework/dialogs/message_dialog.h"

namespace plenvu {

void ReportEventFailure(const char* what) noexcept {
  try {
    ShowError(what && *what ? what : "Nieoczekiwany błąd programu");
  } catch (...) {
    // Showing the error failed too: ShowError has logged it first.
  }
}

}  // namespace plenvu
