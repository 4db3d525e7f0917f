#pragma once

#include <QWidget>

#include "editor/tools/signature.h"

class QFrame;
class QLabel;

namespace plenvu {

// Loads the signature bitmap; an empty bitmap when the file is missing or unreadable.
Bitmap32 LoadSignatureBitmap(const std::string& path);

// "Konfiguracja podpisu": the signature file, its transparent and invisible
// colours, the transparency and the tolerance, with a sample picture that
// shows the stamp as it will look. Every change is stored at once.
class TFormPodp : public QWidget {
  Q_OBJECT
 public:
  TFormPodp(SignatureSettings& settings, QWidget* parent = nullptr);

  void lPlikClick();
  void Panelk1MouseDown(Qt::MouseButton button);
  void Panelk2MouseDown(Qt::MouseButton button);
  void imgMouseDown(QPoint at);
  // Knob drags: the press keeps the grab point, each move follows the pointer.
  void KnobMouseDown(QWidget* knob, int x);
  void KnobMouseMove(QWidget* knob, int x);
  void KnobMouseUp();

  const Bitmap32& Preview() const { return preview_; }
  bool Picking1() const { return lowered1_; }
  bool Picking2() const { return lowered2_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ColourPanelMouseDown(WinColor& colour, bool& lowered, bool& other, Qt::MouseButton button);
  void RefreshPreview();
  void ShowColours();
  void PlaceKnobs();
  void Store();

  SignatureSettings& s_;
  Bitmap32 sample_;
  Bitmap32 preview_;
  QLabel* lPlik = nullptr;
  QLabel* img = nullptr;
  QFrame* Panelk1 = nullptr;
  QFrame* Panelk2 = nullptr;
  QFrame* Panel1 = nullptr;
  QFrame* Panel2 = nullptr;
  QFrame* Panel3 = nullptr;
  QFrame* Panel4 = nullptr;
  bool lowered1_ = false, lowered2_ = false;
  bool dragging_ = false;
  int grabX_ = 0;
};

}  // namespace plenvu
