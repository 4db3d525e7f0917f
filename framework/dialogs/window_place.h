#pragma once

class QPushButton;
class QRect;
class QWidget;

namespace plenvu {

// Centres a top-level window, frame included, in `area` (halves rounded toward zero).
void CentreIn(QWidget& window, const QRect& area);
// The same on the primary screen.
void CentreOnScreen(QWidget& window);
// Once the window's modal loop runs, puts the mouse pointer on `button` when
// the cursor-snap flag is on.
void SnapCursorWhenShown(QWidget& window, QPushButton* button);

}  // namespace plenvu
