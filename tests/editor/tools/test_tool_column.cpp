#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>

#include <unistd.h>

#include "editor/tools/histogram_panel.h"
#include "editor/steering/image_view.h"
#include "editor/tools/levels_strip.h"
#include "editor/macros/macro_tool.h"
#include "editor/main_window.h"
#include "editor/tools/speed_button.h"
#include "editor/tools/tool_column.h"
#include "editor/tools/white_balance_panel.h"
#include "engine/weight_curves.h"
#include "framework/controls/border_panel.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"
#include "framework/controls/progress.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/setter.h"
#include "framework/controls/setter_v.h"
#include "framework/notify_event.h"
#include "tests/framework/controls/control_events.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

class ToolColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("plenvu-tools-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    InstallSetup((root_ / "bin/plenvu").string(), (root_ / "config").string(), "1.0.0.0");
    StartupOptions o;
    o.photoPath = std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg";
    o.monitors = {{0, 0, 1920, 1200}};
    o.frameHeight = 30;
    form_ = std::make_unique<TForm1>(o);
  }
  void TearDown() override {
    form_.reset();
    fs::remove_all(root_);
  }

  TSetter& Setter(const char* name) {
    auto* s = form_->findChild<TSetter*>(name);
    EXPECT_NE(s, nullptr) << name;
    return *s;
  }
  TSetterV& Slider(const char* name) {
    auto* s = form_->findChild<TSetterV*>(name);
    EXPECT_NE(s, nullptr) << name;
    return *s;
  }
  QAbstractButton& Button(const char* name) {
    auto* b = form_->findChild<QAbstractButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  TQelPropsCB& Check(const char* name) {
    auto* c = form_->findChild<TQelPropsCB*>(name);
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  // Sets a setter or slider by name, as a macro would.
  void Set(const char* name, double v) {
    if (auto* s = form_->findChild<TSetter*>(name)) s->SetValue(float(v));
    else Slider(name).SetValue(v);
  }
  void ResetAll() {
    for (const SetterSpec& s : SetterTable()) Setter(s.name).SetValue(Setter(s.name).Value0());
    for (const SliderSpec& s : SliderTable()) Slider(s.name).SetValue(Slider(s.name).Value0());
  }
  int Renders() const { return form_->Tools->Renders(); }
  // True when the view shows what a render from scratch of the window's
  // state shows, which is what is saved; the view is then that render.
  bool ViewIsFresh() {
    const Bitmap32 shown = form_->Dst->Bitmap();
    form_->RenderPreviewFull();
    return shown == form_->Dst->Bitmap();
  }
  TAdjustParams& P() { return form_->engine.Params; }

  ScopedScriptedDialogs script_;
  fs::path root_;
  std::unique_ptr<TForm1> form_;
};

// The controls' ranges, initial values and design-time hints as the user meets them, written out here
// rather than read from the table the column is built from, so that a wrong row in that table shows.
struct ControlFacts {
  const char* name;
  float min, max, value0;
  const char* hint;  // nullptr: the hint is computed (the Kelvin setter)
};
constexpr ControlFacts kSetterFacts[] = {
    {"Setter_B", 0, 200, 100, "jasność"},
    {"Setter_C", 0, 400, 200, "kontrast"},
    {"Setter_S", 0, 200, 100, "saturacja"},
    {"Setter_G", 1, 180, 50, "gamma"},
    {"Setter_G0", 1, 180, 50, "gamma"},
    {"Setter_L", 0, 200, 100, "korekta logarytmiczna"},
    {"Setter_mnoz", 0, 100, 0, "mieszanie multiplikatywne"},
    {"Setter_R", 0, 100, 0, "wyrównanie histogramu"},
    {"Setter_M", 20, 235, 128, "przesunięcie histogramu"},
    {"Setter_Rmin", 0, 100, 1, "rozciągnięcie histogramu"},
    {"Setter_Rmax", 155, 255, 254, "rozciągnięcie histogramu"},
    {"Setter_S_v", 0, 300, 0, ""},
    {"Setter_V_B", 0, 100, 0, "Korekta V w szarościach"},
    {"Setter_s1", 0, 100, 0, "słońce"},
    {"Setter_Kelvin", 30, 300, 65.5f, nullptr},
    {"Setter_gh", 0, 30, 0, "więcej koloru słońca"},
    {"Setter_sc", 0, 255, 122, "barwa słońca"},
    {"Setter_b_r", 0, 200, 100, ""},
    {"Setter_b_g", 0, 200, 100, ""},
    {"Setter_b_b", 0, 200, 100, ""},
    {"Setter_pf", 0, 100, 0, "filtr polaryzacyjny"},
    {"Setter_gray", 0, 50, 0, "filtr szary"},
    {"Setter_kB", 0, 100, 0, "korekta k_B"},
    {"Setter_SR", 0, 200, 100, "balans R"},
    {"Setter_SG", 0, 200, 100, "balans G"},
    {"Setter_SB", 0, 200, 100, "balans B"},
    {"Setter_S_RGB", 0, 200, 100, "balans R+G+B"},
    {"Setter_M_rgb", 0, 100, 50, "przesunięcie kolorów R+G+B"},
    {"Setter_opacityRed", 0, 100, 0, "filtr czerwony"},
    {"Setter_opacityGreen", 0, 100, 0, "filtr zielony"},
    {"Setter_opacityBlue", 0, 100, 0, "filtr niebieski"},
    {"SetterTH", 0, 255, 0, "HDR"},
    {"Setter_Fg", 0, 100, 0, "Filtr górnoprzepustowy"},
    {"Setter_O", 0, 100, 0, "ostrzenie gaussa"},
    {"Setter_H", 0, 100, 50, "Restauracja światła"},
    {"Setter_wspK", 0, 100, 0, "Restauracja kontrastu"},
    {"Setter_wspC", 0, 100, 0, "Restauracja koloru"},
    {"Setter_cs", 0, 100, 0, ""},
    {"Setter_cs_r", 0, 100, 50, "proporcje kolorów"},
    {"Setter_cs_a", 0, 100, 100, "współczynnik a"},
    {"Setter_Wcb", 0, 100, 0, "Tonacja"},
    {"Setter_Wk", 0, 100, 0, "Krawędzie B"},
    {"Setter_Wc", 0, 100, 0, "Krawędzie V"},
    {"Setter_nH", 0, 100, 0, "kolor"},
    {"Setter_nI", 0, 255, 0, "intensywność"},
    {"Setter_cj", 1, 99, 33, "horyzont jasności"},
    {"Setter_kj", 0, 100, 50, "kąt"},
    {"Setter_gj", 140, 255, 200, "granica kontrastu"},
    {"Setter_dj", 0, 1000, 0, "dolna granica"},
    {"Setter_sj", 0, 200, 100, "saturacja"},
    {"SetterContN", 0, 100, 0, ""},
    {"Setter_pk", 0, 100, 50, ""},
    {"Setter2", 0, 16777215, 0, ""},
};
// Sliders run 0..1.
constexpr ControlFacts kSliderFacts[] = {
    {"Setter_Mf", 0, 1, 0.50232558f, ""},  {"Setter_Mr", 0, 1, 0.5f, ""},  {"Setter_Mg", 0, 1, 0.5f, ""},
    {"Setter_Mb", 0, 1, 0.5f, ""},         {"Setter_C_s", 0, 1, 0, ""},    {"Setter_C_g", 0, 1, 0, ""},
    {"Setter_C_h", 0, 1, 0, ""},           {"Setter_G_s", 0, 1, 0, ""},    {"Setter_G_g", 0, 1, 0, ""},
    {"Setter_wagaFg", 0, 1, 1.0f / 3, "waga"}, {"Setter_Wcb_h", 0, 1, 0, ""},
};

TEST_F(ToolColumnTest, EveryControlExistsWithItsRangeInitialValueAndHint) {
  for (const ControlFacts& c : kSetterFacts) {
    TSetter& s = Setter(c.name);
    EXPECT_EQ(s.Min(), c.min) << c.name;
    EXPECT_EQ(s.Max(), c.max) << c.name;
    EXPECT_EQ(s.Value0(), c.value0) << c.name;
    EXPECT_EQ(s.Value(), c.value0) << c.name;
    if (c.hint) {
      EXPECT_EQ(s.toolTip().toStdString(), c.hint) << c.name;
    }
    EXPECT_EQ(s.focusPolicy(), Qt::NoFocus) << c.name;
  }
  EXPECT_EQ(Setter("Setter_Kelvin").toolTip().toStdString(), "6550 K");
  for (const ControlFacts& c : kSliderFacts) {
    TSetterV& s = Slider(c.name);
    EXPECT_FLOAT_EQ(float(s.Value0()), c.value0) << c.name;
    EXPECT_FLOAT_EQ(float(s.Value()), c.value0) << c.name;
    EXPECT_EQ(s.toolTip().toStdString(), c.hint) << c.name;
  }
  // No control of the column beyond those listed.
  EXPECT_EQ(SetterTable().size(), std::size(kSetterFacts));
  EXPECT_EQ(SliderTable().size(), std::size(kSliderFacts));
  for (const ModeGroupSpec& g : ModeGroupTable())
    for (std::size_t i = 0; i < g.buttons.size(); ++i)
      EXPECT_EQ(Button(g.buttons[i].name).isChecked(), i == 0) << g.buttons[i].name;
  for (const char* name : {"sbHdrMax", "sbN", "cb_h", "sbBB", "sbProj", "sbWB", "sbHis"}) Button(name);
  EXPECT_TRUE(Button("sbProj").isChecked());
  EXPECT_EQ(form_->Control("panelHist")->objectName(), "panelHist");
  EXPECT_TRUE(Button("csN").isChecked());
  EXPECT_FALSE(Check("sbNiebo").Checked());
  EXPECT_FALSE(form_->Tools->LevelsStrip().isVisible());
  // Every setter at its initial value leaves the picture untouched.
  EXPECT_FALSE(form_->engine.AnyToneAdjustmentActive());
  EXPECT_EQ(form_->PanelGamma->width(), 220);
  EXPECT_EQ(form_->width(), 640 + 220);
}

// The block holds its neutral values from the start.
// A turn of a setter's or a slider's wheel short of memory: one Polish
// message, and the control, its adjustment and the preview stay where they were.
TEST_F(ToolColumnTest, AControlShortOfMemoryStaysWhereThePictureIs) {
  ScopedScriptedDialogs script;
  struct {
    const char* name;
    double start;
    QPoint at;
  } controls[] = {{"Setter_B", 120, QPoint(8, 40)}, {"Setter_Mg", 0.7, QPoint(6, 50)}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget& control = *form_->findChild<QWidget*>(c.name);
    const auto value = [&] {
      if (auto* s = qobject_cast<TSetter*>(&control)) return double(s->Value());
      return static_cast<TSetterV&>(control).Value();
    };
    const auto params = [this] {
      return std::string(reinterpret_cast<const char*>(&form_->engine.Params), sizeof(TAdjustParams));
    };
    Set(c.name, c.start);
    const double before = value();
    const std::string fields = params();
    const Bitmap32 shown = form_->Dst->Bitmap();
    constexpr std::size_t kLarge = 64 * 1024;
    long needed = 0;
    {
      test::AllocationProbe count(kLarge);
      WheelNotch(control, 120, c.at);
      needed = count.Counted();
    }
    ASSERT_GT(needed, 0);
    ASSERT_NE(value(), before);
    Set(c.name, c.start);
    ASSERT_EQ(form_->Dst->Bitmap(), shown);
    for (long k = 0; k < needed; ++k) {
      SCOPED_TRACE("large allocation " + std::to_string(k) + " of " + std::to_string(needed) + " fails");
      const std::size_t boxes = script->Titles().size();
      script->PushPress("OK");
      long failed = 0;
      {
        test::AllocationProbe probe(kLarge, k);
        WheelNotch(control, 120, c.at);
        failed = probe.Failed();
      }
      if (failed == 0) {  // a later turn needs fewer than the first: it went through
        ASSERT_GT(k, 2);
        Set(c.name, c.start);
        break;
      }
      ASSERT_EQ(script->Titles().size(), boxes + 1);
      EXPECT_EQ(script->Texts().back(), kCommandOutOfMemory);
      EXPECT_EQ(value(), before);
      EXPECT_EQ(params(), fields);
      EXPECT_EQ(form_->Dst->Bitmap(), shown);
    }
  }
  EXPECT_EQ(script->Unanswered(), 0);
}

TEST_F(ToolColumnTest, EveryParameterStartsNeutral) {
  const TAdjustParams& p = P();
  const GeometryContext& g = form_->Geometry;
  struct Field {
    const char* name;
    double value, neutral;
  } fields[] = {
      {"SaveNeeded", double(p.SaveNeeded), 0},
      {"ChannelGammaR", p.ChannelGammaR, 1}, {"ChannelGammaG", p.ChannelGammaG, 1}, {"ChannelGammaB", p.ChannelGammaB, 1},
      {"Gamma0", p.Gamma0, 1}, {"Gamma", p.Gamma, 1}, {"GreyLift", p.GreyLift, 0},
      {"Saturation", p.Saturation, 1}, {"Sun", p.Sun, 1}, {"SaturationRgbLock", double(p.SaturationRgbLock), 0},
      {"SaturationR", p.SaturationR, 1}, {"SaturationG", p.SaturationG, 1}, {"SaturationB", p.SaturationB, 1},
      {"ValueBySaturation", p.ValueBySaturation, 0}, {"ValueByGreen", p.ValueByGreen, 0},
      {"ValueByHue", p.ValueByHue, 0}, {"GammaBySaturation", p.GammaBySaturation, 1},
      {"GammaByGreen", p.GammaByGreen, 1}, {"SaturationByValue", p.SaturationByValue, 0},
      {"Brightness", p.Brightness, 0}, {"Contrast", p.Contrast, 1}, {"Hdri", p.Hdri, 0},
      {"HdriRedWeight", p.HdriRedWeight, 1}, {"HdriGreenWeight", p.HdriGreenWeight, 1}, {"HdriScale", p.HdriScale, 1},
      {"NeonHue", p.NeonHue, 0}, {"NeonIntensity", p.NeonIntensity, 0}, {"GreyFilter", p.GreyFilter, 0},
      {"ShadowLift", p.ShadowLift, 0}, {"TintAmount", p.TintAmount, 0},
      {"TintColor.R", double(p.TintColor.R), 255}, {"TintColor.G", double(p.TintColor.G), 204}, {"TintColor.B", double(p.TintColor.B), 51},
      {"TintPosition", p.TintPosition, 122}, {"Polarizer", p.Polarizer, 0},
      {"FilterOpacityR", p.FilterOpacityR, 0}, {"FilterOpacityG", p.FilterOpacityG, 0},
      {"FilterOpacityB", p.FilterOpacityB, 0}, {"SkyOn", double(p.SkyOn), 0}, {"SkyExtent", p.SkyExtent, 0.66f},
      {"SkyThreshold", p.SkyThreshold, 200}, {"SkyShift", p.SkyShift, 0}, {"SkySaturation", p.SkySaturation, 1},
      {"SkyTilt", p.SkyTilt, 0}, {"EdgeToneWeight", p.EdgeToneWeight, 0}, {"EdgeToneHue", p.EdgeToneHue, 0},
      {"EdgeDarken", p.EdgeDarken, 0}, {"EdgeValueDarken", p.EdgeValueDarken, 0},
      {"SharpenAmount", double(p.SharpenAmount), 0}, {"DetailAmount", p.DetailAmount, 0},
      {"DetailCentreWeight", p.DetailCentreWeight, 30}, {"SquareBlend", p.SquareBlend, 100},
      {"LogLift", p.LogLift, 0}, {"SquareBlendRgb", p.SquareBlendRgb, 0}, {"Equalization", p.Equalization, 0},
      {"LevelsMid", p.LevelsMid, 128}, {"LevelsKnee", p.LevelsKnee, 128}, {"MidRgbLock", double(p.MidRgbLock), 0},
      {"MidR", p.MidR, 128}, {"MidG", p.MidG, 128}, {"MidB", p.MidB, 128}, {"Hdr", p.Hdr, 0},
      {"LogCorrection", p.LogCorrection, 100}, {"Multiply", p.Multiply, 0}, {"RotationDeg", p.RotationDeg, 0},
      {"ProjectionX", double(p.ProjectionX), 0}, {"ProjectionY", double(p.ProjectionY), 0},
      {"FillSinLeft", g.FillSinLeft, 0}, {"FillSinRight", g.FillSinRight, 0}, {"Kelvin", p.Kelvin, 6550},
      {"WbGainR", form_->engine.WbGainR, 1}, {"WbGainG", form_->engine.WbGainG, 1},
      {"WbGainB", form_->engine.WbGainB, 1},
  };
  for (const Field& f : fields) EXPECT_EQ(float(f.value), float(f.neutral)) << f.name;
  EXPECT_EQ(p.SkyImageName, "");
  // The hidden sun-in-value button is down from the start, like every group's first button.
  EXPECT_TRUE(Button("sbS_V").isChecked());
  EXPECT_TRUE(form_->engine.Controls.sbS_V);
}

TEST_F(ToolColumnTest, EachControlWritesItsFieldByItsFormula) {
  form_->Geometry.FRenderLock = true;  // the values only: a batch, as a macro replays it
  const auto p = [this] { return &P(); };
  struct Case {
    const char* control;
    double value;
    std::function<double()> field;
    double expected;
  } cases[] = {
      {"Setter_B", 120, [&] { return p()->Brightness; }, 20},
      {"Setter_C", 300, [&] { return p()->Contrast; }, 1.5},
      {"Setter_S", 50, [&] { return p()->Saturation; }, 0.5},
      {"Setter_G", 100, [&] { return p()->Gamma; }, 2},
      {"Setter_G0", 25, [&] { return p()->Gamma0; }, 0.5},
      {"Setter_L", 150, [&] { return p()->LogCorrection; }, 150},
      {"Setter_mnoz", 40, [&] { return p()->Multiply; }, 40},
      {"Setter_R", 30, [&] { return p()->Equalization; }, 0.3},
      {"Setter_M", 100, [&] { return p()->LevelsMid; }, 100},
      {"Setter_Rmin", 10, [&] { return form_->engine.Controls.Setter_Rmin.value; }, 10},
      {"Setter_Rmax", 200, [&] { return form_->engine.Controls.Setter_Rmax.value; }, 200},
      {"Setter_S_v", 150, [&] { return p()->SaturationByValue; }, 1.5},
      {"Setter_V_B", 20, [&] { return p()->GreyLift; }, 0.2},
      {"Setter_s1", 50, [&] { return p()->Sun; }, 1.5},
      {"Setter_Kelvin", 65.5, [&] { return p()->Kelvin; }, 6550},
      {"Setter_Kelvin", 50, [&] { return p()->Kelvin; }, 5000},
      {"Setter_gh", 15, [&] { return p()->TintAmount; }, 0.3},
      {"Setter_sc", 0, [&] { return p()->TintColor.G * 1000 + p()->TintColor.B; }, 179041},
      {"Setter_sc", 255, [&] { return p()->TintColor.R * 1000 + p()->TintColor.G; }, 255204},
      {"Setter_sc", 200, [&] { return p()->TintPosition; }, 200},
      {"Setter_sc", 122, [&] { return p()->TintColor.G * 1000 + p()->TintColor.B; }, 204051},
      {"Setter_b_g", 150, [&] { return p()->ChannelGammaG; }, 1.5},
      {"Setter_pf", 50, [&] { return p()->Polarizer; }, 0.5},
      {"Setter_gray", 25, [&] { return p()->GreyFilter; }, 0.5},
      {"Setter_kB", 10, [&] { return p()->ShadowLift; }, 0.1},
      {"Setter_SR", 150, [&] { return p()->SaturationR; }, 1.5},
      {"Setter_opacityBlue", 30, [&] { return p()->FilterOpacityB; }, 30},
      {"SetterTH", 255, [&] { return p()->Hdr; }, 1.8},
      {"Setter_Fg", 50, [&] { return p()->DetailAmount; }, 0.5},
      {"Setter_O", 97, [&] { return p()->SharpenAmount; }, 48},
      {"Setter_H", 0, [&] { return p()->SquareBlend; }, 50},
      {"Setter_wspK", 40, [&] { return p()->LogLift; }, WeightLogUpMirrored(100)},
      {"Setter_wspC", 0, [&] { return p()->SquareBlendRgb; }, 0},
      {"Setter_cs", 50, [&] { return p()->Hdri; }, 0.5},
      {"Setter_cs_r", 75, [&] { return p()->HdriRedWeight * 10 + p()->HdriGreenWeight; }, 15.5},
      {"Setter_cs_a", 100, [&] { return p()->HdriScale; }, 1.0},
      {"Setter_cs_a", 0, [&] { return p()->HdriScale; }, 1.5},
      {"Setter_Wcb", 50, [&] { return p()->EdgeToneWeight; }, 0.5},
      {"Setter_Wk", 20, [&] { return p()->EdgeDarken; }, 0.2},
      {"Setter_Wc", 70, [&] { return p()->EdgeValueDarken; }, 0.7},
      {"Setter_nH", 50, [&] { return p()->NeonHue; }, 0.5},
      {"Setter_nI", 51, [&] { return p()->NeonIntensity; }, 0.2},
      {"Setter_cj", 20, [&] { return p()->SkyExtent; }, 0.8},
      {"Setter_cj", 33, [&] { return p()->SkyExtent; }, 0.66},
      {"Setter_kj", 100, [&] { return p()->SkyTilt; }, 0.2},
      {"Setter_gj", 150, [&] { return p()->SkyThreshold; }, 150},
      {"Setter_dj", 500, [&] { return p()->SkyShift; }, 500},
      {"Setter_sj", 50, [&] { return p()->SkySaturation; }, 0.5},
      {"Setter_Mf", 1, [&] { return p()->LevelsKnee; }, 235},
      {"Setter_Mf", 0.50232558, [&] { return p()->LevelsKnee; }, 128},
      {"Setter_Mr", 0.5, [&] { return p()->MidR; }, 128},
      {"Setter_Mb", 0, [&] { return p()->MidB; }, 20},
      {"Setter_C_s", 0.25, [&] { return p()->ValueBySaturation; }, 0.25},
      {"Setter_G_g", 0.5, [&] { return p()->GammaByGreen; }, 1.5},
      {"Setter_wagaFg", 1.0 / 3.0, [&] { return p()->DetailCentreWeight; }, 30},
      {"Setter_wagaFg", 1, [&] { return p()->DetailCentreWeight; }, 50},
      {"Setter_Wcb_h", 0.7, [&] { return p()->EdgeToneHue; }, 0.7},
  };
  for (const Case& c : cases) {
    Set(c.control, c.value);
    EXPECT_FLOAT_EQ(float(c.field()), float(c.expected)) << c.control << " " << c.value;
  }
  // Back at their initial values, the fixed neutral points make the block neutral again.
  ResetAll();
  EXPECT_FALSE(form_->engine.AnyToneAdjustmentActive());
  EXPECT_EQ(P().MidR, 128.0f);
  EXPECT_EQ(P().LogLift, 0.0f);
  EXPECT_EQ(Setter("Setter_Kelvin").toolTip().toStdString(), "6550 K");
  // The slider's track turns the channel's colour while away from its start.
  Set("Setter_Mg", 0.8);
  EXPECT_EQ(Slider("Setter_Mg").LineColor(), QColor(0, 0x80, 0));
  Set("Setter_Mg", 0.5);
  EXPECT_EQ(Slider("Setter_Mg").LineColor(), QColor(0x80, 0x80, 0x80));
}

TEST_F(ToolColumnTest, EachControlAsksForItsRender) {
  ToolColumn& t = *form_->Tools;
  struct Case {
    const char* control;
    double value;
    int rp, srp, full;
  } cases[] = {
      {"Setter_B", 120, 1, 0, 0},
      {"Setter_gh", 10, 0, 1, 0},
      {"Setter_S_RGB", 150, 0, 1, 0},  // once, not once per channel
      {"Setter_M_rgb", 80, 0, 1, 0},   // likewise
      {"Setter_Mr", 0.2, 1, 0, 0},
      {"Setter_cj", 20, 0, 0, 0},      // the sky is off
      {"Setter_cs_r", 70, 0, 0, 0},    // HDRI strength 0
      {"Setter_Mf", 0.9, 0, 0, 0},     // Setter_M at its initial value
      {"Setter_wagaFg", 0.9, 0, 0, 0}, // no detail filter
      {"SetterContN", 50, 0, 0, 0},
      {"Setter2", 255, 0, 0, 0},
      {"Setter_pk", 20, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const int rp = t.Renders(RenderKind::RP), srp = t.Renders(RenderKind::SRP), full = t.Renders(RenderKind::FULL);
    Set(c.control, c.value);
    EXPECT_EQ(t.Renders(RenderKind::RP) - rp, c.rp) << c.control;
    EXPECT_EQ(t.Renders(RenderKind::SRP) - srp, c.srp) << c.control;
    EXPECT_EQ(t.Renders(RenderKind::FULL) - full, c.full) << c.control;
  }
  for (const char* channel : {"Setter_SR", "Setter_SG", "Setter_SB"}) EXPECT_EQ(Setter(channel).Value(), 150);
  EXPECT_FLOAT_EQ(P().SaturationB, 1.5f);
  EXPECT_FLOAT_EQ(P().MidG, 0.8f * 215 + 20);
  EXPECT_FALSE(P().SaturationRgbLock);
  EXPECT_FALSE(P().MidRgbLock);

  // The sky setters kept their value; switching the sky on renders with it.
  int before = Renders();
  Check("sbNiebo").SetChecked(true);
  EXPECT_TRUE(P().SkyOn);
  EXPECT_EQ(Renders() - before, 1);
  EXPECT_FLOAT_EQ(P().SkyExtent, 0.8f);
  before = Renders();
  Set("Setter_cj", 30);
  EXPECT_EQ(Renders() - before, 1);
  Set("Setter_M", 100);
  before = Renders();
  Set("Setter_Mf", 0.8);
  EXPECT_EQ(Renders() - before, 1);
}

TEST_F(ToolColumnTest, ModeButtonRendersOnlyWhileItsAdjustmentIsActive) {
  ToolColumn& t = *form_->Tools;
  int full = t.Renders(RenderKind::FULL);
  Button("sbGammaL10").click();
  EXPECT_EQ(form_->engine.Controls.gamma, GammaButton::sbGammaL10);
  EXPECT_FALSE(Button("sbGamma").isChecked());
  EXPECT_EQ(t.Renders(RenderKind::FULL), full);
  Set("Setter_G", 100);  // renders with the new band
  Button("sbGammaE10b").click();
  EXPECT_EQ(form_->engine.Controls.gamma, GammaButton::sbGammaE10b);
  EXPECT_EQ(t.Renders(RenderKind::FULL), full + 1);
  // A macro putting a button down changes the band without a render.
  full = t.Renders(RenderKind::FULL);
  Button("sbKelvin_bS10a").setChecked(true);
  EXPECT_EQ(form_->engine.Controls.kelvinBlue, KelvinBlueButton::sbKelvin_bS10a);
  EXPECT_EQ(t.Renders(RenderKind::FULL), full);
  // The HDRI algorithm renders with RP, and only with HDRI on.
  const int rp = t.Renders(RenderKind::RP);
  Button("cs2").click();
  EXPECT_EQ(t.Renders(RenderKind::RP), rp);
  Set("Setter_cs", 40);
  Button("cs1").click();
  EXPECT_EQ(form_->engine.Controls.hdri, HdriButton::cs1);
  EXPECT_EQ(t.Renders(RenderKind::RP), rp + 2);
}

TEST_F(ToolColumnTest, DragStartComputesTheEdgePlaneOnceAndRespectsTheGuards) {
  ToolColumn& t = *form_->Tools;
  TSetter& wk = Setter("Setter_Wk");
  P().SaturationRgbLock = true;  // a drag under the all-channel guard does nothing
  Fire(wk.OnInitChange, &wk);
  EXPECT_EQ(t.EdgePlaneComputations(), 0);
  P().SaturationRgbLock = false;
  Fire(wk.OnInitChange, &wk);
  EXPECT_EQ(t.EdgePlaneComputations(), 1);
  EXPECT_EQ(form_->engine.EdgePlane.Width(), form_->PreviewWidth());
  wk.SetValue(30);
  Fire(wk.OnInitChange, &wk);
  TSetter& wc = Setter("Setter_Wc");
  Fire(wc.OnInitChange, &wc);
  EXPECT_EQ(t.EdgePlaneComputations(), 1);
}

TEST_F(ToolColumnTest, DraggingBrightnessChangesThePreviewAndTheReadoutsFollow) {
  Button("sbHis").click();
  const Bitmap32 before = form_->Dst->Bitmap();
  TSetter& b = Setter("Setter_B");
  QWidget* markerV = form_->Control("PanelV");
  const int markerBefore = markerV->x();
  // Press and drag on the value bar towards the top: brighter.
  const int barX = b.width() - 3;
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(barX, 40));
  QTest::mouseMove(&b, QPoint(barX, 10));
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(barX, 10));
  EXPECT_GT(P().Brightness, 50);
  const Bitmap32& shown = form_->Dst->Bitmap();
  EXPECT_NE(shown, before);
  EXPECT_GT(markerV->x(), markerBefore);
  const MeanReadout means = MeasureMeans(shown);
  EXPECT_EQ(markerV->x(), MeanMarkerLeft(means.meanBrightness));
  EXPECT_EQ(form_->Control("PanelpV")->toolTip(),
            MeanHint(QString::fromUtf8("średnia jasność obrazu: "), means.meanBrightness));
  const HistogramReadout h = MeasureHistogram(shown);
  auto& hp = form_->Tools->Histogram();
  EXPECT_EQ(hp.imHist(), HistogramImage(h, hp.panelHist->width(), hp.panelHist->height()));
  const TPanelRozhist& strip = form_->Tools->LevelsStrip();
  EXPECT_EQ(strip.Maximum(), h.largestValue);
  EXPECT_EQ(strip.Minimum(), h.smallestValue);
  EXPECT_EQ(strip.Middle(), 128);
  // Each render sets the initial values as well, whether or not the strip is shown.
  EXPECT_EQ(strip.InitialMaximum(), h.largestValue);
  EXPECT_EQ(strip.InitialMinimum(), h.smallestValue);
  EXPECT_EQ(strip.InitialMiddle(), 128);
  EXPECT_FLOAT_EQ(strip.Scale(), 197.0f / 255);

  // With the histogram page down, the panels and the strip stay as they were.
  Button("sbRgb").click();
  const QImage kept = hp.imHist();
  Set("Setter_B", 20);
  EXPECT_EQ(hp.imHist(), kept);
  EXPECT_EQ(strip.Maximum(), h.largestValue);
}

