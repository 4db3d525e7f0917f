#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTranslator>

#include <clocale>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "editor/steering/image_view.h"
#include "editor/image_io/photo_preload.h"
#include "editor/main_window.h"
#include "editor/plenvu_application.h"
#include "editor/preview_size.h"
#include "editor/program.h"
#include "engine/resample.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

std::string Data(const char* name) { return std::string(PLENVU_TEST_DATA) + "/" + name; }

StartupOptions On(const std::string& photo) {
  StartupOptions o;
  o.photoPath = photo;
  o.monitors = {{0, 0, 1920, 1200}};
  o.frameHeight = 30;
  return o;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("plenvu-start-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    InstallSetup((root_ / "bin/plenvu").string(), (root_ / "config").string(), "1.0.0.0");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

// Qt's own dialogs ("Wskaż plik", "Zapisz jako") are Polish like the rest.
TEST(QtTranslations, FileDialogTextsArePolish) {
  QTranslator* t = InstallQtTranslations(*QCoreApplication::instance());
  ASSERT_NE(t, nullptr) << "qt6-translations-l10n is missing";
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Files of type:"), "Files of type:");
  QCoreApplication::removeTranslator(t);
  delete t;
}

TEST_F(Startup, FatalExitsShowTheirBoxAndKeepTheSettings) {
  const std::string fifo = (root_ / "kolejka.jpg").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (root_ / "folder.jpg").string();
  fs::create_directories(folder);
  struct Case {
    std::string photo;
    int code;
    std::string message;  // "" when no box is expected
  } cases[] = {
      {"", 0, ""},  // the open dialog cancelled
      {"/nonexistent/x.jpg", 1, "Plik \"/nonexistent/x.jpg\" nie istnieje"},
      // There, but no photo can be read from it; a FIFO would wait for a writer for ever.
      {folder, 1, "\"" + folder + "\" nie jest zwykłym plikiem: to folder"},
      {fifo, 1, "\"" + fifo + "\" nie jest zwykłym plikiem: to kolejka FIFO"},
      {"/dev/null", 1, "\"/dev/null\" nie jest zwykłym plikiem: to urządzenie"},
      {Data("Canon_40D.jpg"), 1, kSmallImageMessage},
      {Data("corrupted.jpg"), 1, "*"},  // the decoder's own message
      {Data("Tless0.tiff"), 1, "Picture reading failed!"},  // big-endian: the TIFF reader's own box
  };
  for (const Case& c : cases) {
    ScopedScriptedDialogs script;
    if (c.photo.empty()) script->PushFile("");
    if (!c.message.empty()) script->PushPress("OK");
    EXPECT_EQ(RunProgram(On(c.photo)), c.code) << c.photo;
    EXPECT_EQ(script->Unanswered(), 0) << c.photo;
    if (c.photo.empty()) {
      EXPECT_EQ(script->Titles().at(0), "Wskaż plik");
    }
    if (!c.message.empty()) {
      const bool tiff = c.photo.ends_with(".tiff");
      EXPECT_EQ(script->Titles().back(), tiff ? "Error" : "Błąd") << c.photo;
      if (c.message != "*") {
        EXPECT_EQ(script->Texts().back(), c.message) << c.photo;
      }
    }
  }
  InstallFinalize();
  // The first run stores the language; the file is written after fatal exits too.
  EXPECT_NE(FileToString(Install().settingsPath).find("lang="), std::string::npos);
}

// Qt's application object takes LC_NUMERIC from the environment; the program
// puts it back to "C" so that printf-based writers keep their decimal point.
TEST_F(Startup, NumbersStayInTheCLocaleWhileTheProgramRuns) {
  if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8")) GTEST_SKIP() << "pl_PL.UTF-8 is not generated here";
  ScopedScriptedDialogs script;
  script->PushFile("");
  EXPECT_EQ(RunProgram(On("")), 0);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(Startup, OpensThePhotoAtItsPreviewSize) {
  ScopedScriptedDialogs script;
  TForm1 form(On(Data("DSCN0010.jpg")));
  EXPECT_EQ(form.windowTitle().toStdString(), "Mirvane Plenvu Pro - DSCN0010.jpg");
  EXPECT_EQ(ApplicationTitle(), "DSCN0010.jpg");
  EXPECT_EQ(form.Dst->Bitmap().Width(), 640);
  EXPECT_EQ(form.Dst->Bitmap().Height(), 480);
  EXPECT_EQ(form.Dst->Bitmap(), form.FPreviewSource);
  EXPECT_EQ(form.FPreviewSource, form.FFullSource);  // 640x480 fits: shown 1:1
  EXPECT_EQ(form.FCropRect, (IntRect{-1, -1, 640, 480}));
  EXPECT_FALSE(form.Geometry.FRenderLock);
  EXPECT_FLOAT_EQ(form.Geometry.FPreviewToFullScale, 1.0f);
  EXPECT_EQ(script->Titles().size(), 0u);
}

TEST_F(Startup, SmallWindowModeAndScale) {
  Settings().SetValue("sb_BS", "T");
  ScopedScriptedDialogs script;
  StartupOptions o = On(Data("DSCN0010.jpg"));
  o.monitors = {{0, 0, 1200, 600}};  // 600 - 30 - 50 = 520 rows
  TForm1 form(o);
  EXPECT_EQ(form.PreviewHeight(), 480);
  // On a narrower monitor the preview gives way to the tool column beside it.
  o.monitors = {{0, 0, 800, 600}};
  TForm1 narrow(o);
  EXPECT_EQ(narrow.PreviewWidth(), 800 - 50 - 220);
  EXPECT_EQ(narrow.PreviewHeight(), 398);
  Settings().SetValue("sb_BS", "");
}

// The photo decoded on its own thread from the program's first moment is
// the one the window shows, and one that cannot be read ends the start-up
// with the very box the window's own opening shows, at the same point.
TEST_F(Startup, APreloadedPhotoOpensAsTheWindowItselfOpensIt) {
  const std::string photo = FileToString(Data("jolla.jpg"));
  const std::string truncated = (root_ / "obciety.jpg").string();
  StringToFile(photo.substr(0, photo.size() / 2), truncated);
  const std::string text = (root_ / "notatka.jpg").string();
  StringToFile("to nie jest zdjęcie\n", text);
  // The boxes the start-up showed, and its exit code.
  struct Boxes {
    int code;
    std::vector<std::string> titles, texts;
  };
  const auto start = [](const StartupOptions& o) {
    ScopedScriptedDialogs script;
    script->PushPress("OK");
    const int code = RunProgram(o);
    EXPECT_EQ(script->Unanswered(), 0);
    return Boxes{code, script->Titles(), script->Texts()};
  };
  for (const std::string& path : {truncated, text, Data("corrupted.jpg")}) {
    const Boxes own = start(On(path));
    PhotoPreload preload(path);
    StartupOptions o = On(path);
    o.preload = &preload;
    const Boxes preloaded = start(o);
    EXPECT_EQ(own.code, 1) << path;
    EXPECT_EQ(preloaded.code, own.code) << path;
    EXPECT_EQ(preloaded.titles, own.titles) << path;
    ASSERT_EQ(preloaded.texts, own.texts) << path;
    EXPECT_EQ(preloaded.texts.at(0).find("Nie można odczytać pliku \"" + path + "\": "), 0u) << preloaded.texts[0];
  }

  ScopedScriptedDialogs script;
  const std::string copy = (root_ / "jolla.jpg").string();
  StringToFile(photo, copy);
  TForm1 own(On(copy));
  PhotoPreload preload(copy);
  StartupOptions o = On(copy);
  o.preload = &preload;
  TForm1 preloaded(o);
  EXPECT_FALSE(preload.Holds(copy)) << "taken by the window, not read again";
  EXPECT_TRUE(preloaded.FFullSource == own.FFullSource);
  EXPECT_TRUE(preloaded.FPreviewSource == own.FPreviewSource);
  EXPECT_EQ(preloaded.FSourceExif.Present(), own.FSourceExif.Present());
  EXPECT_EQ(script->Titles().size(), 0u);
}

}  // namespace
}  // namespace plenvu
