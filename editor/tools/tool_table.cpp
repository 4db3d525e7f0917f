/*
 * Defines the editor's tool controls as constant tables: value setters, continuous sliders, groups
 * of mutually exclusive band buttons, on/off toggles, and the buttons that bring each tool panel
 * to the front. Each setter, slider, toggle and mode-group entry carries a function pointer that
 * turns the control's position into engine (or geometry) state, plus a render kind and, for
 * setters, sliders and toggles, a gate, which together decide what the preview redoes after a
 * change. The tables sit in an unnamed namespace and are reached only through the accessors at the
 * end, which hand out references to the same static vectors. FindSetterSpec looks up setter
 * entries by name.
 */
#include "editor/tools/tool_table.h"

#include <cmath>

#include "engine/weight_curves.h"

namespace plenvu {

namespace {

using R = RenderKind;
using G = RenderGate;
using D = DragStart;
using F = Follows;
using L = LineColour;
using T = ToggleStyle;

// Colours for the optional colour field of setter entries, in the 0xRRGGBB layout that
// SetterSpec::colour uses.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00A000, kBlue = 0x0000FF, kWarm = 0xFF9020;

// The restoration lifts at 0 are exactly 0: in single precision the curve
// leaves about 6e-8 there, which would count as active and lift the picture.
float RestorationLift(double v) { return v == 0 ? 0.0f : WeightLogUpMirrored(float(v * 2.5)); }

// The tint colour at the initial position is the one the picture starts with:
// the formula gives 191 and 46 there, not 204 and 51, so a setter moved back,
// or returned by a macro's undo, would tint differently from the start while
// it stands where it started and no macro records it.
TintColour TintAt(double v) {
  // Only Setter_sc's value0 of 122 takes this branch and yields a default-constructed TintColour;
  // 121 or 123 already go through the formula.
  if (v == 122) return {};
  // Red stays 255 at every position, while green runs from 179 at 0 to 204 at 255 and blue from 41
  // to 51, before ClampToByte.
  return {255, ClampToByte(v * 25 / 255 + 179), ClampToByte(v * 10 / 255 + 41)};
}

// The sky extent at the initial position is the one the picture starts with:
// the formula gives 0.67 there, not 0.66, so a setter moved back would leave
// the gradient a little longer than at the start while it stands where it started.
float SkyExtentAt(double v) { return v == 33 ? 0.66f : float((100 - v) / 100); }

// The channel mid-points at the initial slider position are exactly 128:
// 0.5 * 215 + 20 is 127.5, which would count as active and tint the picture.
float MidPoint(double v) { return v == 0.5 ? 128.0f : float(v * 215 + 20); }

// Entries read as name, hint, min, max, value0, panel, write, render, gate and drag, then the
// optional follows, drum colour and hidden flag. Each write gets the position in setter units and
// does its own scaling, so the value0 positions map to neutral parameters: Setter_C at 200 writes
// Contrast 1.0, Setter_G at 50 writes Gamma 1.0, Setter_s1 at 0 writes Sun 1.0, and Setter_H at 50
// writes SquareBlend 100. Entries with a null write, such as Setter_S_RGB, Setter_M_rgb, Setter2
// and Setter_pk, change nothing in the engine on their own.
const std::vector<SetterSpec> kSetters = {
    // The always-visible band of the column.
    {"Setter_B", "jasność", 0, 200, 100, kColumnPanel, [](Engine& e, double v) { e.Params.Brightness = float(v - 100); }, R::RP, G::Always, D::Common},
    {"Setter_C", "kontrast", 0, 400, 200, kColumnPanel, [](Engine& e, double v) { e.Params.Contrast = float(v / 200); }, R::RP, G::Always, D::Common},
    {"Setter_S", "saturacja", 0, 200, 100, kColumnPanel, [](Engine& e, double v) { e.Params.Saturation = float(v / 100); }, R::RP, G::Always, D::Common},
    {"Setter_G", "gamma", 1, 180, 50, kColumnPanel, [](Engine& e, double v) { e.Params.Gamma = float(v / 50); }, R::RP, G::Always, D::Common},
    {"Setter_G0", "gamma", 1, 180, 50, kColumnPanel, [](Engine& e, double v) { e.Params.Gamma0 = float(v / 50); }, R::RP, G::Always, D::Common},
    {"Setter_R", "wyrównanie histogramu", 0, 100, 0, kColumnPanel, [](Engine& e, double v) { e.Params.Equalization = float(v / 100); }, R::RP, G::Always, D::Common},
    {"Setter_M", "przesunięcie histogramu", 20, 235, 128, kColumnPanel, [](Engine& e, double v) { e.Params.LevelsMid = float(v); }, R::RP, G::Always, D::Common},
    // The tone stage reads these two setters' positions directly.
    {"Setter_Rmin", "rozciągnięcie histogramu", 0, 100, 1, kColumnPanel, [](Engine& e, double v) { e.Controls.Setter_Rmin.value = float(v); }, R::RP, G::Always, D::Common},
    {"Setter_Rmax", "rozciągnięcie histogramu", 155, 255, 254, kColumnPanel, [](Engine& e, double v) { e.Controls.Setter_Rmax.value = float(v); }, R::RP, G::Always, D::Common},

    {"Setter_SR", "balans R", 0, 200, 100, "PanelRgb", [](Engine& e, double v) { e.Params.SaturationR = float(v / 100); }, R::SRP, G::Always, D::Common, F::SaturationRgb, kRed},
    {"Setter_SG", "balans G", 0, 200, 100, "PanelRgb", [](Engine& e, double v) { e.Params.SaturationG = float(v / 100); }, R::SRP, G::Always, D::Common, F::SaturationRgb, kGreen},
    {"Setter_SB", "balans B", 0, 200, 100, "PanelRgb", [](Engine& e, double v) { e.Params.SaturationB = float(v / 100); }, R::SRP, G::Always, D::Common, F::SaturationRgb, kBlue},
    {"Setter_S_RGB", "balans R+G+B", 0, 200, 100, "PanelRgb", nullptr, R::SRP, G::Always, D::Common, F::None, 0x808080},
    {"Setter_M_rgb", "przesunięcie kolorów R+G+B", 0, 100, 50, "PanelRgb", nullptr, R::SRP, G::Always, D::Common, F::None, 0x808080},

    {"Setter_s1", "słońce", 0, 100, 0, "PanelSun", [](Engine& e, double v) { e.Params.Sun = float(v / 100 + 1); }, R::RP, G::Always, D::Common, F::None, kWarm},
    {"Setter_Kelvin", "", 30, 300, 65.5f, "PanelSun", [](Engine& e, double v) { e.Params.Kelvin = float(v * 100); }, R::RP, G::Always, D::Common, F::None, kBlue},
    {"Setter_gh", "więcej koloru słońca", 0, 30, 0, "PanelSun", [](Engine& e, double v) { e.Params.TintAmount = float(v / 50); }, R::SRP, G::Always, D::Common, F::None, kWarm},
    {"Setter_sc", "barwa słońca", 0, 255, 122, "PanelSun",
     [](Engine& e, double v) {
       // Both the raw position and the colour derived from it are written on every move, so the
       // two always describe the same position.
       e.Params.TintPosition = float(v);
       e.Params.TintColor = TintAt(v);
     },
     R::SRP, G::Always, D::Common, F::None, kWarm},

    {"Setter_L", "korekta logarytmiczna", 0, 200, 100, "PanelRes", [](Engine& e, double v) { e.Params.LogCorrection = float(v); }, R::RP, G::Always, D::Common},
    {"Setter_mnoz", "mieszanie multiplikatywne", 0, 100, 0, "PanelRes", [](Engine& e, double v) { e.Params.Multiply = float(v); }, R::RP, G::Always, D::Common},
    {"Setter_S_v", "", 0, 300, 0, "PanelRes", [](Engine& e, double v) { e.Params.SaturationByValue = float(v / 100); }, R::RP, G::Always, D::Common},
    {"Setter_V_B", "Korekta V w szarościach", 0, 100, 0, "PanelRes", [](Engine& e, double v) { e.Params.GreyLift = float(v / 100); }, R::RP, G::Always, D::Common},
    {"Setter_H", "Restauracja światła", 0, 100, 50, "PanelRes", [](Engine& e, double v) { e.Params.SquareBlend = float(v + 50); }, R::RP, G::Always, D::Common},
    {"Setter_wspK", "Restauracja kontrastu", 0, 100, 0, "PanelRes", [](Engine& e, double v) { e.Params.LogLift = RestorationLift(v); }, R::RP, G::Always, D::Common},
    {"Setter_wspC", "Restauracja koloru", 0, 100, 0, "PanelRes", [](Engine& e, double v) { e.Params.SquareBlendRgb = RestorationLift(v); }, R::RP, G::Always, D::Common},

    {"Setter_cs", "", 0, 100, 0, "PanelHDRI", [](Engine& e, double v) { e.Params.Hdri = float(v / 100); }, R::RP, G::Always, D::Common},
    {"Setter_cs_r", "proporcje kolorów", 0, 100, 50, "PanelHDRI",
     [](Engine& e, double v) {
       // At value0 50 the red weight is 1.0, at 100 it is 2.0 and at 0 it is 0.
       e.Params.HdriRedWeight = float(v / 50);
       // The green weight is the complement, so the two weights always sum to 2: at position 100
       // red is 2 and green is 0.
       e.Params.HdriGreenWeight = 2 - e.Params.HdriRedWeight;
     },
     R::RP, G::HdriActive, D::Hdri},
    // (max - v) / 200 + 1, with the setter's max of 100.
    {"Setter_cs_a", "współczynnik a", 0, 100, 100, "PanelHDRI", [](Engine& e, double v) { e.Params.HdriScale = float((100 - v) / 200 + 1); }, R::RP, G::HdriActive, D::Hdri},

    {"Setter_b_r", "", 0, 200, 100, "PanelFiltry", [](Engine& e, double v) { e.Params.ChannelGammaR = float(v / 100); }, R::SRP, G::Always, D::Common, F::None, kRed},
    {"Setter_b_g", "", 0, 200, 100, "PanelFiltry", [](Engine& e, double v) { e.Params.ChannelGammaG = float(v / 100); }, R::SRP, G::Always, D::Common, F::None, kGreen},
    {"Setter_b_b", "", 0, 200, 100, "PanelFiltry", [](Engine& e, double v) { e.Params.ChannelGammaB = float(v / 100); }, R::SRP, G::Always, D::Common, F::None, kBlue},
    {"Setter_opacityRed", "filtr czerwony", 0, 100, 0, "PanelFiltry", [](Engine& e, double v) { e.Params.FilterOpacityR = float(v); }, R::RP, G::Always, D::Common, F::None, kRed},
    {"Setter_opacityGreen", "filtr zielony", 0, 100, 0, "PanelFiltry", [](Engine& e, double v) { e.Params.FilterOpacityG = float(v); }, R::RP, G::Always, D::Common, F::None, kGreen},
    {"Setter_opacityBlue", "filtr niebieski", 0, 100, 0, "PanelFiltry", [](Engine& e, double v) { e.Params.FilterOpacityB = float(v); }, R::RP, G::Always, D::Common, F::None, kBlue},
    {"Setter_pf", "filtr polaryzacyjny", 0, 100, 0, "PanelFiltry", [](Engine& e, double v) { e.Params.Polarizer = float(v / 100); }, R::SRP, G::Always, D::Common, F::None, kBlue},

    {"SetterTH", "HDR", 0, 255, 0, "PanelHDR", [](Engine& e, double v) { e.Params.Hdr = float(v / 255 * 1.8); }, R::RP, G::Always, D::Common},
    {"Setter_Fg", "Filtr górnoprzepustowy", 0, 100, 0, "PanelHDR", [](Engine& e, double v) { e.Params.DetailAmount = float(v / 100); }, R::RP, G::Always, D::Always},
    {"Setter_kB", "korekta k_B", 0, 100, 0, "PanelHDR", [](Engine& e, double v) { e.Params.ShadowLift = float(v / 100); }, R::SRP, G::Always, D::Common, F::None, 0xFF0000, true},

    {"Setter_Wcb", "Tonacja", 0, 100, 0, "PanelWar", [](Engine& e, double v) { e.Params.EdgeToneWeight = float(v / 100); }, R::RP, G::Always, D::Common},
    {"Setter_Wk", "Krawędzie B", 0, 100, 0, "PanelWar", [](Engine& e, double v) { e.Params.EdgeDarken = float(v / 100); }, R::RP, G::Always, D::Common},
    {"Setter_Wc", "Krawędzie V", 0, 100, 0, "PanelWar", [](Engine& e, double v) { e.Params.EdgeValueDarken = float(v / 100); }, R::RP, G::Always, D::Common},

    {"Setter_cj", "horyzont jasności", 1, 99, 33, "PanelNiebo", [](Engine& e, double v) { e.Params.SkyExtent = SkyExtentAt(v); }, R::RP, G::SkyOn, D::Sky, F::None, kBlue},
    {"Setter_kj", "kąt", 0, 100, 50, "PanelNiebo", [](Engine& e, double v) { e.Params.SkyTilt = float((v - 50) / 100 * 0.4); }, R::RP, G::SkyOn, D::Sky, F::None, kBlue},
    {"Setter_gj", "granica kontrastu", 140, 255, 200, "PanelNiebo", [](Engine& e, double v) { e.Params.SkyThreshold = float(v); }, R::RP, G::SkyThresholdRead, D::Sky, F::None, kBlue},
    {"Setter_dj", "dolna granica", 0, 1000, 0, "PanelNiebo", [](Engine& e, double v) { e.Params.SkyShift = float(v); }, R::RP, G::SkyOn, D::Sky, F::None, kBlue},
    {"Setter_sj", "saturacja", 0, 200, 100, "PanelNiebo", [](Engine& e, double v) { e.Params.SkySaturation = float(v / 100); }, R::RP, G::SkyOn, D::Sky, F::None, kBlue},
    {"SetterContN", "", 0, 100, 0, "PanelNiebo", [](Engine& e, double v) { e.Controls.SetterContN = float(v); }, R::FULL, G::OwnSkyShown, D::None, F::None, kBlue},

    // The hue and the strength are written together by either setter; the hue
    // is written only by Setter_nH, so the strength's handler keeps it.
    {"Setter_nH", "kolor", 0, 100, 0, "PanelNeon",
     [](Engine& e, double v) {
       // The hue is the position over 100, so the 0 to 100 range maps to 0.0 to 1.0.
       e.Params.NeonHue = float(v / 100);
       // The intensity is rebuilt from Setter_nI's stored position, which only Setter_nI's own
       // handler writes, so moving the hue never disturbs the intensity.
       e.Params.NeonIntensity = float(double(e.Controls.Setter_nI) / 255);
     },
     R::RP, G::Always, D::Common},
    {"Setter_nI", "intensywność", 0, 255, 0, "PanelNeon",
     [](Engine& e, double v) {
       // The position is kept in Controls for Setter_nH's handler to read. At 255 the intensity
       // below is 1.0.
       e.Controls.Setter_nI = float(v);
       e.Params.NeonIntensity = float(v / 255);
     },
     R::RP, G::Always, D::Common},

    {"Setter_gray", "filtr szary", 0, 50, 0, "PanelFiltrSzary", [](Engine& e, double v) { e.Params.GreyFilter = float(v / 50); }, R::SRP, G::Always, D::Common, F::None, 0x808080},
    {"Setter2", "", 0, 16777215, 0, "PanelMoveV", nullptr, R::None, G::Always, D::None},
    {"Setter_pk", "", 0, 100, 50, "PanelWB", nullptr, R::RP, G::Always, D::Common},
    {"Setter_O", "ostrzenie gaussa", 0, 100, 0, kDeveloperPanel, [](Engine& e, double v) { e.Params.SharpenAmount = ClampToByte(v / 2); }, R::RP, G::Always, D::Always},
};

// Slider entries hold value0 as a double in the slider's own Value units, and the write does the
// scaling. Setter_G_s and Setter_G_g at 0 write a gamma of 1. Setter_wagaFg at 1/3 writes (2/3 +
// 1/3) * 30 = 30. The mid-point sliders at 0.5 go through MidPoint to give exactly 128.
const std::vector<SliderSpec> kSliders = {
    // 128 at the initial value: 0.50232558 * 215 + 20.
    {"Setter_Mf", "", 0.50232558, kColumnPanel, [](Engine& e, double v) { e.Params.LevelsKnee = float(v * 215 + 20); }, R::RP, G::LevelsMidMoved, D::Common, F::None, L::Red},
    {"Setter_Mr", "", 0.5, "PanelRgb", [](Engine& e, double v) { e.Params.MidR = MidPoint(v); }, R::RP, G::Always, D::Common, F::MidRgb, L::Red},
    {"Setter_Mg", "", 0.5, "PanelRgb", [](Engine& e, double v) { e.Params.MidG = MidPoint(v); }, R::RP, G::Always, D::Common, F::MidRgb, L::Green},
    {"Setter_Mb", "", 0.5, "PanelRgb", [](Engine& e, double v) { e.Params.MidB = MidPoint(v); }, R::RP, G::Always, D::Common, F::MidRgb, L::Blue},
    {"Setter_C_s", "", 0, "PanelBC", [](Engine& e, double v) { e.Params.ValueBySaturation = float(v); }, R::RP, G::Always, D::Common, F::None, L::Red},
    {"Setter_C_g", "", 0, "PanelBC", [](Engine& e, double v) { e.Params.ValueByGreen = float(v); }, R::RP, G::Always, D::Common, F::None, L::Red},
    {"Setter_C_h", "", 0, "PanelBC", [](Engine& e, double v) { e.Params.ValueByHue = float(v); }, R::RP, G::Always, D::Common, F::None, L::Red},
    {"Setter_G_s", "", 0, "PanelBC", [](Engine& e, double v) { e.Params.GammaBySaturation = float(v + 1); }, R::RP, G::Always, D::Common, F::None, L::Red},
    {"Setter_G_g", "", 0, "PanelBC", [](Engine& e, double v) { e.Params.GammaByGreen = float(v + 1); }, R::RP, G::Always, D::Common, F::None, L::Red},
    {"Setter_wagaFg", "waga", 1.0 / 3.0, "PanelHDR", [](Engine& e, double v) { e.Params.DetailCentreWeight = float((2.0 / 3.0 + v) * 30); }, R::RP, G::DetailActive, D::Detail, F::None, L::Keep},
    {"Setter_Wcb_h", "", 0, "PanelWar", [](Engine& e, double v) { e.Params.EdgeToneHue = float(v); }, R::RP, G::Always, D::Common, F::None, L::Keep},
};

// Stores any band enumerator as its int value, so one ModeButtonSpec type serves every group. Each
// group's select lambda casts the int back to its own enum, so a group's buttons must all use the
// enum of the ToneControls member that group sets.
template <class E>
ModeButtonSpec B(const char* name, E band) {
  // The int conversion is needed because ModeButtonSpec::band is a plain int, not a scoped enum.
  return {name, int(band)};
}

const std::vector<ModeGroupSpec> kModeGroups = {
    {"sbGammaClick", kColumnPanel,
     {B("sbGamma", GammaButton::sbGamma), B("sbGammaL01", GammaButton::sbGammaL01), B("sbGammaE01a", GammaButton::sbGammaE01a),
      B("sbGammaE01b", GammaButton::sbGammaE01b), B("sbGammaL10", GammaButton::sbGammaL10), B("sbGammaE10b", GammaButton::sbGammaE10b),
      B("sbGammaE10a", GammaButton::sbGammaE10a), B("sbGammaM010", GammaButton::sbGammaM010), B("sbGammaV010", GammaButton::sbGammaV010)},
     [](ToneControls& c, int b) { c.gamma = GammaButton(b); },
     [](const Engine& e) { return e.Params.Gamma != 1.0f; }, R::FULL},
    {"sbContClick", kColumnPanel,
     {B("sbCont", ContrastButton::sbCont), B("sbContM001", ContrastButton::sbContM001), B("sbContM010", ContrastButton::sbContM010),
      B("sbContL10", ContrastButton::sbContL10), B("sbContV010", ContrastButton::sbContV010)},
     [](ToneControls& c, int b) { c.contrast = ContrastButton(b); },
     [](const Engine& e) { return e.Params.Contrast != 1.0f; }, R::FULL},
    {"sbMnozClick", "PanelRes",
     {B("sbMnoz", MultiplyButton::sbMnoz), B("sbMnozL10", MultiplyButton::sbMnozL10), B("sbMnozE10b", MultiplyButton::sbMnozE10b),
      B("sbMnozS10a", MultiplyButton::sbMnozS10a)},
     [](ToneControls& c, int b) { c.multiply = MultiplyButton(b); },
     [](const Engine& e) { return e.Params.Multiply > 0.0f; }, R::FULL},
    {"sbS_vE10bClick", "PanelRes",
     {B("sbS_vS10a", SaturationByValueButton::sbS_vS10a), B("sbS_vL10", SaturationByValueButton::sbS_vL10),
      B("sbS_vE10b", SaturationByValueButton::sbS_vE10b)},
     [](ToneControls& c, int b) { c.saturationByValue = SaturationByValueButton(b); },
     [](const Engine& e) { return e.Params.SaturationByValue != 0.0f; }, R::FULL},
    {"sb_fgClick", "PanelHDR",
     {B("sb_fg", DetailButton::sb_fg), B("sb_fgL10", DetailButton::sb_fgL10), B("sb_fgE10b", DetailButton::sb_fgE10b)},
     [](ToneControls& c, int b) { c.detail = DetailButton(b); },
     [](const Engine& e) { return e.Params.DetailAmount > 0.0f; }, R::FULL},
    {"sbKelvinClick", "PanelSun",
     {B("sbKelvinE10a", KelvinButton::sbKelvinE10a), B("sbKelvin", KelvinButton::sbKelvin), B("sbKelvinL10", KelvinButton::sbKelvinL10),
      B("sbKelvinV010", KelvinButton::sbKelvinV010)},
     [](ToneControls& c, int b) { c.kelvin = KelvinButton(b); },
     [](const Engine& e) { return e.Params.Kelvin != 6550.0f; }, R::FULL},
    {"sbKelvinClick", "PanelSun",
     {B("sbKelvin_bE10a", KelvinBlueButton::sbKelvin_bE10a), B("sbKelvin_b", KelvinBlueButton::sbKelvin_b),
      B("sbKelvin_bS10a", KelvinBlueButton::sbKelvin_bS10a), B("sbKelvin_bL10", KelvinBlueButton::sbKelvin_bL10)},
     [](ToneControls& c, int b) { c.kelvinBlue = KelvinBlueButton(b); },
     [](const Engine& e) { return e.Params.Kelvin != 6550.0f; }, R::FULL},
    {"cs1Click", "PanelHDRI", {B("cs1", HdriButton::cs1), B("cs2", HdriButton::cs2)},
     [](ToneControls& c, int b) { c.hdri = HdriButton(b); },
     [](const Engine& e) { return e.Params.Hdri > 0.0f; }, R::RP},
};

// The write gets both the engine and the geometry context, so a toggle such as sbMiddleNar can set
// geometry state and leave the engine untouched. initial is the starting checked state. The hidden
// flag is set only on sbS_V, which also starts checked.
const std::vector<ToggleSpec> kToggles = {
    {"sb_s1", "s1", "słońce: ocieplenie kanałów", "PanelSun", T::SpeedButton, true,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.sb_s1 = on; }, R::FULL, G::Always},
    {"sb_s2", "s2", "słońce: kolory ku zieleni", "PanelSun", T::SpeedButton, false,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.sb_s2 = on; }, R::FULL, G::Always},
    // Hidden, and down from the start: a group of one button, that one down.
    {"sbS_V", "V", "słońce także w wartości", "PanelSun", T::SpeedButton, true,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.sbS_V = on; }, R::FULL, G::SunActive, true},
    {"csN", "niebo", "niebo", "PanelHDRI", T::SpeedButton, true,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.csN = on; }, R::FULL, G::Always},
    {"csZ", "ziemia", "ziemia", "PanelHDRI", T::SpeedButton, true,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.csZ = on; }, R::FULL, G::Always},
    {"sbBC_tn", "tylko niebo", "tylko niebo", "PanelRgb", T::SpeedButton, false,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.sbBC_tn = on; }, R::FULL, G::Always},
    {"sbKowahar", "Kuwahara", "wygładzanie Kuwahary", "PanelHDR", T::CheckBox, false,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.sbKowahar = on; }, R::RP, G::DetailActive},
    {"sbNiebo", "plenvuowskie niebo", "plenvuowskie niebo", "PanelNiebo", T::CheckBox, false,
     [](Engine& e, GeometryContext&, bool on) { e.Params.SkyOn = on; }, R::FULL, G::Always},
    {"horzNiebo", "poziomo", "odwróć niebo", "PanelNiebo", T::SpeedButton, false,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.horzNiebo = on; }, R::FULL, G::OwnSkyShown},
    {"vertNiebo", "pionowo", "odwróć niebo", "PanelNiebo", T::SpeedButton, false,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.vertNiebo = on; }, R::FULL, G::OwnSkyShown},
    {"sb_b_g", "pomiń zielony", "pomiń zielony", "PanelFiltry", T::CheckBox, false,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.sb_b_g = on; }, R::FULL, G::GreenGammaActive},
    {"sbMiddleNar", "IKN", "Inteligentna korekta narożnikowa", "PanelProj", T::CheckBox, false,
     [](Engine&, GeometryContext& g, bool on) { g.sbMiddleNar = on; }, R::FULL, G::Always},
    {"sbSzanNieb", "szanuj niebo", "szanuj niebo", "PanelWB", T::CheckBox, false,
     [](Engine& e, GeometryContext&, bool on) { e.Controls.sbSzanNieb = on; }, R::RP, G::WhiteBalanceActive},
};

