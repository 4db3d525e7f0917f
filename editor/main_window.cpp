#include "editor/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QHBoxLayout>
#include <QStatusBar>

#include <algorithm>
#include <filesystem>

#include "editor/command_state.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/photo_preload.h"
#include "editor/steering/image_view.h"
#include "editor/macros/macro_tool.h"
#include "editor/preview_size.h"
#include "editor/tools/signature_window.h"
#include "editor/tools/sky_panels.h"
#include "editor/steering/steering.h"
#include "editor/tools/tool_column.h"
#include "editor/tools/white_balance_panel.h"
#include "engine/resample.h"
#include "framework/dialogs/file_dialogs.h"
#include "framework/text/file_names.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/dialogs/window_place.h"
#include "framework/controls/progress.h"
#include "framework/controls/props_check_box.h"
#include "framework/text/text_utils.h"

namespace plenvu {

namespace {
constexpr const char* kPhotoFilter = "Pliki jpg, tiff, png|*.JPG;*.JPEG;*.TIF;*.TIFF;*.PNG";
constexpr int kToolColumnWidth = ToolColumn::kWidth;

// Why the path given as the photo cannot be opened as one; empty for an
// ordinary file. What is there but is no file says so: a folder or a device
// reported as missing sends the user looking for a file that is right there.
std::string PhotoPathError(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_regular_file(status)) return {};
  if (!fs::exists(status)) return "Plik \"" + path + "\" nie istnieje";
  std::string what;
  if (fs::is_directory(status))
    what = ": to folder";
  else if (fs::is_fifo(status))
    what = ": to kolejka FIFO";
  else if (fs::is_block_file(status) || fs::is_character_file(status))
    what = ": to urządzenie";
  else if (fs::is_socket(status))
    what = ": to gniazdo";
  return "\"" + path + "\" nie jest zwykłym plikiem" + what;
}
}  // namespace

TForm1::TForm1(const StartupOptions& options) {
  engine.SetHost(this);
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  Dst = new ImageView(central);
  PanelGamma = new QWidget(central);
  PanelGamma->setObjectName("PanelGamma");
  PanelGamma->setFixedWidth(kToolColumnWidth);
  row->addWidget(Dst, 0, Qt::AlignLeft | Qt::AlignTop);
  row->addWidget(PanelGamma);
  setCentralWidget(central);
  sb = new QStatusBar(this);
  sb->setObjectName("sb");
  setStatusBar(sb);
  BuildOutputBar();
  FormCreate(options);
  keepState_ = KeepStateOfCommands(*this);
}

TForm1::~TForm1() { engine.SetHost(nullptr); }

int TForm1::PreviewWidth() const { return FPreviewSource.Width(); }
int TForm1::PreviewHeight() const { return FPreviewSource.Height(); }

void TForm1::ShowError(const std::string& text) { plenvu::ShowError(text); }

