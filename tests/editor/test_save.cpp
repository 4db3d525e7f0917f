#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QDialog>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "editor/program.h"
#include "editor/steering/output_size.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/settings/install.h"
#include "framework/controls/props_check_box.h"
#include "framework/text/text_utils.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/read_only_folder.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

TEST(OutputSize, LongerSide) {
  struct {
    int w, h, n;
    IntSize expected;
  } cases[] = {
      {3000, 4000, 1000, {750, 1000}}, {4000, 3000, 1000, {1000, 750}}, {400, 250, 100, {100, 62}},
      {500, 500, 100, {100, 100}},     {10000, 1, 100, {100, 1}},       {100, 50, 4000, {4000, 2000}},
  };
  for (auto& c : cases) EXPECT_EQ(ScaledToLongerSide(c.w, c.h, c.n), c.expected) << c.w << "x" << c.h;
}

TEST(OutputSize, CropRules) {
  EXPECT_FALSE(CropIsSet({-1, -1, 640, 480}, 640, 480));
  EXPECT_FALSE(CropIsSet({0, 0, 639, 479}, 640, 480));
  EXPECT_TRUE(CropIsSet({1, 0, 639, 479}, 640, 480));
  // Edges on the view's last column and row map to the picture's own, not a rounded one.
  EXPECT_EQ(FullSizeCrop({0, 10, 639, 479}, 2.5, 640, 480, 1600, 1200), (IntRect{0, 25, 1599, 1199}));
  EXPECT_EQ(FullSizeCrop({11, 1, 101, 3}, 2.5, 640, 480, 1600, 1200), (IntRect{28, 2, 252, 8}));  // 27.5 -> 28
  EXPECT_EQ(FullSizeCrop({300, 200, 100, 50}, 1.0, 640, 480, 640, 480), (IntRect{100, 50, 300, 200}));
  EXPECT_EQ(FullSizeCrop({-5, -5, 5000, 5000}, 1.0, 6000, 6000, 640, 480), (IntRect{0, 0, 639, 479}));
}

TEST(OutputSize, NamesAndLabels) {
  EXPECT_EQ(SaveTargetName("/p/IMG_1.jpg", true, "1600"), "/p/IMG_1_1600.jpg");
  EXPECT_EQ(SaveTargetName("/p/IMG_1.jpg", true, "0"), "/p/IMG_1_0.jpg");
  EXPECT_EQ(SaveTargetName("/p/IMG_1.jpg", false, "1600"), "/p/IMG_1.jpg");
  EXPECT_EQ(SizeLabelText({{1597, 1197}, {1000, 750}}), "[1597 x 1197] > [1000 x 750]");
  for (auto [answer, expected] : {std::pair{50LL, 0}, {20000LL, 0}, {100LL, 100}, {10000LL, 10000}})
    EXPECT_EQ(OutputSizeFromAnswer(answer), expected);
  TAdjustParams p;
  EXPECT_EQ(ToneStepCaption(p), "...");
  p.Gamma = 1.2f;
  p.Brightness = 5;
  p.SaturationR = 0.5f;
  EXPECT_EQ(ToneStepCaption(p), "gamma sat. brig. ...");
}

// The sizes a save writes for a 2560 x 1920 photo on a 640 x 480 preview: the
// crop keeps both its edges, and only a longer side of 100 or more scales.
TEST(OutputSize, SaveSizes) {
  struct {
    IntRect crop;
    int n;
    SaveSizes expected;
  } cases[] = {
      {{-1, -1, 640, 480}, 0, {{2560, 1920}, {2560, 1920}}},     // nothing to do
      {{-1, -1, 640, 480}, 99, {{2560, 1920}, {2560, 1920}}},    // "max" with no usable size
      {{-1, -1, 640, 480}, 1000, {{2560, 1920}, {1000, 750}}},
      {{0, 0, 399, 299}, 0, {{1597, 1197}, {1597, 1197}}},       // 0..1596 and 0..1196, both ends kept
      {{0, 0, 399, 299}, 1000, {{1597, 1197}, {1000, 750}}},
      {{100, 50, 639, 479}, 0, {{2160, 1720}, {2160, 1720}}},    // the last column and row are the photo's own
      {{0, 0, 299, 299}, 1000, {{1197, 1197}, {1000, 1000}}},    // square: the landscape rule
      {{10, 0, 109, 479}, 500, {{397, 1920}, {103, 500}}},       // portrait part
      {{5, 5, 5, 5}, 0, {{1, 1}, {1, 1}}},                        // one preview pixel
  };
  for (const auto& c : cases)
    EXPECT_EQ(SaveSizesFor(2560, 1920, c.crop, 640, 480, 4, c.n), c.expected)
        << c.crop.left << "," << c.crop.top << "," << c.crop.right << "," << c.crop.bottom << " n " << c.n;
}

