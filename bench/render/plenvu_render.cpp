// Headless full-resolution render for measurements: the same render and save
// code as the program's "Zapisz jako", without a window.
//
//   plenvu_render IN OUT [--rotate DEG] [--px N] [--py N] [--brightness B]
//                 [--contrast C] [--saturation S] [--gamma G] [--repeat N]
//
// Geometry values are in preview pixels, as the window sets them, for the
// preview the program would make on a 1920x1200 monitor.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/full_save.h"
#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "framework/text/text_utils.h"

using namespace plenvu;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IN OUT [--rotate DEG] [--px N] [--py N] [--brightness B] [--contrast C]"
                         " [--saturation S] [--gamma G] [--repeat N]\n", argv[0]);
    return 2;
  }
  Engine engine;
  TAdjustParams& p = engine.Params;
  int repeat = 1;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const double v = StrToFloatDef(argv[i + 1], 0);
    if (flag == "--rotate") p.RotationDeg = float(v);
    else if (flag == "--px") p.ProjectionX = int(v);
    else if (flag == "--py") p.ProjectionY = int(v);
    else if (flag == "--brightness") p.Brightness = float(v);
    else if (flag == "--contrast") p.Contrast = float(v);
    else if (flag == "--saturation") p.Saturation = float(v);
    else if (flag == "--gamma") p.Gamma = float(v);
    else if (flag == "--repeat") repeat = std::max(1, int(v));
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  try {
    for (int run = 0; run < repeat; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const Bitmap32 full = LoadImageFile(argv[1]);
      // As the program does: the EXIF is read before anything is written.
      const SourceExif sourceExif = ReadSourceExif(argv[1]);
      FullSaveSetup setup(full);
      const Bitmap32 out = setup.Render(full, engine);
      ExifSettings exif;
      exif.shortVersion = "1.0";
      SaveImageFile(argv[2], out, sourceExif, exif);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      std::printf("%dx%d -> %s in %.0f ms\n", full.Width(), full.Height(), argv[2], ms);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