TEST_F(ToolColumnTest, ButtonsAndCheckBoxesWithHandlersOfTheirOwn) {
  // sbHdrMax: left click to the maxima, right press back to the initial values.
  Button("sbHdrMax").click();
  EXPECT_EQ(Setter("Setter_H").Value(), 100);
  EXPECT_EQ(Setter("Setter_wspC").Value(), 100);
  EXPECT_FLOAT_EQ(P().SquareBlend, 150);
  QTest::mousePress(&Button("sbHdrMax"), Qt::RightButton);
  QTest::mouseRelease(&Button("sbHdrMax"), Qt::RightButton);
  EXPECT_EQ(Setter("Setter_wspK").Value(), 0);
  EXPECT_FLOAT_EQ(P().SquareBlend, 100);

  // sb_b_g keeps its state in the settings.
  Check("sb_b_g").SetChecked(true);
  EXPECT_TRUE(form_->engine.Controls.sb_b_g);
  EXPECT_EQ(Settings().GetValue("sb_b_g_checked"), "T");

  // cb_h: the chosen colour's hue; a grey changes nothing.
  script_->Push([](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 0, 255));
    return int(QDialog::Accepted);
  });
  Button("cb_h").click();
  EXPECT_NEAR(Slider("Setter_Wcb_h").Value(), 2.0 / 3.0, 1e-6);
  script_->Push([](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(90, 90, 90));
    return int(QDialog::Accepted);
  });
  Button("cb_h").click();
  EXPECT_NEAR(Slider("Setter_Wcb_h").Value(), 2.0 / 3.0, 1e-6);
  EXPECT_EQ(script_->Unanswered(), 0);

  // The HDR pass shows its progress and gives the window back afterwards.
  Set("SetterTH", 60);
  ASSERT_NE(form_->Progress, nullptr);
  EXPECT_EQ(form_->Progress->Current(), nullptr);
  EXPECT_TRUE(form_->isEnabled());

  // The neon hue pick: row and column 0 and places outside the picture are ignored.
  Button("sbN").click();  // drag start: the first-stage planes are filled
  const auto& hsv = form_->engine.SourceHsv;
  int x = 1, y = 1;
  while (hsv(x, y).H <= 0.05f) ++x;
  for (auto [px, py] : {std::pair{0, y}, {x, 0}, {-5, 3}, {100000, 3}}) form_->Tools->PickNeonHue(px, py);
  EXPECT_EQ(Setter("Setter_nH").Value(), 0);
  form_->Tools->PickNeonHue(x, y);
  EXPECT_FLOAT_EQ(Setter("Setter_nH").Value(), 100 * hsv(x, y).H);
}

