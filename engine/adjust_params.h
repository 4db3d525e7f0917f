/*
 * The adjustment values as one aggregate with a defaulted equality, so two whole sets can be
 * compared field by field, along with the tint colour that is one of its fields.
 */
#pragma once

#include <cstdint>
#include <string>

namespace plenvu {

struct TintColour {
  std::uint8_t R = 255, G = 204, B = 51;
  bool operator==(const TintColour&) const = default;
};

// The user's adjustment values. Every field starts at its neutral value, at
// which its step does nothing. The editor's handlers and macro replay write
// single fields; the stages read them directly.
struct TAdjustParams {
  // Compared by operator== like every adjustment value, so two sets that differ only in this flag
  // are unequal.
  bool SaveNeeded = false;
  float ChannelGammaR = 1.0f, ChannelGammaG = 1.0f, ChannelGammaB = 1.0f;
  float Gamma0 = 1.0f;
  float Gamma = 1.0f;
  float GreyLift = 0.0f;
  float Saturation = 1.0f;
  float Sun = 1.0f;
  bool SaturationRgbLock = false;
  float SaturationR = 1.0f, SaturationG = 1.0f, SaturationB = 1.0f;
  float ValueBySaturation = 0.0f;
  float ValueByGreen = 0.0f;
  float ValueByHue = 0.0f;
  // Engine::AnyToneAdjustmentActive counts these two only above 1, like Hdri, Hdr, GreyFilter and
  // the filter opacities above 0; most other fields count at any change.
  float GammaBySaturation = 1.0f, GammaByGreen = 1.0f;
  float SaturationByValue = 0.0f;
  float Brightness = 0.0f;
  float Contrast = 1.0f;
  float Hdri = 0.0f;
  float HdriRedWeight = 1.0f, HdriGreenWeight = 1.0f;
  float HdriScale = 1.0f;
  float NeonHue = 0.0f, NeonIntensity = 0.0f;
  float GreyFilter = 0.0f;
  float ShadowLift = 0.0f;
  float TintAmount = 0.0f;
  TintColour TintColor;
  float TintPosition = 122.0f;
  float Polarizer = 0.0f;
  float FilterOpacityR = 0.0f, FilterOpacityG = 0.0f, FilterOpacityB = 0.0f;
  bool SkyOn = false;
  float SkyExtent = 0.66f;
  float SkyThreshold = 200.0f;
  float SkyShift = 0.0f;
  float SkySaturation = 1.0f;
  float SkyTilt = 0.0f;
  std::string SkyImageName;  // the picture itself is the engine's SkyImage
  float EdgeToneWeight = 0.0f;
  float EdgeToneHue = 0.0f;
  float EdgeDarken = 0.0f;
  float EdgeValueDarken = 0.0f;
  std::uint8_t SharpenAmount = 0;
  float DetailAmount = 0.0f;
  float DetailCentreWeight = 30.0f;
  float SquareBlend = 100.0f;
  float LogLift = 0.0f;
  float SquareBlendRgb = 0.0f;
  float Equalization = 0.0f;
  float LevelsMid = 128.0f, LevelsKnee = 128.0f;
  bool MidRgbLock = false;
  float MidR = 128.0f, MidG = 128.0f, MidB = 128.0f;
  float Hdr = 0.0f;
  float LogCorrection = 100.0f;
  float Multiply = 0.0f;
  float RotationDeg = 0.0f;
  std::int32_t ProjectionX = 0, ProjectionY = 0;
  // 6550 is the value AnyToneAdjustmentActive takes as unchanged; any other Kelvin marks the
  // picture as adjusted.
  float Kelvin = 6550.0f;

  // Defaulted: equal only when every member compares equal with ==, so a NaN float makes a set
  // unequal even to itself.
  bool operator==(const TAdjustParams&) const = default;
};

}  // namespace plenvu
