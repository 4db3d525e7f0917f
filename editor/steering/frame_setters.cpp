/*
 * Builds a row of slider setters that move the projection frame's corners and set the left and
 * right fill corrections, and turns their drags into preview updates. A static table gives each
 * setter its value range and the edit it makes on the frame. setters_ keeps the table's order, so
 * one index picks both. A corner drag starts in InitChange, which renders the rotated and
 * projected preview once into the drag copy. Each Change then warps that copy, and Settle ends the
 * drag once per gesture. While FCornerDragLock is set, Change ignores corner setters, so one
 * setter can move the others.
 */
#include "editor/steering/frame_setters.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>

#include <cmath>
#include <utility>

#include "editor/steering/frame_window.h"
#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "editor/steering/steering.h"
#include "engine/geometry/corner_warp.h"
#include "engine/geometry/edge_warp.h"
#include "engine/geometry/projection.h"
#include "engine/geometry/rotation.h"
#include "framework/notify_event.h"
#include "framework/scope_exit.h"
#include "framework/controls/setter.h"

namespace plenvu {

namespace {

int Round(double v) { return int(std::nearbyint(v)); }

void FixedRange(int, float& min, float& max, float& value0) { min = 0, max = 100, value0 = 50; }
// With w = 800 this gives the range -200..200 with rest value 0; AroundRight gives 599..999 with
// rest value 799, the right edge's pixel index.
void AroundZero(int w, float& min, float& max, float& value0) { min = float(-(w / 4)), max = float(w / 4), value0 = 0; }
void AroundRight(int w, float& min, float& max, float& value0) {
  min = float((w - 1) - w / 4), max = float((w - 1) + w / 4), value0 = float(w - 1);
}

}  // namespace

// Built once and never changed, so the handlers may keep references to its entries. The last field
// is the frame edit; Fill entries have none and are handled in Change.
const std::vector<FrameSetterSpec>& FrameSetterTable() {
  using K = FrameSetterKind;
  static const std::vector<FrameSetterSpec> table = {
      {"Setter_LN", "lewe narożniki", K::Corner, AroundZero, true,
       [](ProjectionFrame& f, float v, int, int) {
         const int n = Round(v);
         f.TL.x = n, f.BL.x = -n;
       }},
      {"Setter_RN", "prawe narożniki", K::Corner, AroundRight, true,
       [](ProjectionFrame& f, float v, int w, int) {
         const int n = Round(v);
         // The slider value mirrors about w-1: at v = w-1 both corners sit at w-1, and at v =
         // w-1+10 the top corner moves to w-11 while the bottom one moves to w+9.
         f.TR.x = 2 * (w - 1) - n, f.BR.x = n;
       }},
      {"Setter_AN", "wszystkie narożniki", K::Corner, AroundZero, true,
       [](ProjectionFrame& f, float v, int w, int) {
         const int n = Round(v);
         f.TL.x = n, f.BL.x = -n, f.TR.x = (w - 1) - n, f.BR.x = (w - 1) + n;
       }},
      {"Setter_LY", "", K::Corner, FixedRange, false,
       [](ProjectionFrame& f, float v, int, int h) {
         // The slider rests at 50; v = 60 gives n = 10, which lifts the top corner to y = -10 and
         // drops the bottom one to h+9.
         const int n = Round(v - 50);
         f.TL.y = -n, f.BL.y = (h - 1) + n;
       }},
      {"Setter_RY", "", K::Corner, FixedRange, false,
       [](ProjectionFrame& f, float v, int, int h) {
         const int n = Round(v - 50);
         f.TR.y = -n, f.BR.y = (h - 1) + n;
       }},
      {"SetterKUx0", "korekta lewego uzupełnienia", K::Fill, FixedRange, false, nullptr},
      {"SetterKUxw", "korekta prawego uzupełnienia", K::Fill, FixedRange, false, nullptr},
  };
  return table;
}

FrameSetters::FrameSetters(TForm1& form) : QObject(&form), form_(form) {
  setObjectName("FrameSetters");
  // The tool column's projection panel when it has one; else a row of our own in the column.
  QWidget* host = form_.findChild<QWidget*>("PanelProj");
  if (!host) {
    host = new QWidget(form_.PanelGamma);
    host->setObjectName("PanelProjSetters");
    host->setGeometry(2, 2, 209, 137);
  }
  // In the setter row at the panel's top; the panel's check boxes sit below it.
  const auto& table = FrameSetterTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const FrameSetterSpec& spec = table[i];
    auto* s = new TSetter(host);
    s->setObjectName(spec.name);
    s->setToolTip(QString::fromUtf8(spec.hint));
    // Each setter is 25 px wide and sits 26 px right of the one before, in table order.
    s->setGeometry(2 + int(i) * 26, 2, 25, 80);
    s->SetHColor(spec.kind == FrameSetterKind::Fill ? QColor(0, 0, 255) : QColor(255, 0, 0));
    // spec refers into the static table, which outlives every setter.
    s->OnInitChange = [this, &spec, s](QObject*) { InitChange(spec, *s); };
    s->OnChange = [this, &spec, s](QObject*) { Change(spec, *s); };
    if (spec.kind == FrameSetterKind::Corner) {
      s->OnFinishChange = [this](QObject*) { Settle(); };
      s->installEventFilter(this);
    }
    s->show();
    setters_.push_back(s);
  }
  // All setters get their first range from the current preview width; only the width-sized ones
  // are redone later by SetRanges.
  for (std::size_t i = 0; i < table.size(); ++i) ApplyRange(i, form_.Geometry.PreviewWidth);
  form_.FCornerDragLock = false;
}

