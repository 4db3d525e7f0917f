/*
 * Builds the signature settings window from plain labels and frames. All their mouse input runs
 * through one event filter, which hands it to the click, pick and drag handlers. Each handler that
 * changes the shared SignatureSettings repaints the colour panels or knobs, saves all settings and
 * redraws the preview, in that order. The preview is a generated landscape with the signature
 * stamped on it, read from disk again on each redraw. It is drawn unblended while either colour
 * panel is lowered for a pick.
 */
#include "editor/tools/signature_window.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <filesystem>

#include "editor/steering/image_view.h"
#include "framework/dialogs/file_dialogs.h"
#include "framework/text/file_names.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/dialogs/window_place.h"

namespace plenvu {
namespace {

// Shown in place of a file name while no file is chosen.
constexpr const char* kNoFileCaption = "Plik z podpisem (*.bmp)";

// A small landscape to try the signature on: sky, hills, a field.
Bitmap32 MakeSample(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows above this wavy line are sky, lightening downwards. Below it a green field runs to
      // three quarters of the height, and a third band fills the rest.
      const double hill = h * 0.55 + 12 * std::sin(x / 23.0) + 6 * std::sin(x / 7.0);
      Color32 c;
      if (y < hill)
        c = MakeColor32(90 + 100 * y / h, 150 + 70 * y / h, 235);
      else if (y < h * 0.75)
        c = MakeColor32(60 + (x * 7 % 30), 120 + (y % 20), 50);
      else
        c = MakeColor32(170 + (x % 17), 150 + (y % 13), 90);
      b.SetPixel(x, y, c);
    }
  return b;
}

void PaintColourPanel(QFrame* panel, WinColor colour, bool lowered) {
  // A sunken panel marks the colour being picked. With no colour, the panel takes the style's
  // standard button colour.
  panel->setFrameShadow(lowered ? QFrame::Sunken : QFrame::Raised);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, colour == kNoColor ? panel->style()->standardPalette().color(QPalette::Button)
                                                    : QColor::fromRgb(Color32Of(colour)));
  panel->setAutoFillBackground(true);
  panel->setPalette(pal);
}

QFrame* Frame(QWidget* parent, const char* name, const QRect& r, const QString& hint) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setGeometry(r);
  f->setFrameStyle(QFrame::Panel | QFrame::Raised);
  f->setLineWidth(2);
  f->setToolTip(hint);
  return f;
}

}  // namespace

Bitmap32 LoadSignatureBitmap(const std::string& path) {
  std::error_code ec;
  // The error code keeps filesystem failures from throwing; they give an empty bitmap just as a
  // missing file does.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
  return BitmapFromImage(QImage(QString::fromStdString(path)));
}

TFormPodp::TFormPodp(SignatureSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Tool), s_(settings) {
  setObjectName("TFormPodp");
  setWindowTitle("Konfiguracja podpisu");
  setFixedSize(300, 260);
  sample_ = MakeSample(280, 150);

  lPlik = new QLabel(this);
  lPlik->setObjectName("lPlik");
  lPlik->setGeometry(10, 6, 280, 18);
  lPlik->setCursor(Qt::PointingHandCursor);
  lPlik->installEventFilter(this);
  img = new QLabel(this);
  img->setObjectName("img");
  img->setGeometry(10, 28, 280, 150);
  img->setMouseTracking(true);
  img->installEventFilter(this);

  Panelk1 = Frame(this, "Panelk1", {10, 186, 60, 30}, "kolor przeźr.");
  Panelk2 = Frame(this, "Panelk2", {10, 222, 60, 30}, "kolor niewid.");
  Panel1 = Frame(this, "Panel1", {90, 190, 130, 24}, "przeźroczystość");
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel3 = Frame(this, "Panel3", {90, 226, 130, 24}, "tolerancja");
  Panel3->setFrameShadow(QFrame::Sunken);
  // Knobs are 26 pixels wide on a 130-pixel track, so they fit anywhere from x 2 to 102.
  for (auto [knob, track, name] : {std::tuple{&Panel2, Panel1, "Panel2"}, std::tuple{&Panel4, Panel3, "Panel4"}}) {
    *knob = Frame(track, name, {2, 2, 26, 20}, track->toolTip());
    auto* caption = new QLabel(*knob);
    caption->setObjectName("caption");
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(0, 0, 26, 20);
    // Captions let mouse events pass, so presses reach the filtered knob or colour panel
    // underneath.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    (*knob)->installEventFilter(this);
  }
  for (auto [panel, text] : {std::pair{Panelk1, "kolor przeźr."}, std::pair{Panelk2, "kolor niewid."}}) {
    panel->installEventFilter(this);
    auto* caption = new QLabel(text, panel);
    caption->setGeometry(2, 2, 56, 26);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignCenter);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // The window widens to its longest caption, so no caption is cut at its edge.
  int width = 300;
  for (auto [y, text] : {std::pair{192, "przeźroczystość"}, std::pair{228, "tolerancja"}}) {
    auto* label = new QLabel(text, this);
    label->setGeometry(224, y, std::max(76, label->sizeHint().width()), 20);
    // With the narrowest label, 76 pixels at x 224, the right edge is 299 and the window becomes
    // 306 wide.
    width = std::max(width, label->geometry().right() + 1 + 6);
  }
  setFixedSize(width, 260);

  lPlik->setText(s_.file.empty() ? kNoFileCaption : QString::fromStdString(ExtractFileName(s_.file)));
  ShowColours();
  PlaceKnobs();
}

void TFormPodp::ShowColours() {
  PaintColourPanel(Panelk1, s_.transparent, lowered1_);
  PaintColourPanel(Panelk2, s_.invisible, lowered2_);
}

