/*
 * Holds the fixed table that ties each key stored in macro text to the control it records. Each
 * entry carries the control's kind, any button groups, a lead key it sits inside, and flags and
 * apply modes. Small builders return a MacroKey by value, so they nest, as in
 * Flag(Flag(Value(...), ...), ...). MacroKeyTable exposes the whole table in its written order,
 * and FindMacroKey looks one entry up by key.
 */
#include "editor/macros/macro_table.h"

#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

using C = MacroControl;
using A = MacroApply;

// Builds a plain entry of kind Setter unless another kind is given; every other field keeps
// MacroKey's own default.
MacroKey Value(const char* key, const char* control, C kind = C::Setter) { return {key, control, kind}; }

// Builds an entry nested under the key named by lead, with always stored as given.
MacroKey Inside(const char* key, const char* control, C kind, const char* lead, bool always = false) {
  MacroKey k{key, control, kind};
  k.inside = lead;
  k.always = always;
  // A CheckT or CheckTN entry gets apply None here, although a later Apply on the result would
  // still override it.
  if (kind == C::CheckT || kind == C::CheckTN) k.apply = A::None;
  return k;
}

// Replaces the entry's button groups rather than adding to them; buttonsFirst is set in the same
// step.
MacroKey WithButtons(MacroKey k, std::vector<MacroButtonGroup> groups, bool buttons_first = false) {
  k.groups = std::move(groups);
  k.buttonsFirst = buttons_first;
  return k;
}

// Sets one bool member through a pointer-to-member, so the same helper serves every flag and calls
// can be stacked. It can only turn a flag on.
MacroKey Flag(MacroKey k, bool MacroKey::*flag) {
  k.*flag = true;
  return k;
}

MacroKey Apply(MacroKey k, MacroApply apply) {
  k.apply = apply;
  return k;
}