void TForm1::FormCreate(const StartupOptions& options) {
  namespace fs = std::filesystem;
  Geometry.FRenderLock = true;
  TProps& settings = Settings();

  if (settings.GetValue("lang").empty()) settings.SetValue("lang", SystemLanguageCode());
  ZachowajEXIF1->setChecked(settings.GetValue("ZachowajEXIF") != "N");

  FFileName = options.photoPath;
  if (FFileName.empty()) FFileName = OpenFileDialog(kPhotoFilter, "", "Wskaż plik");
  if (FFileName.empty()) throw StartupExit{0};
  // Made absolute first: the current folder moves to the photo's folder below.
  FFileName = AbsolutePhotoPath(FFileName);
  std::error_code ec;
  fs::current_path(ExtractFileDir(FFileName), ec);
  if (const std::string error = PhotoPathError(FFileName); !error.empty()) {
    plenvu::ShowError(error);
    throw StartupExit{1};
  }
  const std::string bareName = ExtractFileName(FFileName);
  ApplicationTitle() = bareName;
  QApplication::setApplicationDisplayName(QString());

  Geometry.FPreviewToFullScale = 1.0f;
  Geometry.FFullResolution = false;
  engine.Params.RotationDeg = 0;
  engine.Params.ProjectionX = engine.Params.ProjectionY = 0;
  // Output size: shown from 100 pixels on, switched on as it was left.
  const OutputSizeSetting output_size = ReadOutputSizeSetting(settings.GetValue("resize"));
  SetResizeValue(output_size.size);
  sbMax->SetChecked(output_size.on);
  engine.WbGainR = engine.WbGainG = engine.WbGainB = 1.0f;
  FKeyReleased = true;

  monitors_ = options.monitors.empty() ? Monitors() : options.monitors;
  const int frame = options.frameHeight >= 0 ? options.frameHeight : WindowFrameHeight();
  FFrameHeight = frame;
  const auto previewSize = [&](int width, int height) {
    return ComputePreviewSize(width, height, monitors_, settings.GetValue("screen"), frame,
                              settings.GetValue("sb_BS") == "T", kToolColumnWidth);
  };
  // A photo decoded ahead is reduced for the preview as its rows come; any
  // failure is still the opening's or the size's own, reported below.
  PhotoPreload* preload = options.preload && options.preload->Holds(FFileName) ? options.preload : nullptr;
  if (preload)
    if (const auto rows = preload->RowsSize())
      if (const PreviewSize early = previewSize(rows->first, rows->second); early.error.empty())
        preload->ReduceAlong(early.width, early.height);

  LoadPhoto(preload);

  const PreviewSize size = previewSize(FFullSource.Width(), FFullSource.Height());
  monitor_ = size.monitor;
  if (!size.error.empty()) {
    FFullSource = Bitmap32();
    plenvu::ShowError(size.error);
    throw StartupExit{1};
  }
  FCaptionText = "Mirvane Plenvu Pro - " + bareName;
  setWindowTitle(QString::fromStdString(FCaptionText));

  const int w = size.width, h = size.height;
  Dst->SetBitmap(&Bitmaps.Display);
  Dst->SetupBitmap(w, h);
  Frame.Reset(w, h);
  FCurrentWork = &FPreviewSource;
  // Always widths: the warps scale by the width ratio.
  Geometry.FPreviewToFullScale = float(double(FFullSource.Width()) / w);
  Geometry.PreviewWidth = w;
  Geometry.PreviewHeight = h;
  FCornerDragLock = false;
  FCropRect = {-1, -1, w, h};
  Geometry.ResetOvershoot();

  Podp.Load(settings);
  sbPodp->setChecked(Podp.stampingOn);
  FormPodp = std::make_unique<TFormPodp>(Podp, this);
  Geometry.sbMiddleNar = settings.GetValue("sbMiddleNar") != "N";
  MakePreviewSource(w, h, preload ? preload->TakeReduced() : Bitmap32());
  // Tool column: built under the render lock, then the first display's read-outs.
  Tools = std::make_unique<ToolColumn>(*this);
  Tools->LoadSettings();
  Tools->ShowMeanIndicators();
  Tools->DrawHistogram();
  // Steering, the frame window over the view and its setters, the turn buttons.
  InstallSteering(*this);
  Steer->PickNeonHue = [this](int x, int y) { Tools->PickNeonHue(x, y); };
  Steer->PointWhiteBalance = [this](int x, int y) { Tools->WhiteBalance().PointWhiteBalance(x, y); };
  // --- macros: the buttons from the stored macro, then the macro files' menu ---
  Macros = std::make_unique<MacroTool>(*this);
  Macros->ResetWhiteBalance = [this] { Tools->WhiteBalance().sbBBClick(); };
  if (Steer) Steer->DescribeAdjustments = [this] { return Macros->DescribeAdjustments(); };
  Macros->ShowStoredMacro();
  Macros->ListMacroMenu();
  // --- end of macros ---
  // --- sky swatches on the sky page ---
  Sky = std::make_unique<SkyPanels>(*this, Tools->Panel("PanelNiebo"));
  // --- end of sky ---
  UpdateSizeLabel();
  // The column may need more rows than a low preview has.
  resize(w + kToolColumnWidth, std::max(h, PanelGamma->minimumHeight()) + sb->sizeHint().height());
  Geometry.FRenderLock = false;
}

