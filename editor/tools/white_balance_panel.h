#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <vector>

#include "engine/colour/white_balance.h"

namespace plenvu {

class TForm1;
class ToolColumn;
class TSpeedButton;

// The triangular colour field of the white-balance panel: a downward-pointing
// triangle whose top side is the field's top edge, light grey in the middle,
// darker cyan, magenta and yellow towards the tips.
struct WbField {
  QImage image;                // width x height, button face outside the triangle
  std::vector<bool> inside;    // the triangle's own mask, row-major
  bool Inside(int x, int y) const;
};
WbField DrawWbField(int width, const QColor& face);
// The field's height for a width: round(cos 30 degrees * width).
int WbFieldHeight(int width);
// Where the marker starts and where a reset puts it.
QPoint WbFieldCentre(int width);
// A drag position held inside the triangle, as the cursor clip would hold it.
QPoint ClampToWbTriangle(QPoint p, int width);
// Gains that make a field colour neutral: each the mean complement over its
// own complement. False, with the gains untouched, for pure white.
bool WbGainsFromColour(int r, int g, int b, WbGains& gains);

// The field's widget ("imgWb"): the picture with the marker drawn on top.
class WbFieldView : public QWidget {
  Q_OBJECT
 public:
  explicit WbFieldView(QWidget* parent);
  void SetField(WbField field);
  const WbField& Field() const { return field_; }
  QPoint MarkerPos() const { return marker_; }
  void SetMarker(QPoint p);

  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  WbField field_;
  QPoint marker_;
};

// The white-balance page: the pick button sbBB, the colour field imgWb,
// Setter_pk and the "szanuj niebo" check box.
class WhiteBalancePanel {
 public:
  WhiteBalancePanel(TForm1& form, ToolColumn& tools, QWidget* page);

  void sbWBClick(QObject* sender);
  void sbBBClick();
  void sbBBMouseDown(Qt::MouseButton button);
  // A drag step on the field at (x, y); only with the left button held.
  void imgWbMouseMove(int x, int y, bool leftHeld);
  void MoveWbMarker(int x, int y);
  // The white point from the 3 x 3 mean at a preview pixel (the view's pick mode).
  void PointWhiteBalance(int x, int y);

  TSpeedButton* sbBB;
  WbFieldView* imgWb;

 private:
  void SetGains(const WbGains& g);

  TForm1& form_;
  ToolColumn& tools_;
  bool fieldDrawn_ = false;
};

}  // namespace plenvu
