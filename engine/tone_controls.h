#pragma once

namespace plenvu {

// The main window's mode-button groups, one enumerator per button, named as
// the buttons are. Each group has exactly one button down; the defaults are
// the buttons down at start.
enum class GammaButton {
  sbGamma, sbGammaL10, sbGammaL01, sbGammaE10a, sbGammaE01a,
  sbGammaM010, sbGammaE10b, sbGammaE01b, sbGammaV010
};
enum class ContrastButton { sbCont, sbContL10, sbContM010, sbContM001, sbContV010 };
enum class MultiplyButton { sbMnoz, sbMnozL10, sbMnozE10b, sbMnozS10a };
enum class SaturationByValueButton { sbS_vS10a, sbS_vL10, sbS_vE10b };
enum class KelvinButton { sbKelvin, sbKelvinE10a, sbKelvinV010, sbKelvinL10 };
enum class KelvinBlueButton { sbKelvin_b, sbKelvin_bE10a, sbKelvin_bS10a, sbKelvin_bL10 };
enum class DetailButton { sb_fg, sb_fgL10, sb_fgE10b };
enum class HdriButton { cs1, cs2 };

// A setter the engine reads directly, with the value it started at.
struct SetterValue {
  float value = 0.0f;
  float initial = 0.0f;
  bool Moved() const { return value != initial; }
  bool operator==(const SetterValue&) const = default;
};

// Window state the stages read from buttons, check boxes and setters. The
// editor keeps it in step with its controls; tests set it directly.
struct ToneControls {
  GammaButton gamma = GammaButton::sbGamma;
  ContrastButton contrast = ContrastButton::sbCont;
  MultiplyButton multiply = MultiplyButton::sbMnoz;
  SaturationByValueButton saturationByValue = SaturationByValueButton::sbS_vS10a;
  KelvinButton kelvin = KelvinButton::sbKelvinE10a;
  KelvinBlueButton kelvinBlue = KelvinBlueButton::sbKelvin_bE10a;
  DetailButton detail = DetailButton::sb_fg;
  HdriButton hdri = HdriButton::cs1;

  bool sb_b_g = false;   // channel gamma of green spares pixels whose largest channel is green
  bool sb_s1 = true;     // sun: warm the channels
  bool sb_s2 = false;    // sun: pull colours towards green-neutral
  bool sbS_V = true;     // sun: also raise the mid-tones
  bool sbBC_tn = false;  // per-channel saturation only on sky pixels
  bool csN = true;       // HDRI on sky pixels
  bool csZ = true;       // HDRI on the rest
  bool sbKowahar = false;
  bool sbSzanNieb = false;

  int skyPanel = 1;  // the marked swatch: 1..7 presets nn1..nn7, 8 the own picture nn8
  bool horzNiebo = false;
  bool vertNiebo = false;
  float SetterContN = 0.0f;

  SetterValue Setter_Rmin{1.0f, 1.0f};
  SetterValue Setter_Rmax{254.0f, 254.0f};
  float Setter_nI = 0.0f;

  bool operator==(const ToneControls&) const = default;
};

}  // namespace plenvu