void TForm1::RenderPreview() { Pipeline.RenderPreview(); }

// The preview render runs the source stage over the current bitmap itself, so
// a first-stage change needs nothing more.
void TForm1::RenderSourceAndPreview() { Pipeline.RenderPreview(); }

void TForm1::ApplyGeometryStage() {
  if (Geometry.FRenderLock) return;
  Pipeline.ApplyGeometryStage();
}

void TForm1::RenderPreviewFull() { Pipeline.RenderPreviewFull(); }

void TForm1::Changed() { Dst->update(); }

// --- tool column ---------------------------------------------------------------
QWidget* TForm1::Control(const QString& name) const { return findChild<QWidget*>(name); }
void TForm1::RedrawHistogram() {
  if (Tools) Tools->DrawHistogram();
}
void TForm1::ShowMeanIndicators(double meanBrightness, double meanSaturation) {
  if (Tools) Tools->ShowMeanIndicators(meanBrightness, meanSaturation);
}
// A pass of the preview keeps input away: the window disabled, the frame
// window hidden; the engine ends the pass on every way out, exceptions too.
// Render-and-save does the same for itself.
void TForm1::ProgressStart(const std::string& caption, int maximum) {
  if (!Progress) Progress = std::make_unique<ProgressRunner>(this);
  if (!Geometry.FFullResolution) {
    progressHidFrame_ = TformN && TformN->isVisible();
    if (progressHidFrame_) TformN->hide();
    setEnabled(false);
  }
  Progress->Start(caption, maximum);
}
void TForm1::ProgressStep(int position) {
  if (Progress) Progress->Step(position);
}
void TForm1::ProgressEnd() {
  if (Progress) Progress->End();
  if (!Geometry.FFullResolution) {
    setEnabled(true);
    if (progressHidFrame_ && TformN) TformN->show();
    progressHidFrame_ = false;
  }
}

bool TForm1::SignatureStampOn() const { return sbPodp && sbPodp->isChecked(); }

void TForm1::StampSignature(Bitmap32& picture) const {
  // A missing or unreadable signature stamps nothing; the save goes on.
  DrawSignature(picture, LoadSignatureBitmap(Podp.file), Podp, true);
}

void TForm1::sbPodpClick() {
  Podp.stampingOn = sbPodp->isChecked();
  Settings().SetValue("podp_czyPodp", BoolToTN(Podp.stampingOn));
}

void TForm1::LoadPhoto(PhotoPreload* preload) {
  try {
    FFullSource = preload ? preload->Take(FSourceExif) : LoadImageFile(FFileName, FSourceExif);
  } catch (const ImageFileError& e) {
    // A photo that cannot be read ends the program like the other fatal cases.
    if (e.caption().empty())
      plenvu::ShowError(e.what());
    else
      ShowErrorCaptioned(e.what(), e.caption());
    throw StartupExit{1};
  } catch (const std::exception& e) {
    // A photo that cannot be read ends the program like the other fatal cases.
    plenvu::ShowError(e.what());
    throw StartupExit{1};
  }
}

void TForm1::MakePreviewSource(int width, int height, Bitmap32 reduced) {
  FPreviewSource = reduced.Width() == width && reduced.Height() == height
                       ? std::move(reduced)
                       : ScaleAreaAverage(FFullSource, width, height);
  Bitmaps.Display = FPreviewSource;
  for (Bitmap32* b : {&Bitmaps.WorkA, &Bitmaps.WorkB, &Bitmaps.WorkC, &FDragCopy}) b->SetSize(width, height);
  Dst->update();
}

void TForm1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TForm1::FormShow() {
  const int n = ChosenMonitor(Settings().GetValue("screen"), int(monitors_.size()));
  if (n < int(monitors_.size())) {
    // Placed by the monitor's real geometry, not by summing widths.
    const MonitorRect& m = monitors_[n];
    CentreIn(*this, QRect(m.x, m.y, m.width, m.height));
  }
}

}  // namespace plenvu
