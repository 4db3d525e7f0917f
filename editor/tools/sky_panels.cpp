#include "editor/tools/sky_panels.h"

#include <QLabel>
#include <QMouseEvent>

#include <exception>
#include <filesystem>
#include <new>
#include <functional>
#include <utility>

#include "editor/image_io/image_file_error.h"
#include "editor/image_io/image_files.h"
#include "editor/main_window.h"
#include "engine/tone/sky_presets.h"
#include "framework/dialogs/file_dialogs.h"
#include "framework/text/file_names.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/notify_event.h"

namespace plenvu {

namespace {

// Two columns of four swatches right of the sky setters' band.
constexpr int kSwatchSize = 15, kSwatchPitch = 17, kSwatchesLeft = 168, kSwatchesTop = 4;

// A swatch clicks like a panel: on release over it, with the left button.
class SkySwatch : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
      GuardEvent(OnClick);
  }
};

std::string WithoutTrailingSlash(std::string_view path) {
  std::string s = std::filesystem::path(path).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

bool SameFolder(std::string_view a, std::string_view b) { return WithoutTrailingSlash(a) == WithoutTrailingSlash(b); }

SkyPanels::SkyPanels(TForm1& form, QWidget* page) : form_(form) {
  for (int i = 0; i < kCount; ++i) {
    auto* s = new SkySwatch(page);
    const int panel = i + 1;
    s->setObjectName(QString("nn%1").arg(panel));
    s->setGeometry(kSwatchesLeft + (i % 2) * kSwatchPitch, kSwatchesTop + (i / 2) * kSwatchPitch, kSwatchSize,
                   kSwatchSize);
    s->setAlignment(Qt::AlignCenter);
    s->setLineWidth(1);
    if (panel == kOwnSkyPanel) {
      s->setText("---");
      s->setToolTip(QString::fromUtf8("własne niebo..."));
    } else {
      const TRgbF& c = kSkyPresets[i].top;
      QPalette p = s->palette();
      p.setColor(QPalette::Window, QColor(int(c.R), int(c.G), int(c.B)));
      s->setPalette(p);
      s->setAutoFillBackground(true);
    }
    s->OnClick = [this, panel] { nn1Click(panel); };
    swatches_[i] = s;
  }
  Mark(1);
}

SkyPanels::~SkyPanels() {
  // The swatches outlive this object by a moment (the window deletes its
  // children after its members).
  for (QLabel* s : swatches_) static_cast<SkySwatch*>(s)->OnClick = nullptr;
}

int SkyPanels::Marked() const { return form_.engine.Controls.skyPanel; }

void SkyPanels::Mark(int panel) {
  for (int i = 0; i < kCount; ++i)
    swatches_[i]->setFrameStyle(i + 1 == panel ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
  form_.engine.Controls.skyPanel = panel;
}

void SkyPanels::nn1Click(int panel) {
  Mark(panel);
  if (panel == kOwnSkyPanel && !ChooseOwnSky()) {
    Mark(1);
    form_.engine.Params.SkyImageName.clear();
    form_.engine.SkyImage = Bitmap32();
  }
  if (form_.engine.Params.SkyOn) form_.RenderPreview();
}

bool SkyPanels::ChooseOwnSky() {
  Engine& engine = form_.engine;
  TProps& settings = Settings();
  std::string start = settings.GetValue("initialDir");
  if (start.empty()) start = Install().exeFolder;
  const std::string path = OpenFileDialog(kSkyPictureFilter, start, "Wskaż plik");
  engine.Params.SkyImageName = path;
  if (path.empty()) return false;
  const std::string folder = ExtractFileDir(path);
  if (!SameFolder(folder, start)) settings.SetValue("initialDir", folder);
  // Read now, so an unreadable file is reported once, here. Before the first
  // conversion there is no size to scale to: the sky step scales it later.
  if (!engine.SourceHsv.Empty()) return engine.LoadSkyImage();
  Bitmap32 probe;
  return LoadPicture(path, probe);
}

bool SkyPanels::LoadPicture(const std::string& path, Bitmap32& out) {
  const std::string name = path;  // `path` may be the parameter block's own field, cleared below
  try {
    out = LoadImageFile(name);
    return true;
  } catch (const ImageFileOutOfMemory&) {
    // Not the file's fault: the sky keeps the picture it had.
    throw std::bad_alloc();
  } catch (const std::exception& e) {
    form_.engine.Params.SkyImageName.clear();
    ShowError(e.what());
    return false;
  }
}

bool TForm1::LoadSkyPicture(const std::string& path, Bitmap32& out) {
  return Sky && Sky->LoadPicture(path, out);
}

}  // namespace plenvu
