/*
 * Builds the white-balance tool panel: a triangular colour field the user drags over, a toggle
 * button, and placement of the column's Setter_pk and sbSzanNieb controls. A colour picked from
 * the field, or from a point of the working image, becomes three per-channel gains written into
 * the engine, and then the source-and-preview render runs. The field is drawn on the first
 * sbWBClick, sized from the view's width, and carries a per-pixel inside mask that the drag
 * handler checks before reading a colour. The toggle, the right mouse button and panel activation
 * each reset the gains to a default-constructed WbGains.
 */
#include "editor/tools/white_balance_panel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "editor/tools/speed_button.h"
#include "editor/tools/tool_column.h"
#include "engine/colour/colour_convert.h"
#include "engine/weight_curves.h"
#include "framework/notify_event.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/setter.h"

namespace plenvu {

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr int kFieldWidth = 95;

// nearbyint under the default rounding mode sends halves to even, so 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return int(std::nearbyint(v)); }

// One field channel: the distance along a corner's bisector, 255 at the far side,
// pulled down by the mirrored logarithmic curve.
double FieldChannel(double c) { return c * WeightLogUpMirrored(float(c)); }

}  // namespace

bool WbField::Inside(int x, int y) const {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return false;
  // The mask is row-major with the image width as stride, and the bounds test above keeps the
  // index within it.
  return inside[std::size_t(y) * image.width() + x];
}

// This is the height of an equilateral triangle of the given width: cos 30° times 95 is 82.27,
// which rounds to 82.
int WbFieldHeight(int width) { return Round(std::cos(30 * kDeg) * width); }

// This is the triangle's centroid, a third of the height below the top edge: for width 95 it is
// (47, 27).
QPoint WbFieldCentre(int width) { return {width / 2, Round(std::tan(30 * kDeg) * width / 2)}; }

WbField DrawWbField(int w, const QColor& face) {
  const int h = WbFieldHeight(w);
  WbField f;
  // The image is at least 1x1, so a zero or negative width still gives a non-null image, and
  // paintEvent draws it.
  f.image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  f.image.fill(face);
  f.inside.assign(std::size_t(f.image.width()) * f.image.height(), false);
  // For a degenerate size the field is only the face colour, with every mask entry false.
  if (w <= 0 || h <= 0) return f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double a1 = std::atan2(y + 1.0, x + 1.0), a2 = std::atan2(double(y), double(w - 1 - x));
      // Keeps only points within 60° below the top edge as seen from both top corners, which is
      // the downward-pointing triangle whose top edge lies along y = 0.
      if (a1 > 60 * kDeg || a2 > 60 * kDeg) continue;
      // Each corner channel is the distance from its corner projected onto that corner's 30°
      // bisector, with the height mapped to 255. At the centroid all three channels come to about
      // 170.
      const double c1 = Round(std::cos(30 * kDeg - a1) * std::hypot(x, y) / h * 255);
      const double c2 = Round(std::cos(30 * kDeg - a2) * std::hypot(w - 1 - x, y) / h * 255);
      const double c3 = Round(255 - double(y) / h * 255);
      THsvF hsv = RgbToHsv(TRgbF{float(FieldChannel(c1)), float(FieldChannel(c2)), float(FieldChannel(c3))});
      // Value is inverted after the curve, so the lightness order of the field is reversed.
      hsv.V = 255 - hsv.V;
      const TRgbF rgb = HsvToRgb(hsv);
      f.image.setPixel(x, y, qRgb(ClampToByte(rgb.R), ClampToByte(rgb.G), ClampToByte(rgb.B)));
      // Indexing by w agrees with the image width here, because w is positive past the early
      // return.
      f.inside[std::size_t(y) * w + x] = true;
    }
  }
  return f;
}

