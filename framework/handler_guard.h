#pragma once

#include <exception>

#include "framework/message_dialog.h"

namespace plenvu {

// The framework's windows run their click and key handlers through this, so a
// command's silent abort ends the handler there and any other failure is shown,
// whichever application object (or test) dispatches the event.
template <class F>
void GuardHandler(F&& handler) noexcept {
  try {
    handler();
  } catch (const AbortCommand&) {
  } catch (const std::exception& e) {
    try {
      ShowError(e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      ShowError("Nieoczekiwany błąd");
    } catch (...) {
    }
  }
}

}  // namespace plenvu