// Linear search by object name; null when no setter has that name.
TSetter* FrameSetters::Setter(std::string_view name) const {
  for (TSetter* s : setters_)
    if (s->objectName().toStdString() == name) return s;
  return nullptr;
}

void FrameSetters::SetRanges(int w) {
  const auto& table = FrameSetterTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].sizedByPreview) ApplyRange(i, w);
  form_.FCornerDragLock = false;
}

void FrameSetters::ApplyRange(std::size_t index, int w) {
  float min = 0, max = 0, value0 = 0;
  FrameSetterTable()[index].range(w, min, max, value0);
  setters_[index]->SetMin(min);
  setters_[index]->SetMax(max);
  setters_[index]->SetValue0(value0);
}

// The release ends every mouse gesture on a setter; the setter itself reports
// a finish only after a drag, not after a click or a right-click reset.
bool FrameSetters::eventFilter(QObject* watched, QEvent* event) {
  // The result of the base filter is passed on, so the release still reaches the setter.
  if (event->type() == QEvent::MouseButtonRelease) GuardEvent([this] { Settle(); });
  return QObject::eventFilter(watched, event);
}

void FrameSetters::Settle() {
  // The exchange clears the flag, so the finish report and the release together end a drag only
  // once.
  if (!std::exchange(unsettled_, false) || form_.Geometry.FRenderLock) return;
  if (form_.Steer) form_.Steer->EndGeometryDrag();
}

