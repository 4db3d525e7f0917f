#pragma once

#include <QCursor>

namespace plenvu {

// The program's own cursors by the numbers the window registers them under;
// each tells which drag a press will start.
enum CursorNumber : int {
  crDefault = 0,
  crCross = -3,      // manual crop mode
  crRL = -100,       // rotation, left quarter
  crKP = -200,       // vertical projection, middle half
  crKPP = -201,      // the projection centre: both counters
  crK_K = -202,
  crRP = -300,       // rotation, right quarter
  crK_L = -400,      // crop edges
  crK_R = -500,
  crK_T = -600,
  crK_B = -700,
  crK_HDR = -800,
  crNLT = -1000,     // frame handles: top-left and bottom-right corners
  crNRT = -1100,     // top-right and bottom-left corners
  crNRT2 = -1200,
  crNLT2 = -1300,
  crK_DLR = -2000,   // left and right edge handles
  crK_DTB = -2100,   // top and bottom edge handles
};

// The cursor registered under `number`; the arrow for numbers it does not know.
// Pictures are drawn once and kept.
QCursor NamedCursor(int number);

}  // namespace plenvu