QPoint ClampToWbTriangle(QPoint p, int w) {
  const int h = WbFieldHeight(w);
  // The row stops two above the bottom. inset is how far each slanted side has moved in at that
  // row.
  const int y = std::clamp(p.y(), 0, std::max(h - 2, 0));
  const int inset = Round(y / std::tan(60 * kDeg));
  // The clip rectangle's right edge is exclusive, as the cursor clip's is.
  const int left = inset + 2, right = w - inset - 3;
  // Near the apex left passes right, and x falls back to the middle: for w = 95 and y = 80, inset
  // is 46, left is 48 and right is 46, so x becomes 47.
  const int x = left <= right ? std::clamp(p.x(), left, right) : w / 2;
  return {x, y};
}

// gains is in-out and is left untouched when false is returned. Each gain is the mean of the
// non-zero complements over that channel's complement: r = 200, g = 155, b = 155 gives complements
// 55, 100, 100, a mean of 85, and gains of about 1.545, 0.85 and 0.85.
bool WbGainsFromColour(int r, int g, int b, WbGains& gains) {
  const double c[3] = {255.0 - r, 255.0 - g, 255.0 - b};
  const int nonZero = (c[0] != 0) + (c[1] != 0) + (c[2] != 0);
  // A pure white colour has no complement to balance, so it is rejected.
  if (nonZero == 0) return false;
  const double m = (c[0] + c[1] + c[2]) / nonZero;
  gains.R = c[0] != 0 ? float(m / c[0]) : 1.0f;
  gains.G = c[1] != 0 ? float(m / c[1]) : 1.0f;
  gains.B = c[2] != 0 ? float(m / c[2]) : 1.0f;
  return true;
}

WbFieldView::WbFieldView(QWidget* parent) : QWidget(parent) {
  setObjectName("imgWb");
  // Mouse tracking delivers moves with no button held, which is why imgWbMouseMove tests leftHeld
  // itself.
  setMouseTracking(true);
  resize(kFieldWidth, WbFieldHeight(kFieldWidth));
}

void WbFieldView::SetField(WbField field) {
  field_ = std::move(field);
  resize(field_.image.size());
  update();
}

void WbFieldView::SetMarker(QPoint p) {
  marker_ = p;
  update();
}

void WbFieldView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  // The view stays blank until SetField gives it an image.
  if (field_.image.isNull()) return;
  p.drawImage(0, 0, field_.image);
  p.setPen(Qt::white);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRect(marker_.x() - 3, marker_.y() - 3, 6, 6));
}

void WbFieldView::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) GuardEvent([&] { OnMouseDown(e); });
}

void WbFieldView::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) GuardEvent([&] { OnMouseMove(e); });
}

WhiteBalancePanel::WhiteBalancePanel(TForm1& form, ToolColumn& tools, QWidget* page) : form_(form), tools_(tools) {
  auto* label = new QLabel("wb                  wb3                   pk", page);
  label->setGeometry(2, 0, 200, 14);
  sbBB = new TSpeedButton(page);
  sbBB->setObjectName("sbBB");
  sbBB->setText("wb");
  sbBB->setToolTip(QString::fromUtf8("balans bieli"));
  sbBB->setCheckable(true);
  sbBB->setGeometry(2, 16, 24, 20);
  imgWb = new WbFieldView(page);
  imgWb->move(34, 16);
  // Setter_pk and sbSzanNieb belong to the tool column; they are only repositioned here, and only
  // when the lookup finds them.
  if (TSetter* pk = tools_.Setter("Setter_pk")) pk->setGeometry(140, 16, 25, 80);
  if (TQelPropsCB* cb = tools_.CheckBox("sbSzanNieb")) cb->setGeometry(2, 112, 120, 15);

  QObject::connect(sbBB, &QAbstractButton::clicked, [this] { GuardEvent([this] { sbBBClick(); }); });
  sbBB->OnMouseDown = [this](Qt::MouseButton b) { sbBBMouseDown(b); };
  // A press on the field goes through the button's press path, which reacts only to the right
  // button.
  imgWb->OnMouseDown = [this](QMouseEvent* e) { sbBBMouseDown(e->button()); };
  imgWb->OnMouseMove = [this](QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    imgWbMouseMove(at.x(), at.y(), e->buttons() & Qt::LeftButton);
  };
}