void TFormPodp::PlaceKnobs() {
  for (auto [knob, value] : {std::pair{Panel2, s_.transparency}, std::pair{Panel4, s_.tolerance}}) {
    // One pixel per per cent: value 0 puts the knob at x 2, value 100 at x 102.
    knob->move(value + 2, knob->y());
    knob->findChild<QLabel*>("caption")->setText(QString::number(value));
  }
}

void TFormPodp::Store() { s_.Save(Settings()); }

void TFormPodp::RefreshPreview() {
  preview_ = sample_;
  // While a colour is being picked the plain signature shows, so its colours can be chosen.
  DrawSignature(preview_, LoadSignatureBitmap(s_.file), s_, !lowered1_ && !lowered2_);
  img->setPixmap(QPixmap::fromImage(ImageOf(preview_).copy()));
}

void TFormPodp::showEvent(QShowEvent* e) {
  // Over the main window wherever that stands, and never partly off the screen.
  if (!e->spontaneous() && parentWidget()) CentreOver(*this, *parentWidget());
  QWidget::showEvent(e);
  // Redrawn on every show, so a signature file changed on disk since the last show appears.
  RefreshPreview();
}

void TFormPodp::lPlikClick() {
  const std::string chosen = OpenFileDialog("*.bmp", s_.file, "Wskaż plik podpisu (*.bmp)");
  // An empty result means the dialog was cancelled. With a file set, that cancel offers to forget
  // it, and the settings are saved either way.
  if (!chosen.empty()) {
    s_.file = chosen;
    lPlik->setText(QString::fromStdString(ExtractFileName(chosen)));
  } else if (!s_.file.empty() && AskYesNo("Zapomnieć podpis?")) {
    s_.file.clear();
    lPlik->setText(kNoFileCaption);
  }
  Store();
  RefreshPreview();
}

// The right button forgets the panel's colour; the left one lowers it for a
// pick from the sample (raising the other) or raises it again.
void TFormPodp::ColourPanelMouseDown(WinColor& colour, bool& lowered, bool& other, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    colour = kNoColor;
    lowered = false;
  } else if (!lowered) {
    lowered = true;
    other = false;
  } else {
    lowered = false;
  }
  ShowColours();
  Store();
  RefreshPreview();
}

void TFormPodp::Panelk1MouseDown(Qt::MouseButton button) {
  ColourPanelMouseDown(s_.transparent, lowered1_, lowered2_, button);
}

void TFormPodp::Panelk2MouseDown(Qt::MouseButton button) {
  ColourPanelMouseDown(s_.invisible, lowered2_, lowered1_, button);
}

void TFormPodp::imgMouseDown(QPoint at) {
  // The sample matches the 280x150 label, so label coordinates are preview pixels; clicks outside
  // them are ignored.
  if (at.x() < 0 || at.y() < 0 || at.x() >= preview_.Width() || at.y() >= preview_.Height()) return;
  // While a panel is lowered the preview is unblended, so the colour picked is the signature's or
  // the sample's own.
  const WinColor picked = WinColorOf(preview_.Pixel(at.x(), at.y()));
  if (lowered1_) {
    s_.transparent = picked;
    lowered1_ = false;
  } else if (lowered2_) {
    s_.invisible = picked;
    lowered2_ = false;
  } else {
    // A click with neither panel lowered changes nothing and saves nothing.
    return;
  }
  ShowColours();
  Store();
  RefreshPreview();
}

void TFormPodp::KnobMouseDown(QWidget*, int x) {
  dragging_ = true;
  // x is in the knob's own coordinates: the point where it was grabbed.
  grabX_ = x;
}

void TFormPodp::KnobMouseMove(QWidget* knob, int x) {
  if (!dragging_) return;
  // The knob's new left is its old left plus the pointer's move from the grab point. A knob at 52
  // (value 50), grabbed at 10 and moved to 20, goes to 62, value 60.
  const int left = std::clamp(knob->x() - grabX_ + x, 2, 102);
  (knob == Panel2 ? s_.transparency : s_.tolerance) = left - 2;
  PlaceKnobs();
  Store();
  RefreshPreview();
}

void TFormPodp::KnobMouseUp() { dragging_ = false; }

bool TFormPodp::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return QWidget::eventFilter(watched, event);
  auto* me = static_cast<QMouseEvent*>(event);
  const QPoint at = me->position().toPoint();
  // The file label acts on the release of any button.
  if (watched == lPlik && type == QEvent::MouseButtonRelease) {
    lPlikClick();
  } else if (watched == img) {
    if (type == QEvent::MouseMove) img->setCursor(lowered1_ || lowered2_ ? Qt::CrossCursor : Qt::ArrowCursor);
    if (type == QEvent::MouseButtonPress) imgMouseDown(at);
  } else if (watched == Panelk1 && type == QEvent::MouseButtonPress) {
    Panelk1MouseDown(me->button());
  } else if (watched == Panelk2 && type == QEvent::MouseButtonPress) {
    Panelk2MouseDown(me->button());
  } else if (watched == Panel2 || watched == Panel4) {
    auto* knob = static_cast<QWidget*>(watched);
    if (type == QEvent::MouseButtonPress) KnobMouseDown(knob, at.x());
    if (type == QEvent::MouseMove) KnobMouseMove(knob, at.x());
    if (type == QEvent::MouseButtonRelease) KnobMouseUp();
  } else {
    return QWidget::eventFilter(watched, event);
  }
  // Each event handled above is consumed; other widgets' events and other event types go to the
  // base filter.
  return true;
}

}  // namespace plenvu