TEST(OutputSize, StoredSetting) {
  const std::pair<const char*, OutputSizeSetting> read[] = {
      {"1600", {1600, true}},  {"-1600", {1600, false}}, {"10000", {10000, true}}, {"100", {100, true}},
      {"0", {0, false}},       {"", {0, false}},          {"abc", {0, false}},      {"99", {0, false}},
      {"-99", {0, false}},     {"10001", {0, false}},     {"99999999999", {0, false}},
      {"-99999999999", {0, false}}, {"-9223372036854775808", {0, false}},
  };
  for (const auto& [stored, expected] : read) EXPECT_EQ(ReadOutputSizeSetting(stored), expected) << stored;
  const std::tuple<int, bool, const char*> written[] = {
      {1600, true, "1600"}, {1600, false, "-1600"}, {0, true, "0"}, {0, false, "0"}, {50, true, "0"},
  };
  for (const auto& [size, on, expected] : written) EXPECT_EQ(OutputSizeSettingText(size, on), expected) << size;
}

// A photo copied into a folder of its own, opened in the main window.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plenvu-save-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    InstallSetup((dir_ / "bin/plenvu").string(), (dir_ / "config").string(), "2.1.0.0");
    photo_ = (dir_ / "photo.jpg").string();
    fs::copy_file(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg", photo_);
    FlashWaitScale() = 0;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<TForm1> Open() {
    StartupOptions o;
    o.photoPath = photo_;
    o.monitors = {{0, 0, 1920, 1200}};
    o.frameHeight = 30;
    return std::make_unique<TForm1>(o);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string ExifLine(const std::string& path, const std::string& prefix) {
    auto listing = ExifListing(path);
    if (!listing) return "<none>";
    for (const std::string& l : *listing)
      if (l.rfind(prefix, 0) == 0) return l;
    return "";
  }

  fs::path dir_;
  std::string photo_;
};

TEST_F(SaveTest, NothingChangedClosesAtOnce) {
  ScopedScriptedDialogs script;
  auto form = Open();
  EXPECT_FALSE(form->PhotoChanged());
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(script->Titles().empty());
  EXPECT_EQ(Settings().GetValue("screen"), "0");
  // "99" is not an output size: nothing to save either.
  Settings().SetValue("resize", "99");
  auto again = Open();
  EXPECT_FALSE(again->PhotoChanged());
  EXPECT_FALSE(again->L_resize->isVisibleTo(again.get()));
}

// The "max" box starts as it was left: an unchecked box keeps its number but
// does not come back checked, where a later Esc would save scaled.
TEST_F(SaveTest, OutputSizeStartsAsItWasLeft) {
  ScopedScriptedDialogs script;
  Settings().SetValue("resize", "1600");
  auto form = Open();
  EXPECT_TRUE(form->sbMax->Checked());
  EXPECT_TRUE(form->PhotoChanged());
  form->sbMax->SetChecked(false);
  form->sbMaxClick();
  EXPECT_FALSE(form->PhotoChanged());
  EXPECT_TRUE(form->close());
  EXPECT_EQ(Settings().GetValue("resize"), "-1600");

  auto again = Open();
  EXPECT_FALSE(again->sbMax->Checked());
  EXPECT_EQ(again->ResizeValue(), 1600);
  EXPECT_FALSE(again->PhotoChanged());
  // Checking it again offers the remembered size.
  int offered = 0;
  script->Push([&offered](QDialog& d) {
    offered = d.findChild<QSpinBox*>()->value();
    d.accept();
    return int(QDialog::Accepted);
  });
  again->sbMax->SetChecked(true);
  again->sbMaxClick();
  EXPECT_EQ(offered, 1600);
  EXPECT_EQ(again->ResizeValue(), 1600);
  script->PushFile("");
  script->PushPress("Tak");
  EXPECT_TRUE(again->close());
  EXPECT_EQ(Settings().GetValue("resize"), "1600");

  // A stored number beyond any output size is no size at all, not a wrapped one.
  Settings().SetValue("resize", "99999999999");
  auto wild = Open();
  EXPECT_FALSE(wild->sbMax->Checked());
  EXPECT_EQ(wild->ResizeValue(), 0);
  EXPECT_FALSE(wild->L_resize->isVisibleTo(wild.get()));
  EXPECT_EQ(script->Unanswered(), 0);
}

// File names are bytes from the command line to the file written: a name in
// code page 1250, one with double quotes and one that Qt would take for its
// own option open, and Esc with the proposed name writes over that very file.
TEST_F(SaveTest, ThePhotoIsSavedUnderItsOwnName) {
  const Bitmap32 original = LoadImageFile(photo_);
  const std::string names[] = {"zdj\xEA" "cie.jpg", "Wakacje \"Mazury\" 2024.jpg", "-reverse"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path folder = dir_ / "photos";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(photo_, folder / name);
    fs::current_path(folder);  // as a file manager starts it: the bare name
    std::string program = "plenvu", argument = name;
    char* argv[] = {program.data(), argument.data(), nullptr};
    int argc = 2;
    StartupOptions o;
    o.photoPath = TakePhotoArgument(argc, argv);
    EXPECT_EQ(argc, 1);  // Qt sees nothing to take for its own
    EXPECT_EQ(argv[1], nullptr);
    o.monitors = {{0, 0, 1920, 1200}};
    o.frameHeight = 30;
    ScopedScriptedDialogs script;
    {
      TForm1 form(o);
      EXPECT_EQ(form.FFileName, (folder / name).string());
      form.engine.Params.Brightness = 40;
      script->Push([](QDialog& d) {  // "Zapisz jako" taken as proposed
        d.accept();
        return d.result();
      });
      script->PushPress("Tak");  // replace the photo
      EXPECT_TRUE(form.close());
    }
    fs::current_path(fs::temp_directory_path());  // out of the folder the fixture removes
    EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Zapisz jako", "Pytanie"}));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{name});
    const Bitmap32 saved = LoadImageFile((folder / name).string());
    EXPECT_GT(RedOf(saved.Pixel(320, 240)), RedOf(original.Pixel(320, 240)));
  }
}

TEST_F(SaveTest, EscSavesTheCorrectedPhotoWithItsExif) {
  ScopedScriptedDialogs script;
  auto form = Open();
  const Bitmap32 before = LoadImageFile(photo_);
  form->engine.Params.Brightness = 40;
  const std::string target = Path("out.jpg");
  script->PushFile(target);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Zapisz jako"}));
  const Bitmap32 saved = LoadImageFile(target);
  ASSERT_EQ(saved.Width(), 640);
  ASSERT_EQ(saved.Height(), 480);
  EXPECT_GT(RedOf(saved.Pixel(320, 240)) + GreenOf(saved.Pixel(320, 240)),
            RedOf(before.Pixel(320, 240)) + GreenOf(before.Pixel(320, 240)));
  EXPECT_NE(ExifLine(target, "Model").find("+ Plenvu"), std::string::npos);
  EXPECT_NE(ExifLine(target, "Editor"), "");
}

TEST_F(SaveTest, SavingOverTheSourceKeepsTheCameraData) {
  ScopedScriptedDialogs script;
  const std::string make = ExifLine(photo_, "Make");
  auto form = Open();
  form->engine.Params.Contrast = 1.2f;
  script->PushFile(photo_);
  script->PushPress("Tak");  // replace the existing file
  form->SpeedButton5Click();
  EXPECT_EQ(ExifLine(photo_, "Make"), make);
  EXPECT_NE(ExifLine(photo_, "Model").find("+ Plenvu"), std::string::npos);
}

// The photo's file may change under the open window: a sync tool puts another
// camera's photo in its place, the user renames or deletes it. The saved photo
// still carries the camera data of the photo that was opened, as exiftool reads
// it from a save made while the file stood untouched.
TEST_F(SaveTest, TheSavedExifIsThatOfThePhotoOpenedWhateverHappensToItsFile) {
  PLENVU_REQUIRE_EXIFTOOL();
  const auto exif = [](const std::string& path) {
    return testing::CommandOutput("exiftool -a -G1 -s -EXIF:all -JFIF:all '" + path + "'");
  };
  ScopedScriptedDialogs script;
  std::string reference;
  {
    auto untouched = Open();
    untouched->engine.Params.Brightness = 20;
    script->PushFile(Path("reference.jpg"));
    untouched->SpeedButton5Click();
    reference = exif(Path("reference.jpg"));
  }
  ASSERT_NE(reference.find("NIKON"), std::string::npos) << reference;
  ASSERT_NE(reference.find("GPSLatitude"), std::string::npos) << reference;
  const std::string original = photo_ + ".original";
  fs::copy_file(photo_, original);
  struct {
    const char* what;
    std::function<void(const std::string& photo)> change;
  } cases[] = {
      {"replaced by another camera's photo",
       [](const std::string& photo) {
         fs::copy_file(std::string(PLENVU_TEST_DATA) + "/Canon_40D.jpg", photo, fs::copy_options::overwrite_existing);
       }},
      {"renamed", [](const std::string& photo) { fs::rename(photo, photo + ".renamed"); }},
      {"deleted", [](const std::string& photo) { fs::remove(photo); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(original, photo_, fs::copy_options::overwrite_existing);
    auto form = Open();
    form->engine.Params.Brightness = 20;
    c.change(photo_);
    // The EXIF window lists the block that the save carries over.
    std::string listed;
    script->Push([&listed](QDialog& d) {
      listed = d.findChild<QPlainTextEdit*>("Memo")->toPlainText().toStdString();
      d.reject();
      return int(QDialog::Rejected);
    });
    form->SpeedButton2Click();
    EXPECT_NE(listed.find("Make: NIKON"), std::string::npos) << listed;
    EXPECT_NE(listed.find("GPSInfo.GPSLatitude: "), std::string::npos) << listed;
    const std::string target = Path("B.jpg");
    fs::remove(target);
    script->PushFile(target);
    form->SpeedButton5Click();
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(exif(target), reference);
    fs::remove(photo_ + ".renamed");
  }
  EXPECT_EQ(script->Unanswered(), 0);
}

TEST_F(SaveTest, CancelledCloseAsksAndMayStayOpen) {
  ScopedScriptedDialogs script;
  auto form = Open();
  form->engine.Params.RotationDeg = 2;
  Settings().SetValue("resize", "0");
  form->sbMax->SetChecked(true);
  form->SetResizeValue(500);
  script->PushFile("");
  script->PushPress("Nie");
  EXPECT_FALSE(form->close());
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Zapisz jako", "Pytanie"}));
  EXPECT_EQ(script->Texts().back(), "Zamknąć program bez zapisywania?");
  EXPECT_EQ(Settings().GetValue("screen"), "");
  EXPECT_EQ(Settings().GetValue("resize"), "500");  // stored whether or not the window closes
  script->PushFile("");
  script->PushPress("Tak");
  EXPECT_TRUE(form->close());
}

TEST_F(SaveTest, WriterByExtensionAndNoExifOutsideJpeg) {
  ScopedScriptedDialogs script;
  auto form = Open();
  form->engine.Params.Brightness = 10;
  struct {
    const char* name;
    const char* magic;
  } cases[] = {{"a.png", "\x89PNG"}, {"a.TIFF", "II*"}, {"a.bmp", "\xFF\xD8\xFF"}};
  for (auto& c : cases) {
    script->PushFile(Path(c.name));
    form->SpeedButton5Click();
    std::ifstream in(Path(c.name), std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head.substr(0, std::string(c.magic).size()), c.magic) << c.name;
  }
  EXPECT_EQ(ExifLine(Path("a.png"), "Make"), "<none>");
}

TEST_F(SaveTest, CropAndScaleReachTheFile) {
  ScopedScriptedDialogs script;
  auto form = Open();
  form->FCropRect = {10, 20, 309, 219};  // 300 x 200 inclusive
  ASSERT_TRUE(form->CropSet());
  script->PushFile(Path("crop.png"));
  form->SpeedButton5Click();
  Bitmap32 out = LoadImageFile(Path("crop.png"));
  EXPECT_EQ(out.Width(), 300);
  EXPECT_EQ(out.Height(), 200);
  EXPECT_EQ(out.Pixel(0, 0), form->FFullSource.Pixel(10, 20));

  form->sbMax->SetChecked(true);
  form->SetResizeValue(150);
  script->PushFile(Path("small.png"));
  form->SpeedButton5Click();
  out = LoadImageFile(Path("small.png"));
  EXPECT_EQ(out.Width(), 150);
  EXPECT_EQ(out.Height(), 100);
}

// The size label promises what the file then holds, whatever turns, rotation,
// crop and output size led to it; the file's size is read by another program.
TEST_F(SaveTest, SizeLabelIsTheSizeSaved) {
  // A preview scaled by a factor that is not a whole number: 1200 x 900 on 693 x 520.
  QImage photo(1200, 900, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x / 7, y / 5, 90));
  photo_ = Path("big.png");
  ASSERT_TRUE(photo.save(QString::fromStdString(photo_)));
  enum class Crop { None, Auto, Rect };
  struct {
    const char* what;
    bool turned;
    float degrees;
    Crop crop;
    IntRect rect;
    bool max;
    int n;
  } cases[] = {
      {"nothing", false, 0, Crop::None, {}, false, 0},
      {"max without a size", false, 0, Crop::None, {}, true, 0},
      {"max 1000", false, 0, Crop::None, {}, true, 1000},
      {"a turn of 2 degrees, K, max 1000", false, 2, Crop::Auto, {}, true, 1000},
      {"a turn of -3.5 degrees, K", false, -3.5f, Crop::Auto, {}, false, 0},
      {"turned left, 1.5 degrees, K, max 700", true, 1.5f, Crop::Auto, {}, true, 700},
      {"a crop", false, 0, Crop::Rect, {11, 7, 300, 211}, false, 0},
      {"a crop to the last column and row, max 300", false, 0, Crop::Rect, {100, 60, 692, 519}, true, 300},
      {"turned left, a tall crop, max 999", true, 0, Crop::Rect, {3, 5, 97, 600}, true, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedScriptedDialogs script;
    Settings().SetValue("resize", "0");
    StartupOptions o;
    o.photoPath = photo_;
    o.monitors = {{0, 0, 1920, 600}};
    o.frameHeight = 30;
    TForm1 form(o);
    ASSERT_EQ(form.Dst->Bitmap().Height(), 520);
    if (c.turned) form.sbRotate90->click();
    if (c.degrees != 0) {
      form.engine.Params.RotationDeg = c.degrees;
      form.Geometry.ResetOvershoot();
      form.RenderPreviewFull();
    }
    if (c.crop == Crop::Auto) form.sbKadrClick();
    if (c.crop == Crop::Rect) form.FCropRect = c.rect;
    ASSERT_EQ(form.CropSet(), c.crop != Crop::None);
    form.SetResizeValue(c.n);
    form.sbMax->SetChecked(c.max);
    form.UpdateSizeLabel();
    const std::string label = form.LabelSize->text().toStdString();
    const std::string target = Path("out.png");
    fs::remove(target);
    script->PushFile(target);
    form.SpeedButton5Click();
    const std::string saved = testing::CommandOutput("identify -format '%w x %h' '" + target + "'");
    ASSERT_FALSE(saved.empty()) << "identify (ImageMagick) read nothing";
    EXPECT_EQ(label.substr(label.find("> [") + 3), saved + "]") << label;
  }
}

TEST_F(SaveTest, ClipboardAsksForTheLongerSide) {
  ScopedScriptedDialogs script;
  auto form = Open();
  Settings().SetValue("clipResize", "");
  script->PushText("50");  // below 100: full size, not stored
  form->SpeedButton8Click();
  EXPECT_EQ(QApplication::clipboard()->image().width(), 640);
  EXPECT_EQ(Settings().GetValue("clipResize"), "");
  script->PushText("320");
  form->SpeedButton8Click();
  EXPECT_EQ(QApplication::clipboard()->image().width(), 320);
  EXPECT_EQ(QApplication::clipboard()->image().height(), 240);
  EXPECT_EQ(Settings().GetValue("clipResize"), "320");
  EXPECT_EQ(script->Unanswered(), 0);
}

// The step display shows over the status bar: a copy leaves the window as wide as it was.
TEST_F(SaveTest, CopyKeepsTheWindowSize) {
  ScopedScriptedDialogs script;
  auto form = Open();
  form->show();
  QApplication::processEvents();
  const QSize before = form->size();
  script->PushText("320");
  form->SpeedButton8Click();
  QApplication::processEvents();
  EXPECT_EQ(form->size(), before);
  EXPECT_FALSE(form->PanelPost0->isVisible());
}

TEST_F(SaveTest, UnwritableTargetKeepsTheWindowOpen) {
  ScopedScriptedDialogs script;
  auto form = Open();
  form->engine.Params.Brightness = 10;
  script->PushFile(Path("missing-folder/out.jpg"));
  script->PushPress("OK");
  EXPECT_FALSE(form->close());
  EXPECT_EQ(script->Titles().back(), "Błąd");
  EXPECT_FALSE(form->FBusy);
}

// The photo may be written but its folder may not: the save writes a new file
// there, so the message names the folder, and the photo stays as it was.
TEST_F(SaveTest, AReadOnlyFolderIsNamedWhenTheWritablePhotoCannotBeReplaced) {
  ScopedScriptedDialogs script;
  const fs::path folder = dir_ / "karta";
  fs::create_directories(folder);
  photo_ = (folder / "photo.jpg").string();
  fs::copy_file(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg", photo_);
  const std::string before = FileToString(photo_);
  auto form = Open();
  form->engine.Params.Brightness = 10;
  test::ReadOnlyFolder read_only(folder.string());
  if (!read_only.Ready()) GTEST_SKIP() << "this file system cannot make a folder read-only for " << ::geteuid();
  ASSERT_EQ(::access(photo_.c_str(), W_OK), 0);
  script->PushFile(photo_);
  script->PushPress("Tak");  // replace the photo
  script->PushPress("OK");
  form->SpeedButton5Click();
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Zapisz jako", "Pytanie", "Błąd"}));
  EXPECT_EQ(script->Texts().back(), "Nie można zapisać pliku \"" + photo_ + "\": brak uprawnień do zapisu w folderze \"" +
                                        folder.string() + "\" (zapis tworzy w nim nowy plik)");
  EXPECT_EQ(FileToString(photo_), before);
}

// A machine short of memory: no picture above a size can be allocated. The
// message says what helps (a smaller output size only once the work is no
// longer on the whole photo), the window stays with every adjustment, and once
// memory is there the same save succeeds.
TEST_F(SaveTest, OutOfMemoryInTheRenderKeepsTheWindowAndTheEdits) {
  const std::string whole_photo =
      "Za mało pamięci, by zapisać zdjęcie w tym rozmiarze.\r"
      "Obrót, perspektywa i kadrowanie liczą się na całym zdjęciu, więc pomoże zamknięcie innych programów, "
      "nie mniejszy rozmiar.";
  const std::string smaller =
      "Za mało pamięci, by zapisać zdjęcie w tym rozmiarze.\r"
      "Pomoże mniejszy rozmiar: zaznacz \"max\" i podaj mniejszy dłuższy bok, np. 2000.";
  struct Case {
    const char* name;
    std::function<void(TForm1&)> edit;
    bool closing;
    std::size_t limit;  // bytes of the largest allocation that still succeeds
    const std::string& message;
  } cases[] = {
      {"rotation and tone, closing", [](TForm1& f) {
         f.engine.Params.RotationDeg = 2;
         f.engine.Params.Brightness = 40;
       }, true, 200000, whole_photo},
      {"HDR with its progress window", [](TForm1& f) { f.engine.Params.Hdr = 30; }, false, 200000, smaller},
      // No step at all: the copy made opaque is the output already.
      {"unchanged photo", [](TForm1&) {}, false, 200000, smaller},
      {"sharpening over a crop, closing", [](TForm1& f) {  // the crop fits, its tone planes do not
         f.engine.Params.SharpenAmount = 20;
         f.FCropRect = {10, 20, 309, 219};
       }, true, 300 * 200 * 4 + 1000, smaller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedScriptedDialogs script;
    auto form = Open();
    c.edit(*form);
    const auto params = [&form] {
      const auto* bytes = reinterpret_cast<const char*>(&form->engine.Params);
      return std::string(bytes, sizeof(TAdjustParams));
    };
    const std::string before = params();
    const std::string target = Path("out.png");
    script->PushFile(target);
    script->PushPress("OK");
    {
      test::AllocationProbe probe(c.limit + 1, 0);
      EXPECT_FALSE(c.closing ? form->close() : (form->SpeedButton5Click(), false));
      EXPECT_GE(probe.Failed(), 1);
    }
    EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Zapisz jako", "Błąd"}));
    EXPECT_EQ(script->Texts().back(), c.message);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(params(), before);
    EXPECT_FALSE(form->FBusy);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(form->Geometry.FFullResolution);

    // The second try writes what a window that never failed writes, and the
    // preview still shows what it showed.
    script->PushFile(target);
    EXPECT_TRUE(c.closing ? form->close() : (form->SpeedButton5Click(), true));
    auto fresh = Open();
    c.edit(*fresh);
    script->PushFile(Path("reference.png"));
    fresh->SpeedButton5Click();
    EXPECT_EQ(LoadImageFile(target), LoadImageFile(Path("reference.png")));
    form->RenderPreviewFull();
    fresh->RenderPreviewFull();
    EXPECT_EQ(form->Bitmaps.Display, fresh->Bitmaps.Display);
    EXPECT_EQ(script->Unanswered(), 0);
    fs::remove(target);
    fs::remove(Path("reference.png"));
  }
}

TEST_F(SaveTest, OutOfMemoryWhileCopyingLeavesTheClipboardAlone) {
  ScopedScriptedDialogs script;
  auto form = Open();
  form->engine.Params.RotationDeg = 2;
  QApplication::clipboard()->setText("kept");
  script->PushText("0");
  script->PushPress("OK");
  {
    test::AllocationProbe probe(200 * 1000, 0);
    form->SpeedButton8Click();
  }
  EXPECT_EQ(script->Texts().back(),
            "Za mało pamięci, by skopiować zdjęcie w tym rozmiarze.\r"
            "Obrót, perspektywa i kadrowanie liczą się na całym zdjęciu, więc pomoże zamknięcie innych programów, "
            "nie mniejszy rozmiar.");
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  script->PushText("0");
  form->SpeedButton8Click();
  EXPECT_EQ(QApplication::clipboard()->image().width(), 640);
}

TEST(KeyHelp, ThirtyTwoLinesEndingWithThePage) {
  const StringList lines = SplitToList(KeyHelp(), "\r", false);
  EXPECT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines.back(), std::string("  Więcej na ") + kProductWebPage);
}

// The letters do what the window's key handling does: L, P and R turn the
// photo, K crops; no letter raises a filter.
TEST(KeyHelp, LettersTellWhatTheKeysDo) {
  const StringList lines = SplitToList(KeyHelp(), "\r", false);
  auto line = [&lines](const std::string& start) {
    for (const std::string& l : lines)
      if (l.starts_with(start)) return l;
    return std::string();
  };
  EXPECT_EQ(line("  L\t"), "  L\tobrót zdjęcia o 90 stopni w lewo");
  EXPECT_EQ(line("  P, R\t"), "  P, R\tobrót zdjęcia o 90 stopni w prawo");
  EXPECT_NE(line("  \t(obrót o 90 stopni zeruje").find("kadr"), std::string::npos);
  EXPECT_EQ(line("  K\t"), "  K\tkadr automatyczny: odcina brzegi uzupełnione odbiciem");
  EXPECT_EQ(line("  M (przycisk)\t"), "  M (przycisk)\tmałe okno programu (podgląd najwyżej 600 pikseli wysoki)");
  for (const std::string& l : lines) EXPECT_EQ(l.find("filtrów o 1"), std::string::npos) << l;
}

}  // namespace
}  // namespace plenvu
