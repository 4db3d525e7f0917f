#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace plenvu {

// The tests' own connection to the X server: it reads what the window manager
// reports about a window and drives windows the way a user, a taskbar or a
// pager does, independently of Qt's connection.
class XProbe {
 public:
  XProbe();  // connects to $DISPLAY
  ~XProbe();
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;

  static xcb_window_t Id(const QWidget& window);
  xcb_window_t Root() const { return root_; }
  // Makes the X server finish every request that Qt has sent so far.
  static void SyncQt();

  xcb_atom_t Atom(const std::string& name);
  std::string AtomName(xcb_atom_t atom);

  // ICCCM WM_STATE: 0 withdrawn (or none), 1 normal, 3 iconic.
  int WmState(xcb_window_t window);
  bool Viewable(xcb_window_t window);
  std::vector<std::string> NetWmState(xcb_window_t window);
  std::vector<std::string> WindowType(xcb_window_t window);
  xcb_window_t TransientFor(xcb_window_t window);
  // Managed windows, bottom to top.
  std::vector<xcb_window_t> Stacking();
  // The window's outer rectangle on the screen, the window manager's frame included.
  QRect FrameRect(xcb_window_t window);
  // Where the window's own top-left pixel is on the screen now, as the server has it.
  QPoint Origin(xcb_window_t window);
  QRect WorkArea();
  // Where the server has the mouse pointer.
  QPoint Pointer();

  // As a taskbar or xdotool: ask the window manager to minimise, or to activate (restore).
  void Minimise(xcb_window_t window);
  void Activate(xcb_window_t window);
  // Real input through the XTEST extension.
  void Key(uint32_t keysym);
  void Click(QPoint screen, int button);
  // The pointer moved to a point, and a button held or let go there: a drag is
  // a press, moves and a release.
  void MovePointer(QPoint screen);
  void Press(int button);
  void Release(int button);
  // A whole drag handed to the server at once, which plays it with `step_ms`
  // between its moves: for a drag that Qt follows in a loop of its own, where
  // the test cannot send the next move.
  void QueueDrag(QPoint from, QPoint to, int button, int steps = 10, int step_ms = 30);

  // The window's pixels as the X server holds them now.
  QImage Grab(xcb_window_t window);

  // A plain window of another application, mapped; destroyed with the probe.
  xcb_window_t OpenOtherWindow(QRect rect, const std::string& title);

 private:
  std::vector<uint32_t> Property(xcb_window_t window, const std::string& name, xcb_atom_t type);
  void SendToRoot(xcb_window_t window, const std::string& message, std::vector<uint32_t> data);
  xcb_keycode_t KeycodeOf(uint32_t keysym);

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::vector<xcb_window_t> own_;
};

}  // namespace plenvu
