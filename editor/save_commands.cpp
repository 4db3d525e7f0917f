// Closing, saving and copying: the main window's output path and its small
// commands (output size, crop, EXIF, the "[ ... ]" menu).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "editor/full_render.h"
#include "editor/image_io/image_files.h"
#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "editor/tools/signature_window.h"
#include "editor/tools/tool_column.h"
#include "engine/geometry/corner_warp.h"
#include "engine/geometry/edge_warp.h"
#include "framework/dialogs/about_box.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/file_dialogs.h"
#include "framework/dialogs/flash_message.h"
#include "framework/dialogs/input_dialogs.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/notify_event.h"
#include "framework/controls/props_check_box.h"
#include "framework/report/report_window.h"
#include "framework/scope_exit.h"
#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

// Label and pattern pairs split by '|', one pair each for jpg/jpeg, tif/tiff and png; the save
// dialog picks the format from the name the user gives.
constexpr const char* kSaveFilter = "Pliki jpg, jpeg|*.jpg;*.jpeg;|Pliki tif, tiff|*.tif;*.tiff|Pliki png|*.png";

// What helps depends on where memory ran out: the geometric steps and the crop
// always work on the whole photo, the tone stages and the writer on the
// picture at its output size.
std::string OutOfMemoryAdvice(bool to_clipboard, bool at_full_size) {
  // at_full_size is still true when memory ran out before the picture reached its output size, so
  // asking for a smaller size would not help there.
  if (at_full_size)
    return "Obrót, perspektywa i kadrowanie liczą się na całym zdjęciu, więc pomoże zamknięcie innych "
           "programów, nie mniejszy rozmiar.";
  // A copy asks its size in its own dialog each time, while a file save scales only with "max"
  // checked, so the advice names different steps.
  return to_clipboard ? "Pomoże mniejszy rozmiar: podaj mniejszy dłuższy bok, np. 2000."
                      : "Pomoże mniejszy rozmiar: zaznacz \"max\" i podaj mniejszy dłuższy bok, np. 2000.";
}

// The '\r' starts a new message line, as in the other messages here; for example, a failed copy at
// output size shows the copy sentence, then the smaller-size advice.
std::string OutOfMemoryMessage(bool to_clipboard, bool at_full_size) {
  return std::string(to_clipboard ? "Za mało pamięci, by skopiować zdjęcie w tym rozmiarze.\r"
                                  : "Za mało pamięci, by zapisać zdjęcie w tym rozmiarze.\r") +
         OutOfMemoryAdvice(to_clipboard, at_full_size);
}

// The writers name the file and the reason; one short of memory gets the same
// advice as a render that was.
std::string OutputFailureMessage(const std::string& error, bool to_clipboard) {
  // Only a writer error whose text ends with the ENOMEM reason gets the advice; any other is shown
  // unchanged. at_full_size is false because the writer only ever sees the picture at its output
  // size.
  if (!error.ends_with(FileErrorReason(ENOMEM))) return error;
  return error + "\r" + OutOfMemoryAdvice(to_clipboard, false);
}

// The white strip with a shrinking blue bar that names the running step.
class RenderProgressPanel : public QWidget {
 public:
  // Hidden until WriteOutput shows it. ShowRenderProgress caps the bar at this 400-pixel width,
  // and the object name lets Control("PanelPost0") find it.
  explicit RenderProgressPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("PanelPost0");
    setFixedSize(400, 18);
    hide();
  }
  // repaint draws at once instead of waiting for the event loop, so each step shows while the
  // render that reported it is still running.
  void Set(int bar_width, const QString& caption) {
    bar_width_ = bar_width;
    caption_ = caption;
    repaint();
  }

 protected:
  // The bar is anchored to the right edge: a width of 100 on the 400-wide panel fills x 300 to
  // 399. A width of zero or less leaves the strip plain white.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (bar_width_ <= 0) return;
    const QRect bar(width() - bar_width_, 0, bar_width_, height());
    p.fillRect(bar, QColor(0, 0, 160));
    p.setPen(Qt::yellow);
    // The caption starts 4 pixels inside the bar. ShowRenderProgress keeps the bar at least 8
    // pixels wider than the text, so the caption fits.
    p.drawText(bar.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
  }

 private:
  int bar_width_ = 0;
  QString caption_;
};

