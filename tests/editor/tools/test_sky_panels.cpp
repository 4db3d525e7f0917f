#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/main_window.h"
#include "editor/tools/sky_panels.h"
#include "editor/tools/tool_column.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/settings/install.h"
#include "framework/controls/props_check_box.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

constexpr Color32 kPhotoSky = 0xFF6EA0F0;  // (110, 160, 240): passes both sky tests
constexpr Color32 kMarker = 0xFF123456;

bool Reddish(Color32 c) { return RedOf(c) > GreenOf(c) + 100; }
bool Greenish(Color32 c) { return GreenOf(c) > RedOf(c) + 100; }

// The photo of the tests has no sky: its top quarter is painted sky-blue in
// both the full-size photo and the preview source.
void PaintSky(Bitmap32& b) {
  for (int y = 0; y < b.Height() / 4; ++y) std::fill_n(b.Scanline(y), b.Width(), kPhotoSky);
}

// A small sky picture: red on the left half, green on the right.
void WriteSkyPicture(const fs::path& path) {
  Bitmap32 sky(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) sky.SetPixel(x, y, x < 32 ? MakeColor32(200, 30, 30) : MakeColor32(30, 200, 30));
  const std::vector<std::uint8_t> bytes = EncodeJpeg(sky);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteGarbage(const fs::path& path) { std::ofstream(path, std::ios::binary) << "not a picture at all"; }

class SkyPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plenvu-sky-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    InstallSetup((dir_ / "bin/plenvu").string(), (dir_ / "config").string(), "2.1.0.0");
    const std::string photo = (dir_ / "photo.jpg").string();
    fs::copy_file(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg", photo);
    FlashWaitScale() = 0;
    StartupOptions o;
    o.photoPath = photo;
    o.monitors = {{0, 0, 1920, 520}};  // a preview smaller than the 640 x 480 photo
    o.frameHeight = 30;
    form_ = std::make_unique<TForm1>(o);
    ASSERT_EQ(form_->PreviewWidth(), 587);
    ASSERT_EQ(form_->PreviewHeight(), 440);
    PaintSky(form_->FFullSource);
    PaintSky(form_->FPreviewSource);
    sky_ = (dir_ / "skies/split.jpg").string();
    WriteSkyPicture(sky_);
  }
  void TearDown() override {
    form_.reset();
    fs::remove_all(dir_);
  }

  SkyPanels& Sky() { return *form_->Sky; }
  void SkyOn(bool on) { form_->Tools->CheckBox("sbNiebo")->SetChecked(on); }
  Bitmap32& Display() { return form_->Bitmaps.Display; }
  std::vector<int> Boxed() {
    std::vector<int> out;
    for (int i = 1; i <= SkyPanels::kCount; ++i)
      if (Sky().Swatch(i)->frameShape() == QFrame::Box) out.push_back(i);
    return out;
  }
  static int Count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

  fs::path dir_;
  std::string sky_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(SkyPanelsTest, SwatchesAndPresetClicks) {
  ScopedScriptedDialogs script;
  for (int i = 1; i <= 8; ++i) {
    auto* s = form_->findChild<QLabel*>(QString("nn%1").arg(i));
    ASSERT_EQ(s, Sky().Swatch(i));
    EXPECT_EQ(s->parentWidget(), form_->Control("PanelNiebo"));
    EXPECT_EQ(s->size(), QSize(15, 15));
  }
  EXPECT_EQ(Sky().Swatch(8)->text(), "---");
  EXPECT_EQ(Sky().Swatch(8)->toolTip(), QString::fromUtf8("własne niebo..."));
  EXPECT_EQ(Boxed(), std::vector<int>{1});
  // Inside the page, clear of the setters and buttons already on it.
  QWidget* page = form_->Control("PanelNiebo");
  for (int i = 1; i <= 8; ++i) {
    const QRect r = Sky().Swatch(i)->geometry();
    EXPECT_TRUE(QRect(0, 0, 205, 133).contains(r)) << i;
    for (auto* other : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!other->isHidden() && !other->objectName().startsWith("nn")) {
        EXPECT_FALSE(other->geometry().intersects(r)) << other->objectName().toStdString() << " over nn" << i;
      }
  }
  QTest::mouseClick(Sky().Swatch(2), Qt::LeftButton);
  EXPECT_EQ(Boxed(), std::vector<int>{2});

  // Sky off: the mark moves, nothing renders.
  Display().SetPixel(0, 0, kMarker);
  Sky().nn1Click(3);
  EXPECT_EQ(Display().Pixel(0, 0), kMarker);
  EXPECT_EQ(Boxed(), std::vector<int>{3});
  EXPECT_EQ(form_->engine.Controls.skyPanel, 3);

  // Sky on: another preset recolours the sky at once.
  SkyOn(true);
  const Color32 before = Display().Pixel(10, 10);
  EXPECT_NE(before, kPhotoSky);
  Sky().nn1Click(7);
  EXPECT_NE(Display().Pixel(10, 10), before);
  EXPECT_EQ(Boxed(), std::vector<int>{7});
  EXPECT_TRUE(script->Titles().empty());
}

TEST_F(SkyPanelsTest, CancellingTheDialogMarksNn1AndDropsThePicture) {
  ScopedScriptedDialogs script;
  SkyOn(true);
  script->PushFile(sky_);
  Sky().nn1Click(8);
  EXPECT_EQ(Boxed(), std::vector<int>{8});
  EXPECT_EQ(form_->engine.Params.SkyImageName, sky_);
  EXPECT_FALSE(form_->engine.SkyImage.Empty());

  script->PushFile("");
  Sky().nn1Click(8);
  EXPECT_EQ(Boxed(), std::vector<int>{1});
  EXPECT_EQ(form_->engine.Controls.skyPanel, 1);
  EXPECT_EQ(form_->engine.Params.SkyImageName, "");
  EXPECT_TRUE(form_->engine.SkyImage.Empty());
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Wskaż plik", "Wskaż plik"}));
}

TEST_F(SkyPanelsTest, InitialDirIsWrittenOnlyWhenTheFolderChanges) {
  ScopedScriptedDialogs script;
  const std::string d = dir_.string();
  struct {
    const char* stored;  // set before the click; nullptr leaves the setting as it is
    const char* pick;
    const char* start;  // the folder the dialog opened in
    const char* after;
  } steps[] = {
      {"", "/bin/a.jpg", "/bin", ""},  // the executable's folder is the start: nothing to store
      {nullptr, "/skies/a.jpg", "/bin", "/skies"},
      {"/skies/", "/skies/b.jpg", "/skies", "/skies/"},  // the same folder, spelt otherwise: kept as it is
      {nullptr, "/other/c.jpg", "/skies", "/other"},
  };
  for (const auto& s : steps) {
    WriteSkyPicture(d + s.pick);
    if (s.stored) Settings().SetValue("initialDir", *s.stored ? d + s.stored : "");
    std::string start;
    script->Push([&](QDialog& dialog) {
      auto& fd = static_cast<QFileDialog&>(dialog);
      start = fd.directory().absolutePath().toStdString();
      fd.selectFile(QString::fromStdString(d + s.pick));
      return int(QDialog::Accepted);
    });
    Sky().nn1Click(8);
    EXPECT_EQ(start, d + s.start) << s.pick;
    EXPECT_EQ(Settings().GetValue("initialDir"), *s.after ? d + s.after : "") << s.pick;
    EXPECT_EQ(form_->engine.Params.SkyImageName, d + s.pick);
  }
}

TEST_F(SkyPanelsTest, PreviewAndFullRenderUseTheSkyPictureAtTheirOwnSize) {
  ScopedScriptedDialogs script;
  // Chosen before anything was rendered: read now, scaled by the first render.
  script->PushFile(sky_);
  Sky().nn1Click(8);
  ASSERT_EQ(Sky().Marked(), 8);
  SkyOn(true);
  EXPECT_EQ(form_->engine.SkyImage.Width(), 587);
  EXPECT_EQ(form_->engine.SkyImage.Height(), 440);
  EXPECT_TRUE(Reddish(Display().Pixel(587 / 4, 5)));
  EXPECT_TRUE(Greenish(Display().Pixel(587 * 3 / 4, 5)));

  const std::string out = (dir_ / "out.png").string();
  script->PushFile(out);
  form_->SpeedButton5Click();
  // The save fits the picture to its own size a row at a time: the
  // preview's fitted picture stays as it was.
  EXPECT_EQ(form_->engine.SkyImage.Width(), 587);
  EXPECT_EQ(form_->engine.SkyImage.Height(), 440);
  const Bitmap32 saved = LoadImageFile(out);
  ASSERT_EQ(saved.Width(), 640);
  EXPECT_TRUE(Reddish(saved.Pixel(160, 5)));
  EXPECT_TRUE(Greenish(saved.Pixel(480, 5)));

  // Back in the preview, mirrored left to right.
  form_->Tools->Button("horzNiebo")->setChecked(true);
  EXPECT_EQ(form_->engine.SkyImage.Width(), 587);
  EXPECT_TRUE(Greenish(Display().Pixel(587 / 4, 5)));
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Wskaż plik", "Zapisz jako"}));
}

TEST_F(SkyPanelsTest, AnUnreadableSkyFileIsShownOnceAndTheRenderGoesOn) {
  ScopedScriptedDialogs script;
  SkyOn(true);
  // Chosen in the dialog: shown, dropped, the mark back on nn1, the preview rendered.
  const std::string bad = (dir_ / "bad.jpg").string();
  WriteGarbage(bad);
  Display().SetPixel(0, 0, kMarker);
  script->PushFile(bad);
  Sky().nn1Click(8);
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Wskaż plik", "Błąd"}));
  EXPECT_EQ(Boxed(), std::vector<int>{1});
  EXPECT_EQ(form_->engine.Params.SkyImageName, "");
  EXPECT_NE(Display().Pixel(0, 0), kMarker);

  // Spoilt after it was chosen: the full-size reload fails once, the file is still saved.
  script->PushFile(sky_);
  Sky().nn1Click(8);
  WriteGarbage(sky_);
  const std::string out = (dir_ / "out.png").string();
  script->PushFile(out);
  form_->SpeedButton5Click();
  EXPECT_EQ(Count(script->Titles(), "Błąd"), 2);
  EXPECT_EQ(LoadImageFile(out).Width(), 640);
  EXPECT_EQ(form_->engine.Params.SkyImageName, "");
  // Later renders go on without asking again.
  form_->RenderPreview();
  EXPECT_EQ(Count(script->Titles(), "Błąd"), 2);
}

}  // namespace
}  // namespace plenvu