TEST(LevelsStrip, MarkersMoveApartFromTheirInitialValues) {
  using M = LevelsMarker;
  TPanelRozhist strip;
  strip.SetLevelsRange(127.5f, 200.5f, 10.4f);  // half to even
  const LevelsMarkers set{10, 200, 128, 10, 128, 200};
  EXPECT_EQ(strip.Markers(), set);
  struct {
    const char* what;
    LevelsMarkers (*step)(const LevelsMarkers&);
    LevelsMarkers expected;  // initial minimum, maximum, middle; minimum, middle, maximum
  } cases[] = {
      {"minimum dragged", [](const LevelsMarkers& m) { return DragMarker(m, M::Minimum, 50); }, {10, 200, 128, 50, 128, 200}},
      {"minimum held 20 below the middle", [](const LevelsMarkers& m) { return DragMarker(m, M::Minimum, 120); }, {10, 200, 128, 108, 128, 200}},
      {"minimum not below 0", [](const LevelsMarkers& m) { return DragMarker(m, M::Minimum, -5); }, {10, 200, 128, 0, 128, 200}},
      {"middle held 20 from the maximum", [](const LevelsMarkers& m) { return DragMarker(m, M::Middle, 190); }, {10, 200, 128, 10, 180, 200}},
      {"middle held 20 from the minimum", [](const LevelsMarkers& m) { return DragMarker(m, M::Middle, 0); }, {10, 200, 128, 10, 30, 200}},
      {"maximum not past 255", [](const LevelsMarkers& m) { return DragMarker(m, M::Maximum, 300); }, {10, 200, 128, 10, 128, 255}},
      {"maximum held 20 above the middle", [](const LevelsMarkers& m) { return DragMarker(m, M::Maximum, 0); }, {10, 200, 128, 10, 128, 148}},
      {"minimum moved, then put back",
       [](const LevelsMarkers& m) { return ResetMarker(DragMarker(m, M::Minimum, 90), M::Minimum); }, set},
      {"maximum moved, then put back",
       [](const LevelsMarkers& m) { return ResetMarker(DragMarker(m, M::Maximum, 160), M::Maximum); }, set},
      {"middle put back alone", [](const LevelsMarkers& m) { return ResetMarker(DragMarker(m, M::Middle, 170), M::Middle); }, set},
  };
  for (const auto& c : cases) EXPECT_EQ(c.step(strip.Markers()), c.expected) << c.what;
  // Putting the middle back pushes closer markers out to 20 from it.
  EXPECT_EQ(ResetMarker({10, 200, 128, 120, 60, 130}, M::Middle), (LevelsMarkers{10, 200, 128, 108, 128, 148}));
}

