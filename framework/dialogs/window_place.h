#pragma once

class QPushButton;
class QWidget;

namespace plenvu {

// Centres a top-level window on the primary screen (halves rounded toward zero).
void CentreOnScreen(QWidget& window);
// Once the window's modal loop runs, puts the mouse pointer on `button` when
// the cursor-snap flag is on.
void SnapCursorWhenShown(QWidget& window, QPushButton* button);

}  // namespace plenvu
