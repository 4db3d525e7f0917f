#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap32.h"
#include "engine/engine.h"
#include "engine/engine_host.h"
#include "engine/geometry_context.h"
#include "engine/preview_pipeline.h"
#include "engine/projection_frame.h"
#include "platform/system.h"

class QStatusBar;

namespace plenvu {

class ImageView;

// Ends start-up: the program exits with this code after the settings are written.
struct StartupExit {
  int code;
};

struct StartupOptions {
  std::string photoPath;                // the first command-line argument, may be empty
  std::vector<MonitorRect> monitors;    // empty: ask the system
  int frameHeight = -1;                 // window frame and caption; -1: ask the system
};

struct IntRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const IntRect&) const = default;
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
  std::string FBareName;
  Bitmap32 FFullSource;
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

  // EngineHost
  void ShowCaption(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool RenderLocked() const override { return Geometry.FRenderLock; }
  bool FullResolution() const override { return Geometry.FFullResolution; }

  // PreviewView
  void Changed() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate(const StartupOptions& options);
  void FormShow();
  void LoadPhoto();
  void MakePreviewSource(int width, int height);

  std::vector<MonitorRect> monitors_;
  int monitor_ = 0;
  bool shown_ = false;
};

}  // namespace plenvu