// Auto-raise shows the button's frame only under the mouse. The object name is the design name
// that Control() looks up.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

// Tabs split each key from its meaning. The lines are joined with '\r', the same line break the
// messages here use.
std::string KeyHelpText() {
  const std::vector<std::string> lines = {
      "  Strzałki",
      "  w prawo\tobrót w prawo co pół stopnia",
      "  w lewo\tobrót w lewo co pół stopnia",
      "  Shift + w lewo\tkorekta projekcji: \"idziemy\" na prawo",
      "  Shift + w prawo\tkorekta projekcji: \"idziemy\" na lewo",
      "  do góry\tkorekta projekcji: \"idziemy\" na dół",
      "  na dół\tkorekta projekcji: \"idziemy\" do góry",
      // The letters as the window's key handling has them.
      "  L\tobrót zdjęcia o 90 stopni w lewo",
      "  P, R\tobrót zdjęcia o 90 stopni w prawo",
      "  \t(obrót o 90 stopni zeruje obrót, korektę projekcji, narożniki i kadr)",
      "  K\tkadr automatyczny: odcina brzegi uzupełnione odbiciem",
      "  M (przycisk)\tmałe okno programu (podgląd najwyżej 600 pikseli wysoki)",
      "",
      "  esc\tzapis i koniec programu",
      "  esc esc\twyjście bez zapisu",
      "",
      "  Jeżeli podczas przekształceń będziemy mieli wciśnięty przycisk Ctrl to dokładność obrotu",
      "  zostanie zwiększona (co 0,1 stopień).",
      "",
      "  Dodatkowo (m. in.) po prawej stronie okna programu:",
      "    - R: korekta histogramu",
      "    - B: korekta jasności (ang. brightnes)",
      "    - C: korekta kontrastu",
      "    - S: korekta nasycenia kolorem (saturacja)",
      "    - O: ostrzenie HDR",
      "    - G0: korekta gamma0",
      "    - G: korekta gamma",
      "    - L: logarytmiczna korekta luminancji",
      "    - max: skalowanie zdjęcia przy zapisywaniu.",
      "    - D: mieszanie multiplikatywne",
      "    - wb: przycisk balansu bieli.",
      std::string("  Więcej na ") + kProductWebPage,
  };
  return JoinList(lines, "\r");
}

}  // namespace

// The public entry that main_window.h declares.
std::string KeyHelp() { return KeyHelpText(); }

