/*
 * Tests for the macro tool, which records the window's adjustments as text, replays that text and
 * undoes a replay. The MacroWindow fixture opens a form. Tests then set controls by object name,
 * call the tool's handlers directly (sbRcvClick, sbPlayClick, sbPlayMouseDown) and compare several
 * results: the stored text, the label, the play button's tooltip and state, and engine fields.
 * MacroKeyTable lists every recordable control and drives the tests that cover all keys.
 * CountingForm counts renders, so a test can check that a whole replay renders once however many
 * steps it applies.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>

#include <random>

#include "editor/macros/macro_table.h"
#include "editor/steering/image_view.h"
#include "engine/engine.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/setter.h"
#include "framework/controls/setter_v.h"
#include "tests/editor/macros/macro_fixture.h"

namespace plenvu {
namespace {

// Looks a setter up by object name and throws with that name when it is missing, so a wrong table
// entry fails the test with a readable message rather than a null dereference.
TSetter& SetterOf(TForm1& form, const char* name) {
  auto* s = form.findChild<TSetter*>(name);
  if (!s) throw std::runtime_error(std::string("no setter ") + name);
  return *s;
}
// QAbstractButton covers both the tool buttons and the checkable buttons of the band groups.
QAbstractButton& ButtonOf(TForm1& form, const char* name) {
  auto* b = form.findChild<QAbstractButton*>(name);
  if (!b) throw std::runtime_error(std::string("no button ") + name);
  return *b;
}

// Ties the key table to the form: each key's control must exist with the widget class its kind
// implies. Gain keys check no widget here.
TEST_F(MacroWindow, EveryKeyFindsItsControl) {
  TForm1& form = Open();
  // Check keys and group buttons may be either a Qt button or a TQelPropsCB, so either one
  // satisfies the lookup.
  auto toggle = [&](const char* name) {
    return form.findChild<QAbstractButton*>(name) || form.findChild<TQelPropsCB*>(name);
  };
  for (const MacroKey& k : MacroKeyTable()) {
    switch (k.kind) {
      case MacroControl::Setter: EXPECT_TRUE(form.findChild<TSetter*>(k.control)) << k.control; break;
      case MacroControl::Slider: EXPECT_TRUE(form.findChild<TSetterV*>(k.control)) << k.control; break;
      case MacroControl::Gain: break;
      case MacroControl::CheckT:
      case MacroControl::CheckTN: EXPECT_TRUE(toggle(k.control)) << k.control; break;
    }
    for (const MacroButtonGroup& g : k.groups) {
      // A group's neutral button is optional; a null name means the group has none.
      if (g.neutral.button) {
        EXPECT_TRUE(toggle(g.neutral.button)) << g.neutral.button;
      }
      for (const MacroButton& m : g.members) EXPECT_TRUE(toggle(m.button)) << m.button;
    }
  }
}

TEST_F(MacroWindow, RecordsTheWindowsAdjustments) {
  TForm1& form = Open();
  // Rotation is set on the engine, not through a control, yet it is recorded: it comes first, with
  // a leading space, a colon and a degree sign.
  form.engine.Params.RotationDeg = 1.5f;
  SetterOf(form, "Setter_B").SetValue(120);
  Tool().sbRcvClick();
  // B=120 is written because 120 differs from Setter_B's start value of 100.
  EXPECT_EQ(Stored(), " R:1.5\u00B0;B=120;");
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] __nie zapisane makro__");
  EXPECT_TRUE(Tool().sbPlay->isEnabled());
  EXPECT_EQ(Tool().PlayGlyph(), 1);
  // The tooltip lists the same entries as the stored text, with each ';' turned into a line break.
  EXPECT_EQ(Tool().sbPlay->toolTip().toStdString(), " R:1.5\u00B0\nB=120\n");

  form.engine.Params.RotationDeg = 0;
  // Setting B back to its start value of 100 drops it from the description.
  SetterOf(form, "Setter_B").SetValue(100);
  SetterOf(form, "Setter_G").SetValue(60);
  ButtonOf(form, "sbGammaE10b").setChecked(true);
  SetterOf(form, "Setter_C").SetValue(250);
  // The order is C, G, GE10b, not the order in which the controls were set; a band button follows
  // its setter.
  EXPECT_EQ(Tool().DescribeAdjustments(), "C=250;G=60;GE10b=T;");

  // G and C go back to their start values while GE10b stays pressed. The recording is still empty,
  // because a band counts only when its setter is away from its start. An empty record clears the
  // label's name and disables play.
  SetterOf(form, "Setter_G").SetValue(50);
  SetterOf(form, "Setter_C").SetValue(200);
  Tool().sbRcvClick();
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] ");
  EXPECT_FALSE(Tool().sbPlay->isEnabled());
}

TEST_F(MacroWindow, ReplayRendersOnceAndUndoReturnsTheInitialValues) {
  CountingForm& form = Open();
  // The macro mixes setter values, a band button, the o_r/og/ob white-balance gains and two check
  // keys.
  Tool().StoreMacro("G=60;GE10b=T;B=120;O=20;o_r=1.5;og=1;ob=0.5;SzanNieb=T;Fg=10;Kowahar=T;");
  const float sharpen = form.engine.Params.SharpenAmount;
  // The counter is zeroed after StoreMacro, so the single render counted comes from the replay
  // alone.
  form.renders = 0;
  Tool().sbPlayClick();
  EXPECT_EQ(form.renders, 1);
  EXPECT_FALSE(form.Geometry.FRenderLock);
  EXPECT_EQ(SetterOf(form, "Setter_G").Value(), 60);
  // The gamma parameter is the setter value over 50: 60 / 50 = 1.2.
  EXPECT_FLOAT_EQ(form.engine.Params.Gamma, 60.0f / 50);
  EXPECT_TRUE(ButtonOf(form, "sbGammaE10b").isChecked());
  // Pressing GE10b releases sbGamma, so the two buttons are exclusive within their group.
  EXPECT_FALSE(ButtonOf(form, "sbGamma").isChecked());
  EXPECT_EQ(SetterOf(form, "Setter_B").Value(), 120);
  EXPECT_EQ(SetterOf(form, "Setter_O").Value(), 20);
  EXPECT_EQ(form.engine.Params.SharpenAmount, sharpen);  // detached: the engine's value stays
  // o_r and ob set the engine's red and blue white-balance gains directly.
  EXPECT_EQ(form.engine.WbGainR, 1.5f);
  EXPECT_EQ(form.engine.WbGainB, 0.5f);
  EXPECT_TRUE(form.findChild<TQelPropsCB*>("sbSzanNieb")->Checked());
  EXPECT_TRUE(form.findChild<TQelPropsCB*>("sbKowahar")->Checked());

  form.engine.WbGainG = 2.0f;  // changed by the user after the replay
  Tool().sbPlayMouseDown(Qt::LeftButton);
  EXPECT_EQ(SetterOf(form, "Setter_B").Value(), 120);  // only the right button undoes
  // Undo puts each setter back to its Value0. It resets the recorded gains to 1, including G,
  // which the user had changed after the replay. Pressed buttons are left as they are. Gamma
  // returns to 50 / 50 = 1.
  Tool().sbPlayMouseDown(Qt::RightButton);
  for (const char* name : {"Setter_G", "Setter_B", "Setter_O", "Setter_Fg"})
    EXPECT_EQ(SetterOf(form, name).Value(), SetterOf(form, name).Value0()) << name;
  EXPECT_EQ(form.engine.WbGainR, 1.0f);
  EXPECT_EQ(form.engine.WbGainG, 1.0f);
  EXPECT_TRUE(ButtonOf(form, "sbGammaE10b").isChecked());  // buttons stay
  EXPECT_FLOAT_EQ(form.engine.Params.Gamma, 1.0f);
}

TEST_F(MacroWindow, RandomValuesSurviveRecordUndoReplay) {
  CountingForm& form = Open();
  // A fixed seed keeps the random choices the same on every run.
  std::mt19937 rng(3);
  for (const MacroKey& k : MacroKeyTable()) {
    // Roughly half of the keys are left at their start values.
    if (rng() % 2) continue;
    if (k.kind == MacroControl::Setter) {
      TSetter& s = SetterOf(form, k.control);
      // Setter values are drawn from the setter's own range; sliders take values in [0, 1).
      s.SetValue(std::uniform_real_distribution<float>(s.Min(), s.Max())(rng));
    } else if (k.kind == MacroControl::Slider) {
      form.findChild<TSetterV*>(k.control)->SetValue(std::uniform_real_distribution<double>(0, 1)(rng));
    }
  }
  // WbGainG is moved off 1 so that a gain entry is recorded too.
  form.engine.WbGainG = 1.25f;
  Tool().sbRcvClick();
  const std::string text = Stored();
  ASSERT_FALSE(text.empty());
  // An undo straight after recording must return every control named by PlanUndo's steps to its
  // start value.
  Tool().sbPlayMouseDown(Qt::RightButton);
  for (const MacroStep& s : PlanUndo(text)) {
    const QString name = QString::fromStdString(s.control);
    if (auto* t = form.findChild<TSetter*>(name)) {
      EXPECT_EQ(t->Value(), t->Value0()) << s.control;
    } else if (auto* v = form.findChild<TSetterV*>(name)) {
      EXPECT_EQ(v->Value(), v->Value0()) << s.control;
    }
  }
  EXPECT_EQ(form.engine.WbGainG, 1.0f);
  form.renders = 0;
  // Replaying after the undo must rebuild the recorded state exactly: a fresh description equals
  // the stored text, and it takes one render.
  Tool().sbPlayClick();
  EXPECT_EQ(form.renders, 1);
  EXPECT_EQ(Tool().DescribeAdjustments(), text);
}

// The fields the tone stages read that a macro reaches.
std::vector<double> RecordedValues(const Engine& e) {
  // Widens every field to double so that one vector comparison covers floats, ints and tint
  // components; the position in the vector is the field index printed on a failure.
  const TAdjustParams& p = e.Params;
  return {p.ChannelGammaR, p.ChannelGammaG, p.ChannelGammaB, p.Gamma0, p.Gamma, p.Saturation, p.Sun,
          p.SaturationR, p.SaturationG, p.SaturationB, p.ValueBySaturation, p.ValueByGreen, p.GammaBySaturation,
          p.GammaByGreen, p.SaturationByValue, p.Brightness, p.Contrast, p.Hdri, p.HdriRedWeight, p.HdriGreenWeight,
          p.HdriScale, p.NeonHue, p.NeonIntensity, p.GreyFilter, p.ShadowLift, p.TintAmount, double(p.TintColor.R),
          double(p.TintColor.G), double(p.TintColor.B), p.Polarizer, p.FilterOpacityR, p.FilterOpacityG,
          p.FilterOpacityB, p.EdgeToneWeight, p.EdgeToneHue, p.EdgeDarken, p.EdgeValueDarken, p.DetailAmount,
          p.DetailCentreWeight, p.SquareBlend, p.LogLift, p.SquareBlendRgb, p.Equalization, p.LogCorrection,
          p.Multiply, p.Kelvin, e.WbGainR, e.WbGainG, e.WbGainB};
}

// The bands and boxes a macro carries; undo leaves them.
std::vector<int> RecordedBands(const Engine& e) {
  // Band selections and box states are compared as ints, separately from the values, since undo
  // leaves them in place.
  const ToneControls& c = e.Controls;
  return {int(c.gamma), int(c.contrast), int(c.multiply), int(c.saturationByValue), int(c.kelvin), int(c.kelvinBlue),
          int(c.hdri), c.csN, c.csZ, c.sbKowahar, c.sbSzanNieb};
}

// Every recorded control set at random, some moved away and back first: the
// macro replayed in a new window gives the same picture, and undo the picture
// the window started with.
TEST_F(MacroWindow, ReplayGivesTheRecordedPictureAndUndoTheFirst) {
  // A fresh window gives the start values that every later undo must reproduce; form_ is the
  // fixture's current form.
  Open();
  const std::vector<double> first = RecordedValues(form_->engine);
  // Each seed works on a new window, so nothing carries over between rounds.
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 rng(seed);
    CountingForm& form = Open();
    // In a group marked all, each button is set on or off at random; otherwise one randomly chosen
    // button of the group is pressed.
    auto pressAny = [&](const MacroButtonGroup& g) {
      std::vector<const char*> names;
      if (g.neutral.button) names.push_back(g.neutral.button);
      for (const MacroButton& m : g.members) names.push_back(m.button);
      if (g.all) {
        for (const char* n : names) ButtonOf(form, n).setChecked(rng() % 2);
      } else {
        ButtonOf(form, names[rng() % names.size()]).setChecked(true);
      }
    };
    form.Geometry.FRenderLock = true;  // the values only, as a replay sets them
    for (const MacroKey& k : MacroKeyTable()) {
      // Setter_O is left out of the random settings.
      if (k.kind == MacroControl::Setter && std::string_view(k.control) != "Setter_O") {
        TSetter& s = SetterOf(form, k.control);
        // Moving each setter to its maximum and back checks that a control returned to its start
        // value is not recorded.
        s.SetValue(s.Max());
        s.SetValue(s.Value0());
        if (rng() % 2 == 0) continue;
        // The random value is rounded to a whole number before it is set.
        s.SetValue(std::nearbyint(std::uniform_real_distribution<float>(s.Min(), s.Max())(rng)));
        // A band counts only with its setter away from the start, as the macro writes it.
        for (const MacroButtonGroup& g : k.groups) pressAny(g);
      } else if (k.kind == MacroControl::Slider && rng() % 2) {
        form.findChild<TSetterV*>(k.control)->SetValue(std::uniform_real_distribution<double>(0, 1)(rng));
      } else if (k.kind == MacroControl::CheckT || k.kind == MacroControl::CheckTN) {
        // Every check key is set on.
        form.findChild<TQelPropsCB*>(k.control)->SetChecked(true);
      }
    }
    // The followers count only with their lead, as a user sets them.
    SetterOf(form, "Setter_Fg").SetValue(40);
    SetterOf(form, "Setter_cs").SetValue(30);
    form.engine.WbGainR = 1.25f;
    form.engine.WbGainB = 0.75f;
    form.Geometry.FRenderLock = false;
    // The render lock is released and one full render captures the picture that the replay must
    // match.
    form.RenderPreviewFull();
    const Bitmap32 shown = form.Dst->Bitmap();
    Tool().sbRcvClick();
    const std::string text = Stored();
    const std::vector<double> recorded = RecordedValues(form.engine);
    const std::vector<int> bands = RecordedBands(form.engine);

    Tool().sbPlayMouseDown(Qt::RightButton);
    const std::vector<double> undone = RecordedValues(form.engine);
    // Each undone field must equal the first window's value; the macro text is printed so that a
    // failing round can be rebuilt.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(undone[i], first[i]) << "undo, field " << i << ": " << text;

    // A new window replays the stored text: values, bands, the shown bitmap and the regenerated
    // description must all equal what was recorded.
    Open();
    Tool().sbPlayClick();
    const std::vector<double> replayed = RecordedValues(form_->engine);
    for (std::size_t i = 0; i < recorded.size(); ++i)
      EXPECT_EQ(replayed[i], recorded[i]) << "replay, field " << i << ": " << text;
    EXPECT_EQ(RecordedBands(form_->engine), bands) << text;
    EXPECT_TRUE(form_->Dst->Bitmap() == shown) << text;
    EXPECT_EQ(Tool().DescribeAdjustments(), text);
  }
}

TEST_F(MacroWindow, JunkMacroTextIsIgnoredOrGivesInitialValues) {
  CountingForm& form = Open();
  SetterOf(form, "Setter_B").SetValue(150);
  // The text holds a non-number, a CR/LF pair, empty entries, an entry with no key, an overflowing
  // exponent, out-of-range values, an unknown key and a final entry with no ';'.
  Tool().StoreMacro("B=abc;\r\nKowahar=T;;;==;G=1e999;C_s=-5;S=1e300;nH=7;zzz=3");
  // Storing strips carriage returns from the text.
  EXPECT_EQ(Stored().find('\r'), std::string::npos);
  form.renders = 0;
  Tool().sbPlayClick();
  EXPECT_EQ(form.renders, 1);
  EXPECT_EQ(SetterOf(form, "Setter_B").Value(), 100);  // not a number: the initial value
  // G=1e999 overflows, so G stays at its start value of 50.
  EXPECT_EQ(SetterOf(form, "Setter_G").Value(), 50);
  // S=1e300 is clamped to the setter's maximum.
  EXPECT_EQ(SetterOf(form, "Setter_S").Value(), SetterOf(form, "Setter_S").Max());
  // The negative value for C_s is clamped to the slider's low end, 0.
  EXPECT_EQ(form.findChild<TSetterV*>("Setter_C_s")->Value(), 0);
  // nH=7 is still applied after the junk before it.
  EXPECT_EQ(SetterOf(form, "Setter_nH").Value(), 7);
  EXPECT_FALSE(form.findChild<TQelPropsCB*>("sbKowahar")->Checked());
}

// A step whose OnChange handler throws: the exception leaves sbPlayClick, yet the render lock is
// released and the one render still runs.
TEST_F(MacroWindow, AFailingStepStillUnlocksAndRenders) {
  CountingForm& form = Open();
  SetterOf(form, "Setter_B").OnChange = [](QObject*) { throw std::runtime_error("handler failed"); };
  Tool().StoreMacro("B=120;");
  form.renders = 0;
  EXPECT_THROW(Tool().sbPlayClick(), std::runtime_error);
  EXPECT_FALSE(form.Geometry.FRenderLock);
  EXPECT_EQ(form.renders, 1);
}

TEST_F(MacroWindow, StartUpShowsTheStoredMacro) {
  // A macro already stored in settings under the _Z key before the window opens is shown at
  // start-up exactly as a fresh recording is.
  Settings().SetValue("_Z", "B=120;C=250;");
  Open();
  EXPECT_TRUE(Tool().sbPlay->isEnabled());
  EXPECT_EQ(Tool().PlayGlyph(), 1);
  EXPECT_EQ(Tool().sbPlay->toolTip().toStdString(), "B=120\nC=250\n");
  EXPECT_EQ(Tool().LabelRcv->text().toStdString(), "[---] __nie zapisane makro__");
}

}  // namespace
}  // namespace plenvu
