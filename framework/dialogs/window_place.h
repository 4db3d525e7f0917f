#pragma once

class QPoint;
class QPushButton;
class QRect;
class QSize;
class QWidget;

namespace plenvu {

// Centres a top-level window by its frame in `area` (halves rounded toward
// zero). One not yet framed is placed for the frame the window manager drew
// round the last dialog (or any window on screen), and centred again by its
// real frame once it has one, at its next showing or the one under way.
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
// Once the window manager has framed the shown window and it is on screen
// (and centred again, if it had to be), puts the mouse pointer on the centre
// of `button` when the cursor-snap flag is on.
void SnapCursorWhenShown(QWidget& window, QPushButton* button);
// Forgets the frames seen so far, so that the next window is placed as the
// first of the process is. For a test process whose earlier tests showed
// windows the window manager (or the offscreen platform) framed otherwise.
void ForgetSeenFrames();

}  // namespace plenvu