void FrameSetters::InitChange(const FrameSetterSpec& spec, TSetter& setter) {
  if (spec.kind != FrameSetterKind::Corner) return;
  const int w = form_.Geometry.PreviewWidth, h = form_.Geometry.PreviewHeight;
  ProjectionFrame& f = form_.Frame;
  spec.apply(f, setter.Value(), w, h);
  // Moving all corners also returns both corner heights to rest. The height setters are set to 50
  // under the lock, so any Change those calls raise returns at once.
  if (std::string_view(spec.name) == "Setter_AN") {
    f.TL.y = f.TR.y = 0;
    f.BL.y = f.BR.y = h - 1;
    form_.FCornerDragLock = true;
    ScopeExit unlock([this] { form_.FCornerDragLock = false; });
    for (const char* name : {"Setter_LY", "Setter_RY"}) Setter(name)->SetValue(50);
  }
  if (form_.FrameWin) form_.FrameWin->SyncCornerHandles();
  // Under the render lock the drag copy is not built, and Change then does nothing after the
  // handles are synced.
  if (form_.Geometry.FRenderLock) return;
  unsettled_ = true;
  // Rotation and projection once, from the toned preview, into the drag copy
  // that every move warps; the current bitmap stays the untoned geometry.
  PreviewPipeline& pipe = form_.Pipeline;
  form_.Geometry.ResetOvershoot();
  pipe.PrerenderForGeometry();
  const TAdjustParams& p = form_.engine.Params;
  if (RotationActive(form_.Geometry, p.RotationDeg)) {
    Bitmap32& out = pipe.FreeWorkBuffer();
    ApplyRotation(form_.Geometry, p.RotationDeg, pipe.CurrentBitmap(), out);
    pipe.SetCurrentBitmap(out);
  }
  if (ProjectionActive(form_.Geometry, p.ProjectionX, p.ProjectionY)) {
    Bitmap32& out = pipe.FreeWorkBuffer();
    ApplyProjection(form_.Geometry, p.ProjectionX, p.ProjectionY, pipe.CurrentBitmap(), out);
    pipe.SetCurrentBitmap(out);
  }
  // Kept as the source for every later corner warp in the same drag.
  form_.FDragCopy = pipe.CurrentBitmap();
  form_.ApplyGeometryStage();
}

void FrameSetters::Change(const FrameSetterSpec& spec, TSetter& setter) {
  if (spec.kind == FrameSetterKind::Fill) {
    // The value range 0..100 maps to sin(-1)..sin(1), about -0.84..0.84; v = 75 gives sin(0.5),
    // about 0.48.
    const float sine = float(std::sin((double(setter.Value()) - 50.0) / 50.0));
    const bool left = std::string_view(spec.name) == "SetterKUx0";
    (left ? form_.Geometry.FillSinLeft : form_.Geometry.FillSinRight) = sine;
    form_.RenderPreviewFull();
    return;
  }
  if (form_.FCornerDragLock) return;
  const int w = form_.Geometry.PreviewWidth, h = form_.Geometry.PreviewHeight;
  spec.apply(form_.Frame, setter.Value(), w, h);
  if (std::string_view(spec.name) == "Setter_AN") {
    // The two side setters are set to show the same frame. The right one's edit gives TR.x =
    // 2(w-1) - ((w-1)+n) = (w-1)-n, which is what this setter already set.
    const int n = int(std::nearbyint(setter.Value()));
    form_.FCornerDragLock = true;
    ScopeExit unlock([this] { form_.FCornerDragLock = false; });
    Setter("Setter_LN")->SetValue(float(n));
    Setter("Setter_RN")->SetValue(float((w - 1) + n));
  }
  if (form_.FrameWin) form_.FrameWin->SyncCornerHandles();
  // An empty drag copy means InitChange built none for this drag.
  if (form_.Geometry.FRenderLock || form_.FDragCopy.Empty()) return;
  unsettled_ = true;
  ShowCornerWarp();
}

// The corner warp (and the edge bend over it) of the drag copy, straight to the view.
void FrameSetters::ShowCornerWarp() {
  PreviewPipeline& pipe = form_.Pipeline;
  Bitmap32& out = pipe.FreeWorkBuffer();
  WarpCorners(form_.Geometry, form_.Frame, form_.FDragCopy, out);
  // The edge bend works in place on the corner-warped buffer.
  if (EdgeMidpointsMoved(form_.Geometry, form_.Frame)) WarpEdgeMidpoints(form_.Geometry, form_.Frame, out, out);
  AssignOpaque(out, form_.Bitmaps.Display);
  form_.Dst->repaint();
  // Repainting at once and running the event loop lets the view follow the slider during the drag.
  QCoreApplication::processEvents();
}

}  // namespace plenvu
