/*
 * Tests the signature stamp. DrawSignature copies or blends a small signature bitmap onto a
 * picture, with the signature's left edge at column 20 and its bottom row 20 rows above the
 * picture's last row. SignatureSettings loads its fields from TProps keys, clamps them and saves
 * them back. TFormPodp edits one SignatureSettings and writes each choice to Settings straight
 * away. The main window stamps the saved picture when stamping is on. The fixture builds a
 * temporary install and a 40x10 BMP signature that the window and save tests read.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include <unistd.h>

#include "editor/image_io/image_files.h"
#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "editor/tools/signature.h"
#include "editor/tools/signature_window.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

constexpr Color32 kGrey = MakeColor32(100, 100, 100);
constexpr Color32 kWhite = MakeColor32(255, 255, 255);
constexpr Color32 kRed = MakeColor32(255, 0, 0);
constexpr Color32 kBlue = MakeColor32(0, 0, 255);
constexpr Color32 kGreen = MakeColor32(0, 255, 0);

// A 3x1 signature: white background, red ink, blue ink.
Bitmap32 Ink() {
  Bitmap32 s(3, 1);
  s.SetPixel(0, 0, kWhite);
  s.SetPixel(1, 0, kRed);
  s.SetPixel(2, 0, kBlue);
  return s;
}

// Each case draws Ink() onto a grey 30x30 picture with blending on; the expected colours are what
// lands under the signature's white, red and blue pixels.
TEST(DrawSignature, BlendRules) {
  struct Case {
    const char* what;
    WinColor transparent, invisible;
    int transparency, tolerance;
    Color32 background, red, blue;  // what lands on a grey picture
  } cases[] = {
      {"transparency 0 paints the base colour", 0xFFFFFF, kNoColor, 0, 100, kWhite, kRed, kBlue},
      {"transparency 100 lets the picture through", 0xFFFFFF, kNoColor, 100, 100, kGrey, kRed, kBlue},
      {"no transparent colour copies everything", kNoColor, kNoColor, 50, 100, kWhite, kRed, kBlue},
      {"the invisible colour is skipped", kNoColor, 0xFF0000 /* blue */, 50, 100, kWhite, kRed, kGrey},
      // Blue ink is 0.996 similar to white by colour number: at tolerance 50 it blends.
      {"tolerance 50 blends similar ink", 0xFFFFFF, kNoColor, 0, 50, kWhite, kRed, MakeColor32(255, 255, 255)},
      {"tolerance 50, half transparent", 0xFFFFFF, kNoColor, 100, 50, kGrey, kRed, MakeColor32(101, 101, 101)},
  };
  for (const Case& c : cases) {
    Bitmap32 picture(30, 30, kGrey);
    SignatureSettings s;
    s.transparent = c.transparent;
    s.invisible = c.invisible;
    s.transparency = c.transparency;
    s.tolerance = c.tolerance;
    DrawSignature(picture, Ink(), s, true);
    // The one-row signature lands at row 30 - 1 - 20 = 9, in columns 20, 21 and 22.
    const int y = 30 - 1 - 20;
    EXPECT_EQ(picture.Pixel(20, y), c.background) << c.what;
    EXPECT_EQ(picture.Pixel(21, y), c.red) << c.what;
    EXPECT_EQ(picture.Pixel(22, y), c.blue) << c.what;
    // Column 19 lies just left of the signature, so it shows whether DrawSignature wrote outside
    // its area.
    EXPECT_EQ(picture.Pixel(19, y), kGrey) << c.what;
  }
}

TEST(DrawSignature, ClipsAndCopiesWithoutBlend) {
  Bitmap32 picture(25, 30, kGrey);
  Bitmap32 big(40, 40, kGreen);
  SignatureSettings s;
  // The 40-row signature's bottom row sits at 29 - 20 = 9 and its top row at 9 - 39 = -30. The
  // picture is 25 wide, so only columns 20 to 24 of rows 0 to 9 turn green.
  DrawSignature(picture, big, s, false);  // rows -30..9, columns 20..59: must not write outside
  EXPECT_EQ(picture.Pixel(0, 0), kGrey);
  EXPECT_EQ(picture.Pixel(20, 0), kGreen);
  EXPECT_EQ(picture.Pixel(24, 9), kGreen);
  EXPECT_EQ(picture.Pixel(24, 10), kGrey);
  Bitmap32 untouched(25, 10, kGrey);
  // An empty signature leaves the picture equal to a fresh grey one.
  DrawSignature(untouched, Bitmap32(), s, true);
  EXPECT_EQ(untouched, Bitmap32(25, 10, kGrey));
}

TEST(SignatureSettings, RoundTripAndJunk) {
  TProps p('\r');
  // These are junk values: "abc" is not a number, 250 is above 100 and -3 is below 0. The
  // expectations show they end as kNoColor, 100 and 0.
  p.SetText("podp_kt=16777215\rpodp_kp=abc\rpodp_opt=250\rpodp_toler=-3\rpodp_czyPodp=T\r");
  SignatureSettings s;
  s.Load(p);
  EXPECT_EQ(s.transparent, 0xFFFFFF);
  EXPECT_EQ(s.invisible, kNoColor);
  EXPECT_EQ(s.transparency, 100);
  EXPECT_EQ(s.tolerance, 0);
  EXPECT_TRUE(s.stampingOn);
  TProps out('\r');
  s.Save(out);
  // kNoColor is written back as "-1".
  EXPECT_EQ(out.GetValue("podp_kp"), "-1");
  EXPECT_EQ(out.GetValue("podp_czyPodp"), "T");
}

class SignatureWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plenvu-sig-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    InstallSetup((dir_ / "bin/plenvu").string(), (dir_ / "config").string(), "1.0.0.0");
    bmp_ = (dir_ / "podpis.bmp").string();
    QImage sig(40, 10, QImage::Format_RGB32);
    sig.fill(Qt::white);
    // Row 5, columns 5 to 34, is red ink, and every other pixel is white background.
    for (int x = 5; x < 35; ++x) sig.setPixel(x, 5, qRgb(255, 0, 0));
    ASSERT_TRUE(sig.save(QString::fromStdString(bmp_), "BMP"));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string bmp_;
};

TEST_F(SignatureWindow, ChoicesAreStoredAtOnce) {
  ScopedScriptedDialogs script;
  SignatureSettings s;
  TFormPodp form(s);
  script->PushFile(bmp_);
  form.lPlikClick();
  EXPECT_EQ(Settings().GetValue("podp_file"), bmp_);
  // A left press on the colour panel starts picking. The next press on the sample takes that
  // pixel's colour and ends picking, and a right press resets the colour to "-1".
  form.Panelk1MouseDown(Qt::LeftButton);
  EXPECT_TRUE(form.Picking1());
  form.imgMouseDown(QPoint(0, 0));  // the sample's sky pixel becomes the transparent colour
  EXPECT_FALSE(form.Picking1());
  EXPECT_NE(Settings().GetValue("podp_kt"), "-1");
  form.Panelk1MouseDown(Qt::RightButton);
  EXPECT_EQ(Settings().GetValue("podp_kt"), "-1");

  // The knobs stay within 0..100.
  QWidget* knob = form.findChild<QWidget*>("Panel2");
  // Dragging far past either end clamps the value into 0..100. The setting is written only when
  // the drag ends.
  form.KnobMouseDown(knob, 5);
  form.KnobMouseMove(knob, 500);
  EXPECT_EQ(s.transparency, 100);
  form.KnobMouseMove(knob, -500);
  EXPECT_EQ(s.transparency, 0);
  form.KnobMouseUp();
  EXPECT_EQ(Settings().GetValue("podp_opt"), "0");

  // Cancelling the file dialog may forget the signature.
  script->PushFile("");
  // This scripted answer confirms the question that follows the cancelled dialog.
  script->PushPress("Tak");
  form.lPlikClick();
  EXPECT_TRUE(s.file.empty());
  EXPECT_EQ(script->Texts().back(), "Zapomnieć podpis?");
}

TEST_F(SignatureWindow, CaptionsFitTheWindow) {
  SignatureSettings s;
  TFormPodp form(s);
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    // Word-wrapping labels may spread over several lines, so only single-line captions are
    // measured against their own width and the form's right edge.
    if (label->text().isEmpty() || label->wordWrap()) continue;
    const QRect r(label->mapTo(&form, QPoint(0, 0)), label->size());
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    EXPECT_LE(r.right(), form.width() - 1) << label->text().toStdString();
  }
}

TEST_F(SignatureWindow, SavedPictureCarriesTheStamp) {
  ScopedScriptedDialogs script;
  const std::string photo = (dir_ / "p.jpg").string();
  fs::copy_file(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg", photo);
  Settings().SetValue("podp_file", bmp_);
  Settings().SetValue("podp_kt", "16777215");
  Settings().SetValue("podp_opt", "100");
  Settings().SetValue("podp_czyPodp", "T");
  StartupOptions o;
  o.photoPath = photo;
  o.monitors = {{0, 0, 1920, 1200}};
  o.frameHeight = 30;
  TForm1 form(o);
  ASSERT_TRUE(form.sbPodp->isChecked());
  // Stamping is already on here, because it comes from the stored settings.
  EXPECT_TRUE(form.PhotoChanged());  // the signature alone makes closing save

  // A right press opens the window and leaves the button down.
  QTest::mousePress(form.sbPodp, Qt::RightButton);
  EXPECT_TRUE(form.sbPodp->isChecked());

  const std::string out = (dir_ / "out.png").string();
  script->PushFile(out);
  form.SpeedButton5Click();
  const Bitmap32 saved = LoadImageFile(out);
  // The 10-row signature's bottom row is Height - 1 - 20, so its row 5 is Height - 30 + 5. Column
  // 30 is signature column 10, inside the red span 5 to 34.
  const int y = saved.Height() - 10 - 20 + 5;
  EXPECT_EQ(saved.Pixel(30, y), kRed);                          // ink
  // Column 22 is signature column 2, which is white and equals the stored transparent colour
  // 16777215. With transparency 100, the photo's own pixel shows through.
  EXPECT_EQ(saved.Pixel(22, y), form.FFullSource.Pixel(22, y));  // background fully see-through
}

}  // namespace
}  // namespace plenvu