// This only writes the engine; each caller decides whether to render.
void WhiteBalancePanel::SetGains(const WbGains& g) {
  form_.engine.WbGainR = g.R;
  form_.engine.WbGainG = g.G;
  form_.engine.WbGainB = g.B;
}

void WhiteBalancePanel::sbWBClick(QObject* sender) {
  // The field is drawn once, at the view's current width, with the marker placed at the centroid.
  if (!fieldDrawn_) {
    fieldDrawn_ = true;
    imgWb->SetField(DrawWbField(imgWb->width(), imgWb->palette().color(QPalette::Button)));
    MoveWbMarker(WbFieldCentre(imgWb->width()).x(), WbFieldCentre(imgWb->width()).y());
  }
  const Engine& e = form_.engine;
  // Whether gains were set is read before they are reset, so that a render happens only when the
  // picture actually changes.
  const bool hadGains = e.WhiteBalanceSet();
  SetGains({});
  tools_.Setter_RInitChange(sender);
  // The view must not go on showing gains that are gone.
  if (hadGains) form_.RenderPreview();
}

// Whichever way the button goes, the gains are gone, and from the view too: a
// macro's undo comes here with the gains already reset, the button up or down.
void WhiteBalancePanel::sbBBClick() {
  // The reset happens in both directions. Only the cursor on the destination view follows the
  // checked state, as a cross while it is down.
  SetGains({});
  tools_.Setter_RInitChange(sbBB);
  if (sbBB->isChecked())
    form_.Dst->setCursor(Qt::CrossCursor);
  else
    form_.Dst->unsetCursor();
  form_.RenderPreview();
}

void WhiteBalancePanel::sbBBMouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  // The button is unchecked first, so the reset click below takes the unchecked branch and
  // restores the normal cursor.
  sbBB->setChecked(false);
  const QPoint c = WbFieldCentre(imgWb->width());
  MoveWbMarker(c.x(), c.y());
  sbBBClick();
}

void WhiteBalancePanel::MoveWbMarker(int x, int y) { imgWb->SetMarker({x, y}); }

void WhiteBalancePanel::imgWbMouseMove(int x, int y, bool leftHeld) {
  // Moves are ignored without the left button, or before the field has been drawn.
  if (!leftHeld || !fieldDrawn_) return;
  const QPoint at = ClampToWbTriangle({x, y}, imgWb->width());
  const WbField& field = imgWb->Field();
  // The triangle clamp rounds to whole pixels, so the mask is checked again before the pixel is
  // read.
  if (!field.Inside(at.x(), at.y())) return;
  MoveWbMarker(at.x(), at.y());
  const QRgb c = field.image.pixel(at);
  // The gains are pre-filled with the engine's current values, since WbGainsFromColour leaves them
  // as they are for white.
  WbGains gains{form_.engine.WbGainR, form_.engine.WbGainG, form_.engine.WbGainB};
  if (WbGainsFromColour(qRed(c), qGreen(c), qBlue(c), gains)) SetGains(gains);
  // The whole preview, not the gains alone over the source: the tone stages
  // after them change the picture, and the drag may end at any move.
  form_.RenderSourceAndPreview();
}

void WhiteBalancePanel::PointWhiteBalance(int x, int y) {
  WbGains gains{form_.engine.WbGainR, form_.engine.WbGainG, form_.engine.WbGainB};
  // When the engine reports no result, the gains and the view are left unchanged.
  if (!form_.engine.PointWhiteBalanceWithoutGains(*form_.FCurrentWork, x, y, gains)) return;
  SetGains(gains);
  // The whole preview with the new gains, as the field drag shows it: the
  // pick may end here, and what the view shows is what is saved.
  form_.RenderSourceAndPreview();
}

}  // namespace plenvu
