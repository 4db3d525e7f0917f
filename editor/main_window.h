#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap32.h"
#include "engine/engine.h"
#include "engine/engine_host.h"
#include "engine/geometry/geometry_context.h"
#include "engine/preview_pipeline.h"
#include "engine/geometry/projection_frame.h"
#include "editor/image_io/exif_carry.h"
#include "editor/steering/output_size.h"
#include "editor/tools/signature.h"
#include "platform/system.h"

class QAbstractButton;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;

namespace plenvu {

class ImageView;
class PhotoPreload;
class KeepCommandState;
class ProgressRunner;
class TFormPodp;
class ToolColumn;
class TQelPropsCB;
// steering and frame window
class FrameSetters;
class FrameWindow;
class Steering;

// The program's web page, named in the key help and the menu.
inline constexpr const char* kProductWebPage = "https://plenvu.example/";
std::string KeyHelp();

// Ends start-up: the program exits with this code after the settings are written.
struct StartupExit {
  int code;
};

struct StartupOptions {
  std::string photoPath;                // the first command-line argument, may be empty
  std::vector<MonitorRect> monitors;    // empty: ask the system
  int frameHeight = -1;                 // window frame and caption; -1: ask the system
  // The photo already being decoded, taken when it is the one the window opens.
  PhotoPreload* preload = nullptr;
};

// The main window: one photo per run, its preview and every tool around it.
class TForm1 : public QMainWindow, public EngineHost, public PreviewView {
  Q_OBJECT
 public:
  // Runs the start-up; throws StartupExit when the program must end instead.
  explicit TForm1(const StartupOptions& options);
  ~TForm1() override;

  // --- state shared with the tools ------------------------------------------
  // The preview bitmaps lent to the pipeline: the preview source, the work
  // bitmaps (FWorkBuffer1..3 are WorkA..C), the current one and the display
  // that the view shows.
  PreviewBitmaps Bitmaps;
  Bitmap32& FPreviewSource = Bitmaps.PreviewSource;
  Bitmap32*& FCurrentWork = Bitmaps.Current;
  // FRenderLock, FFullResolution, FPreviewToFullScale, FOvershootRect and the
  // preview size live here, lent to the engine's geometric stage.
  GeometryContext Geometry;
  ProjectionFrame Frame;
  Engine engine;
  PreviewPipeline Pipeline{engine, Geometry, Frame, Bitmaps, this};

  bool FCornerDragLock = false;
  std::string FCaptionText;
  std::string FFileName;
  Bitmap32 FFullSource;
  // The photo's EXIF block and JFIF density as opened: what a save carries over
  // and the EXIF window lists, whatever becomes of the file meanwhile.
  SourceExif FSourceExif;
  Bitmap32 FDragCopy;
  bool FKeyReleased = true;
  bool FBusy = false;
  IntRect FCropRect;

  ImageView* Dst = nullptr;
  QWidget* PanelGamma = nullptr;
  QStatusBar* sb = nullptr;

  int PreviewWidth() const;
  int PreviewHeight() const;
  int MonitorIndex() const { return monitor_; }

  // --- render requests of the tools ------------------------------------------
  // RP: the tone and colour stages over the current work bitmap, into the view.
  void RenderPreview();
  // SRP: the source stage over the current work bitmap, then RP.
  void RenderSourceAndPreview();
  // FULL: the geometric stage, then the source stage and RP.
  void RenderPreviewFull();
  // The geometric stage alone, into the current work bitmap.
  void ApplyGeometryStage();

  // --- closing, saving and the output bar --------------------------------------
  // The full-resolution render and its output; true when the window may close.
  bool RenderAndSave(bool to_clipboard, bool closing);
  // Anything that closing would save.
  bool PhotoChanged() const;
  // The settings a close keeps: the output size, the middle-band mode and,
  // when the window goes, the monitor it was on.
  void StoreWindowSettings(bool window_goes);
  bool CropSet() const;
  void UpdateSizeLabel();
  int ResizeValue() const;  // the number in L_resize
  void SetResizeValue(int n);
  void sbKadrClick();
  void sbKadrrClick();
  void sbMaxClick();
  void SpeedButton2Click();
  void SpeedButton5Click();
  void SpeedButton8Click();
  void Wicejuserdata1Click();
  void ZachowajEXIF1Click();
  void Informacje1Click();
  void WWWMirvane1Click();
  void Klawiszologia1Click();