// Runs in the constructor after PanelGamma and sb exist and before FormCreate, which already reads
// sbMax, L_resize and ZachowajEXIF1 from the settings.
void TForm1::BuildOutputBar() {
  // Laid over the bar while a render runs, not in its layout: there its width
  // would widen the window for good.
  PanelPost0 = new RenderProgressPanel(sb);

  // The output commands sit at the foot of the tool column, in rows that fit
  // its width, so the status bar keeps its width for the adjustments' description.
  PanelOutput = new QWidget(PanelGamma);
  PanelOutput->setObjectName("PanelOutput");
  auto* rows = new QVBoxLayout(PanelOutput);
  rows->setContentsMargins(ToolColumn::kLeft, 0, 2, 2);
  rows->setSpacing(0);
  // One horizontal layout per row index, kept in outputRows_ so AddToOutputRow can reach a row by
  // its number.
  for (int i = 0; i < kOutputRows; ++i) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    rows->addLayout(row);
    outputRows_[i] = row;
  }
  // The filters route to eventFilter: a PanelGamma resize or a PanelOutput layout request places
  // the panel again; sbPodp and Label9 get their own mouse handling there.
  PanelGamma->installEventFilter(this);
  PanelOutput->installEventFilter(this);
  QWidget* bar = PanelOutput;
  LabelSize = new QLabel(bar);
  LabelSize->setObjectName("LabelSize");
  sbKadr = ToolButton(bar, "sbKadr", "K", "kadrowanie automatyczne");
  sbKadrr = ToolButton(bar, "sbKadrr", "kadr", "kadrowanie");
  sbKadrr->setCheckable(true);
  sbMax = new TQelPropsCB(bar);
  sbMax->setObjectName("sbMax");
  sbMax->SetCaption("max");
  sbMax->setFixedSize(48, 18);
  L_resize = new QLabel(bar);
  L_resize->setObjectName("L_resize");
  SpeedButton2 = ToolButton(bar, "SpeedButton2", "EXIF", "EXIF");
  // The menus are parented to the window and open as popups from the EXIF button and the "[ ... ]"
  // label.
  pmEXIF = new QMenu(this);
  pmEXIF->setObjectName("pmEXIF");
  Wicejuserdata1 = pmEXIF->addAction("EXIF - Artist && Copyright");
  ZachowajEXIF1 = pmEXIF->addAction("Zachowaj EXIF");
  ZachowajEXIF1->setCheckable(true);
  // A right click on the EXIF button emits customContextMenuRequested, which is connected below to
  // open pmEXIF.
  SpeedButton2->setContextMenuPolicy(Qt::CustomContextMenu);
  sbPodp = ToolButton(bar, "sbPodp", "Podpis", "Podpisz przed zapisaniem na dysk");
  sbPodp->setCheckable(true);
  // eventFilter takes the right button here before the button sees it, so a right click never
  // toggles the signature state.
  sbPodp->installEventFilter(this);
  SpeedButton5 = ToolButton(bar, "SpeedButton5", "Zapisz", "zapisz...");
  SpeedButton8 = ToolButton(bar, "SpeedButton8", "Kopiuj", "Kopiuj do schowka");
  Label9 = new QLabel("[ ... ]", bar);
  Label9->setObjectName("Label9");
  Label9->setToolTip("więcej...");
  Label9->setCursor(Qt::PointingHandCursor);
  Label9->installEventFilter(this);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Informacje1 = PopupMenu1->addAction("Informacje");
  WWWMirvane1 = PopupMenu1->addAction("WWW Plenvu");
  PopupMenu1->addSeparator();
  Klawiszologia1 = PopupMenu1->addAction("Klawiszologia");
  // Rows 0 to 2 are filled here; rows 3 to 5 are left empty by this method.
  AddToOutputRow(0, LabelSize);
  for (QWidget* w : std::initializer_list<QWidget*>{sbKadr, sbKadrr, sbMax, L_resize}) AddToOutputRow(1, w);
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton2, sbPodp, SpeedButton5, SpeedButton8, Label9})
    AddToOutputRow(2, w);

  connect(sbKadr, &QToolButton::clicked, this, [this] { sbKadrClick(); });
  connect(sbKadrr, &QToolButton::clicked, this, [this] { sbKadrrClick(); });
  // TQelPropsCB reports clicks through its OnClick callback, not through a Qt signal.
  sbMax->OnClick = [this](QObject*) { sbMaxClick(); };
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmEXIF->popup(SpeedButton2->mapToGlobal(p)); });
  connect(Wicejuserdata1, &QAction::triggered, this, [this] { Wicejuserdata1Click(); });
  connect(ZachowajEXIF1, &QAction::triggered, this, [this] { ZachowajEXIF1Click(); });
  connect(sbPodp, &QToolButton::clicked, this, [this] { sbPodpClick(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
  connect(Informacje1, &QAction::triggered, this, [this] { Informacje1Click(); });
  connect(WWWMirvane1, &QAction::triggered, this, [this] { WWWMirvane1Click(); });
  connect(Klawiszologia1, &QAction::triggered, this, [this] { Klawiszologia1Click(); });
}

// Assumes row is in 0..kOutputRows-1; nothing checks it. Reparenting lets a widget made under
// another parent join the panel.
void TForm1::AddToOutputRow(int row, QWidget* widget, int stretch) {
  widget->setParent(PanelOutput);
  // Each row keeps its controls together at its left end.
  QHBoxLayout* r = outputRows_[row];
  // The trailing stretch goes in with a row's first widget, and each widget is inserted just
  // before it. An empty row gets [stretch] and then [w1, stretch]; the next widget is inserted at
  // index 1, giving [w1, w2, stretch].
  if (r->count() == 0) r->addStretch();
  r->insertWidget(r->count() - 1, widget, stretch);
  // Each added widget can change the panel's height, so its position at the column's foot is
  // worked out again.
  PlaceOutputPanel();
}

void TForm1::PlaceOutputPanel() {
  const int width = PanelGamma->width();
  PanelOutput->setFixedWidth(width);
  // A wrapping label needs as many lines as the column's width leaves it,
  // which the panel's size hint does not know.
  const QLayout& rows = *PanelOutput->layout();
  // For example, a 200-wide column whose wrapping label needs three lines gets the height of those
  // three lines rather than the one-line size hint.
  const int height = rows.hasHeightForWidth() ? rows.totalHeightForWidth(width) : rows.totalSizeHint().height();
  PanelOutput->resize(width, height);
  // Below a low preview the column grows, and the window with it, rather
  // than lay the commands over the tools above them.
  int tools = 0;
  // tools is one past the lowest bottom edge of any visible direct child other than the panel
  // itself: the first free row under the tools.
  for (const QWidget* w : PanelGamma->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != PanelOutput && w->isVisibleTo(PanelGamma)) tools = std::max(tools, w->geometry().bottom() + 1);
  // With tools at 520 and a panel 90 high, the column needs at least 610 pixels. In a 700-high
  // column the panel then moves to y 610.
  PanelGamma->setMinimumHeight(tools + height);
  PanelOutput->move(0, PanelGamma->height() - height);
}

// --- output size and crop ------------------------------------------------------

int TForm1::ResizeValue() const { return int(StrToIntDef(L_resize->text().toStdString(), 0)); }

// Values below 100 stay as the label's text but are hidden. ResizeValue reads the text back, so a
// hidden 50 still reads as 50; only the callers' ≥ 100 tests ignore it.
void TForm1::SetResizeValue(int n) {
  L_resize->setText(QString::number(n));
  L_resize->setVisible(n >= 100);
}

// The crop is judged against the view bitmap's size, because FCropRect is kept in view pixels.
bool TForm1::CropSet() const { return CropIsSet(FCropRect, Dst->Bitmap().Width(), Dst->Bitmap().Height()); }

// The label promises what a save to a file writes, so it takes the same crop and scaling rules.
void TForm1::UpdateSizeLabel() {
  // A longer side of 0 means no scaling: that is what is passed while "max" is unchecked.
  const SaveSizes sizes =
      SaveSizesFor(FFullSource.Width(), FFullSource.Height(), FCropRect, Dst->Bitmap().Width(),
                   Dst->Bitmap().Height(), Geometry.FPreviewToFullScale, sbMax->Checked() ? ResizeValue() : 0);
  LabelSize->setText(QString::fromStdString(SizeLabelText(sizes)));
}

// The overshoot rectangle's sides become the crop, in view pixels; the size label and the view
// then show the new crop.
void TForm1::sbKadrClick() {
  const OvershootRect& o = Geometry.FOvershootRect;
  FCropRect = {o.Left, o.Top, o.Right, o.Bottom};
  UpdateSizeLabel();
  Dst->update();
}

// The toggle only swaps the view's cursor: a cross while checked, an arrow otherwise.
void TForm1::sbKadrrClick() { Dst->setCursor(sbKadrr->isChecked() ? Qt::CrossCursor : Qt::ArrowCursor); }

// The size is asked only when "max" turns on. Turning it off keeps the stored number, so a later
// check starts from it.
void TForm1::sbMaxClick() {
  if (sbMax->Checked()) {
    QDialog form(this, Qt::FramelessWindowHint | Qt::Dialog);
    form.setObjectName("FormResize");
    form.setWindowTitle("Rozmiar");
    form.setFixedSize(300, 120);
    // The 300 by 120 dialog is centred over the main window's frame.
    form.move(x() + (width() - 300) / 2, y() + (height() - 120) / 2);
    auto* label = new QLabel("Rozmiar dłuższego boku (0 - bez skalowania)", &form);
    label->move(4, 15);
    auto* spin = new QSpinBox(&form);
    spin->setRange(-1000000, 1000000);
    spin->setValue(ResizeValue());
    spin->move(50, 40);
    auto* ok = new QPushButton("OK", &form);
    ok->move((300 - ok->sizeHint().width()) / 2, 120 - 5 - ok->sizeHint().height());
    connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    Dialogs().Exec(form);
    // interpretText commits a number still being typed. The Exec result is not checked, so the
    // value is taken however the dialog closed.
    spin->interpretText();
    SetResizeValue(OutputSizeFromAnswer(spin->value()));
  }
  UpdateSizeLabel();
  // The crop lines turn red where the output size would enlarge the crop.
  Dst->update();
}

// --- closing ---------------------------------------------------------------------

bool TForm1::PhotoChanged() const {
  // Any one of these is enough for a close to offer a save. For example, "max" checked with a size
  // of 100 or more counts even with no other change.
  const TAdjustParams& p = engine.Params;
  return p.SaveNeeded || p.RotationDeg != 0.0f || p.ProjectionX != 0 || p.ProjectionY != 0 ||
         engine.AnyToneAdjustmentActive() || CropSet() || (sbMax->Checked() && ResizeValue() >= 100) ||
         SignatureStampOn() || CornersMoved(Geometry, Frame) || EdgeMidpointsMoved(Geometry, Frame);
}

// may_close starts true, so the close goes ahead unless FormClose runs and returns false.
void TForm1::closeEvent(QCloseEvent* e) {
  bool may_close = true;
  GuardEvent([&] { may_close = FormClose(); });
  if (may_close)
    e->accept();
  else
    e->ignore();
}

// An unchanged photo closes at once. A changed one goes through the save dialog as a closing save.
// The settings are stored either way, but the monitor is stored only when the window really goes.
bool TForm1::FormClose() {
  FKeyReleased = true;
  bool may_close = true;
  if (PhotoChanged()) may_close = RenderAndSave(false, true);
  StoreWindowSettings(may_close);
  return may_close;
}

void TForm1::StoreWindowSettings(bool window_goes) {
  TProps& settings = Settings();
  // Each key is written only when its stored text differs. A stored sbMiddleNar other than "T" or
  // "N" is read as on at start-up, so it is rewritten here as "T".
  const std::string resize = OutputSizeSettingText(ResizeValue(), sbMax->Checked());
  if (settings.GetValue("resize") != resize) settings.SetValue("resize", resize);
  if ((settings.GetValue("sbMiddleNar") == "T") != Geometry.sbMiddleNar)
    settings.SetValue("sbMiddleNar", Geometry.sbMiddleNar ? "T" : "N");
  if (window_goes) settings.SetValue("screen", std::to_string(NearestMonitor()));
}

// The first screen that contains the frame's centre wins at once. Otherwise the nearest one wins
// by squared distance to its rectangle: a centre at x 2000 beside a screen ending at 1919 is 81
// pixels off. Ties keep the lower index, and an empty list gives 0.
int TForm1::NearestMonitor() const {
  const QPoint centre = frameGeometry().center();
  const QList<QScreen*> screens = QGuiApplication::screens();
  int best = 0;
  long long best_distance = -1;
  for (int i = 0; i < screens.size(); ++i) {
    const QRect g = screens[i]->geometry();
    if (g.contains(centre)) return i;
    const long long dx = std::max({g.left() - centre.x(), 0, centre.x() - g.right()});
    const long long dy = std::max({g.top() - centre.y(), 0, centre.y() - g.bottom()});
    if (best_distance < 0 || dx * dx + dy * dy < best_distance) best = i, best_distance = dx * dx + dy * dy;
  }
  return best;
}

// --- render and save --------------------------------------------------------------

void TForm1::ShowRenderProgress(int width, const std::string& caption) {
  // Only the full-resolution render draws here; preview passes report through ProgressStart and
  // ProgressStep instead.
  if (!Geometry.FFullResolution) return;
  const QString text = QString::fromStdString(caption);
  // For example, a step width of 50 with a caption 120 pixels wide gives a bar of 128, capped at
  // the panel's 400.
  const int bar = std::max(width, fontMetrics().horizontalAdvance(text) + 8);
  static_cast<RenderProgressPanel*>(PanelPost0)->Set(std::min(bar, PanelPost0->width()), text);
}

// A second call while one is running returns false, which keeps the window open on a close. A
// cancelled file dialog on a plain save, or a cancelled copy, returns true with nothing written.
bool TForm1::RenderAndSave(bool to_clipboard, bool closing) {
  if (FBusy) return false;
  std::string failure;
  {
    FBusy = true;
    // The frame window stays hidden for the whole render; restore shows it again only if TformN
    // exists.
    if (TformN) TformN->hide();
    setEnabled(false);
    // However the call ends, the window is usable again, before any message.
    ScopeExit restore([this] {
      FBusy = false;
      Geometry.FFullResolution = false;
      PanelPost0->hide();
      if (TformN) TformN->show();
      setEnabled(true);
      QApplication::restoreOverrideCursor();
    });
    // The arrow suits the dialogs that come first, and WriteOutput changes it to the wait cursor.
    // The single restoreOverrideCursor in restore pops this one set.
    QApplication::setOverrideCursor(Qt::ArrowCursor);

    OutputRequest request;
    request.toClipboard = to_clipboard;
    if (!to_clipboard) {
      request.target =
          SaveFileDialog(kSaveFilter, SaveTargetName(FFileName, sbMax->Checked(), L_resize->text().toStdString()));
      // On a close, a cancelled dialog asks whether to quit without saving: yes closes, no keeps
      // the window. Outside a close, a cancel is simply a finished call.
      if (request.target.empty()) return closing ? AskYesNo("Zamknąć program bez zapisywania?") : true;
      if (sbMax->Checked()) request.longerSide = ResizeValue();
    } else {
      TProps& settings = Settings();
      // The copy's default size is the stored clipResize; when that is not a number, the label's
      // number is used, and when that is not one either, 600.
      long long fallback = StrToIntDef(L_resize->text().toStdString(), 600);
      const int asked = InputInteger("Dłuższy bok:", int(StrToIntDef(settings.GetValue("clipResize"), fallback)));
      // -1 ends the copy without doing anything. An answer below 100 copies unscaled and is not
      // stored as the next default.
      if (asked == -1) return true;
      if (asked >= 100) {
        request.longerSide = asked;
        if (settings.GetValue("clipResize") != std::to_string(asked))
          settings.SetValue("clipResize", std::to_string(asked));
      }
    }
    // Whatever fails, out of memory included, ends here: the work buffers are
    // gone by now, the window and every adjustment stay as they were, and the
    // user can try again, at a smaller size when memory was short.
    bool at_full_size = true;
    // at_full_size stays true until the render's atOutputSize callback fires or the whole-picture
    // render returns, so the advice matches where memory ran out.
    try {
      WriteOutput(request, at_full_size);
    } catch (const std::bad_alloc&) {
      failure = OutOfMemoryMessage(to_clipboard, at_full_size);
    } catch (const std::length_error&) {
      // A length_error from a buffer too large to allocate gets the same out-of-memory message as
      // bad_alloc.
      failure = OutOfMemoryMessage(to_clipboard, at_full_size);
    } catch (const std::exception& e) {
      failure = OutputFailureMessage(e.what(), to_clipboard);
    }
  }
  if (failure.empty()) return true;
  plenvu::ShowError(failure);
  return false;
}

void TForm1::WriteOutput(const OutputRequest& request, bool& at_full_size) {
  // The strip is centred vertically in the status bar and raised above the bar's own widgets.
  PanelPost0->move(0, (sb->height() - PanelPost0->height()) / 2);
  PanelPost0->raise();
  PanelPost0->show();
  QApplication::changeOverrideCursor(Qt::WaitCursor);
  FullRenderOptions options;
  options.crop = FCropRect;
  options.viewWidth = Dst->Bitmap().Width();
  options.viewHeight = Dst->Bitmap().Height();
  options.longerSide = request.longerSide;
  options.progress = [this](int width, const std::string& caption) { ShowRenderProgress(width, caption); };
  options.atOutputSize = [&at_full_size] { at_full_size = false; };
  ExifSettings exif;
  exif.keepExif = ZachowajEXIF1->isChecked();
  exif.artist = Settings().GetValue("Artist");
  exif.copyright = Settings().GetValue("Copyright");
  exif.shortVersion = Install().shortVersion;
  // The banded path is used only for a JPEG file with no signature, because StampSignature needs
  // the whole picture in one bitmap.
  if (!request.toClipboard && !SignatureStampOn() && ImageFileKindOf(request.target) == ImageFileKind::Jpeg) {
    // Written as it is made: the encoder takes each band of rows while the
    // next one is made, and the picture is never whole.
    RenderFullResolutionInBands(FFullSource, engine, Geometry, Frame, options, [&](const BandPicture& picture) {
      // The caption is set again for every band written.
      static_cast<RenderProgressPanel*>(PanelPost0)->Set(PanelPost0->width(), "Zapisuję ...");
      SaveImageFile(request.target, picture, FSourceExif, exif);
    });
    return;
  }
  Bitmap32 out = RenderFullResolution(FFullSource, engine, Geometry, Frame, options);
  // The whole-picture render returns at output size, so any failure from here on gets the
  // smaller-size advice.
  at_full_size = false;

  static_cast<RenderProgressPanel*>(PanelPost0)
      ->Set(PanelPost0->width(), request.toClipboard ? "Kopiuję do schowka ..." : "Zapisuję ...");
  if (SignatureStampOn()) StampSignature(out);
  if (request.toClipboard) {
    // A null result is turned into bad_alloc, so it is reported with the out-of-memory message,
    // counted at output size.
    const QImage copy = ImageOf(out).convertToFormat(QImage::Format_RGB32);
    // Qt reports a picture it had no memory for as an empty one.
    if (copy.isNull()) throw std::bad_alloc();
    // The bitmap is freed before the clipboard takes the copy, so the two full pictures do not
    // both stay in memory.
    out = Bitmap32();
    QApplication::clipboard()->setImage(copy);
    FlashMessage("Skopiowane", 0.5);
    return;
  }
  SaveImageFile(request.target, out, FSourceExif, exif);
}

void TForm1::SpeedButton5Click() { RenderAndSave(false, false); }
void TForm1::SpeedButton8Click() { RenderAndSave(true, false); }

// --- EXIF and the "[ ... ]" menu -------------------------------------------------

void TForm1::SpeedButton2Click() {
  // An empty listing means there is nothing to show, and only a short flash message appears.
  const auto listing = ExifListing(FSourceExif);
  if (!listing) {
    FlashMessage("Brak exif", 0.5);
    return;
  }
  ShowTextListWindow("exif", JoinList(*listing, "\r\n"), true);
}

void TForm1::Wicejuserdata1Click() {
  TProps props('\r');
  props.SetValue("Artist (autor zdjęcia)", Settings().GetValue("Artist"));
  props.SetValue("Copyright", Settings().GetValue("Copyright"));
  if (EditPropsDialog("EXIF - Artist & Copyright", props, "EXIF Tag", "Value", false, false, false) != mrOk) return;
  Settings().SetValue("Artist", props.ValueAt(0));
  Settings().SetValue("Copyright", props.ValueAt(1));
}

// Stored as T or N; FormCreate reads any stored value other than "N" as on.
void TForm1::ZachowajEXIF1Click() { Settings().SetValue("ZachowajEXIF", BoolToTN(ZachowajEXIF1->isChecked())); }

// Returning true consumes the event. Resize and layout requests still pass on to the base handler
// after the panel is placed.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The panel stands on the column's foot: placed again when the column
  // resizes or a row needs another height (a label wrapping to a new text).
  if ((watched == PanelGamma && event->type() == QEvent::Resize) ||
      (watched == PanelOutput && event->type() == QEvent::LayoutRequest))
    PlaceOutputPanel();
  if (watched == sbPodp && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    // The right button opens the signature window and leaves the button as it is.
    FormPodp->show();
    // raise brings a signature window that is already open to the front.
    FormPodp->raise();
    return true;
  }
  if (watched == Label9) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      // The label turns bold while the mouse is over it and normal when the mouse leaves.
      QFont f = Label9->font();
      f.setBold(event->type() == QEvent::Enter);
      Label9->setFont(f);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // The menu opens on the release, at the label's bottom-left corner.
      PopupMenu1->popup(Label9->mapToGlobal(QPoint(0, Label9->height())));
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::WWWMirvane1Click() { QDesktopServices::openUrl(QUrl(kProductWebPage)); }

// The same text KeyHelp returns, shown in its own window.
void TForm1::Klawiszologia1Click() { ShowTextWindow("Klawiszologia", KeyHelpText()); }

}  // namespace plenvu

namespace plenvu {
void TForm1::Informacje1Click() { ShowAboutBox("Plenvu Pro"); }
}  // namespace plenvu
