#pragma once

#include <QString>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "editor/tools/tool_table.h"

class QAbstractButton;
class QObject;
class QStackedWidget;
class QWidget;

namespace plenvu {

class HistogramPanel;
class TForm1;
class TPanelRozhist;
class TQelPropsCB;
class TSetter;
class TSetterV;
class TSpeedButton;
class WhiteBalancePanel;
class Bitmap32;

// The main window's tool column: every setter, slider, mode button and check
// box of the adjustments, built from the tables of tool_table.h, with the tool
// panels that the buttons of group 133 bring to the front, the histogram page
// and the mean markers. Each control is a child of the column named as in the
// window's design, so macros and tests find it with findChild.
class ToolColumn {
 public:
  // Builds everything on the form's PanelGamma. The form holds its render
  // lock while this runs, so the setters' first change events render nothing.
  explicit ToolColumn(TForm1& form);
  ~ToolColumn();
  ToolColumn(const ToolColumn&) = delete;
  ToolColumn& operator=(const ToolColumn&) = delete;

  // Start-up states kept in the settings ("sbMiddleNar", "sb_b_g_checked").
  void LoadSettings();

  // --- handlers the rest of the window calls ----------------------------------
  // The drag start of the setters and sliders: geometry once, then the source
  // stage, so that each following move only re-runs the tone stages.
  void Setter_RInitChange(QObject* sender);
  // The neon hue from the first-stage plane at a preview pixel.
  void PickNeonHue(int x, int y);
  // The histogram panels and the levels strip from the displayed bitmap; only
  // while the histogram page is up, or under the render lock (start-up).
  void DrawHistogram();
  void ShowMeanIndicators(double meanBrightness, double meanSaturation);
  // Measured on the displayed bitmap: the first display at start-up.
  void ShowMeanIndicators();

  WhiteBalancePanel& WhiteBalance() { return *whiteBalance_; }
  HistogramPanel& Histogram() { return *histogram_; }
  TPanelRozhist& LevelsStrip() { return *levels_; }

  TSetter* Setter(std::string_view name) const;
  TSetterV* Slider(std::string_view name) const;
  QAbstractButton* Button(std::string_view name) const;
  TQelPropsCB* CheckBox(std::string_view name) const;
  QWidget* Panel(std::string_view name) const;

  // Renders asked for outside the render lock, by kind; counted for the tests
  // and the benchmarks.
  int Renders(RenderKind kind) const { return renders_[int(kind)]; }
  int Renders() const;
  // How often a drag start computed the edge plane itself.
  int EdgePlaneComputations() const { return edgePlaneComputations_; }

  // The column's width; the window's client width is this plus the preview's.
  static constexpr int kWidth = 220;
  // Where its controls start: the frame window's right-hand handles stand
  // centred on the preview's last column and so reach six pixels into this
  // one, at whatever height the preview puts them.
  static constexpr int kLeft = 6;

 private:
  struct Flow;
  Flow& FlowOf(const char* panel);
  void Place(const char* panel, QWidget* control, bool inBand);

  void BuildPanels();
  void BuildSetters();
  void AddBandCaption(const TSetter& setter);
  void BuildSliders();
  void BuildModeGroups();
  void BuildToggles();
  void BuildButtons();

  void SetterChange(const SetterSpec& spec, TSetter& setter);
  void SliderChange(const SliderSpec& spec, TSetterV& slider);
  void ToggleChange(const ToggleSpec& spec, bool on);
  void ModeClick(const ModeGroupSpec& group);
  void RunDragStart(DragStart kind, QObject* sender);
  void PanelButtonClick(const PanelButtonSpec& spec);

  // Handlers with a shape of their own.
  void Setter_S_RGBChange(TSetter& setter);
  void Setter_M_rgbChange(TSetter& setter);
  void Setter_KelvinChange(TSetter& setter);
  void Setter2Change(TSetter& setter);
  void Setter_OInitChange(QObject* sender);
  void Setter_FgInitChange(QObject* sender);
  void Setter_cs_rInitChange(QObject* sender);
  void Setter_wagaFgInitChange(QObject* sender);
  void Setter_cjInitChange(QObject* sender);
  void sbHdrMaxClick();
  void sbHdrMaxMouseDown(int button);
  void sbNClick(bool down);
  void cb_hClick();

  bool GateOpen(RenderGate gate) const;
  void Request(RenderKind kind);
  bool RenderLocked() const;
  const Bitmap32& DisplayBitmap() const;

  TForm1& form_;
  Engine& engine_;
  QWidget* column_;
  QStackedWidget* stack_ = nullptr;
  std::map<std::string, std::unique_ptr<Flow>, std::less<>> flows_;
  std::map<std::string, TSetter*, std::less<>> setters_;
  std::map<std::string, TSetterV*, std::less<>> sliders_;
  std::map<std::string, QAbstractButton*, std::less<>> buttons_;
  std::map<std::string, TQelPropsCB*, std::less<>> checks_;
  std::map<std::string, QWidget*, std::less<>> panels_;
  std::unique_ptr<HistogramPanel> histogram_;
  std::unique_ptr<WhiteBalancePanel> whiteBalance_;
  TPanelRozhist* levels_ = nullptr;
  std::array<int, 4> renders_{};
  int edgePlaneComputations_ = 0;
};

}  // namespace plenvu