// Stored macro files depend on these keys; several differ from their controls' names.
const std::vector<MacroKey> kKeys = {
    Value("B", "Setter_B"),
    WithButtons(Value("C", "Setter_C"),
                {{{"sbCont", nullptr}, false,
                  {{"sbContL10", "CL10"}, {"sbContM010", "CM010"}, {"sbContM001", "CM001"}, {"sbContV010", "CV010"}}}},
                true),
    Value("C_s", "Setter_C_s", C::Slider),
    Value("C_g", "Setter_C_g", C::Slider),
    Value("S", "Setter_S"),
    Value("V_s", "Setter_G_s", C::Slider),
    Value("V_g", "Setter_G_g", C::Slider),
    WithButtons(Value("S_v", "Setter_S_v"),
                {{{nullptr, nullptr}, false, {{"sbS_vS10a", "S10a"}, {"sbS_vL10", "L10"}, {"sbS_vE10b", "E10b"}}}}),
    Value("G0", "Setter_G0"),
    WithButtons(Value("G", "Setter_G"),
                {{{"sbGamma", nullptr}, false,
                  {{"sbGammaM010", "M010"}, {"sbGammaE10b", "GE10b"}, {"sbGammaL10", "GL10"}, {"sbGammaE10a", "GE10a"},
                   {"sbGammaE01a", "GE01a"}, {"sbGammaL01", "GL01"}, {"sbGammaE01b", "GE01b"},
                   {"sbGammaV010", "GE010"}}}}),
    Value("L", "Setter_L"),
    WithButtons(Value("D", "Setter_mnoz"),
                {{{"sbMnoz", nullptr}, false, {{"sbMnozE10b", "DE10b"}, {"sbMnozL10", "DL10"}, {"sbMnozS10a", "DS10a"}}}}),
    // The sharpening setter lies on a panel never shown: replay must not move the engine's value.
    Apply(Value("O", "Setter_O"), A::Detached),
    Value("R", "Setter_R"),
    Value("nH", "Setter_nH"),
    Value("nI", "Setter_nI"),
    Value("Fg", "Setter_Fg"),
    Inside("wFg", "Setter_wagaFg", C::Slider, "Fg"),
    Inside("Kowahar", "sbKowahar", C::CheckT, "Fg"),
    Value("s1", "Setter_s1"),
    Value("gh", "Setter_gh"),
    Value("sc", "Setter_sc"),
    Value("pf", "Setter_pf"),
    Value("b_r", "Setter_b_r"),
    Value("b_g", "Setter_b_g"),
    Value("b_b", "Setter_b_b"),
    Value("opacityRed", "Setter_opacityRed"),
    Value("opacityGreen", "Setter_opacityGreen"),
    Value("opacityBlue", "Setter_opacityBlue"),
    Flag(Flag(Value("o_r", kGainR, C::Gain), &MacroKey::leadsGroup), &MacroKey::early),
    Flag(Inside("og", kGainG, C::Gain, "o_r", true), &MacroKey::early),
    Flag(Inside("ob", kGainB, C::Gain, "o_r", true), &MacroKey::early),
    Flag(Inside("SzanNieb", "sbSzanNieb", C::CheckTN, "o_r", true), &MacroKey::early),
    Value("SR", "Setter_SR"),
    Value("SG", "Setter_SG"),
    Value("SB", "Setter_SB"),
    Value("gray", "Setter_gray"),
    Value("k_B", "Setter_kB"),
    Value("H", "Setter_H"),
    Value("wspK", "Setter_wspK"),
    Value("wspC", "Setter_wspC"),
    // The edge group writes two keys older versions read; only the last four are read back.
    Apply(Value("wsp_cb", "Setter_Wcb"), A::RecordOnly),
    Apply(Value("wsp_cb_h", "Setter_Wcb_h", C::Slider), A::RecordOnly),
    Flag(Value("wsp_k", "Setter_Wk"), &MacroKey::edgePlane),
    Flag(Value("war_c", "Setter_Wc"), &MacroKey::edgePlane),
    Value("war_cb_h", "Setter_Wcb_h", C::Slider),
    Value("war_cb", "Setter_Wcb"),
    Flag(WithButtons(Value("Kelvin", "Setter_Kelvin"),
                     {{{"sbKelvin", "sbKelvin"},
                       false,
                       {{"sbKelvinE10a", "sbKelvinE10a"}, {"sbKelvinV010", "sbKelvinV010"}, {"sbKelvinL10", "sbKelvinL10"}},
                       true},
                      {{"sbKelvin_b", "sbKelvin_b"},
                       false,
                       {{"sbKelvin_bE10a", "sbKelvin_bE10a"},
                        {"sbKelvin_bS10a", "sbKelvin_bS10a"},
                        {"sbKelvin_bL10", "sbKelvin_bL10"}},
                       true}},
                     true),
         &MacroKey::early),
    WithButtons(Value("cs", "Setter_cs"),
                {{{nullptr, nullptr}, true, {{"cs1", "cs1"}, {"cs2", "cs2"}, {"csN", "csN"}, {"csZ", "csZ"}}}}),
    Inside("cs_a", "Setter_cs_a", C::Setter, "cs"),
    Inside("cs_r", "Setter_cs_r", C::Setter, "cs"),
};

}  // namespace

// The table has static storage and is never changed, so this reference and the pointers
// FindMacroKey returns stay valid for the whole run.
const std::vector<MacroKey>& MacroKeyTable() { return kKeys; }

// Looks entries up by key, not by control, because Setter_Wcb and Setter_Wcb_h each serve two
// keys. The linear scan uses SameText, so the case used in the macro text does not matter. No two
// keys differ only in case, so the first match is the only one.
const MacroKey* FindMacroKey(std::string_view key) {
  for (const MacroKey& k : kKeys)
    if (SameText(k.key, key)) return &k;
  // An unknown key gives nullptr, which callers must check before use.
  return nullptr;
}

}  // namespace plenvu
