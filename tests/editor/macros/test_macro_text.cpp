/*
 * Checks the macro text layer with no window involved. DescribeAdjustments turns a MacroState of
 * control values and pressed buttons into "key=value;" text, and ParseMacro with MacroLookup reads
 * such text back. PlanReplay and PlanUndo turn text into ordered MacroSteps, while CleanMacroText
 * and MacroHint prepare text for storage and for the tooltip. The State helper builds input
 * states. The cases compare exact strings or step lists, and seeded random loops check round trips
 * and junk input.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "editor/macros/macro_table.h"
#include "editor/macros/macro_text.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

using Op = MacroStep::Op;

// value0 is the control's initial value, and a control left at it writes nothing. When single is
// set, the value is written at float precision: 100.1f becomes "100.1", while a double third with
// single false gets sixteen digits.
struct Value {
  const char* control;
  double value, value0;
  bool single = true;
};

// values are keyed by control name and down lists the pressed buttons. The defaults give no
// pressed buttons, no rotation and zero projection counters.
MacroState State(std::vector<Value> values, std::vector<std::string> down = {}, float rotation = 0, int px = 0,
                 int py = 0) {
  MacroState s;
  for (const Value& v : values) s.values[v.control] = {v.value, v.value0, v.single};
  s.down.insert(down.begin(), down.end());
  s.rotationDeg = rotation;
  s.projectionX = px;
  s.projectionY = py;
  return s;
}

TEST(MacroText, RecordsTheChangedControlsInTableOrder) {
  const Value gains_neutral[] = {{kGainR, 1, 1}, {kGainG, 1, 1}, {kGainB, 1, 1}};
  struct Case {
    const char* name;
    MacroState state;
    std::string text;
  } cases[] = {
      {"brightness and rotation", State({{"Setter_B", 120, 100}}, {}, 1.5f), " R:1.5\u00B0;B=120;"},
      {"gamma with its band", State({{"Setter_G", 60, 50}}, {"sbGammaE10b"}), "G=60;GE10b=T;"},
      {"neutral contrast band", State({{"Setter_C", 250, 200}}, {"sbCont"}), "C=250;"},
      {"moved back to the initial value", State({{"Setter_B", 100, 100}, {"Setter_C", 200, 200}}), ""},
      {"projection counters", State({}, {}, 0, 3, -2), " Px:3; Py:-2;"},
      {"keys that differ from control names",
       State({{"Setter_G_s", 0.5, 0, false}, {"Setter_mnoz", 40, 0}, {"Setter_kB", 7, 0}, {"Setter_G", 70, 50}},
             {"sbMnozE10b", "sbGammaV010"}),
       "V_s=0.5;G=70;GE010=T;D=40;DE10b=T;k_B=7;"},
      {"a button without its setter", State({}, {"sbGammaL10", "sbKowahar"}), ""},
      {"detail with weight and Kuwahara", State({{"Setter_Fg", 30, 0}, {"Setter_wagaFg", 0.5, 1.0 / 3, false}}, {"sbKowahar"}),
       "Fg=30;wFg=0.5;Kowahar=T;"},
      {"white balance writes all three gains",
       State({{kGainR, 1.25, 1}, {kGainG, 1, 1}, {kGainB, 1, 1}}), "o_r=1.25;og=1;ob=1;SzanNieb=N;"},
      {"white balance neutral", State({gains_neutral[0], gains_neutral[1], gains_neutral[2]}, {"sbSzanNieb"}), ""},
      {"kelvin with the neutral chains", State({{"Setter_Kelvin", 70, 65.5}}, {"sbKelvin", "sbKelvin_b"}),
       "Kelvin=70;sbKelvin=T;sbKelvin_b=T;"},
      {"kelvin with bands", State({{"Setter_Kelvin", 40.5, 65.5}}, {"sbKelvinL10", "sbKelvin_bS10a"}),
       "Kelvin=40.5;sbKelvinL10=T;sbKelvin_bS10a=T;"},
      {"hdri with every button down and its followers",
       State({{"Setter_cs", 20, 0}, {"Setter_cs_a", 90, 100}, {"Setter_cs_r", 50, 50}}, {"cs1", "csN", "csZ"}),
       "cs=20;cs1=T;csN=T;csZ=T;cs_a=90;"},
      {"hdri followers without hdri", State({{"Setter_cs_a", 90, 100}}), ""},
      {"edge tone written twice", State({{"Setter_Wcb", 10, 0}, {"Setter_Wcb_h", 0.25, 0, false}}),
       "wsp_cb=10;wsp_cb_h=0.25;war_cb_h=0.25;war_cb=10;"},
      {"value-weighted saturation", State({{"Setter_S_v", 50, 0}}, {"sbS_vS10a"}), "S_v=50;S10a=T;"},
      {"shortest float text", State({{"Setter_B", 100.1f, 100}, {"Setter_C_s", 1.0 / 3, 0, false}}),
       "B=100.1;C_s=0.3333333333333333;"},
  };
  // A button is written only beside a changed setter. Changing one gain writes all three gains
  // plus SzanNieb=N. Followers such as cs_a are written only when their leader cs changed. The
  // edge tone is written under both of its key pairs.
  for (const Case& c : cases) EXPECT_EQ(DescribeAdjustments(c.state), c.text) << c.name;
}

TEST(MacroText, ReadsForgivingly) {
  // Shows forgiving reading: the leading mark, spaces and line ends are skipped. Lookups ignore
  // case, so "b" finds B, and the first B wins over the later B=7. An empty value as in "S=" reads
  // as nothing, and the last pair needs no ";".
  const MacroPairs pairs = ParseMacro("\xEF\xBB\xBF B = 120 ;\r\n c=250; R:1.5\u00B0;B=7;S=;=4;junk;nH=3");
  struct Case {
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"B", "120"}, {"b", "120"}, {"C", "250"}, {"S", std::nullopt}, {"nH", "3"}, {"R", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MacroLookup(pairs, c.key), c.value) << c.key;
}

// Values that do not parse, whether a comma decimal, inf, nan or an overflow, still give a Set
// step but with no value. Followers without their leader, such as wFg without Fg or cs_a without
// cs, give no steps. For white balance, gains left out come out empty and a missing box unchecked.
// A cs button gets a Down step in both states, true only for those marked.
TEST(MacroText, PlansReplay) {
  struct Case {
    const char* text;
    std::vector<MacroStep> steps;
  } cases[] = {
      {"G=60;GE10b=T;", {{Op::Set, "Setter_G", 60}, {Op::Down, "sbGamma", {}, true}, {Op::Down, "sbGammaE10b", {}, true}}},
      {"C=250;CM010=T;",
       {{Op::Down, "sbCont", {}, true}, {Op::Down, "sbContM010", {}, true}, {Op::Set, "Setter_C", 250}}},
      {"S_v=5;L10=T;", {{Op::Set, "Setter_S_v", 5}, {Op::Down, "sbS_vL10", {}, true}}},
      {"B=abc;", {{Op::Set, "Setter_B", std::nullopt}}},
      {"B=1,5;", {{Op::Set, "Setter_B", std::nullopt}}},
      {"B=inf;", {{Op::Set, "Setter_B", std::nullopt}}},
      {"B=nan;", {{Op::Set, "Setter_B", std::nullopt}}},
      {"B=1e400;", {{Op::Set, "Setter_B", std::nullopt}}},
      {"Kowahar=T;wFg=0.5;cs_a=3;cs1=T;", {}},
      {"Fg=30;Kowahar=T;wFg=0.5", {{Op::Set, "Setter_Fg", 30}, {Op::Set, "Setter_wagaFg", 0.5}, {Op::Check, "sbKowahar", {}, true}}},
      {"Fg=30;Kowahar=N;", {{Op::Set, "Setter_Fg", 30}}},
      {"B=120;Kelvin=70;sbKelvinV010=T;o_r=1.2;og=x;ob=0.9;SzanNieb=yes;",
       {{Op::Set, kGainR, 1.2},
        {Op::Set, kGainG, std::nullopt},
        {Op::Set, kGainB, 0.9},
        {Op::Check, "sbSzanNieb", {}, true},
        {Op::Down, "sbKelvin", {}, true},
        {Op::Down, "sbKelvinV010", {}, true},
        {Op::Down, "sbKelvin_b", {}, true},
        {Op::Set, "Setter_Kelvin", 70},
        {Op::Set, "Setter_B", 120}}},
      {"o_r=1;SzanNieb=N;",
       {{Op::Set, kGainR, 1}, {Op::Set, kGainG, std::nullopt}, {Op::Set, kGainB, std::nullopt},
        {Op::Check, "sbSzanNieb", {}, false}}},
      // Hand-edited: the gains left out are 1.0 and the box left out is unchecked.
      {"o_r=1.5;",
       {{Op::Set, kGainR, 1.5}, {Op::Set, kGainG, std::nullopt}, {Op::Set, kGainB, std::nullopt},
        {Op::Check, "sbSzanNieb", {}, false}}},
      {"og=2;SzanNieb=T;", {}},
      // Several buttons of one group marked: each goes down in turn, the last stays.
      {"G=60;GL01=T;GE10b=T;",
       {{Op::Set, "Setter_G", 60},
        {Op::Down, "sbGamma", {}, true},
        {Op::Down, "sbGammaE10b", {}, true},
        {Op::Down, "sbGammaL01", {}, true}}},
      {"S_v=5;E10b=T;S10a=T;", {{Op::Set, "Setter_S_v", 5}, {Op::Down, "sbS_vS10a", {}, true}, {Op::Down, "sbS_vE10b", {}, true}}},
      // The colour temperature's groups take their first marked button.
      {"Kelvin=70;sbKelvinL10=T;sbKelvinE10a=T;sbKelvin_bL10=T;sbKelvin_bS10a=T;",
       {{Op::Down, "sbKelvin", {}, true},
        {Op::Down, "sbKelvinE10a", {}, true},
        {Op::Down, "sbKelvin_b", {}, true},
        {Op::Down, "sbKelvin_bS10a", {}, true},
        {Op::Set, "Setter_Kelvin", 70}}},
      {"O=20;", {{Op::SetDetached, "Setter_O", 20}}},
      {"wsp_cb=10;wsp_cb_h=0.5;war_cb=10;", {{Op::Set, "Setter_Wcb", 10}}},
      {" R:1.5\u00B0; Px:3; Py:4;", {}},
      {"cs=20;cs2=T;csZ=T;cs_r=60",
       {{Op::Set, "Setter_cs", 20},
        {Op::Down, "cs1", {}, false},
        {Op::Down, "cs2", {}, true},
        {Op::Down, "csN", {}, false},
        {Op::Down, "csZ", {}, true},
        {Op::Set, "Setter_cs_r", 60}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanReplay(c.text), c.steps) << c.text;
}

// The steps follow the table, whatever order the text lists keys in. The three gains collapse into
// one ResetGains and the edge pair into one EdgePlane, while O gets the detached reset.
TEST(MacroText, PlansUndoInTableOrder) {
  const std::vector<MacroStep> want = {
      {Op::Reset, "Setter_B", {}, true},  {Op::Reset, "Setter_C", {}, true}, {Op::ResetDetached, "Setter_O"},
      {Op::Reset, "Setter_Fg", {}, true}, {Op::Reset, "Setter_wagaFg", {}, true}, {Op::ResetGains, ""},
      {Op::EdgePlane, ""},                {Op::Reset, "Setter_Wk", {}, true},  {Op::Reset, "Setter_Wc", {}, true},
  };
  EXPECT_EQ(PlanUndo("war_c=4;wsp_k=3;o_r=1.2;og=1;ob=1;SzanNieb=N;O=5;B=120;C=250;CL10=T;Fg=3;wFg=0.1;Kowahar=T;wsp_cb=2;"),
            want);
  EXPECT_TRUE(PlanUndo("").empty());
}

// Keys are compared in upper case across main keys, group neutral keys and member keys. A null key
// is skipped, and each FindMacroKey result must be the table entry itself.
TEST(MacroText, KeysAreUniqueWhateverTheirCase) {
  std::set<std::string> keys;
  auto add = [&](const char* key) {
    if (!key) return;
    EXPECT_TRUE(keys.insert(UpperText(key)).second) << key;
  };
  for (const MacroKey& k : MacroKeyTable()) {
    // The edge group writes one control under two keys; the keys differ.
    add(k.key);
    EXPECT_EQ(FindMacroKey(k.key), &k);
    for (const MacroButtonGroup& g : k.groups) {
      add(g.neutral.key);
      for (const MacroButton& m : g.members) add(m.key);
    }
    if (k.inside) {
      EXPECT_NE(FindMacroKey(k.inside), nullptr) << k.key;
    }
  }
}

TEST(MacroText, RandomValuesSurviveARoundTrip) {
  // The fixed seed makes every run test the same 50 states.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> any(-1000, 1000);
  for (int round = 0; round < 50; ++round) {
    MacroState state;
    for (const MacroKey& k : MacroKeyTable()) {
      // Check controls hold no value, so they are left out.
      if (k.kind == MacroControl::CheckT || k.kind == MacroControl::CheckTN) continue;
      const bool single = k.kind != MacroControl::Slider;
      // Values written at float precision are rounded through float first, so the text read back
      // matches exactly.
      const double v = single ? double(float(any(rng))) : any(rng);
      // Roughly one value in three is zero, which equals value0 and so writes nothing, covering
      // controls left out of the text.
      state.values[k.control] = {rng() % 3 ? v : 0.0, 0, single};
    }
    const std::string text = DescribeAdjustments(state);
    MacroState replayed = state;
    // The replayed state starts at the initial values, and only Set steps move it. A value that
    // failed to parse becomes 0.
    for (auto& [name, v] : replayed.values) v.value = v.value0;
    for (const MacroStep& s : PlanReplay(text))
      if (s.op == Op::Set || s.op == Op::SetDetached) replayed.values[s.control].value = s.value.value_or(0);
    EXPECT_EQ(DescribeAdjustments(replayed), text);
  }
}

TEST(MacroText, NumbersIgnoreACommaLocale) {
  // Under a locale with a comma decimal point, the writer must still use points and the reader
  // must still reject "1,5". The test is skipped where that locale is missing.
  if (!std::setlocale(LC_ALL, "pl_PL.UTF-8")) GTEST_SKIP() << "no Polish locale here";
  const std::string text = DescribeAdjustments(State({{"Setter_C_s", 0.25, 0, false}, {"Setter_Kelvin", 40.5f, 65.5}}));
  const auto steps = PlanReplay("C_s=0.25;Kelvin=40.5;B=1,5");
  // The locale goes back to "C" before any assertion, so a failure cannot leave it set for later
  // tests.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text, "C_s=0.25;Kelvin=40.5;sbKelvin=T;sbKelvin_b=T;");
  // Kelvin brings two Down steps before its Set, as in PlansReplay, so the Sets for Kelvin, B and
  // C_s land at indexes 2, 3 and 4.
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[2].value, 40.5);
  EXPECT_EQ(steps[3].value, std::nullopt);  // B
  EXPECT_EQ(steps[4].value, 0.25);
}

TEST(MacroText, JunkNeverBreaksTheReader) {
  // The fixed seed gives 500 repeatable texts of 0 to 79 characters each, drawn from pieces of
  // keys, digits, separators and line ends.
  std::mt19937 rng(11);
  const std::string alphabet = "=;TB C_sGFgo_rKelvin0123456789.,-e \r\n\xEF\xBB\xBF\xB0\x00";
  for (int round = 0; round < 500; ++round) {
    std::string text;
    for (int i = int(rng() % 80); i > 0; --i) text += alphabet[rng() % alphabet.size()];
    for (const MacroStep& s : PlanReplay(text)) {
      if (s.value) {
        // Any value a step carries must be finite, whatever the text held.
        EXPECT_TRUE(std::isfinite(*s.value));
      }
    }
    // PlanUndo is only run here: reaching the end without a crash is the check.
    PlanUndo(text);
  }
}

TEST(MacroText, StoredTextAndHint) {
  // The leading mark and the line ends are removed, leaving the pairs joined.
  EXPECT_EQ(CleanMacroText("\xEF\xBB\xBF" "B=1;\r\nC=2;\0"), "B=1;C=2;");
  // A mark behind line ends or control characters, or a doubled one, leads no stored macro either.
  EXPECT_EQ(CleanMacroText(std::string("\x08\0\r\n" "\xEF\xBB\xBF" "B=1;", 11)), "B=1;");
  EXPECT_EQ(CleanMacroText("\xEF\xBB\xBF" "\xEF\xBB\xBF" "B=1;"), "B=1;");
  EXPECT_EQ(CleanMacroText("B=1;\xEF\xBB\xBF"), "B=1;\xEF\xBB\xBF");  // only a leading mark goes
  // One pair to a line, typed without the ";": the line ends stand for it.
  const std::pair<const char*, const char*> lines[] = {
      {"B=120\r\nC=250\r\n", "B=120;C=250;"}, {"B=120\nC=250", "B=120;C=250"},
      {"\r\nB=120;\n\nC=250;\r\n", "B=120;C=250;"}, {"B=120\rC=250\r", "B=120;C=250;"},
  };
  // Only a line end after a pair with no ";" becomes one, and empty lines add nothing. A lone
  // carriage return counts as a line end too.
  for (const auto& [typed, stored] : lines) EXPECT_EQ(CleanMacroText(typed), stored) << typed;
  // The hint puts each pair on its own line, in place of its ";".
  EXPECT_EQ(MacroHint(" R:1.5\u00B0;B=120;"), " R:1.5\u00B0\nB=120\n");
}

}  // namespace
}  // namespace plenvu