  QWidget* PanelPost0 = nullptr;
  // The output commands at the foot of the tool column, in rows: size label;
  // crop and output size; EXIF, signature, save, copy, menu; turns; macro
  // buttons; macro label. Each row's controls stand at its left end, those
  // with a stretch take the row's width.
  static constexpr int kOutputRows = 6;
  QWidget* PanelOutput = nullptr;
  void AddToOutputRow(int row, QWidget* widget, int stretch = 0);
  QLabel* LabelSize = nullptr;
  QLabel* L_resize = nullptr;
  TQelPropsCB* sbMax = nullptr;
  QToolButton* sbKadr = nullptr;
  QToolButton* sbKadrr = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton5 = nullptr;
  QToolButton* SpeedButton8 = nullptr;
  QLabel* Label9 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QMenu* pmEXIF = nullptr;
  QAction *Informacje1 = nullptr, *WWWMirvane1 = nullptr, *Klawiszologia1 = nullptr;
  QAction *Wicejuserdata1 = nullptr, *ZachowajEXIF1 = nullptr;
  // The perspective frame window, hidden while saving.
  QWidget* TformN = nullptr;
  // The signature: its settings, button and window; stamped into every saved or copied picture.
  SignatureSettings Podp;
  QToolButton* sbPodp = nullptr;
  std::unique_ptr<TFormPodp> FormPodp;
  // Centres the window on its monitor: when first shown and after every
  // rebuild of the preview.
  void FormShow();
  bool SignatureStampOn() const;
  void StampSignature(Bitmap32& picture) const;
  void sbPodpClick();

  // EngineHost
  void ShowError(const std::string& text) override;
  bool RenderLocked() const override { return Geometry.FRenderLock; }
  bool FullResolution() const override { return Geometry.FFullResolution; }
  void ShowRenderProgress(int width, const std::string& caption) override;

  // PreviewView
  void Changed() override;

  // --- tool column: adjustment controls, white balance, histogram, progress ---
  std::unique_ptr<ToolColumn> Tools;
  std::unique_ptr<ProgressRunner> Progress;
  // A control by its design name (setters, sliders, buttons, check boxes, panels).
  QWidget* Control(const QString& name) const;
  void RedrawHistogram() override;
  void ShowMeanIndicators(double meanBrightness, double meanSaturation) override;
  void ProgressStart(const std::string& caption, int maximum) override;
  void ProgressStep(int position) override;
  void ProgressEnd() override;
  bool progressHidFrame_ = false;

  // --- steering, perspective frame window, turn by 90 degrees -----------------
  // (steering.cpp, frame_window.cpp, frame_setters.cpp, turn90.cpp)
  Steering* Steer = nullptr;
  FrameWindow* FrameWin = nullptr;  // the same window as TformN
  FrameSetters* FrameSetterSet = nullptr;
  QToolButton* sbRotate90 = nullptr;
  QToolButton* sbRotate_90 = nullptr;
  QToolButton* sb_BS = nullptr;
  // The window frame's height as start-up measured it, for the preview rebuilds.
  int FFrameHeight = 0;
  int FrameHeight() const { return FFrameHeight; }
  const std::vector<MonitorRect>& MonitorList() const { return monitors_; }
  // --- end of steering --------------------------------------------------------

  // --- macros: recording, replay, undo, macro files (macro_tool.cpp) ----------
  std::unique_ptr<class MacroTool> Macros;
  // --- end of macros ------------------------------------------------------------

  // --- sky swatches and the user's sky picture (sky_panels.cpp) ---------------
  std::unique_ptr<class SkyPanels> Sky;
  bool LoadSkyPicture(const std::string& path, Bitmap32& out) override;
  // --- end of sky ------------------------------------------------------------------

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildOutputBar();
  void PlaceOutputPanel();
  QHBoxLayout* outputRows_[kOutputRows] = {};
  bool FormClose();
  int NearestMonitor() const;
  struct OutputRequest {
    bool toClipboard = false;
    std::string target;  // the file to write
    int longerSide = 0;  // 100 or more: scale to it
  };
  // The render and its output; throws on any failure, out of memory included.
  // `at_full_size` tells whether the work was still on the whole photo.
  void WriteOutput(const OutputRequest& request, bool& at_full_size);
  void FormCreate(const StartupOptions& options);
  // From `preload` when given (it holds the photo), else from the file.
  void LoadPhoto(PhotoPreload* preload);
  // ScaleAreaAverage of the photo, or `reduced` when it is that already.
  void MakePreviewSource(int width, int height, Bitmap32 reduced);

  std::vector<MonitorRect> monitors_;
  int monitor_ = 0;
  bool shown_ = false;
  // Last, so that it goes first: what a command short of memory gets back.
  std::unique_ptr<KeepCommandState> keepState_;
};

}  // namespace plenvu
