#pragma once

#include <QAbstractButton>

#include <functional>
#include <string_view>

namespace plenvu {

// The tool column's flat button: a caption, or a tiny picture of the tonal
// band its name stands for. Never takes the keyboard focus (the arrow keys
// belong to the window).
class TSpeedButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TSpeedButton(QWidget* parent = nullptr);

  // Draws the band curve of this button's name instead of a caption.
  void SetBandGlyph(bool on);
  // Every press, with its button, before the click.
  std::function<void(Qt::MouseButton)> OnMouseDown;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  bool glyph_ = false;
};

// The weight (0..1) over a tone x in 0..255 that a band button's name
// suggests: its suffix L10, L01, E10a, E01a, E10b, E01b, M010, M001, V010 or
// S10a; 1 everywhere for a button without one (the whole range).
float BandGlyphCurve(std::string_view buttonName, float x);

}  // namespace plenvu
