#pragma once

#include <array>
#include <string>
#include <string_view>

class QLabel;
class QWidget;

namespace plenvu {

class Bitmap32;
class TForm1;

inline constexpr const char* kSkyPictureFilter = "Plik z niebem (*.JPG, *.JPEG)|*.JPG;*.JPEG";

// Whether two folder paths name the same folder, trailing separators aside.
bool SameFolder(std::string_view a, std::string_view b);

// The eight sky swatches of the sky page: nn1..nn7 choose a gradient preset,
// nn8 the user's own sky picture. Exactly one carries a border: the chosen one,
// which the engine's sky step reads from its controls.
class SkyPanels {
 public:
  static constexpr int kCount = 8;

  SkyPanels(TForm1& form, QWidget* page);
  ~SkyPanels();
  SkyPanels(const SkyPanels&) = delete;
  SkyPanels& operator=(const SkyPanels&) = delete;

  // The click of every swatch, `panel` 1..8. nn8 asks for the picture; a
  // cancelled or unreadable choice returns the mark to nn1 without a picture.
  void nn1Click(int panel);
  int Marked() const;
  QLabel* Swatch(int panel) const { return swatches_[panel - 1]; }

  // Decodes the sky picture for the engine, which scales it. An unreadable
  // file is shown once and dropped, so later renders go on without asking again.
  bool LoadPicture(const std::string& path, Bitmap32& out);

 private:
  void Mark(int panel);
  bool ChooseOwnSky();

  TForm1& form_;
  std::array<QLabel*, kCount> swatches_{};
};

}  // namespace plenvu
