// Headless full-resolution render for measurements: the program's own window,
// offscreen, on a 1920x1200 monitor, set up as a user would set it, then the
// same render and save code as its "Zapisz jako".
//
//   plenvu_render IN OUT [--macro TEXT] [--set NAME=VALUE ...] [--rotate DEG] [--px N] [--py N]
//                 [--brightness B] [--contrast C] [--saturation S] [--gamma G] [--repeat N]
//
// --macro replays a macro text as the window's play button does. --set sets
// a control by its name through the window's own handlers, for what macros
// do not hold: a setter or slider to a number, a button or check box to T or
// N (--set SetterTH=255 --set sbKowahar=T). Macro first, then the --set
// values in their order, then the values below, which go straight into the
// engine. Geometry values are in preview pixels, as the window sets them.
#include <QAbstractButton>
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "editor/full_render.h"
#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/photo_preload.h"
#include "editor/macros/macro_tool.h"
#include "editor/main_window.h"
#include "framework/controls/setter.h"
#include "framework/controls/setter_v.h"
#include "framework/controls/props_check_box.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"
#include "framework/text/text_utils.h"
#include "platform/system.h"

using namespace plenvu;

namespace {

struct Options {
  std::string in, out, macro;
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::pair<std::string, double>> values;
  int repeat = 1;
};

const char* const kUsage =
    "usage: %s IN OUT [--macro TEXT] [--set NAME=VALUE ...] [--rotate DEG] [--px N] [--py N] [--brightness B]"
    " [--contrast C] [--saturation S] [--gamma G] [--repeat N]\n";

bool ParseOptions(int argc, char** argv, Options& o) {
  if (argc < 3) return false;
  o.in = argv[1];
  o.out = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--macro") {
      o.macro = value;
    } else if (flag == "--set") {
      const auto eq = value.find('=');
      if (eq == std::string::npos || eq == 0) return false;
      o.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (flag == "--repeat") {
      o.repeat = std::max(1, int(StrToFloatDef(value, 1)));
    } else if (flag == "--rotate" || flag == "--px" || flag == "--py" || flag == "--brightness" ||
               flag == "--contrast" || flag == "--saturation" || flag == "--gamma") {
      o.values.emplace_back(flag, StrToFloatDef(value, 0));
    } else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return false;
    }
  }
  return (argc - 3) % 2 == 0;
}

// A control by its name, through the handlers the window's own input reaches.
void SetControl(TForm1& form, const std::string& name, const std::string& value) {
  QWidget* control = form.Control(QString::fromStdString(name));
  const bool on = value == "T";
  if (auto* setter = qobject_cast<TSetter*>(control)) {
    setter->SetValue(float(StrToFloatDef(value, setter->Value())));
  } else if (auto* slider = qobject_cast<TSetterV*>(control)) {
    slider->SetValue(StrToFloatDef(value, slider->Value()));
  } else if (auto* box = qobject_cast<TQelPropsCB*>(control)) {
    box->SetChecked(on);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    if (button->isCheckable()) {
      if (button->isChecked() != on) button->click();
    } else if (on) {
      button->click();
    }
  } else {
    throw std::runtime_error("no control named " + name);
  }
}

void ApplyValue(TAdjustParams& p, const std::string& flag, double v) {
  if (flag == "--rotate") p.RotationDeg = float(v);
  else if (flag == "--px") p.ProjectionX = int(v);
  else if (flag == "--py") p.ProjectionY = int(v);
  else if (flag == "--brightness") p.Brightness = float(v);
  else if (flag == "--contrast") p.Contrast = float(v);
  else if (flag == "--saturation") p.Saturation = float(v);
  else if (flag == "--gamma") p.Gamma = float(v);
}

// The process's peak resident memory so far, in megabytes (0 where unknown).
double PeakResidentMB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024;
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  PreferPassiveThreads(argv);
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, kUsage, argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A settings store of its own: the user's settings and stored macro stay as they are.
  char folder[] = "/tmp/plenvu-render-XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path root(folder);
  InstallSetup((root / "bin/plenvu").string(), (root / "config").string(), "1.0.0.0");
  int code = 0;
  const std::string in = std::filesystem::absolute(o.in).string();
  const std::string out = std::filesystem::absolute(o.out).string();
  {
    // As the program does: the photo is decoded while Qt starts and the first window is built.
    PhotoPreload preload(in);
    QApplication app(argc, argv);
    // No one answers here: a dialog the window shows is cancelled and named below.
    ScopedScriptedDialogs dialogs;
    // Each later run reads its photo ahead too, as the first does: from the
    // window's start, Qt being up by then.
    std::optional<PhotoPreload> later;
    try {
      for (int run = 0; run < o.repeat; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (run > 0) later.emplace(in);
        StartupOptions startup;
        startup.photoPath = in;
        startup.monitors = {{0, 0, 1920, 1200}};
        startup.frameHeight = 30;
        startup.preload = run == 0 ? &preload : &*later;
        TForm1 form(startup);
        if (!o.macro.empty()) {
          form.Macros->StoreMacro(o.macro);
          form.Macros->sbPlayClick();
        }
        for (const auto& [name, value] : o.sets) SetControl(form, name, value);
        for (const auto& [flag, value] : o.values) ApplyValue(form.engine.Params, flag, value);

        const double windowPeak = PeakResidentMB();
        const auto renderStart = std::chrono::steady_clock::now();
        FullRenderOptions options;
        options.crop = form.FCropRect;
        options.viewWidth = form.PreviewWidth();
        options.viewHeight = form.PreviewHeight();
        ExifSettings exif;
        exif.shortVersion = "1.0";
        RenderFullResolutionInBands(form.FFullSource, form.engine, form.Geometry, form.Frame, options,
                                    [&](const BandPicture& picture) {
                                      // As the program saves: with the EXIF of the bytes the window opened.
                                      SaveImageFile(out, picture, form.FSourceExif, exif);
                                    });
        const double pixels = double(form.FFullSource.Width()) * form.FFullSource.Height();
        std::printf("%dx%d (preview %dx%d) -> %s in %.0f ms, render and save %.0f ms, peak %.0f MB (%.1f bytes"
                    " per pixel), %.0f MB before the render\n",
                    form.FFullSource.Width(), form.FFullSource.Height(), form.PreviewWidth(), form.PreviewHeight(),
                    out.c_str(), MsSince(start), MsSince(renderStart), PeakResidentMB(),
                    PeakResidentMB() * 1048576 / pixels, windowPeak);
      }
    } catch (const StartupExit&) {
      std::fprintf(stderr, "the photo cannot be opened\n");
      code = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      code = 1;
    }
    for (std::size_t i = 0; i < dialogs->Titles().size(); ++i)
      std::fprintf(stderr, "dialog \"%s\": %s\n", dialogs->Titles()[i].c_str(),
                   i < dialogs->Texts().size() ? dialogs->Texts()[i].c_str() : "");
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return code;
}