// The panel strings here must match those in the setter, slider, toggle and group tables exactly,
// since the panel name is what ties a control to its button. kColumnPanel and kDeveloperPanel have
// no button in this list.
const std::vector<PanelButtonSpec> kPanelButtons = {
    {"sbProj", "Proj", "Projekcja i narożniki", "PanelProj"},
    {"sbRgb", "RGB", "Balans kanałów", "PanelRgb"},
    {"sbSun", "Słońce", "Słońce i temperatura barwowa", "PanelSun"},
    {"sbRes", "Rest", "Restauracja światła i koloru", "PanelRes"},
    {"sbHDRI", "HDRI", "HDRI", "PanelHDRI"},
    {"sb_bc", "B/C", "Jasność i gamma według koloru", "PanelBC"},
    {"sbFiltry", "Filtry", "Filtry", "PanelFiltry"},
    {"sbHDR", "HDR", "HDR i wyostrzanie", "PanelHDR"},
    {"sbWar", "Kraw", "Krawędzie i tonacja", "PanelWar"},
    {"sb_niebo", "Niebo", "Niebo", "PanelNiebo"},
    {"sbFiltrSzary", "Szary", "Filtr szary", "PanelFiltrSzary"},
    {"sbMoveV", "Test", "Test koloru", "PanelMoveV"},
    {"sbNeon", "Neon", "Neon", "PanelNeon"},
    {"sbWB", "WB", "Balans bieli", "PanelWB"},
    {"sbHis", "Hist", "Histogram", "PanelHis"},
};

}  // namespace

// Every accessor returns a reference to the same static vector, valid for the whole run, so
// callers need not copy the table.
const std::vector<SetterSpec>& SetterTable() { return kSetters; }
const std::vector<SliderSpec>& SliderTable() { return kSliders; }
const std::vector<ModeGroupSpec>& ModeGroupTable() { return kModeGroups; }
const std::vector<ToggleSpec>& ToggleTable() { return kToggles; }
const std::vector<PanelButtonSpec>& PanelButtonTable() { return kPanelButtons; }

// A linear search over the setters only; sliders, toggles and groups are not searched.
const SetterSpec* FindSetterSpec(std::string_view name) {
  // The comparison converts s.name to a string_view and compares contents, not pointers; the first
  // matching entry wins.
  for (const SetterSpec& s : kSetters)
    if (name == s.name) return &s;
  // Null for any name not in the setter table, including an empty name, since no setter name is
  // empty.
  return nullptr;
}

}  // namespace plenvu