TEST(HistogramPictures, BlackWhiteAndMixedDisplays) {
  const auto readout = [](Color32 a, Color32 b) {
    Bitmap32 bmp(4, 2);
    for (int x = 0; x < 4; ++x) bmp.SetPixel(x, 0, a), bmp.SetPixel(x, 1, b);
    return MeasureHistogram(bmp);
  };
  const Color32 black = MakeColor32(0, 0, 0), white = MakeColor32(255, 255, 255);
  const HistogramReadout dark = readout(black, black), light = readout(white, white), mixed = readout(black, white);
  // Black: one peak at 0, reaching the top; the rest on the bottom edge.
  const QImage h = HistogramImage(dark, 256, 100);
  EXPECT_EQ(h.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(h.pixel(128, 99), qRgb(255, 255, 255));  // bins at 0 sit at y = height, outside
  EXPECT_EQ(dark.smallestValue, 0);
  EXPECT_EQ(dark.largestValue, 0);
  // White: every bin but the last empty; the curve's 0 part lies on the bottom
  // edge, outside the picture, and its last step goes up the right edge in blue.
  EXPECT_EQ(light.bins[255], 8);
  const QImage c = CumulativeImage(light, 255, 255);
  EXPECT_EQ(c.pixel(100, 254), qRgb(255, 255, 255));
  EXPECT_EQ(c.pixel(254, 128), qRgb(0, 0, 255));
  // Half black, half white: the curve at 128 is blue while the even line is
  // below it and red beyond; the silver diagonal underneath.
  const QImage cm = CumulativeImage(mixed, 255, 255);
  EXPECT_EQ(mixed.cumulative[0], 128);
  EXPECT_EQ(cm.pixel(50, 127), qRgb(0, 0, 255));
  EXPECT_EQ(cm.pixel(200, 127), qRgb(255, 0, 0));
  EXPECT_EQ(cm.pixel(60, 195), qRgb(192, 192, 192));
  // Two peaks of the same height, at both ends.
  const QImage m = HistogramImage(mixed, 255, 100);
  EXPECT_EQ(m.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(m.pixel(254, 75), qRgb(0, 0, 0));
  // An empty display draws a plain white panel.
  EXPECT_EQ(HistogramImage(HistogramReadout{}, 10, 10).pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(ToolColumnTest, MeanMarkersAndHints) {
  struct Case {
    double brightness, saturation;
    int left;
    const char* hint;
  } cases[] = {{0, 0, -1, "średnia jasność obrazu: 0%"}, {100, 50, 49, "średnia jasność obrazu: 100%"}, {57.4, 4, 28, "średnia jasność obrazu: 57%"}};
  for (const Case& c : cases) {
    form_->ShowMeanIndicators(c.brightness, c.saturation);
    EXPECT_EQ(form_->Control("PanelV")->x(), c.left);
    EXPECT_EQ(form_->Control("PanelpV")->toolTip().toStdString(), c.hint);
  }
  EXPECT_EQ(form_->Control("PanelS")->x(), 1);
  EXPECT_EQ(form_->Control("PanelpS")->toolTip().toStdString(), "średnie nasycenie obrazu: 4%");
}

TEST(WhiteBalanceField, TriangleColoursAndGains) {
  const WbField f = DrawWbField(95, QColor(240, 240, 240));
  EXPECT_EQ(f.image.height(), 82);
  const QPoint centre = WbFieldCentre(95);
  EXPECT_EQ(centre, QPoint(47, 27));
  ASSERT_TRUE(f.Inside(centre.x(), centre.y()));
  const QRgb mid = f.image.pixel(centre);
  EXPECT_GT(qRed(mid), 200);  // a light grey
  EXPECT_LE(std::abs(qRed(mid) - qBlue(mid)), 8);
  EXPECT_FALSE(f.Inside(2, 80));  // below the top-left corner: outside
  EXPECT_FALSE(f.Inside(92, 80));
  // Every drag position is held inside the triangle.
  for (int y = -10; y < 100; y += 3)
    for (int x = -10; x < 110; x += 3) {
      const QPoint p = ClampToWbTriangle({x, y}, 95);
      EXPECT_TRUE(f.Inside(p.x(), p.y())) << x << "," << y;
    }
  struct Case {
    int r, g, b;
    bool ok;
    float gr, gg, gb;
  } cases[] = {
      {128, 128, 128, true, 1, 1, 1},
      {255, 255, 255, false, 7, 7, 7},  // untouched
      {255, 155, 55, true, 1, 1.5f, 0.75f},  // complements 0, 100, 200: mean of the two
  };
  for (const Case& c : cases) {
    WbGains g{7, 7, 7};
    EXPECT_EQ(WbGainsFromColour(c.r, c.g, c.b, g), c.ok);
    EXPECT_FLOAT_EQ(g.R, c.gr);
    EXPECT_FLOAT_EQ(g.G, c.gg);
    EXPECT_FLOAT_EQ(g.B, c.gb);
  }
}

TEST_F(ToolColumnTest, WhiteBalancePanelPicksAndResets) {
  Button("sbWB").click();
  WhiteBalancePanel& wb = form_->Tools->WhiteBalance();
  const QPoint centre = WbFieldCentre(wb.imgWb->width());
  EXPECT_EQ(wb.imgWb->MarkerPos(), centre);
  wb.imgWbMouseMove(20, 5, true);
  EXPECT_NE(form_->engine.WbGainB, 1.0f);
  EXPECT_EQ(wb.imgWb->MarkerPos(), QPoint(20, 5));
  // A right click on the field: gains 1, the marker back in the centre.
  QTest::mousePress(wb.imgWb, Qt::RightButton, {}, QPoint(30, 10));
  EXPECT_EQ(form_->engine.WbGainB, 1.0f);
  EXPECT_EQ(wb.imgWb->MarkerPos(), centre);
  // A pick on the preview, then sbWB again resets the gains.
  wb.PointWhiteBalance(100, 100);
  EXPECT_NE(form_->engine.WbGainR, 1.0f);
  Button("sbWB").click();
  EXPECT_EQ(form_->engine.WbGainR, 1.0f);
}

// A drag on the colour field shows the preview with the new gains at every
// step, tone stages and all, and the release leaves it so: what is saved.
TEST_F(ToolColumnTest, WhiteBalanceFieldDragShowsTheWholePreview) {
  Set("Setter_B", 146);
  Button("sbWB").click();
  WhiteBalancePanel& wb = form_->Tools->WhiteBalance();
  const auto drag = [&wb](std::initializer_list<QPoint> path, const std::function<void(QPoint)>& afterMove) {
    QTest::mousePress(wb.imgWb, Qt::LeftButton, {}, *path.begin());
    for (const QPoint& at : path) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(wb.imgWb->mapToGlobal(at)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(wb.imgWb, &move);
      EXPECT_EQ(wb.imgWb->MarkerPos(), at);
      afterMove(at);
    }
    QTest::mouseRelease(wb.imgWb, Qt::LeftButton, {}, *std::prev(path.end()));
  };
  drag({{30, 8}, {45, 20}, {60, 12}}, [&](QPoint at) { EXPECT_TRUE(ViewIsFresh()) << at.x() << "," << at.y(); });
  EXPECT_NE(form_->engine.WbGainB, 1.0f);
  // Released without a render in between.
  drag({{50, 30}, {40, 10}}, [](QPoint) {});
  EXPECT_TRUE(ViewIsFresh());
}

// A point pick on the view shows the preview with the gains picked at every
// move of the pointer, tone stages and all; the click that ends the pick
// keeps the gains of the last move and leaves the view so: what is saved.
TEST_F(ToolColumnTest, WhiteBalancePointPickShowsTheWholePreview) {
  Set("Setter_B", 146);
  Button("sbWB").click();
  WhiteBalancePanel& wb = form_->Tools->WhiteBalance();
  const Engine& e = form_->engine;
  const auto hover = [this](std::initializer_list<QPoint> path, const std::function<void(QPoint)>& afterMove) {
    for (const QPoint& at : path) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(form_->Dst->mapToGlobal(at)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(form_->Dst, &move);
      afterMove(at);
    }
  };
  QTest::mouseClick(wb.sbBB, Qt::LeftButton);
  ASSERT_TRUE(wb.sbBB->isChecked());
  hover({{100, 100}, {300, 180}, {40, 220}}, [&](QPoint at) {
    EXPECT_NE(e.WbGainB, 1.0f) << at.x() << "," << at.y();
    EXPECT_TRUE(ViewIsFresh()) << at.x() << "," << at.y();
  });
  // The pick ends on a click, without a render after the moves.
  const QPoint last(250, 60);
  hover({{120, 140}, last}, [](QPoint) {});
  const WbGains picked{e.WbGainR, e.WbGainG, e.WbGainB};
  QTest::mouseClick(form_->Dst, Qt::LeftButton, {}, last);
  EXPECT_FALSE(wb.sbBB->isChecked());
  EXPECT_EQ(e.WbGainR, picked.R);
  EXPECT_EQ(e.WbGainG, picked.G);
  EXPECT_EQ(e.WbGainB, picked.B);
  EXPECT_TRUE(ViewIsFresh());
}

// The sky threshold is read by the HDRI effect and by the sky-only channel
// saturation too: while any of them runs, moving it renders.
TEST_F(ToolColumnTest, SkyThresholdRendersWhileAnyStepReadsIt) {
  const auto renders = [this](double v) {
    const int before = Renders();
    Set("Setter_gj", v);
    return Renders() - before;
  };
  EXPECT_EQ(renders(150), 0);
  Set("Setter_cs", 50);
  EXPECT_EQ(renders(160), 1);
  Set("Setter_cs", 0);
  Set("Setter_SR", 150);
  EXPECT_EQ(renders(170), 0);  // every pixel's saturation, the threshold aside
  Button("sbBC_tn").click();
  EXPECT_EQ(renders(180), 1);
  Check("sbNiebo").SetChecked(true);
  Button("sbBC_tn").click();
  EXPECT_EQ(renders(190), 1);
}

// The gains act on the source stage's picture without them: a pick measures
// and shows that picture, whatever render left the gains in the plane since.
TEST_F(ToolColumnTest, WhiteBalancePicksReadThePictureWithoutTheGains) {
  Button("sbWB").click();
  WhiteBalancePanel& wb = form_->Tools->WhiteBalance();
  TSetter& b = Setter("Setter_B");
  const auto moveBrightness = [&b] {
    Fire(b.OnInitChange, &b);
    b.SetValue(101);
    b.SetValue(100);
  };
  wb.imgWbMouseMove(20, 5, true);
  const Bitmap32 first = form_->Dst->Bitmap();
  moveBrightness();
  wb.imgWbMouseMove(20, 5, true);
  EXPECT_EQ(form_->Dst->Bitmap(), first);

  wb.sbBB->click();
  wb.PointWhiteBalance(100, 100);
  const Engine& e = form_->engine;
  const WbGains gains{e.WbGainR, e.WbGainG, e.WbGainB};
  EXPECT_NE(gains.B, 1.0f);
  const Bitmap32 picked = form_->Dst->Bitmap();
  moveBrightness();
  wb.PointWhiteBalance(100, 100);
  EXPECT_EQ(e.WbGainR, gains.R);
  EXPECT_EQ(e.WbGainG, gains.G);
  EXPECT_EQ(e.WbGainB, gains.B);
  EXPECT_EQ(form_->Dst->Bitmap(), picked);
}

// Whatever takes the gains away takes them from the view too, and "szanuj
// niebo", which changes what the gains do, renders while there are gains.
TEST_F(ToolColumnTest, WhiteBalanceChangesReachTheView) {
  Button("sbWB").click();
  WhiteBalancePanel& wb = form_->Tools->WhiteBalance();
  wb.imgWbMouseMove(20, 5, true);
  Set("Setter_B", 120);
  ASSERT_TRUE(ViewIsFresh());
  Button("sbHis").click();
  Button("sbWB").click();
  EXPECT_EQ(form_->engine.WbGainB, 1.0f);
  EXPECT_TRUE(ViewIsFresh());

  // Undo of a macro with gains resets them, then runs the button's handler
  // with the button down.
  wb.sbBB->click();
  wb.PointWhiteBalance(100, 100);
  Set("Setter_B", 110);
  form_->Macros->StoreMacro("o_r=1.5;og=1;ob=1;SzanNieb=N;");
  form_->Macros->sbPlayMouseDown(Qt::RightButton);
  EXPECT_EQ(form_->engine.WbGainR, 1.0f);
  EXPECT_TRUE(wb.sbBB->isChecked());
  EXPECT_TRUE(ViewIsFresh());

  const auto toggleRenders = [this] {
    const int before = Renders();
    TQelPropsCB& respect = Check("sbSzanNieb");
    respect.SetChecked(!respect.Checked());
    return Renders() - before;
  };
  EXPECT_EQ(toggleRenders(), 0);
  wb.imgWbMouseMove(20, 5, true);
  Set("Setter_B", 100);
  EXPECT_EQ(toggleRenders(), 1);
  EXPECT_TRUE(ViewIsFresh());
}

}  // namespace
}  // namespace plenvu
