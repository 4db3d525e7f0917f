#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

#include "editor/steering/output_size.h"
#include "engine/adjust_params.h"

class QAbstractButton;
class QEventLoop;
class QPainter;

namespace plenvu {

class ImageView;
class TForm1;

// Builds the steering, the frame window with its setters and the turn buttons
// on a window whose preview is sized (start-up, under the render lock).
void InstallSteering(TForm1& form);

enum class ArrowKey { Left, Up, Right, Down };

// One pass of the arrow-key loop on a w x h preview: Left/Right turn by half
// a degree (a tenth with Ctrl) within -30..30, or with Shift move the
// horizontal projection within a tenth of the width; Up/Down move the vertical
// projection within an eighth of the height. True when a value changed.
bool ArrowKeyStep(TAdjustParams& p, ArrowKey key, bool shift, bool ctrl, int w, int h);

// A rotation drag step: the angle after the pointer moved dy rows at column x
// of a w-wide view. A step the arcsine cannot take changes nothing.
float DragRotation(float angle, int dy, int x, int w);

// A projection counter moved by a drag of `delta`, held within -limit..limit.
int DragProjection(int counter, int delta, int limit);

// A crop edge dragged to (x, y) under cursor `edge` (crK_L..crK_B) of a
// vw x vh view: it stops 100 pixels (sides) or 50 pixels (top, bottom) short
// of the opposite edge and one pixel outside the view.
void DragCropEdge(IntRect& crop, int edge, int x, int y, int vw, int vh);

// The main window's mouse and keyboard steering of the preview: the overlay,
// the cursor zones and the pixel read-out, the geometry and crop drags, the
// arrow-key loop and the letter commands. It sees the window's keys before any
// of its controls do, and stays a child of the window.
class Steering : public QObject {
  Q_OBJECT
 public:
  explicit Steering(TForm1& form);
  ~Steering() override;

  // The hooks of the tool modes that other parts of the window provide.
  std::function<void(int x, int y)> PickNeonHue;
  std::function<void(int x, int y)> PointWhiteBalance;
  // The status bar's description of the adjustments, repeated on every repaint.
  std::function<std::string()> DescribeAdjustments;
  // Runs after each pass of the arrow-key loop, before pending events: tests
  // count passes and post the key's release from here.
  std::function<void()> OnKeyStep;
  // A held arrow key repeats after the first delay, then at this interval
  // (milliseconds); tests set both to 0.
  int KeyRepeatDelayMs = 250;
  int KeyRepeatIntervalMs = 40;

  // The view's cursor (a CursorNumber) as the last zone test left it.
  int Cursor() const { return cursor_; }
  void SetCursor(int number);

  void DstMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y);
  void DstMouseUp();
  // Mouse moves of the view, and of the frame window's handles with the
  // handle as sender and the picture point it stands for.
  void HandleImageMouseMove(QObject* sender, Qt::MouseButtons buttons, int x, int y);
  // Ends a geometry drag, whose moves showed the warp of a toned copy: the
  // whole preview is rendered again in the order saving renders it, geometry
  // first, and the current bitmap is the untoned geometry the tone controls
  // build on.
  void EndGeometryDrag();

  // True when the key was taken.
  bool FormKeyDown(int key, Qt::KeyboardModifiers mods);
  void FormKeyUp(int key);
  bool FormKeyPress(const QString& text);

  // Starts the rotation and projection drags and the arrow-key loop: the tone
  // stages once, kept in the drag copy.
  void PrerenderDragCopy();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PaintOverlay(QPainter& p);
  void ArrowKeyLoop(ArrowKey key, Qt::KeyboardModifiers mods);
  void ArrowKeySteps(ArrowKey key, Qt::KeyboardModifiers mods);
  void GeometryDragStep(QObject* sender, int x, int y);
  void ShowZoneAndReadout(int x, int y);
  void CloseWhenFree();
  void FollowForm(int type);
  void WaitForRelease(int ms);
  void KeyReleased();
  static bool Down(const QAbstractButton* b);

  TForm1& form_;
  // The view whose hooks this object set. The window deletes its children in
  // the order it made them, the view before this object: the pointer tells
  // whether the view is still there to take the hooks back.
  QPointer<ImageView> view_;
  // The modes a click or move on the view asks about, kept at hand because
  // every mouse move asks.
  QAbstractButton* cropButton_ = nullptr;
  QAbstractButton* whiteBalancePick_ = nullptr;
  QAbstractButton* huePick_ = nullptr;
  int cursor_ = 0;
  int dragX_ = 0, dragY_ = 0;
  bool geometryDrag_ = false;  // a rotation or projection drag on the view, from its press
  bool closePending_ = false;
  QEventLoop* releaseWait_ = nullptr;
};

}  // namespace plenvu
