#pragma once

class QWidget;

namespace plenvu {

// Shows a window that its caller keeps on screen during long work of its own
// on this thread, and returns once the window is on screen and painted. Under
// a window manager a new window is mapped some time after show(), and a paint
// before that is lost; so this lets the window manager map it first, serving
// only the window system's events meanwhile (no input reaches the program),
// for a second at most.
void ShowPainted(QWidget& window);

}  // namespace plenvu
