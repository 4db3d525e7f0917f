#pragma once

class QPoint;
class QPushButton;
class QRect;
class QSize;
class QWidget;

namespace plenvu {

// Centres a top-level window, frame included, in `area` (halves rounded toward zero).
void CentreIn(QWidget& window, const QRect& area);
// The same on the primary screen.
void CentreOnScreen(QWidget& window);
// Where a window of `size` (frame included) stands centred over `over` yet
// whole inside `area`; against the area's top-left when it is larger.
QPoint CentredInside(const QSize& size, const QRect& over, const QRect& area);
// Centres a top-level window over `owner`'s window, kept whole inside the
// available area of the screen that holds the owner. A window not yet shown
// has no frame of its own yet: the owner's frame stands in for it.
void CentreOver(QWidget& window, const QWidget& owner);
// Once the window's modal loop runs, puts the mouse pointer on `button` when
// the cursor-snap flag is on.
void SnapCursorWhenShown(QWidget& window, QPushButton* button);

}  // namespace plenvu
